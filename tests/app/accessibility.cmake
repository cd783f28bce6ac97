# Every window walked the way a screen reader sees it.
xinglan_add_tests(xinglan_accessibility_tests
  ${CMAKE_CURRENT_LIST_DIR}/accessibility_test.cpp)
