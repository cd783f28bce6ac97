# The sale being entered, goods pricing, commissions, the settlement and the
# receipt (operations), and the printing of the receipt (window side).
target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sale_entry.cpp ${CMAKE_CURRENT_LIST_DIR}/sale_entry.h
  ${CMAKE_CURRENT_LIST_DIR}/goods_pricing.cpp ${CMAKE_CURRENT_LIST_DIR}/goods_pricing.h
  ${CMAKE_CURRENT_LIST_DIR}/commission.cpp ${CMAKE_CURRENT_LIST_DIR}/commission.h
  ${CMAKE_CURRENT_LIST_DIR}/settlement.cpp ${CMAKE_CURRENT_LIST_DIR}/settlement.h
  ${CMAKE_CURRENT_LIST_DIR}/receipt.cpp ${CMAKE_CURRENT_LIST_DIR}/receipt.h)
target_sources(xinglan_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/receipt_print.cpp ${CMAKE_CURRENT_LIST_DIR}/receipt_print.h)
