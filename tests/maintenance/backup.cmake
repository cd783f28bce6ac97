xinglan_add_tests(xinglan_backup_tests
  ${CMAKE_CURRENT_LIST_DIR}/backup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backup_window_test.cpp)
