xinglan_add_tests(xinglan_count_card_tests
  ${CMAKE_CURRENT_LIST_DIR}/sale_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/count_card_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_card_window_test.cpp)
