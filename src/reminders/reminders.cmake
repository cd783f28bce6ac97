target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/reminder_evaluation.cpp ${CMAKE_CURRENT_LIST_DIR}/reminder_evaluation.h
  ${CMAKE_CURRENT_LIST_DIR}/reminder_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/reminder_ops.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmMRTX.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmMRTX.h)
