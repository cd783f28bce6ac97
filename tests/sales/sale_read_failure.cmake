xinglan_add_tests(xinglan_sale_read_failure_tests
  ${CMAKE_CURRENT_LIST_DIR}/sale_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/sale_window_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/read_failure_test.cpp)
