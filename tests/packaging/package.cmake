# Packs the program already built here and checks the .deb a shop installs.
add_test(NAME xinglan_package
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(xinglan_package PROPERTIES TIMEOUT 300)
