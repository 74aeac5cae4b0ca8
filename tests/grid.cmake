# Tests of the grid layer.
quillet_test(test_datagrid SOURCES grid/test_datagrid.cpp LIBS quillet_platform)
