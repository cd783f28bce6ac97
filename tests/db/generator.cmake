xinglan_add_tests(xinglan_generator_tests ${CMAKE_CURRENT_LIST_DIR}/generator_test.cpp
                  ${PROJECT_SOURCE_DIR}/bench/generator.cpp ${PROJECT_SOURCE_DIR}/bench/generator.h)
target_include_directories(xinglan_generator_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(xinglan_generator_tests PRIVATE SQLite::SQLite3)
