xinglan_add_tests(xinglan_sale_window_tests
  ${CMAKE_CURRENT_LIST_DIR}/sale_window_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/consumption_page_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sale_entry_window_test.cpp)
