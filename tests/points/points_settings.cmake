xinglan_add_tests(xinglan_points_settings_tests
  ${CMAKE_CURRENT_LIST_DIR}/special_goods_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange_goods_test.cpp)
