target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/other_settings.cpp ${CMAKE_CURRENT_LIST_DIR}/other_settings.h
  ${CMAKE_CURRENT_LIST_DIR}/operators.cpp ${CMAKE_CURRENT_LIST_DIR}/operators.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmQTSZ.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmQTSZ.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmGLYSZ.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmGLYSZ.h)
