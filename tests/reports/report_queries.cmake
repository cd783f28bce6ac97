xinglan_add_tests(xinglan_report_queries_tests
  ${CMAKE_CURRENT_LIST_DIR}/report_queries_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spreadsheet_test.cpp)
