# Taking over a Jet 4.0 database: the sample files and the test-only writer live in jet4/.
quillet_test(tst_jetimport SOURCES tools/tst_jetimport.cpp LIBS quillet_tools)
target_compile_definitions(tst_jetimport PRIVATE QUILLET_DB_PATH="$<TARGET_FILE:quillet-db>"
                           QUILLET_JET4_DIR="${CMAKE_CURRENT_SOURCE_DIR}/jet4")
add_dependencies(tst_jetimport quillet-db)

# The program's take-over of a tolvane.dll in the Jet 4.0 format at start-up.
quillet_test(test_jettakeover SOURCES app/test_jettakeover.cpp LIBS quillet_app)
target_compile_definitions(test_jettakeover PRIVATE
                           QUILLET_JET4_DIR="${CMAKE_CURRENT_SOURCE_DIR}/jet4")
