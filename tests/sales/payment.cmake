xinglan_add_tests(xinglan_payment_tests ${CMAKE_CURRENT_LIST_DIR}/payment_test.cpp)
