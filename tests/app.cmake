# Tests of the program's own units.
quillet_test(test_dm SOURCES app/test_dm.cpp LIBS quillet_app quillet_schema)
