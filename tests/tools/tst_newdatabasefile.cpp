// A new database file appears complete or not at all, and never replaces an existing file.
#include "tools/NewDatabaseFile.h"

#include "platform/data/DbError.h"
#include "schema/DataFile.h"
#include "support/TestSupport.h"
#include "tools/ToolError.h"

#include <QDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Lists every entry in the folder, hidden and system ones included but not "." and "..", so any
// temporary or leftover file beside the target shows up in the comparisons below.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file never
// matches the expected non-empty content.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestNewDatabaseFile : public QObject {
    Q_OBJECT

private slots:
    void createsTheFileWithWhatFillWrote();
    void refusesAnExistingFile();
    void failureLeavesNothingBehind_data();
    void failureLeavesNothingBehind();
    void refusesAMissingFolder();
};

void TestNewDatabaseFile::createsTheFileWithWhatFillWrote() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"new.dll"_s);
    // The fill callback gets a connection to the new file; the folder check afterwards shows that
    // only the final name remains, with no side file left from the creation.
    tools::createDatabaseFile(path, [](platform::Connection& db) {
        db.executeNative(u"CREATE TABLE t (oid INTEGER PRIMARY KEY, name VARCHAR(255))"_s);
        db.executeNative(u"INSERT INTO t (name) VALUES ('kept')"_s);
    });
    QCOMPARE(everythingIn(folder.root()), QStringList{u"new.dll"_s});

    // Opens with the program's password and holds what was written.
    platform::Connection db;
    // Reopening through schema::connectionString shows the new file accepts the same connection
    // settings the rest of the program opens with.
    db.setConnectionString(schema::connectionString(path));
    db.open();
    platform::Query query(&db);
    query.setSql(u"select * from t"_s);
    query.open();
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.fieldByName(u"name"_s).asString(), u"kept"_s);
}

void TestNewDatabaseFile::refusesAnExistingFile() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    {
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("somebody's data");
    }
    // filled records whether createDatabaseFile got as far as calling fill; it must refuse before
    // that, so the existing bytes stay as written.
    bool filled = false;
    QVERIFY_THROWS_EXCEPTION(
        tools::ToolError,
        tools::createDatabaseFile(path, [&](platform::Connection&) { filled = true; }));
    QVERIFY(!filled);
    QCOMPARE(contents(path), QByteArray("somebody's data"));
    QCOMPARE(everythingIn(folder.root()), QStringList{u"tolvane.dll"_s});
}

// Two ways for fill to fail: a statement the database rejects, and an exception that has nothing
// to do with the database.
void TestNewDatabaseFile::failureLeavesNothingBehind_data() {
    QTest::addColumn<bool>("databaseError");
    QTest::newRow("the database refuses a statement") << true;
    QTest::newRow("something else fails") << false;
}

void TestNewDatabaseFile::failureLeavesNothingBehind() {
    QFETCH(bool, databaseError);
    testsupport::TempFolder folder;
    const QString path = folder.path(u"half.dll"_s);
    auto fill = [&](platform::Connection& db) {
        db.executeNative(u"CREATE TABLE t (oid INTEGER PRIMARY KEY)"_s);
        if (databaseError)
            db.executeNative(u"INSERT INTO no_such_table VALUES (1)"_s);
        else
            throw std::runtime_error("interrupted");
    };
    // A database failure surfaces as ToolError, while any other exception passes through as
    // std::runtime_error; either way the folder must end empty, the half-filled file gone.
    if (databaseError)
        QVERIFY_THROWS_EXCEPTION(tools::ToolError, tools::createDatabaseFile(path, fill));
    else
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tools::createDatabaseFile(path, fill));
    QCOMPARE(everythingIn(folder.root()), QStringList());
}

// The parent folder "missing" does not exist; creation must fail with ToolError and must not
// create that folder either.
void TestNewDatabaseFile::refusesAMissingFolder() {
    testsupport::TempFolder folder;
    QVERIFY_THROWS_EXCEPTION(
        tools::ToolError,
        tools::createDatabaseFile(folder.path(u"missing/x.dll"_s), [](platform::Connection&) {}));
    QCOMPARE(everythingIn(folder.root()), QStringList());
}

QTEST_GUILESS_MAIN(TestNewDatabaseFile)
#include "tst_newdatabasefile.moc"
