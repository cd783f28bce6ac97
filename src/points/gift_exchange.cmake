target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gift_exchange.cpp ${CMAKE_CURRENT_LIST_DIR}/gift_exchange.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmDHSP.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmDHSP.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmXZDHSP.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmXZDHSP.h)
