xinglan_add_tests(xinglan_reminders_tests
  ${CMAKE_CURRENT_LIST_DIR}/reminder_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/modal_closer.h
  ${CMAKE_CURRENT_LIST_DIR}/reminder_evaluation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daily_window_test.cpp)
xinglan_add_tests(xinglan_sms_tests
  ${CMAKE_CURRENT_LIST_DIR}/gateway_server.h
  ${CMAKE_CURRENT_LIST_DIR}/sms_gateway_test.cpp)
