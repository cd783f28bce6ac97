# Two till processes selling at once to one database: the helper is one till.
add_executable(xinglan_till_helper ${CMAKE_CURRENT_LIST_DIR}/till_helper.cpp)
target_link_libraries(xinglan_till_helper PRIVATE xinglan_core)
xinglan_add_tests(xinglan_two_tills_tests ${CMAKE_CURRENT_LIST_DIR}/sale_fixture.h ${CMAKE_CURRENT_LIST_DIR}/two_tills_test.cpp)
add_dependencies(xinglan_two_tills_tests xinglan_till_helper)
target_compile_definitions(xinglan_two_tills_tests PRIVATE XINGLAN_TILL_HELPER="$<TARGET_FILE:xinglan_till_helper>")
