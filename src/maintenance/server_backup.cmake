# The server's backups read connection urls with libpq's own parser.
pkg_check_modules(XINGLAN_LIBPQ REQUIRED IMPORTED_TARGET GLOBAL libpq)
target_sources(xinglan_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/server_backup.cpp ${CMAKE_CURRENT_LIST_DIR}/server_backup.h)
target_link_libraries(xinglan_core PRIVATE PkgConfig::XINGLAN_LIBPQ)
