# Runs on the PostgreSQL server named by XINGLAN_TEST_SERVER; skips without one.
xinglan_add_tests(xinglan_server_tests ${CMAKE_CURRENT_LIST_DIR}/server_test.cpp)
