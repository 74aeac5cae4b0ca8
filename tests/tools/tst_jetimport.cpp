// Taking over a Jet 4.0 database: reading real sample files through libmdb, importing a
// generated lending desk file row for row, the refusals and the out-of-step report.
#include "platform/data/Database.h"
#include "platform/data/DateConv.h"
#include "schema/DataFile.h"
#include "support/PgServer.h"
#include "support/TestSupport.h"
#include "tools/JetFile.h"
#include "tools/JetImport.h"
#include "tools/ToolError.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using tools::JetCell;

namespace {

// The folder of Jet sample files and of the writer script, fixed when the tests are built.
const QString Jet4Dir = QStringLiteral(QUILLET_JET4_DIR);

QByteArray hashOf(const QString& path) {
    // The SHA-256 of the whole file. An unreadable or missing file gives an empty array, so two
    // missing files compare equal.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs the test-only writer; it fails unless mdbtools reads its output back exactly.
bool writeLendingFile(const QString& path, const QString& expected, const QStringList& extra = {}) {
    // The writer is given the mode 'lending', the target file, the JSON file to receive the
    // expected rows, and any extra options. It may take up to five minutes, and its standard error
    // goes to the test log when it fails.
    QProcess writer;
    writer.start(u"python3"_s, QStringList{Jet4Dir + u"/jet4writer.py"_s, u"lending"_s, path,
                                           u"--expected"_s, expected} +
                                   extra);
    if (!writer.waitForFinished(300000) || writer.exitCode() != 0) {
        qWarning("%s", writer.readAllStandardError().constData());
        return false;
    }
    return true;
}

QString cellText(const JetCell& cell) {
    // Renders a cell the way the expected values in these tests spell it. Integers and booleans
    // become numbers, and floats keep 15 significant digits so that 444.555 reads back as written.
    // Date-times go through their day number, and binary becomes hex.
    switch (cell.kind) {
    case JetCell::Kind::Null:
        return u"(null)"_s;
    case JetCell::Kind::Integer:
    case JetCell::Kind::Boolean:
        return QString::number(cell.integer);
    case JetCell::Kind::Float:
        return QString::number(cell.number, 'g', 15);
    case JetCell::Kind::DateTime:
        return platform::formatDateTime(platform::fromDayNumber(cell.number));
    case JetCell::Kind::Text:
        return cell.text;
    case JetCell::Kind::Binary:
        return QString::fromLatin1(cell.bytes.toHex());
    }
    return {};
}

QStringList rowText(const std::vector<JetCell>& row) {
    QStringList texts;
    for (const auto& cell : row)
        texts << cellText(cell);
    return texts;
}

} // namespace

class TestJetImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsEveryColumnKindOfARealFile();
    void readsAFileWithADatabasePassword();
    void importsEveryRowAsItWas_data();
    void importsEveryRowAsItWas();
    void listsTheRowsOutOfStep();
    void listsTheRowsItCouldNotTake();
    void refusesWhatItCannotTakeOver_data();
    void refusesWhatItCannotTakeOver();
    void toolPrintsTheSummary();

private:
    testsupport::TempFolder folder_;
    QString lending_;
    QJsonObject expected_;
};

void TestJetImport::initTestCase() {
    // One generated lending desk file serves the whole test program. Every test reads it, and none
    // may change it.
    lending_ = folder_.path(u"lending.mdb"_s);
    const QString expected = folder_.path(u"lending.json"_s);
    QVERIFY(writeLendingFile(lending_, expected));
    QFile file(expected);
    QVERIFY(file.open(QIODevice::ReadOnly));
    expected_ = QJsonDocument::fromJson(file.readAll()).object();
    // The expected JSON holds the four tables the writer filled, each with its columns and rows.
    QCOMPARE(expected_.size(), 4);
}

void TestJetImport::readsEveryColumnKindOfARealFile() {
    const tools::JetFile file(Jet4Dir + u"/V2000_types.mdb"_s);
    QCOMPARE(file.databasePassword(), QString());
    QCOMPARE(file.tableNames(), (QStringList{u"Table1"_s, u"Table2"_s, u"Table3"_s, u"Table4"_s}));
    // The table is asked for in lower case and found as Table1, so the lookup ignores case.
    const tools::JetTable table = file.readTable(u"table1"_s);
    QStringList names;
    for (const auto& column : table.columns)
        names << column.name;
    QCOMPARE(names,
             (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s, u"H"_s, u"I"_s}));
    QVERIFY(table.rows.size() >= 2);
    // text, text, byte, integer, long integer, double, date, currency, boolean
    QCOMPARE(rowText(table.rows[0]),
             (QStringList{u"abcdefg"_s, u"hijklmnop"_s, u"2"_s, u"222"_s, u"333333333"_s,
                          u"444.555"_s, u"1974-09-21 00:00:00"_s, u"3.5"_s, u"1"_s}));
    // The date is kept as the Jet day number itself and compared exactly, not only as text.
    QCOMPARE(table.rows[0][6].kind, JetCell::Kind::DateTime);
    QCOMPARE(table.rows[0][6].number, platform::toDayNumber(QDate(1974, 9, 21)));
    QCOMPARE(rowText(table.rows[1]), (QStringList{u"a"_s, u"b"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
                                                  u"1981-12-12 00:00:00"_s, u"0"_s, u"0"_s}));
}

void TestJetImport::readsAFileWithADatabasePassword() {
    const QString path = Jet4Dir + u"/V2003_with-password.mdb"_s;
    // Hashing before and after shows that opening the file, reading its password and reading its
    // table leave the sample untouched.
    const QByteArray before = hashOf(path);
    const tools::JetFile file(path);
    QCOMPARE(file.databasePassword(), u"password"_s);
    const tools::JetTable table = file.readTable(u"Table1"_s);
    QCOMPARE(table.rows.size(), size_t(3));
    QCOMPARE(rowText(table.rows[0]), (QStringList{u"1"_s, u"One"_s}));
    QCOMPARE(rowText(table.rows[2]), (QStringList{u"3"_s, u"Three"_s}));
    // Our own writer's password too, masked with another creation date.
    QCOMPARE(tools::JetFile(lending_).databasePassword(), u"Zx#5678"_s);
    QCOMPARE(hashOf(path), before);
}

void TestJetImport::importsEveryRowAsItWas_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("into a new file") << false;
    QTest::newRow("into an empty server database") << true;
}

void TestJetImport::importsEveryRowAsItWas() {
    QFETCH(bool, server);
    // The file target is a path, opened below through schema::connectionString. The server target
    // is the URL that createDatabase() returns, which is empty if that failed.
    QString target = folder_.path(u"every-row.dll"_s);
    if (server) {
        testsupport::PgServer& pg = testsupport::sharedServer();
        QVERIFY2(pg.running(), qPrintable(pg.error()));
        target = pg.createDatabase(u"every_row"_s);
    }
    const QByteArray before = hashOf(lending_);
    // Importing must leave the source byte for byte as it was, take every row, and notice the
    // source's database password.
    const tools::ImportSummary summary = tools::importJetDatabase(lending_, target);
    QCOMPARE(hashOf(lending_), before);
    QVERIFY(summary.notTaken.empty());
    QVERIFY(summary.hasPassword);

    platform::Connection db;
    db.setConnectionString(server ? target : schema::connectionString(target));
    db.open();
    // Each expected table is compared cell by cell, in oid order, with what the target now holds.
    for (const QString& name : expected_.keys()) {
        const QJsonObject table = expected_[name].toObject();
        const QJsonArray columns = table[u"columns"_s].toArray();
        const QJsonArray rows = table[u"rows"_s].toArray();
        QVERIFY2(rows.size() > 0, qPrintable(name));
        platform::Query query(&db);
        query.setSql(u"select top 50000 * from %1 where 1=1 order by oid"_s.arg(name));
        query.open();
        QCOMPARE(query.recordCount(), int(rows.size()));
        // Rows come back in key order; the writer wrote them so.
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray want = rows[r].toArray();
            for (int c = 0; c < columns.size(); ++c) {
                const QString column = columns[c].toString();
                const int at = query.fieldIndex(column);
                QVERIFY2(at >= 0, qPrintable(column));
                const QJsonValue value = want[c];
                const QString where = u"%1 row %2 column %3"_s.arg(name).arg(r).arg(column);
                // A JSON null must read as SQL null. A string, even an empty one, must be non-null
                // and equal. A number is a day number for a date-time column and an integer for
                // any other.
                if (value.isNull()) {
                    QVERIFY2(query.isNull(r, at), qPrintable(where));
                } else if (value.isString()) {
                    QVERIFY2(!query.isNull(r, at), qPrintable(where)); // empty stays empty
                    QCOMPARE(query.text(r, at), value.toString());
                } else if (query.fieldDef(at).kind == platform::FieldKind::DateTime) {
                    QCOMPARE(query.value(r, at).toDateTime(),
                             platform::fromDayNumber(value.toDouble()));
                } else {
                    QCOMPARE(query.value(r, at).toLongLong(), qint64(value.toDouble()));
                }
            }
        }
    }
    // Date-times are the very numbers the Jet file holds, not rounded through a text.
    const QJsonArray lendings = expected_[u"bill_lend"_s].toObject()[u"rows"_s].toArray();
    // For the file target only, the raw odt1 values of the first 40 lendings are compared as
    // doubles with the ninth expected column. The server run skips this loop.
    for (int r = 0; r < (server ? 0 : 40); ++r) {
        const QJsonArray row = lendings[r].toArray();
        QCOMPARE(
            db.nativeValue(u"SELECT odt1 FROM bill_lend WHERE oid = %1"_s.arg(row[0].toInteger()))
                .toDouble(),
            row[8].toDouble());
    }
    // The item count and the settings from the param table must reach the summary.
    QCOMPARE(summary.itemsTaken, qint64(expected_[u"base_book"_s][u"rows"_s].toArray().size()));
    QCOMPARE(summary.company.toString(), u"青石社区图书室"_s);
    QCOMPARE(summary.qq.toString(), u"12345678"_s);
    if (server) {
        // The key sequences go on past the keys taken; a second import is refused.
        platform::Query added(&db);
        // A query with no rows, opened only to append a new person and let the database assign the
        // key.
        added.setSql(u"select * from base_usr where oid = 0"_s);
        added.open();
        added.append();
        added.fieldByName(u"usr"_s).setAsString(u"新来的"_s);
        added.post();
        qint64 highest = 0;
        for (const auto& row : expected_[u"base_usr"_s][u"rows"_s].toArray())
            highest = std::max(highest, qint64(row.toArray()[0].toDouble()));
        // The assigned key must exceed every imported one. For example, if imported keys go up to
        // 120, the new person gets 121 or more, never a key already taken.
        QVERIFY(added.fieldByName(u"oid"_s).asInteger() > highest);
        // The server database now holds data, so importing into it a second time must throw.
        QVERIFY_THROWS_EXCEPTION(tools::ToolError, tools::importJetDatabase(lending_, target));
    }
}

void TestJetImport::listsTheRowsOutOfStep() {
    const tools::ImportSummary summary =
        tools::importJetDatabase(lending_, folder_.path(u"out-of-step.dll"_s));
    QList<qint64> listed;
    // Every out-of-step row is an item. Its key is compared with the sorted keys the writer
    // planted, so the summary must list them in ascending order.
    for (const auto& note : summary.outOfStep) {
        QCOMPARE(note.table, u"base_book"_s);
        listed << note.key;
    }
    QList<qint64> made;
    for (const auto& key : expected_[u"base_book"_s][u"outOfStep"_s].toArray())
        made << key.toInteger();
    std::sort(made.begin(), made.end());
    QCOMPARE(listed, made);
    const QString text = tools::importSummaryText(summary);
    // The writer plants two such rows.
    QVERIFY2(text.contains(u"2 rows out of step"_s), qPrintable(text));
    // The lending check of `quillet-db check`, run on the new file, finds the same rows.
    QCOMPARE(summary.lendingCheck.size(), summary.outOfStep.size());
    // Both directions must appear: an item marked lent with no open lending, and an item marked
    // free that still has an open lending.
    QVERIFY2(text.contains(u"is lent to 王芳, but none of its lendings is open."_s),
             qPrintable(text));
    QVERIFY2(text.contains(u"is not lent, but its lending"_s), qPrintable(text));
    // The Chinese summary must give the same count.
    QVERIFY(tools::importSummaryTextZh(summary, 20).contains(u"借还状态不一致 2 条"_s));
}

void TestJetImport::listsTheRowsItCouldNotTake() {
    const QString source = folder_.path(u"bad-rows.mdb"_s);
    // A smaller file with rows the import must drop: --bad-rows adds them to the 6 people and 50
    // lendings asked for.
    QVERIFY(writeLendingFile(
        source, folder_.path(u"bad-rows.json"_s),
        {u"--items"_s, u"40"_s, u"--people"_s, u"6"_s, u"--lendings"_s, u"50"_s, u"--bad-rows"_s}));
    const QString target = folder_.path(u"bad-rows.dll"_s);
    const tools::ImportSummary summary = tools::importJetDatabase(source, target);
    QStringList listed;
    for (const auto& note : summary.notTaken)
        listed << u"%1 %2: %3"_s.arg(note.table).arg(note.key).arg(note.reason);
    // The notes come in this order: a person with key 0, a second person with key 3, and a lending
    // with key -5.
    QCOMPARE(listed, (QStringList{u"base_usr 0: its key is not a positive number"_s,
                                  u"base_usr 3: its key appears twice"_s,
                                  u"bill_lend -5: its key is not a positive number"_s}));
    // The 8 people read are the 6 asked for plus the two bad rows, and 6 are taken. Exactly one
    // lending is dropped.
    QCOMPARE(summary.peopleRead, 8);
    QCOMPARE(summary.peopleTaken, 6);
    QCOMPARE(summary.lendingsRead - summary.lendingsTaken, 1);
    QVERIFY(tools::importSummaryText(summary).contains(u"3 rows not taken:\n"_s));
    QVERIFY(tools::importSummaryTextZh(summary, 20).contains(u"未能导入 3 行"_s));

    // The first row with a key is the one kept; the rest of the file is all there.
    platform::Connection db;
    db.setConnectionString(schema::connectionString(target));
    db.open();
    // Key 3 keeps the name from its first row, which is the third row of the expected people.
    QCOMPARE(db.nativeValue(u"SELECT usr FROM base_usr WHERE oid = 3"_s).toString(),
             expected_[u"base_usr"_s][u"rows"_s].toArray()[2].toArray()[1].toString());
    QCOMPARE(db.nativeValue(u"SELECT count(*) FROM base_usr"_s).toInt(), 6);
    // No lending with a key of zero or less reached the new file.
    QCOMPARE(db.nativeValue(u"SELECT count(*) FROM bill_lend WHERE oid <= 0"_s).toInt(), 0);
}

void TestJetImport::refusesWhatItCannotTakeOver_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");

    // Copies the password sample and overwrites bytes at one offset. The copy is given owner write
    // permission first, since the copy may keep a read-only mode from the sample folder.
    const auto patched = [this](const QString& name, qint64 at, const QByteArray& bytes) {
        const QString path = folder_.path(name);
        QFile::copy(Jet4Dir + u"/V2003_with-password.mdb"_s, path);
        QFile file(path);
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        if (file.open(QIODevice::ReadWrite)) {
            file.seek(at);
            file.write(bytes);
        }
        return path;
    };
    QTest::newRow("jet 3") << patched(u"jet3.mdb"_s, 0x14, QByteArray(1, '\0'))
                           << u"is a Jet 3 (Access 97) database, not Jet 4.0"_s;
    QTest::newRow("accdb") << patched(u"new.accdb"_s, 4, QByteArray("Standard ACE DB\0\x02", 17))
                           << u"is in the later ACCDB format"_s;
    const QString text = folder_.path(u"notes.mdb"_s);
    QFile notes(text);
    if (notes.open(QIODevice::WriteOnly))
        notes.write("借书记录\n张伟, 红楼梦\n");
    notes.close();
    QTest::newRow("not a database") << text << u"is not a Jet 4.0 (Access) database"_s;
    // A path that does not exist. Its hash is empty both before and after.
    QTest::newRow("missing file") << folder_.path(u"nowhere.mdb"_s) << u"cannot be read"_s;
    // A genuine Jet 4.0 file that lacks the lending desk's tables.
    QTest::newRow("other tables")
        << Jet4Dir + u"/V2000_types.mdb"_s
        << u"not the lending desk's: it lacks the tables base_book, base_usr"_s;
    const QString noParam = folder_.path(u"no-param.mdb"_s);
    // A generated file without the param table. The row names what it lacks.
    writeLendingFile(noParam, folder_.path(u"no-param.json"_s),
                     {u"--items"_s, u"40"_s, u"--people"_s, u"5"_s, u"--lendings"_s, u"60"_s,
                      u"--without"_s, u"param"_s});
    QTest::newRow("no settings table") << noParam << u"it has no table param"_s;
}

void TestJetImport::refusesWhatItCannotTakeOver() {
    QFETCH(QString, source);
    QFETCH(QString, message);
    const QByteArray before = hashOf(source);
    const QString target = folder_.path(u"refused.dll"_s);
    // Each source must raise ToolError with its message, create no target file, and stay byte for
    // byte as it was.
    try {
        tools::importJetDatabase(source, target);
        QFAIL("the import went through");
    } catch (const tools::ToolError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(target));
    QCOMPARE(hashOf(source), before);
}

void TestJetImport::toolPrintsTheSummary() {
    const QString target = folder_.path(u"by-the-tool.dll"_s);
    QProcess tool;
    // Runs the command-line tool built with the tests, importing the shared file into a fresh
    // target.
    tool.start(QStringLiteral(QUILLET_DB_PATH), {u"import"_s, lending_, target});
    QVERIFY(tool.waitForFinished(300000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    QCOMPARE(tool.exitCode(), 0);
    // Standard output must report 3000 of 3000 items, the settings, and that no row was refused.
    QVERIFY2(out.contains(u"items:    3000 of 3000"_s), qPrintable(out));
    QVERIFY2(
        out.contains(u"settings: company \"青石社区图书室\", kind \"图书\", QQ \"12345678\""_s),
        qPrintable(out));
    QVERIFY2(out.contains(u"Every row was taken."_s), qPrintable(out));

    // A target that exists is refused and left as it was.
    QProcess again;
    again.start(QStringLiteral(QUILLET_DB_PATH), {u"import"_s, lending_, target});
    QVERIFY(again.waitForFinished(300000));
    // The second run must exit with code 1 and say 'already exists' on standard error.
    QCOMPARE(again.exitCode(), 1);
    QVERIFY(QString::fromUtf8(again.readAllStandardError()).contains(u"already exists"_s));
    platform::Connection db;
    db.setConnectionString(schema::connectionString(target));
    db.open();
    // The first import's 3000 items are still there, so the refused run did not touch the target.
    QCOMPARE(db.nativeValue(u"SELECT count(*) FROM base_book"_s).toInt(), 3000);
}

QTEST_GUILESS_MAIN(TestJetImport)
#include "tst_jetimport.moc"
