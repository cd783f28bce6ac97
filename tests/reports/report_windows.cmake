xinglan_add_tests(xinglan_report_windows_tests
  ${CMAKE_CURRENT_LIST_DIR}/report_windows_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_and_export_test.cpp)
