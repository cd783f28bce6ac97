xinglan_add_tests(xinglan_other_settings_tests
  ${CMAKE_CURRENT_LIST_DIR}/other_settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operators_test.cpp)
