# The sale entry with its goods selection and commission dialogs.
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmADDHYXF.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmADDHYXF.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmXZXFSP.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmXZXFSP.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmYGTC.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmYGTC.h
  ${CMAKE_CURRENT_LIST_DIR}/goods_picker.cpp ${CMAKE_CURRENT_LIST_DIR}/goods_picker.h
  ${CMAKE_CURRENT_LIST_DIR}/sale_line_rows.cpp ${CMAKE_CURRENT_LIST_DIR}/sale_line_rows.h)
