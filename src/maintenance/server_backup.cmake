target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/server_backup.cpp ${CMAKE_CURRENT_LIST_DIR}/server_backup.h)
