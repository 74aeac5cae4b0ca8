// The program's start-up finding a tolvane.dll still in the Jet 4.0 format: it asks, takes the
// file over on 是 and starts on the new one; on 否 or a failure the Jet file stays as it was
// and the start-up failure box ends the program.
#include "app/JetTakeOver.h"
#include "app/dmU.h"
#include "support/ScriptedUi.h"
#include "support/TestSupport.h"
#include "tools/JetImport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs Tdm start-up against a tolvane.dll written in the Jet 4.0 format by an external python3
// script, and checks the three outcomes of the takeover question. On a yes the file is imported,
// the original is kept as tolvane-jet4.mdb with a report beside it, and the new file is opened. On
// a no or an import error, the file's SHA-256 hash and the folder listing must stay unchanged, and
// DataModuleCreate returns false after the failure box. ScriptedUi scripts each dialog in the
// order it must appear. kNoDatabaseTitle is that box's title.
const QString kNoDatabaseTitle = u"无法找到数据库，系统将关闭！"_s;

// Returns an empty array when the file cannot be read, so a missing file never matches a real
// hash.
QByteArray hashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs jet4writer.py from QUILLET_JET4_DIR to write a lending database with 120 items, 20 people
// and 300 lendings, with any extra arguments appended. Returns true only if the script ends within
// 120 s with exit code 0.
bool writeJetFile(const QString& path, const QStringList& extra = {}) {
    QProcess writer;
    writer.start(u"python3"_s, QStringList{QStringLiteral(QUILLET_JET4_DIR) + u"/jet4writer.py"_s,
                                           u"lending"_s, path, u"--items"_s, u"120"_s,
                                           u"--people"_s, u"20"_s, u"--lendings"_s, u"300"_s} +
                                   extra);
    return writer.waitForFinished(120000) && writer.exitCode() == 0;
}

// Includes hidden files and sorts by name, so any leftover file, hidden or not, changes the
// comparison.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestJetTakeOver : public QObject {
    Q_OBJECT
private slots:
    void theQuestionSaysWhatHappens();
    void yesTakesTheFileOverAndStarts();
    void noLeavesTheFileAndEnds();
    void aFailureLeavesTheFileAndEnds_data();
    void aFailureLeavesTheFileAndEnds();
};

// The question must name the format, both file names and both button words.
void TestJetTakeOver::theQuestionSaysWhatHappens() {
    const QString text = jettakeover::TakeOverQuestion();
    for (const auto& part :
         {u"Jet 4.0"_s, u"tolvane.dll"_s, u"tolvane-jet4.mdb"_s, u"“是”"_s, u"“否”"_s})
        QVERIFY2(text.contains(part), qPrintable(part));
}

void TestJetTakeOver::yesTakesTheFileOverAndStarts() {
    testsupport::TempFolder folder;
    const QString database = folder.path(u"tolvane.dll"_s);
    QVERIFY(writeJetFile(database));
    const QByteArray original = hashOf(database);

    // What the same import of a copy reports is what the program shows.
    QVERIFY(QFile::copy(database, folder.path(u"copy.mdb"_s)));
    testsupport::TempFolder scratch;
    const tools::ImportSummary summary =
        tools::importJetDatabase(folder.path(u"copy.mdb"_s), scratch.path(u"copy.dll"_s));
    QFile::remove(folder.path(u"copy.mdb"_s));
    const QString report = folder.path(u"tolvane-jet4-import.txt"_s);

    testsupport::ScriptedUi ui;
    ui.expectConfirm(jettakeover::TakeOverQuestion(), true);
    // The information box is the summary text from importSummaryTextZh, called with 15, followed
    // by a line that names the kept file and the report path in native separators.
    ui.expectInformation(tools::importSummaryTextZh(summary, 15) +
                         u"\n\n原文件已改名为 tolvane-jet4.mdb 保留；完整报告见 %1。"_s.arg(
                             QDir::toNativeSeparators(report)));
    Tdm dm(folder.path(u"quillet"_s), {});
    QVERIFY(dm.DataModuleCreate());
    QVERIFY(ui.verifyDone());
    // The item line and a count of 2 are checked literally, which ties the summary to the data the
    // writer produced.
    QVERIFY(ui.informations().first().contains(u"物品 120 条（原有 120 条）"_s));
    QVERIFY(ui.informations().first().contains(u"借还状态不一致 2 条"_s));

    // The kept file is byte for byte the original Jet file, and the new database now carries the
    // old name.
    QCOMPARE(hashOf(folder.path(u"tolvane-jet4.mdb"_s)), original);
    QVERIFY(dm.ADOConnectionMain.isOpen());
    QCOMPARE(dm.ADOConnectionMain.dataSource(), database);
    dm.ADOQueryShare.setSql(u"select * from param where oid = 1"_s);
    dm.ADOQueryShare.open();
    QCOMPARE(dm.ADOQueryShare.fieldByName(u"company"_s).asString(), u"青石社区图书室"_s);
    dm.ADOQueryShare.close();
    dm.ADOQueryShare.setSql(u"select top 500 * from base_book where 1=1"_s);
    dm.ADOQueryShare.open();
    QCOMPARE(dm.ADOQueryShare.recordCount(), 120);
    QVERIFY(QFile::exists(report));
    // Exactly three files remain: the report, the kept Jet file and the new database. No scratch
    // or temporary file is left beside them.
    QCOMPARE(filesIn(folder.root()),
             (QStringList{u"tolvane-jet4-import.txt"_s, u"tolvane-jet4.mdb"_s, u"tolvane.dll"_s}));
}

void TestJetTakeOver::noLeavesTheFileAndEnds() {
    testsupport::TempFolder folder;
    const QString database = folder.path(u"tolvane.dll"_s);
    QVERIFY(writeJetFile(database));
    const QByteArray original = hashOf(database);

    testsupport::ScriptedUi ui;
    // Declining leads straight to the failure box, with no error message in between.
    ui.expectConfirm(jettakeover::TakeOverQuestion(), false);
    ui.expectRawBox(u"提示"_s, kNoDatabaseTitle);
    Tdm dm(folder.path(u"quillet"_s), {});
    QVERIFY(!dm.DataModuleCreate());
    QVERIFY(ui.verifyDone());
    // No rename and no report: the folder holds only the untouched Jet file.
    QCOMPARE(hashOf(database), original);
    QCOMPARE(filesIn(folder.root()), QStringList{u"tolvane.dll"_s});
}

// Two failures: the name for the kept copy is already taken, or the Jet file has no param table.
// message is the text passed to expectError.
void TestJetTakeOver::aFailureLeavesTheFileAndEnds_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("kept name taken") << u"kept"_s << u"tolvane-jet4.mdb 已经存在"_s;
    QTest::newRow("no settings table") << u"param"_s << u"it has no table param"_s;
}

void TestJetTakeOver::aFailureLeavesTheFileAndEnds() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    testsupport::TempFolder folder;
    const QString database = folder.path(u"tolvane.dll"_s);
    QStringList expectedFiles{u"tolvane.dll"_s};
    // An earlier file under the kept name blocks the rename. It is listed first because filesIn
    // sorts by name, and "-" sorts before ".", so tolvane-jet4.mdb comes before tolvane.dll.
    if (fault == u"kept"_s) {
        QVERIFY(writeJetFile(database));
        QFile other(folder.path(u"tolvane-jet4.mdb"_s));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("an earlier copy");
        expectedFiles.prepend(u"tolvane-jet4.mdb"_s);
    } else {
        // --without param makes the writer leave out the param table.
        QVERIFY(writeJetFile(database, {u"--without"_s, u"param"_s}));
    }
    const QByteArray original = hashOf(database);

    testsupport::ScriptedUi ui;
    // The order is fixed: the question, then the error, then the failure box.
    ui.expectConfirm(jettakeover::TakeOverQuestion(), true);
    ui.expectError(message);
    ui.expectRawBox(u"提示"_s, kNoDatabaseTitle);
    Tdm dm(folder.path(u"quillet"_s), {});
    QVERIFY(!dm.DataModuleCreate());
    QVERIFY(ui.verifyDone());
    // Either failure leaves the original bytes and the folder exactly as they were set up.
    QCOMPARE(hashOf(database), original);
    QCOMPARE(filesIn(folder.root()), expectedFiles);
}

QTEST_MAIN(TestJetTakeOver)
#include "test_jettakeover.moc"
