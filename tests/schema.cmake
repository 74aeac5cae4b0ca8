# Tests of the schema layer.
quillet_test(tst_schema SOURCES schema/tst_schema.cpp schema/SchemaFixture.h LIBS quillet_schema)
quillet_test(tst_schemacheck SOURCES schema/tst_schemacheck.cpp schema/SchemaFixture.h
             LIBS quillet_schema quillet_lending)

# Tests of the database tool.
quillet_test(tst_demodata SOURCES tools/tst_demodata.cpp LIBS quillet_tools)
quillet_test(tst_newdatabasefile SOURCES tools/tst_newdatabasefile.cpp LIBS quillet_tools)
quillet_test(tst_quilletdb SOURCES tools/tst_quilletdb.cpp schema/SchemaFixture.h
             LIBS quillet_schema)
target_compile_definitions(tst_quilletdb PRIVATE QUILLET_DB_PATH="$<TARGET_FILE:quillet-db>")
add_dependencies(tst_quilletdb quillet-db)
quillet_test(tst_upgrade SOURCES tools/tst_upgrade.cpp schema/SchemaFixture.h LIBS quillet_schema)
target_compile_definitions(tst_upgrade PRIVATE QUILLET_DB_PATH="$<TARGET_FILE:quillet-db>")
add_dependencies(tst_upgrade quillet-db)
