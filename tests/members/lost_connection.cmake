xinglan_add_tests(xinglan_lost_connection_tests
  ${CMAKE_CURRENT_LIST_DIR}/lost_connection_test.cpp)
