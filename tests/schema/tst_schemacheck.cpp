// The schema check: silent on a new file, and naming each thing a damaged file lacks.
#include "schema/SchemaFixture.h"

#include "schema/SchemaCheck.h"

using namespace Qt::StringLiterals;
using testsupport::SchemaFile;

namespace {

QString joined(const std::vector<QString>& problems) {
    QStringList lines(problems.begin(), problems.end());
    return lines.join(u'\n');
}

const QString BillLendWith =
    u"CREATE TABLE bill_lend (oid INTEGER PRIMARY KEY, bookid INTEGER, "
    u"usr VARCHAR(255), fromdt DATETIME, todt %1, backdt %2, "
    u"rem1 VARCHAR(255), rem2 VARCHAR(255), odt1 DATETIME, odt2 DATETIME)"_s;

const QString BaseBookWithStatus =
    u"CREATE TABLE base_book (oid INTEGER PRIMARY KEY, ono VARCHAR(255), onm VARCHAR(255), "
    u"py VARCHAR(255), days INTEGER, remark LONGTEXT, usr VARCHAR(255), fromdt DATETIME, "
    u"status %1)"_s;

} // namespace

class TestSchemaCheck : public QObject {
    Q_OBJECT

private slots:
    void newFileHasNoProblems();
    void damagedFileNamesWhatIsWrong_data();
    void damagedFileNamesWhatIsWrong();
};

void TestSchemaCheck::newFileHasNoProblems() {
    SchemaFile file;
    const auto problems = schema::checkSchema(file.db);
    QVERIFY2(problems.empty(), qPrintable(joined(problems)));
}

void TestSchemaCheck::damagedFileNamesWhatIsWrong_data() {
    QTest::addColumn<QStringList>("damage");
    // One problem sentence per entry, each containing the text given.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("missing table")
        << QStringList{u"DROP TABLE base_usr"_s} << QStringList{u"Table base_usr is missing."_s};
    QTest::newRow("missing view") << QStringList{u"DROP VIEW v_bill_lend_over"_s}
                                  << QStringList{u"View v_bill_lend_over is missing."_s};
    QTest::newRow("missing column")
        << QStringList{u"DROP TABLE base_usr"_s,
                       u"CREATE TABLE base_usr (oid INTEGER PRIMARY KEY, usr VARCHAR(255))"_s}
        << QStringList{u"Column base_usr.py is missing."_s};
    QTest::newRow("missing view column")
        << QStringList{u"DROP VIEW v_bill_lend"_s,
                       u"CREATE VIEW v_bill_lend AS SELECT bill_lend.*, base_book.ono AS ono "
                       u"FROM bill_lend LEFT JOIN base_book ON base_book.oid = bill_lend.bookid"_s}
        << QStringList{u"Column v_bill_lend.onm is missing."_s};
    // The views show the table's column, so they are wrong too.
    QTest::newRow("date column of text kind")
        << QStringList{u"DROP TABLE bill_lend"_s,
                       BillLendWith.arg(u"VARCHAR(255)"_s, u"DATETIME"_s)}
        << QStringList{u"Column bill_lend.todt is text of 255 characters"_s,
                       u"Column v_bill_lend.todt is text"_s,
                       u"Column v_bill_lend_over.todt is text"_s,
                       u"Column v_bill_lend_due.todt is text"_s};
    QTest::newRow("long text where the lists need short text")
        << QStringList{u"DROP TABLE base_usr"_s,
                       u"CREATE TABLE base_usr (oid INTEGER PRIMARY KEY, usr LONGTEXT, "
                       u"py VARCHAR(255))"_s}
        << QStringList{u"Column base_usr.usr is long text"_s};
    QTest::newRow("status without default")
        << QStringList{u"DROP TABLE base_book"_s, BaseBookWithStatus.arg(u"INTEGER"_s)}
        << QStringList{u"Column base_book.status has no default; it needs the default 1."_s};
    QTest::newRow("status with another default")
        << QStringList{u"DROP TABLE base_book"_s, BaseBookWithStatus.arg(u"INTEGER DEFAULT 2"_s)}
        << QStringList{u"Column base_book.status has the default 2"_s};
    QTest::newRow("return date with a default")
        << QStringList{u"DROP TABLE bill_lend"_s,
                       BillLendWith.arg(u"DATETIME"_s, u"DATETIME DEFAULT 0"_s)}
        << QStringList{u"Column bill_lend.backdt has the default 0; it must have none"_s};
    QTest::newRow("column refusing null")
        << QStringList{u"DROP TABLE base_usr"_s,
                       u"CREATE TABLE base_usr (oid INTEGER PRIMARY KEY, usr VARCHAR(255), "
                       u"py VARCHAR(255) NOT NULL)"_s}
        << QStringList{u"Column base_usr.py refuses null"_s};
    QTest::newRow("no settings row")
        << QStringList{u"DELETE FROM param"_s}
        << QStringList{u"The settings row (oid 1) is missing from table param."_s};
    QTest::newRow("settings row under another key")
        << QStringList{u"UPDATE param SET oid = 2"_s}
        << QStringList{u"The settings row (oid 1) is missing from table param."_s};
    QTest::newRow("view that cannot be read")
        << QStringList{u"DROP TABLE base_book"_s}
        << QStringList{u"Table base_book is missing."_s, u"The view v_bill_lend cannot be read"_s,
                       u"The view v_bill_lend_over cannot be read"_s,
                       u"The view v_bill_lend_due cannot be read"_s};
    // What a version adds is checked from that version on: a file of the first version needs
    // no renewals, a current one does.
    QTest::newRow("renewal table missing") << QStringList{u"DROP TABLE bill_renew"_s}
                                           << QStringList{u"Table bill_renew is missing."_s};
    QTest::newRow("first version without the renewals")
        << QStringList{u"DROP TABLE bill_renew"_s, u"DROP VIEW v_bill_lend_due"_s,
                       u"PRAGMA user_version = 0"_s}
        << QStringList{};
    QTest::newRow("a version this program does not know")
        << QStringList{u"PRAGMA user_version = 2"_s}
        << QStringList{u"The file records schema version 2; this program knows versions 0 to 1."_s};
}

void TestSchemaCheck::damagedFileNamesWhatIsWrong() {
    QFETCH(QStringList, damage);
    QFETCH(QStringList, expected);
    SchemaFile file;
    for (const auto& statement : damage)
        file.db.executeNative(statement);

    const auto problems = schema::checkSchema(file.db);
    const QString report = joined(problems);
    QVERIFY2(problems.size() == std::size_t(expected.size()), qPrintable(report));
    for (const auto& text : expected) {
        const bool named = std::any_of(problems.begin(), problems.end(),
                                       [&](const QString& p) { return p.contains(text); });
        QVERIFY2(named, qPrintable(u"\"%1\" not among:\n%2"_s.arg(text, report)));
    }
}

QTEST_GUILESS_MAIN(TestSchemaCheck)
#include "tst_schemacheck.moc"
