xinglan_add_tests(xinglan_member_page_tests
  ${CMAKE_CURRENT_LIST_DIR}/member_page_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/member_ops_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_loss_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_password_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_page_test.cpp)
