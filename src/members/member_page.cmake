target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/member_ops.cpp ${CMAKE_CURRENT_LIST_DIR}/member_ops.h
  ${CMAKE_CURRENT_LIST_DIR}/card_loss.cpp ${CMAKE_CURRENT_LIST_DIR}/card_loss.h
  ${CMAKE_CURRENT_LIST_DIR}/member_password.cpp ${CMAKE_CURRENT_LIST_DIR}/member_password.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmHYGL.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmHYGL.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmHYGL_XG.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmHYGL_XG.h
  ${CMAKE_CURRENT_LIST_DIR}/member_page_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_password_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/card_password_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmHYXGMM.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmHYXGMM.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmHYKGS.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmHYKGS.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmCKHHXX.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmCKHHXX.h)
target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/card_expiry.cpp ${CMAKE_CURRENT_LIST_DIR}/card_expiry.h)
