# Tests of the operating-system services: page addresses, the web page, the desktop shortcut.
quillet_test(os_WebAddress SOURCES os/tst_WebAddress.cpp LIBS quillet_platform)
target_compile_definitions(os_WebAddress PRIVATE
    QUILLET_WEB_BASE_DEFAULT="${QUILLET_WEB_BASE_DEFAULT}")
quillet_test(os_WebEngineSetup SOURCES os/tst_WebEngineSetup.cpp LIBS quillet_platform)
quillet_test(os_HomePage SOURCES os/tst_HomePage.cpp LIBS quillet_platform)
quillet_test(os_WebPage SOURCES os/tst_WebPage.cpp LIBS quillet_platform Qt6::Network)
quillet_test(os_DesktopShortcut SOURCES os/tst_DesktopShortcut.cpp LIBS quillet_platform)
