target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/backup.cpp ${CMAKE_CURRENT_LIST_DIR}/backup.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmDataBackUp.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmDataBackUp.h)
