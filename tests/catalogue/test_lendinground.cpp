// Lending as the user does it, from the main window's item button through the catalogue, the
// item editor, lend-out, history and return; the lending invariant after a run of lends and
// returns with refusals among them; and two copies of the program lending the same item.

#include "BookFixture.h"
#include "app/MainU.h"
#include "lending/BookEditU.h"
#include "lending/LinU.h"
#include "lending/LioU.h"
#include "lending/LoutU.h"

#include <QProcess>

using namespace Qt::StringLiterals;
using catalogue::at;
using catalogue::Library;

namespace {

// Presses a catalogue button on the item; a lend or return step is the user's work in the form.
void lendOut(Library& lib, qint64 item, const QString& borrower) {
    lib.select(item);
    lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& f) {
        f.usr->setText(borrower);
        f.btnSave->click();
    });
    lib.book->btnLout->click();
}

void takeBack(Library& lib, qint64 item) {
    lib.select(item);
    lib.ui.expectModalOf<TfrmLin>([](TfrmLin& f) { f.btnSave->click(); });
    lib.book->btnLin->click();
}

// The second copy of the program, run on the fixture's file.
QProcess* helper(QObject* parent, const QString& mode, const QString& file, qint64 item,
                 const QString& borrower) {
    auto* process = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(LEND_HELPER), {mode, file, QString::number(item), borrower});
    return process;
}

} // namespace

class TestLendingRound : public QObject {
    Q_OBJECT
private slots:
    void init();
    void theWholeRound();
    void invariantAfterEveryStep_data();
    void invariantAfterEveryStep();
    void twoProgramsOneAfterTheOther();
    void twoProgramsAtTheSameMoment();

private:
    testsupport::TempFolder home_;
};

void TestLendingRound::init() {
    // The main window writes its shortcut on the desktop under HOME.
    qputenv("HOME", home_.root().toUtf8());
    qputenv("XDG_CONFIG_HOME", home_.path(u".config"_s).toUtf8());
    qputenv("QUILLET_WEB_BASE", "http://127.0.0.1:9");
}

void TestLendingRound::theWholeRound() {
    Library lib;
    auto main = platform::createForm<TfrmMain>(nullptr);
    qint64 item = 0;
    lib.ui.expectModalOf<TfrmBook>([&](TfrmBook& book) {
        QCOMPARE(book.windowTitle(), u"图书"_s);
        const auto currentText = [&book](const QString& column) {
            return book.ADOQueryMain.fieldByName(column).asString();
        };

        // A new item, then found by its number.
        lib.ui.expectModalOf<TfrmBookEdit>([](TfrmBookEdit& editor) {
            QCOMPARE(editor.windowTitle(), u"图书 - 新增"_s);
            editor.onm->setText(u"唐诗三百首"_s);
            editor.ono->setText(u"T300"_s);
            editor.days->setValue(14);
            editor.py->setText(u"tssbs"_s);
            editor.btnSave->click();
        });
        book.btnNew->click();
        book.McxTextEdit1->setText(u"T300"_s);
        QTest::keyClick(book.McxTextEdit1, Qt::Key_Return);
        QCOMPARE(book.ADOQueryMain.recordCount(), 1);
        item = book.ADOQueryMain.fieldByName(u"oid"_s).asInteger();

        // Lent to 王五, found by the quick filter, from tomorrow for 14 days, with a note.
        lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& f) {
            QCOMPARE(f.windowTitle(), u"唐诗三百首 - 借出"_s);
            QCOMPARE(f.todt->date(), QDate(2024, 3, 15));
            QTest::keyClicks(f.edtPy, u"wang"_s);
            QCOMPARE(f.usr->text(), u"王五"_s);
            f.fromdt->setDate(QDate(2024, 3, 2));
            QCOMPARE(f.todt->date(), QDate(2024, 3, 16));
            f.rem1->setText(u"首次借出"_s);
            lib.data.clock.set(at(2024, 3, 1, 9, 40));
            f.btnSave->click();
        });
        book.btnLout->click();
        QCOMPARE(book.ADOQueryMain.fieldByName(u"oid"_s).asInteger(), item);
        QCOMPARE(book.grdMain->currentRecord(), book.ADOQueryMain.recNo());
        QCOMPARE(currentText(u"usr"_s), u"王五"_s);
        QCOMPARE(book.ADOQueryMain.fieldByName(u"fromdt"_s).asDateTime(), at(2024, 3, 2));

        // Its history: the one open lending.
        lib.ui.expectModalOf<TfrmLio>([&](TfrmLio& history) {
            QCOMPARE(history.windowTitle(), u"唐诗三百首 - 借还记录"_s);
            QCOMPARE(history.ADOQueryMain.recordCount(), 1);
            QCOMPARE(history.ADOQueryMain.fieldByName(u"usr"_s).asString(), u"王五"_s);
            QVERIFY(history.ADOQueryMain.fieldByName(u"backdt"_s).isNull());
        });
        book.btnLio->click();

        // Returned nine days later with a note.
        lib.data.clock.set(at(2024, 3, 10, 14, 0));
        lib.ui.expectModalOf<TfrmLin>([&](TfrmLin& f) {
            QCOMPARE(f.windowTitle(), u"唐诗三百首 - 归还"_s);
            f.rem2->setText(u"完好无损"_s);
            lib.data.clock.set(at(2024, 3, 10, 14, 3));
            f.btnSave->click();
        });
        book.btnLin->click();
        QCOMPARE(book.ADOQueryMain.fieldByName(u"oid"_s).asInteger(), item);
        QVERIFY(currentText(u"usr"_s).isEmpty());
        QVERIFY(book.ADOQueryMain.fieldByName(u"fromdt"_s).isNull());
    });
    main->btnBook->click();
    QVERIFY(lib.ui.verifyDone());

    const qint64 lending =
        lib.data.value(u"select oid from bill_lend where bookid = %1"_s.arg(item)).toLongLong();
    QStringList row;
    for (const QString& column : {u"usr"_s, u"fromdt"_s, u"todt"_s, u"backdt"_s, u"rem1"_s,
                                  u"rem2"_s, u"odt1"_s, u"odt2"_s})
        row.append(lib.data.cell(u"bill_lend"_s, lending, column));
    QCOMPARE(row, QStringList({u"王五"_s, u"2024-03-02 00:00:00"_s, u"2024-03-16 00:00:00"_s,
                               u"2024-03-10 00:00:00"_s, u"首次借出"_s, u"完好无损"_s,
                               u"2024-03-01 09:30:15"_s, u"2024-03-10 14:00:00"_s}));
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLendingRound::invariantAfterEveryStep_data() {
    // Steps: L or R, the item (a = 三国演义, lent; b = 红楼梦; c = 水浒传, lent), and for a refused
    // step the "!" the catalogue answers with.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("return and lend again")
        << QStringList{u"Ra"_s, u"Lb"_s, u"La"_s, u"Rc"_s, u"Rb"_s, u"Lc"_s, u"Ra"_s, u"La"_s};
    QTest::newRow("refusals among them")
        << QStringList{u"La!"_s, u"Rb!"_s, u"Lb"_s, u"Lb!"_s, u"Rb"_s, u"Rb!"_s, u"Ra"_s, u"Ra!"_s};
}

void TestLendingRound::invariantAfterEveryStep() {
    QFETCH(QStringList, steps);
    Library lib;
    lib.open();
    const QHash<QChar, qint64> items{{u'a', lib.sanguo}, {u'b', lib.honglou}, {u'c', lib.shuihu}};
    const QHash<QChar, QString> names{
        {u'a', u"三国演义"_s}, {u'b', u"红楼梦"_s}, {u'c', u"水浒传"_s}};
    int lends = 0;
    for (const QString& step : steps) {
        const qint64 item = items.value(step[1]);
        const bool refused = step.endsWith(u'!');
        const qint64 before = lib.data.count(u"bill_lend"_s);
        if (refused) {
            lib.select(item);
            lib.ui.expectInformation(u"【"_s + names.value(step[1]) +
                                     (step[0] == u'L' ? u"】已经借出！"_s : u"】尚未借出！"_s));
            (step[0] == u'L' ? lib.book->btnLout : lib.book->btnLin)->click();
        } else if (step[0] == u'L') {
            lendOut(lib, item, u"张三"_s);
            ++lends;
        } else {
            takeBack(lib, item);
        }
        QVERIFY2(lib.ui.verifyDone(), qPrintable(step));
        QCOMPARE(lib.data.count(u"bill_lend"_s), before + (step[0] == u'L' && !refused));
        const QStringList breaches = lib.data.invariantBreaches();
        QVERIFY2(breaches.isEmpty(), qPrintable(step + u": "_s + breaches.join(u"; "_s)));
    }
    QCOMPARE(lib.data.count(u"bill_lend"_s), 2 + lends);
}

void TestLendingRound::twoProgramsOneAfterTheOther() {
    Library lib;
    lib.open();
    lib.select(lib.honglou);
    lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& f) {
        // While this form is open, the other program lends the same item to 王五.
        QProcess* other = helper(this, u"lend"_s, lib.data.path(), lib.honglou, u"王五"_s);
        QVERIFY(other->waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(other->readAllStandardOutput()).trimmed(), u"result 9"_s);
        QCOMPARE(other->exitCode(), 0);
        f.usr->setText(u"张三"_s);
        f.btnSave->click();
        QVERIFY(f.isVisible());
    });
    lib.ui.expectInformation(u"【红楼梦】已经借出！"_s);
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.data.count(u"bill_lend where bookid = %1"_s.arg(lib.honglou)), 1);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"王五"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLendingRound::twoProgramsAtTheSameMoment() {
    Library lib;
    // However long the other program holds the lock here, this one waits for it.
    lib.data.ADOConnectionMain.setTimeoutSeconds(60);
    lib.open();
    lib.select(lib.honglou);
    QProcess* other = nullptr;
    lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& f) {
        f.usr->setText(u"张三"_s);
        // The other program is in the middle of its save when this one saves.
        other = helper(this, u"hold"_s, lib.data.path(), lib.honglou, u"王五"_s);
        QVERIFY(other->waitForReadyRead(60000));
        QCOMPARE(QString::fromUtf8(other->readLine()).trimmed(), u"locked"_s);
        f.btnSave->click();
        QVERIFY(f.isVisible());
    });
    lib.ui.expectInformation(u"【红楼梦】已经借出！"_s);
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    // The other program may already have ended while this one waited for its lock, and then
    // waitForFinished answers false.
    QVERIFY(other);
    QVERIFY(other->state() == QProcess::NotRunning || other->waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(other->readAll()).trimmed(), u"committed"_s);
    QCOMPARE(lib.data.count(u"bill_lend where bookid = %1"_s.arg(lib.honglou)), 1);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"王五"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

QTEST_MAIN(TestLendingRound)
#include "test_lendinground.moc"
