target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/member_statistics.cpp ${CMAKE_CURRENT_LIST_DIR}/member_statistics.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/member_chart.cpp ${CMAKE_CURRENT_LIST_DIR}/member_chart.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmHYQKTJ_GJCX.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmHYQKTJ_GJCX.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmHYQKTJ.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmHYQKTJ.h)
