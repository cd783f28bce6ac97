target_sources(xinglan_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR} / field_keys.cpp ${CMAKE_CURRENT_LIST_DIR} /
               field_keys.h ${CMAKE_CURRENT_LIST_DIR} / entry_dialog.cpp ${CMAKE_CURRENT_LIST_DIR} /
               entry_dialog.h)
