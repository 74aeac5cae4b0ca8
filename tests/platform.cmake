# Tests of the platform layer.
quillet_test(test_dateconv SOURCES platform/test_dateconv.cpp LIBS quillet_platform)
quillet_test(test_dialect SOURCES platform/test_dialect.cpp platform/PlatformFixture.h
             LIBS quillet_platform)
quillet_test(test_database SOURCES platform/test_database.cpp platform/PlatformFixture.h
             LIBS quillet_platform)
quillet_test(test_query SOURCES platform/test_query.cpp platform/PlatformFixture.h
             LIBS quillet_platform)
quillet_test(test_sqlquote SOURCES platform/test_sqlquote.cpp platform/PlatformFixture.h
             LIBS quillet_platform)
quillet_test(test_backup SOURCES platform/test_backup.cpp platform/PlatformFixture.h
             LIBS quillet_platform)
# The dialect and conversions on both engines; starts its own PostgreSQL server.
quillet_test(test_engines SOURCES platform/test_engines.cpp LIBS quillet_schema)
set_tests_properties(test_engines PROPERTIES TIMEOUT 300)
