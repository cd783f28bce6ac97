xinglan_add_tests(xinglan_server_backup_tests
  ${CMAKE_CURRENT_LIST_DIR}/server_backup_test.cpp)
