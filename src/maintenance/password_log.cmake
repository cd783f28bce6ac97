target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/operator_password.cpp ${CMAKE_CURRENT_LIST_DIR}/operator_password.h
  ${CMAKE_CURRENT_LIST_DIR}/operation_log.cpp ${CMAKE_CURRENT_LIST_DIR}/operation_log.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmXGMM.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmXGMM.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmCKRZ.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmCKRZ.h)
