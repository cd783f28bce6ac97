xinglan_add_tests(xinglan_member_edit_tests
  ${CMAKE_CURRENT_LIST_DIR}/member_add_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_add_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_modify_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recharge_test.cpp)
