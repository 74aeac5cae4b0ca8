# Tests of the people and lending-record forms.
set(PEOPLE_FIXTURE people/PeopleFixture.h)
quillet_test(test_lio SOURCES people/test_lio.cpp ${PEOPLE_FIXTURE}
             LIBS quillet_lending quillet_schema)
quillet_test(test_usrbook SOURCES people/test_usrbook.cpp ${PEOPLE_FIXTURE}
             LIBS quillet_lending quillet_schema)
quillet_test(test_usrbookover SOURCES people/test_usrbookover.cpp ${PEOPLE_FIXTURE}
             LIBS quillet_lending quillet_schema)
quillet_test(test_usr SOURCES people/test_usr.cpp ${PEOPLE_FIXTURE}
             LIBS quillet_lending quillet_schema)
quillet_test(test_usredit SOURCES people/test_usredit.cpp ${PEOPLE_FIXTURE}
             LIBS quillet_lending quillet_schema)
quillet_test(test_mainpeople SOURCES people/test_mainpeople.cpp LIBS quillet_app)
quillet_test(test_reminders SOURCES people/test_reminders.cpp ${PEOPLE_FIXTURE}
             LIBS quillet_lending quillet_schema)
