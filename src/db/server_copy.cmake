target_sources(xinglan_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/server_copy.cpp ${CMAKE_CURRENT_LIST_DIR}/server_copy.h)
