xinglan_add_tests(xinglan_sale_operation_tests
  ${CMAKE_CURRENT_LIST_DIR}/sale_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/goods_pricing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commission_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settlement_test.cpp)
xinglan_add_tests(xinglan_receipt_tests ${CMAKE_CURRENT_LIST_DIR}/receipt_test.cpp)
