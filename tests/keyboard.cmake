# The program without a mouse: focus, Tab order, Enter and Esc on every form, and a lending
# made and taken back with keys alone.
quillet_test(test_keyboard SOURCES keyboard/test_keyboard.cpp catalogue/BookFixture.h
             LIBS quillet_lending quillet_schema)
