target_sources(xinglan_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/payment.cpp ${CMAKE_CURRENT_LIST_DIR}/payment.h)
target_sources(xinglan_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TFrmSFCT.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmSFCT.h)
