target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/card_types.cpp ${CMAKE_CURRENT_LIST_DIR}/card_types.h
  ${CMAKE_CURRENT_LIST_DIR}/goods.cpp ${CMAKE_CURRENT_LIST_DIR}/goods.h
  ${CMAKE_CURRENT_LIST_DIR}/stock.cpp ${CMAKE_CURRENT_LIST_DIR}/stock.h
  ${CMAKE_CURRENT_LIST_DIR}/employees.cpp ${CMAKE_CURRENT_LIST_DIR}/employees.h)
