xinglan_add_tests(xinglan_member_statistics_tests
  ${CMAKE_CURRENT_LIST_DIR}/member_statistics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_statistics_window_test.cpp)
