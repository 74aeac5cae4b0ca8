# Tests of the framework layer: the GUI toolkit layer, the controls and the form chain.
quillet_test(test_ui SOURCES framework/test_ui.cpp LIBS quillet_platform)
quillet_test(test_form SOURCES framework/test_form.cpp LIBS quillet_framework)
quillet_test(test_mcxcontrol SOURCES framework/test_mcxcontrol.cpp LIBS quillet_framework)
quillet_test(test_mcxbutton SOURCES framework/test_mcxbutton.cpp LIBS quillet_framework)
quillet_test(test_mcxcombobox SOURCES framework/test_mcxcombobox.cpp LIBS quillet_framework)
quillet_test(test_mcxdateedit SOURCES framework/test_mcxdateedit.cpp LIBS quillet_framework)
quillet_test(test_mcxspinedit SOURCES framework/test_mcxspinedit.cpp LIBS quillet_framework)
quillet_test(test_basetoolu SOURCES framework/test_basetoolu.cpp framework/FrameworkFixture.h
             LIBS quillet_framework)
quillet_test(test_baseeditu SOURCES framework/test_baseeditu.cpp framework/FrameworkFixture.h
             LIBS quillet_framework)
quillet_test(test_scriptedui SOURCES framework/test_scriptedui.cpp LIBS quillet_platform)
