# Tests of the schema layer.
quillet_test(tst_schema SOURCES schema/tst_schema.cpp schema/SchemaFixture.h LIBS quillet_schema)
quillet_test(tst_schemacheck SOURCES schema/tst_schemacheck.cpp schema/SchemaFixture.h
             LIBS quillet_schema)
