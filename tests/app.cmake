# Tests of the program's own units.
quillet_test(test_dm SOURCES app/test_dm.cpp LIBS quillet_app quillet_schema)
quillet_test(test_mainwindow SOURCES app/test_mainwindow.cpp app/AppFixture.h
             LIBS quillet_app Qt6::WebEngineWidgets)
quillet_test(test_deskini SOURCES app/test_deskini.cpp LIBS quillet_app quillet_schema)
set_tests_properties(test_deskini PROPERTIES TIMEOUT 300)
