xinglan_add_tests(xinglan_takings_commission_tests
  ${CMAKE_CURRENT_LIST_DIR}/takings_commission_queries_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/takings_commission_windows_test.cpp)
