# `cmake --install` into a staging folder: what an installation puts where.
add_test(NAME install_layout
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/check_install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_layout PROPERTIES LABELS install)
