target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/report_query.cpp ${CMAKE_CURRENT_LIST_DIR}/report_query.h
  ${CMAKE_CURRENT_LIST_DIR}/member_sales_report.cpp ${CMAKE_CURRENT_LIST_DIR}/member_sales_report.h
  ${CMAKE_CURRENT_LIST_DIR}/recharge_report.cpp ${CMAKE_CURRENT_LIST_DIR}/recharge_report.h
  ${CMAKE_CURRENT_LIST_DIR}/goods_sales_report.cpp ${CMAKE_CURRENT_LIST_DIR}/goods_sales_report.h
  ${CMAKE_CURRENT_LIST_DIR}/stock_report.cpp ${CMAKE_CURRENT_LIST_DIR}/stock_report.h
  ${CMAKE_CURRENT_LIST_DIR}/exchange_report.cpp ${CMAKE_CURRENT_LIST_DIR}/exchange_report.h
  ${CMAKE_CURRENT_LIST_DIR}/spreadsheet.cpp ${CMAKE_CURRENT_LIST_DIR}/spreadsheet.h)
