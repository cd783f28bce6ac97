xinglan_add_tests(xinglan_server_copy_tests ${CMAKE_CURRENT_LIST_DIR}/server_copy_test.cpp
                  ${PROJECT_SOURCE_DIR}/bench/generator.cpp ${PROJECT_SOURCE_DIR}/bench/generator.h)
target_include_directories(xinglan_server_copy_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(xinglan_server_copy_tests PRIVATE SQLite::SQLite3)
