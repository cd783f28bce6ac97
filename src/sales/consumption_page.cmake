target_sources(xinglan_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TFrmHYXF.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmHYXF.h)
target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/consumption_page.cpp ${CMAKE_CURRENT_LIST_DIR}/consumption_page.h)
