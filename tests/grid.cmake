# Tests of the grid layer.
quillet_test(test_datagrid SOURCES grid/test_datagrid.cpp LIBS quillet_platform)
quillet_test(test_wherebuilder SOURCES grid/test_wherebuilder.cpp LIBS quillet_framework)
quillet_test(test_baselist SOURCES grid/test_baselist.cpp LIBS quillet_framework quillet_schema)
