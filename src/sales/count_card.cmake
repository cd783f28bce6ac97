# Count-card uses and the correction of a recorded sale, with the pieces the
# sale windows share.
target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/count_card_sale.cpp ${CMAKE_CURRENT_LIST_DIR}/count_card_sale.h
  ${CMAKE_CURRENT_LIST_DIR}/sale_correction.cpp ${CMAKE_CURRENT_LIST_DIR}/sale_correction.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFrmADDHYXF_CS.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmADDHYXF_CS.h
  ${CMAKE_CURRENT_LIST_DIR}/TFrmXGHYXF.cpp ${CMAKE_CURRENT_LIST_DIR}/TFrmXGHYXF.h
  ${CMAKE_CURRENT_LIST_DIR}/sale_form.cpp ${CMAKE_CURRENT_LIST_DIR}/sale_form.h)
