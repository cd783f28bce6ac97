target_sources(xinglan_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sale_number.cpp ${CMAKE_CURRENT_LIST_DIR}/sale_number.h)
