target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/report_pages.cpp ${CMAKE_CURRENT_LIST_DIR}/report_pages.h)
