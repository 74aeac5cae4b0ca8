# Tests of the catalogue, the item editor, lend-out and return.
set(CATALOGUE_FIXTURE catalogue/CatalogueFixture.h)
set(CATALOGUE_LIBS quillet_lending quillet_schema)
quillet_test(test_lendingrules SOURCES catalogue/test_lendingrules.cpp ${CATALOGUE_FIXTURE}
             LIBS ${CATALOGUE_LIBS})
quillet_test(test_borrowerlist SOURCES catalogue/test_borrowerlist.cpp ${CATALOGUE_FIXTURE}
             LIBS ${CATALOGUE_LIBS})
quillet_test(test_bookeditu SOURCES catalogue/test_bookeditu.cpp ${CATALOGUE_FIXTURE}
             LIBS ${CATALOGUE_LIBS})
quillet_test(test_booku SOURCES catalogue/test_booku.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
quillet_test(test_loutu SOURCES catalogue/test_loutu.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
quillet_test(test_linu SOURCES catalogue/test_linu.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
# A second copy of the program for the tests of two programs on one file.
add_executable(catalogue_lend_helper catalogue/lend_helper.cpp)
target_link_libraries(catalogue_lend_helper PRIVATE quillet_lending quillet_schema)
quillet_test(test_lendinground SOURCES catalogue/test_lendinground.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS quillet_app ${CATALOGUE_LIBS})
target_compile_definitions(test_lendinground
                           PRIVATE LEND_HELPER="$<TARGET_FILE:catalogue_lend_helper>")
add_dependencies(test_lendinground catalogue_lend_helper)
# The same copy killed in the middle of its saves, and two copies working at once.
quillet_test(test_savestress SOURCES catalogue/test_savestress.cpp catalogue/HelperRuns.h catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
target_compile_definitions(test_savestress
                           PRIVATE LEND_HELPER="$<TARGET_FILE:catalogue_lend_helper>")
add_dependencies(test_savestress catalogue_lend_helper)
quillet_test(test_faults SOURCES catalogue/test_faults.cpp ${CATALOGUE_FIXTURE}
             LIBS ${CATALOGUE_LIBS})
quillet_test(test_hostileinput SOURCES catalogue/test_hostileinput.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS quillet_app Qt6::WebEngineWidgets ${CATALOGUE_LIBS})
# The scan desk, through the lend-out and return forms' saves.
quillet_test(test_scanu SOURCES catalogue/test_scanu.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
# Labels printed to PDF and read back with the tools a fresh machine gets from install-deps.
find_program(PDFTOPPM pdftoppm REQUIRED)
find_program(PDFTOTEXT pdftotext REQUIRED)
find_program(ZBARIMG zbarimg REQUIRED)
quillet_test(test_labelu SOURCES catalogue/test_labelu.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
target_compile_definitions(test_labelu PRIVATE PDFTOPPM="${PDFTOPPM}" PDFTOTEXT="${PDFTOTEXT}"
                                               ZBARIMG="${ZBARIMG}")
quillet_test(test_typeddates SOURCES catalogue/test_typeddates.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
quillet_test(test_renewals SOURCES catalogue/test_renewals.cpp catalogue/BookFixture.h
             ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
# Desks on one PostgreSQL server, which the test starts itself.
quillet_test(test_serverdesks SOURCES catalogue/test_serverdesks.cpp catalogue/HelperRuns.h
             catalogue/BookFixture.h ${CATALOGUE_FIXTURE} LIBS ${CATALOGUE_LIBS})
target_compile_definitions(test_serverdesks
                           PRIVATE LEND_HELPER="$<TARGET_FILE:catalogue_lend_helper>")
add_dependencies(test_serverdesks catalogue_lend_helper)
set_tests_properties(test_serverdesks PROPERTIES TIMEOUT 600)
