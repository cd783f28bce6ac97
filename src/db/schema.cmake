target_sources(xinglan_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/schema.cpp ${CMAKE_CURRENT_LIST_DIR}/schema.h)
