xinglan_add_tests(xinglan_gift_exchange_tests
  ${CMAKE_CURRENT_LIST_DIR}/gift_exchange_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gift_exchange_window_test.cpp)
