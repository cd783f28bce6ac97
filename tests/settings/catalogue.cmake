xinglan_add_tests(xinglan_catalogue_tests
  ${CMAKE_CURRENT_LIST_DIR}/card_types_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/goods_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/employees_test.cpp)
