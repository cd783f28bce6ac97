target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/special_goods.cpp ${CMAKE_CURRENT_LIST_DIR}/special_goods.h
  ${CMAKE_CURRENT_LIST_DIR}/exchange_goods.cpp ${CMAKE_CURRENT_LIST_DIR}/exchange_goods.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmJFSZ.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmJFSZ.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmXFJF.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmXFJF.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmDHSPSZ.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmDHSPSZ.h)
