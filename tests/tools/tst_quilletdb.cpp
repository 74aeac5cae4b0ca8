// quillet-db run as the user runs it: a child process with arguments, output and exit code.
#include "schema/SchemaFixture.h"

#include "platform/data/DbError.h"
#include "schema/SchemaCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Run = testsupport::ProgramRun;
using testsupport::described;

// Runs the built quillet-db binary, whose path comes from the QUILLET_DB_PATH macro, as a child
// process; the returned run carries the exit code and the out and err text the tests inspect.
Run runDb(const QStringList& arguments, const QString& workingDirectory = {}) {
    return testsupport::runProgram(QStringLiteral(QUILLET_DB_PATH), arguments, workingDirectory);
}

// Lists all entries, hidden ones included, so a stray copy or journal file left by a command would
// show up next to the database.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Opens with the program's own connection string, so a file that opens here carries the password
// the program expects.
void openDatabase(platform::Connection& db, const QString& path) {
    db.setConnectionString(schema::connectionString(path));
    db.open();
}

} // namespace

class TestQuilletDb : public QObject {
    Q_OBJECT

private slots:
    void initCreatesAndRefusesToOverwrite();
    void checkPassesOnlyWhenEverythingIsThere();
    void checkFindsDamagedPages();
    void backupWhileTheProgramWrites();
    void checkRefusesWhatDoesNotOpen_data();
    void checkRefusesWhatDoesNotOpen();
    void checkNamesItemsOutOfStep();
    void messagesSayWhatIsWrong();
    void sqlPrintsRowsAndChangedRows();
    void sqlRefusesStatementsOutsideTheDialect();
    void demoIsRepeatableForASeed();
    void demoKeepsItemsAndLendingsInStep();
    void wrongArgumentsAreRefused_data();
    void wrongArgumentsAreRefused();
    void sqlcipherOpensTheFileOnlyWithTheKey();
};

void TestQuilletDb::initCreatesAndRefusesToOverwrite() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    // Company and kind are given in non-ASCII text, which must reach the settings row unchanged.
    const Run created =
        runDb({u"init"_s, path, u"--company"_s, u"青松书屋"_s, u"--kind"_s, u"工具"_s});
    QVERIFY2(created.exitCode == 0, qPrintable(described(created)));
    QCOMPARE(everythingIn(folder.root()), QStringList{u"tolvane.dll"_s});
    {
        platform::Connection db;
        openDatabase(db, path);
        // checkSchema returns an empty list when nothing is missing or out of place.
        QVERIFY(schema::checkSchema(db).empty());
        platform::Query settings(&db);
        settings.setSql(u"select * from param where oid = 1"_s);
        settings.open();
        QCOMPARE(settings.fieldByName(u"company"_s).asString(), u"青松书屋"_s);
        QCOMPARE(settings.fieldByName(u"book"_s).asString(), u"工具"_s);
        // qq is not given on the command line, yet init must still fill it.
        QVERIFY(!settings.fieldByName(u"qq"_s).isNull());
    }

    // Time and size are taken before init and demo are run again on the same path; both must
    // refuse with "already exists" on err and leave the file exactly as it was.
    const QDateTime modified = QFileInfo(path).lastModified();
    const qint64 size = QFileInfo(path).size();
    for (const auto& command : {u"init"_s, u"demo"_s}) {
        const Run again = runDb({command, path});
        QVERIFY2(again.exitCode != 0, qPrintable(described(again)));
        QVERIFY2(again.err.contains(u"already exists"_s), qPrintable(described(again)));
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(QFileInfo(path).size(), size);
    }
    QCOMPARE(everythingIn(folder.root()), QStringList{u"tolvane.dll"_s});
}

void TestQuilletDb::checkPassesOnlyWhenEverythingIsThere() {
    testsupport::SchemaFile file;
    // SchemaFile holds an open connection; it is closed so the child process finds the file free.
    file.db.close();
    const Run healthy = runDb({u"check"_s, file.path()});
    QVERIFY2(healthy.exitCode == 0, qPrintable(described(healthy)));
    // A healthy check exits 0 and writes nothing to err.
    QVERIFY(healthy.err.isEmpty());

    file.db.open();
    // A view and the settings row are removed; the check must then exit 1 and name both problems
    // on out.
    file.db.executeNative(u"DROP VIEW v_bill_lend"_s);
    file.db.executeNative(u"DELETE FROM param"_s);
    file.db.close();
    const Run damaged = runDb({u"check"_s, file.path()});
    QVERIFY2(damaged.exitCode == 1, qPrintable(described(damaged)));
    QVERIFY2(damaged.out.contains(u"View v_bill_lend is missing."_s), qPrintable(damaged.out));
    QVERIFY2(damaged.out.contains(u"settings row"_s), qPrintable(damaged.out));
}

void TestQuilletDb::checkFindsDamagedPages() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"demo.dll"_s);
    QCOMPARE(runDb({u"demo"_s, path}).exitCode, 0);
    // A sector of the file's middle overwritten, as a failing disk leaves it; the first page,
    // which the password is checked on, is whole.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(file.size() / 2));
    file.write(QByteArray(512, '\x5a'));
    file.close();
    // Depending on where the damage lands, the tool either fails to read (text on err) or its
    // integrity check reports damage on out; both ways the exit code must be 1.
    const Run run = runDb({u"check"_s, path});
    QVERIFY2(run.exitCode == 1, qPrintable(described(run)));
    QVERIFY2(!run.err.isEmpty() || run.out.contains(u"integrity check found damage"_s),
             qPrintable(described(run)));
}

void TestQuilletDb::backupWhileTheProgramWrites() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    // A file of some thousand pages, copied in several steps, so the saves restart the copy.
    QCOMPARE(runDb({u"demo"_s, path, u"--items"_s, u"2000"_s}).exitCode, 0);

    // The program saves meanwhile, again and again: ten people a transaction, until the copies
    // are made.
    std::atomic<bool> stop{false};
    // saves counts committed transactions; the main thread waits for the first one so the backups
    // run while writing is under way.
    std::atomic<int> saves{0};
    // writerError is set only by the writer thread and read only after wait() returns, which
    // orders the write before the read.
    QString writerError;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        try {
            platform::Connection program;
            openDatabase(program, path);
            program.setTimeoutSeconds(30);
            while (!stop) {
                // Ten rows go in per transaction, so a copy that caught half a transaction would
                // hold a row count that is not a multiple of ten.
                platform::Transaction transaction(program);
                for (int i = 0; i < 10; ++i)
                    program.executeNative(u"insert into base_usr (usr) values ('新读者')"_s);
                transaction.commit();
                ++saves;
            }
        } catch (const platform::DbError& error) {
            writerError = error.message();
        }
    }));
    writer->start();
    // qWaitFor polls until a save is seen or 30000 ms pass.
    QVERIFY(QTest::qWaitFor([&] { return saves > 0; }, 30000));
    QStringList copies;
    // Three backups in a row, each to its own file, each of which must exit 0.
    for (int n = 0; n < 3; ++n) {
        const QString copy = folder.path(u"copy%1.dll"_s.arg(n));
        const Run run = runDb({u"backup"_s, path, copy});
        QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
        copies.append(copy);
    }
    // stop ends the loop after the transaction in progress; wait() joins the thread before its
    // error is looked at.
    stop = true;
    writer->wait();
    QVERIFY2(writerError.isEmpty(), qPrintable(writerError));

    // Each copy is whole, passes the check and holds whole transactions only.
    for (const QString& copy : copies) {
        const Run check = runDb({u"check"_s, copy});
        QVERIFY2(check.exitCode == 0, qPrintable(described(check)));
        platform::Connection db;
        openDatabase(db, copy);
        // The count modulo 10 is 0 only for whole transactions: 30 matching rows pass, 25 would
        // fail.
        QCOMPARE(db.nativeValue(u"select count(*) from base_usr where usr = '新读者'"_s).toInt() %
                     10,
                 0);
    }
    // Restored, the last copy holds every record the file held when it was made: the demo's
    // rows are all there, row for row.
    platform::Connection restored;
    openDatabase(restored, copies.last());
    platform::Connection source;
    openDatabase(source, path);
    // The writer only inserts into base_usr, so these three tables must match between the last
    // copy and the source, row for row.
    for (const auto& [table, column] :
         {std::pair{u"base_book"_s, u"onm"_s}, std::pair{u"bill_lend"_s, u"usr"_s},
          std::pair{u"param"_s, u"company"_s}}) {
        // group_concat of the quoted oid and column, in oid order, makes one string per table,
        // such as 1,'A1';2,'A2'; equal strings mean equal rows in those two columns.
        const QString all = u"select group_concat(quote(oid) || ',' || quote(%2), ';') from "
                            u"(select * from %1 order by oid)"_s.arg(table, column);
        QCOMPARE(restored.nativeValue(all).toString(), source.nativeValue(all).toString());
    }
}

void TestQuilletDb::checkRefusesWhatDoesNotOpen_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << u"missing"_s;
    QTest::newRow("another password") << u"password"_s;
    QTest::newRow("not a database") << u"text"_s;
}

void TestQuilletDb::checkRefusesWhatDoesNotOpen() {
    QFETCH(QString, kind);
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    // For "missing" neither branch runs, so the path does not exist at all.
    if (kind == u"password"_s) {
        platform::Connection other;
        // The file gets the full schema but under a different password, so only the password
        // stands between it and the tool.
        other.setConnectionString(
            u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=other"_s
                .arg(path));
        other.create();
        // For "text", 4096 bytes of 'x' make a file that exists but is no database.
        schema::createSchema(other, schema::defaultCompanyName(), schema::defaultItemKind());
    } else if (kind == u"text"_s) {
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(4096, 'x'));
    }
    // Both check and sql must refuse each case with exit 1, nothing on out, and an err message
    // that names the file.
    for (const auto& command :
         {QStringList{u"check"_s, path}, QStringList{u"sql"_s, path, u"select * from param"_s}}) {
        const Run run = runDb(command);
        QVERIFY2(run.exitCode == 1, qPrintable(described(run)));
        QVERIFY2(run.out.isEmpty() && run.err.contains(u"tolvane.dll"_s),
                 qPrintable(described(run)));
    }
}

void TestQuilletDb::checkNamesItemsOutOfStep() {
    testsupport::SchemaFile file;
    // 45444 is 2024-06-01. Items 1 and 2 are in step; 3 is lent with no open lending, 4 free
    // with one; lending 4 is open for an item that is not there.
    file.db.executeNative(
        u"insert into base_book (oid, ono, onm, usr, fromdt) values (1, 'A1', '论语', '张三', "
        u"45444), (2, 'A2', '孟子', '', null), (3, 'A3', '大学', '李四', 45444), "
        u"(4, 'A4', '中庸', '', null)"_s);
    // Lending 2 for item 3 has a return date, 45410, which is why item 3 counts as having no open
    // lending; lending 1 matches item 1 in borrower and date.
    file.db.executeNative(u"insert into bill_lend (oid, bookid, usr, fromdt, backdt) values "
                          u"(1, 1, '张三', 45444, null), (2, 3, '李四', 45400, 45410), "
                          u"(3, 4, '王五', 45444, null), (4, 9, '赵六', 45444, null)"_s);
    file.db.close();
    const Run run = runDb({u"check"_s, file.path()});
    QVERIFY2(run.exitCode == 1, qPrintable(described(run)));
    // The report lists item problems in oid order, then lendings, and ends with a count line
    // holding the path in native separators; the count 3 equals the three lines above it.
    QCOMPARE(run.out,
             u"Item A3 大学 (oid 3) is lent to 李四, but none of its lendings is open.\n"
             u"Item A4 中庸 (oid 4) is not lent, but its lending 3 to 王五 has no return date.\n"
             u"Lending 4 to 赵六 has no return date, but its item (oid 9) does not exist.\n"
             u"3 problems found in %1.\n"_s.arg(QDir::toNativeSeparators(file.path())));
}

void TestQuilletDb::messagesSayWhatIsWrong() {
    testsupport::TempFolder folder;
    // A folder given for the file.
    const Run onFolder = runDb({u"check"_s, folder.root()});
    QVERIFY2(onFolder.exitCode == 1 && onFolder.err.contains(u"is a folder, not a database file"_s),
             qPrintable(described(onFolder)));

    // The program in the middle of a save that holds the file: the tool waits, then says so
    // and does not blame the password.
    const QString path = folder.path(u"tolvane.dll"_s);
    QCOMPARE(runDb({u"init"_s, path}).exitCode, 0);
    {
        platform::Connection program;
        openDatabase(program, path);
        // begin exclusive holds the file for the rest of the block; the backup must give up with
        // "is in use", not a password message, and make no copy; rollback then ends the held
        // transaction.
        program.executeNative(u"begin exclusive"_s);
        program.executeNative(u"insert into base_usr (usr) values ('张三')"_s);
        const Run held = runDb({u"backup"_s, path, folder.path(u"copy.dll"_s)});
        QVERIFY2(held.exitCode == 1 && held.err.contains(u"is in use"_s) &&
                     !held.err.contains(u"password"_s),
                 qPrintable(described(held)));
        QVERIFY(!QFile::exists(folder.path(u"copy.dll"_s)));
        program.executeNative(u"rollback"_s);
    }

    // A damaged file: the backup says so, in words, and leaves no copy.
    const QString demo = folder.path(u"demo.dll"_s);
    QCOMPARE(runDb({u"demo"_s, demo}).exitCode, 0);
    QFile file(demo);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The same mid-file overwrite as in checkFindsDamagedPages; here the backup must start its err
    // text with the damage message and leave no copy.
    QVERIFY(file.seek(file.size() / 2));
    file.write(QByteArray(512, '\x5a'));
    file.close();
    const Run damaged = runDb({u"backup"_s, demo, folder.path(u"demo-copy.dll"_s)});
    QVERIFY2(damaged.exitCode == 1 &&
                 damaged.err.startsWith(u"Could not back up %1: the file is damaged"_s.arg(
                     QDir::toNativeSeparators(demo))),
             qPrintable(described(damaged)));
    QVERIFY(!QFile::exists(folder.path(u"demo-copy.dll"_s)));
}

void TestQuilletDb::sqlPrintsRowsAndChangedRows() {
    testsupport::SchemaFile file;
    {
        // The inserters live in an inner scope that ends before the connection is closed.
        platform::BulkInsert items(
            file.db, u"base_book"_s,
            {u"ono"_s, u"onm"_s, u"py"_s, u"days"_s, u"remark"_s, u"fromdt"_s});
        items.add({u"A00001"_s, u"红楼梦"_s, u"hong lou meng"_s, 14, u"第一行\t第二\\行\n第三行"_s,
                   QDate(2024, 3, 5)});
        platform::BulkInsert lendings(file.db, u"bill_lend"_s,
                                      {u"bookid"_s, u"usr"_s, u"fromdt"_s, u"odt1"_s});
        lendings.add(
            {1, u"张三"_s, QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))});
        platform::BulkInsert people(file.db, u"base_usr"_s, {u"usr"_s, u"py"_s});
        for (const auto& name : {u"张三"_s, u"李四"_s, u"王五"_s})
            people.add({name, u""_s});
    }
    file.db.close();

    const Run items = runDb({u"sql"_s, file.path(), u"select * from base_book"_s});
    QVERIFY2(items.exitCode == 0, qPrintable(described(items)));
    // Columns not given to the inserter come out as an empty field (usr) or their stored value
    // (status 1); dates print as yyyy-MM-dd.
    QCOMPARE(items.out, u"oid\tono\tonm\tpy\tdays\tremark\tusr\tfromdt\tstatus\n"
                        u"1\tA00001\t红楼梦\thong lou meng\t14\t第一行\\t第二\\\\行\\n第三行\t\t"
                        u"2024-03-05\t1\n"_s);

    const Run lendings = runDb({u"sql"_s, file.path(),
                                u"select oid, fromdt, odt1, backdt from v_bill_lend where "
                                u"fromdt = #2024-03-05#"_s});
    QCOMPARE(lendings.out, u"oid\tfromdt\todt1\tbackdt\n1\t2024-03-05\t2024-03-05 14:07:09\t\n"_s);

    // Three people were inserted, so oid > 1 removes two; a changing statement prints its
    // changed-row count instead of rows.
    const Run deleted = runDb({u"sql"_s, file.path(), u"delete from base_usr where oid > 1"_s});
    QVERIFY2(deleted.exitCode == 0, qPrintable(described(deleted)));
    QCOMPARE(deleted.out, u"2 rows changed\n"_s);
    const Run left = runDb({u"sql"_s, file.path(), u"select usr from base_usr"_s});
    QCOMPARE(left.out, u"usr\n张三\n"_s);
}

void TestQuilletDb::sqlRefusesStatementsOutsideTheDialect() {
    testsupport::SchemaFile file;
    file.db.close();
    // A schema change, two statements in one, and an unknown table: each must be refused with exit
    // 1 and nothing on out, and the final check shows the file still passes.
    for (const auto& statement :
         {u"drop table base_book"_s, u"select * from base_book; delete from param where 1=1"_s,
          u"select * from no_such_table"_s}) {
        const Run run = runDb({u"sql"_s, file.path(), statement});
        QVERIFY2(run.exitCode == 1 && run.out.isEmpty() && !run.err.isEmpty(),
                 qPrintable(described(run)));
    }
    QCOMPARE(runDb({u"check"_s, file.path()}).exitCode, 0);
}

void TestQuilletDb::demoIsRepeatableForASeed() {
    testsupport::TempFolder folder;
    const QStringList options = {u"--items"_s, u"40"_s,         u"--people"_s,
                                 u"12"_s,      u"--lendings"_s, u"90"_s};
    // a and b share seed 5, c uses seed 6; the same counts are given to all three.
    for (const auto& [name, seed] : {std::pair{u"a.dll"_s, u"5"_s}, std::pair{u"b.dll"_s, u"5"_s},
                                     std::pair{u"c.dll"_s, u"6"_s}}) {
        const Run run =
            runDb(QStringList{u"demo"_s, folder.path(name), u"--seed"_s, seed} + options);
        QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
    }

    const auto dump = [&](const QString& name) {
        QString text;
        for (const auto& table : {u"base_book"_s, u"base_usr"_s, u"bill_lend"_s})
            text +=
                runDb({u"sql"_s, folder.path(name), u"select * from %1 order by oid"_s.arg(table)})
                    .out;
        return text;
    };
    const QString first = dump(u"a.dll"_s);
    // One header line per table plus one line per row: 3 + 40 items + 12 people + 90 lendings =
    // 145 newlines.
    QCOMPARE(first.count(u'\n'), 3 + 40 + 12 + 90);
    QCOMPARE(dump(u"b.dll"_s), first);
    QVERIFY(dump(u"c.dll"_s) != first);
}

// The invariant the lend-out and return forms keep: an item names its borrower and lend date
// exactly while it has one open lending, which carries the same; returned lendings carry
// their return columns. The overdue view then holds the open lendings due before today.
void TestQuilletDb::demoKeepsItemsAndLendingsInStep() {
    testsupport::TempFolder folder;
    const QString path = folder.path(u"demo.dll"_s);
    // Only the company is given, so the demo's default counts apply, checked below as 600 lendings
    // and 200 items, along with its default kind.
    const Run made = runDb({u"demo"_s, path, u"--company"_s, u"示例公司"_s});
    QVERIFY2(made.exitCode == 0, qPrintable(described(made)));
    QVERIFY2(runDb({u"check"_s, path}).exitCode == 0, "the demo file passes the check");

    platform::Connection db;
    openDatabase(db, path);
    platform::Query lendings(&db);
    lendings.setSql(u"select * from bill_lend"_s);
    lendings.open();
    QCOMPARE(lendings.recordCount(), 600);
    // openCount counts open lendings, those with a null backdt, per item; openLending keeps the
    // borrower and date of the last one seen, which suffices because at most one is allowed per
    // item.
    std::map<qint64, int> openCount;
    std::map<qint64, std::pair<QString, QDateTime>> openLending;
    QSet<qint64> expectedOverdue;
    const QDate today = QDate::currentDate();
    for (lendings.first(); !lendings.eof(); lendings.next()) {
        const qint64 oid = lendings.fieldByName(u"oid"_s).asInteger();
        const qint64 item = lendings.fieldByName(u"bookid"_s).asInteger();
        if (lendings.fieldByName(u"backdt"_s).isNull()) {
            ++openCount[item];
            openLending[item] = {lendings.fieldByName(u"usr"_s).asString(),
                                 lendings.fieldByName(u"fromdt"_s).asDateTime()};
            const auto due = lendings.fieldByName(u"todt"_s);
            // An open lending with a due date before today must appear in the overdue view; one
            // without a due date must not.
            if (!due.isNull() && due.asDateTime().date() < today)
                expectedOverdue.insert(oid);
        } else {
            QVERIFY(lendings.fieldByName(u"backdt"_s).asDateTime() >=
                    lendings.fieldByName(u"fromdt"_s).asDateTime());
            QVERIFY(!lendings.fieldByName(u"rem2"_s).isNull());
            QVERIFY(!lendings.fieldByName(u"odt2"_s).isNull());
        }
    }
    // The demo has to produce at least one overdue lending, or the view comparison below would
    // prove nothing.
    QVERIFY(!expectedOverdue.isEmpty());

    platform::Query items(&db);
    items.setSql(u"select * from base_book"_s);
    items.open();
    QCOMPARE(items.recordCount(), 200);
    for (items.first(); !items.eof(); items.next()) {
        const qint64 item = items.fieldByName(u"oid"_s).asInteger();
        const QString borrower = items.fieldByName(u"usr"_s).asString();
        // operator[] yields 0 for an item with no open lending, which then takes the else branch
        // and must have no borrower and no lend date.
        QVERIFY(openCount[item] <= 1);
        if (openCount[item] == 1) {
            QCOMPARE(borrower, openLending[item].first);
            QCOMPARE(items.fieldByName(u"fromdt"_s).asDateTime(), openLending[item].second);
        } else {
            QVERIFY2(borrower.isEmpty(), qPrintable(u"item %1"_s.arg(item)));
            QVERIFY(items.fieldByName(u"fromdt"_s).isNull());
        }
    }

    platform::Query overdue(&db);
    overdue.setSql(u"select * from v_bill_lend_over"_s);
    overdue.open();
    QSet<qint64> listed;
    for (overdue.first(); !overdue.eof(); overdue.next())
        listed.insert(overdue.fieldByName(u"oid"_s).asInteger());
    // The view must list exactly the expected lendings, none missing and none extra.
    QCOMPARE(listed, expectedOverdue);

    platform::Query settings(&db);
    settings.setSql(u"select * from param where oid = 1"_s);
    settings.open();
    QCOMPARE(settings.fieldByName(u"company"_s).asString(), u"示例公司"_s);
    QCOMPARE(settings.fieldByName(u"book"_s).asString(), u"图书"_s);
}

void TestQuilletDb::wrongArgumentsAreRefused_data() {
    // Each row pairs the arguments with a piece of text the err output must contain.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("nothing") << QStringList{} << u"No command"_s;
    QTest::newRow("unknown command") << QStringList{u"mend"_s, u"x.dll"_s} << u"mend"_s;
    QTest::newRow("no file") << QStringList{u"init"_s} << u"file"_s;
    QTest::newRow("no statement") << QStringList{u"sql"_s, u"x.dll"_s} << u"statement"_s;
    QTest::newRow("count that is no number")
        << QStringList{u"demo"_s, u"x.dll"_s, u"--items"_s, u"many"_s} << u"--items"_s;
    QTest::newRow("negative count")
        << QStringList{u"demo"_s, u"x.dll"_s, u"--people=-3"_s} << u"--people"_s;
    QTest::newRow("option without value")
        << QStringList{u"demo"_s, u"x.dll"_s, u"--seed"_s} << u"--seed"_s;
    QTest::newRow("option of another command")
        << QStringList{u"init"_s, u"x.dll"_s, u"--items"_s, u"5"_s} << u"--items"_s;
    QTest::newRow("extra argument")
        << QStringList{u"check"_s, u"x.dll"_s, u"y.dll"_s} << u"y.dll"_s;
    QTest::newRow("lendings without items")
        << QStringList{u"demo"_s, u"x.dll"_s, u"--items"_s, u"0"_s} << u"item"_s;
    // A server address in URL form, used by the rows that mix servers and files.
    const QString server = u"postgresql://desk@127.0.0.1:1/lending"_s;
    QTest::newRow("copy file to file")
        << QStringList{u"copy"_s, u"x.dll"_s, u"y.dll"_s} << u"backup"_s;
    QTest::newRow("copy server to server")
        << QStringList{u"copy"_s, server, u"postgres://other/lending"_s} << u"server"_s;
    QTest::newRow("copy to nowhere") << QStringList{u"copy"_s, u"x.dll"_s} << u"copy to"_s;
    QTest::newRow("backup onto a server")
        << QStringList{u"backup"_s, u"x.dll"_s, server} << u"copy"_s;
    QTest::newRow("desk role for a file")
        << QStringList{u"init"_s, u"x.dll"_s, u"--desk-role"_s, u"desk"_s} << u"server"_s;
    QTest::newRow("desk role with demo")
        << QStringList{u"demo"_s, server, u"--desk-role"_s, u"desk"_s} << u"--desk-role"_s;
    QTest::newRow("desk role with a quote")
        << QStringList{u"init"_s, server, u"--desk-role=desk\"; drop table x"_s} << u"letter"_s;
    QTest::newRow("desk role in capitals")
        << QStringList{u"init"_s, server, u"--desk-role"_s, u"Desk"_s} << u"lower-case"_s;
}

void TestQuilletDb::wrongArgumentsAreRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    testsupport::TempFolder folder;
    // The empty temp folder is the working directory, so relative names like x.dll resolve there,
    // and the final listing shows no refused command created anything.
    const Run run = runDb(arguments, folder.root());
    // Argument errors exit with 2, apart from the 1 that the other tests expect when a command
    // fails on its file.
    QVERIFY2(run.exitCode == 2, qPrintable(described(run)));
    QVERIFY2(run.out.isEmpty(), qPrintable(described(run)));
    QVERIFY2(run.err.contains(said) && run.err.contains(u"Usage:"_s), qPrintable(described(run)));
    QCOMPARE(everythingIn(folder.root()), QStringList());
}

void TestQuilletDb::sqlcipherOpensTheFileOnlyWithTheKey() {
    const QString cli = u"/usr/bin/sqlcipher"_s;
    // The test is skipped on machines without the sqlcipher shell at this path.
    if (!QFileInfo(cli).isExecutable())
        QSKIP("the sqlcipher command-line shell is not installed");
    testsupport::TempFolder folder;
    const QString path = folder.path(u"tolvane.dll"_s);
    QCOMPARE(runDb({u"init"_s, path}).exitCode, 0);

    // Feeds the statements to the shell on stdin and returns its exit code and stdout, waiting up
    // to 60000 ms.
    const auto shell = [&](const QByteArray& input) {
        QProcess process;
        process.start(cli, {path});
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    };
    const auto [keyedExit, keyedOut] = shell(
        "PRAGMA key='Zx#5678';\nselect count(*) from base_book;\nselect company from param;\n");
    QCOMPARE(keyedExit, 0);
    QCOMPARE(keyedOut, u"0\n公司名称\n"_s);

    // Without the key the first read fails, with a non-zero exit and no output.
    const auto [plainExit, plainOut] = shell("select count(*) from base_book;\n");
    QVERIFY(plainExit != 0);
    QVERIFY(plainOut.isEmpty());
}

QTEST_GUILESS_MAIN(TestQuilletDb)
#include "tst_quilletdb.moc"
