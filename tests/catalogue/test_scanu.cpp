// The scan desk, driven by keys as a scanner and a user type them: lending and taking back
// through the lend-out and return forms' own saves (same rows, same stamps, same refusals, same
// transaction), unknown and shared numbers, Esc at every step, and bursts of scans posted to
// the window faster than any scanner types, some of them while a save runs.

#include "BookFixture.h"
#include "lending/ScanU.h"
#include "schema/DataFile.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QTreeWidget>
#include <QWindow>

using namespace Qt::StringLiterals;
using catalogue::at;
using catalogue::Library;
using Step = TfrmScan::Step;

namespace {

// The desk as the main window opens it, shown and waiting for a scan.
std::unique_ptr<TfrmScan> openDesk() {
    auto desk = platform::createForm<TfrmScan>(nullptr);
    desk->setWindowTitle(u"扫码借还"_s);
    desk->show();
    if (!QTest::qWaitForWindowExposed(desk.get()))
        QTest::qFail("desk not shown", __FILE__, __LINE__);
    return desk;
}

int keyOf(QChar c) {
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    if (c >= u'a' && c <= u'z')
        return Qt::Key_A + (c.unicode() - u'a');
    if (c >= u'A' && c <= u'Z')
        return Qt::Key_A + (c.unicode() - u'A');
    return 0;
}

// Typed by the user: each key goes to whatever has the focus at that moment.
void type(TfrmScan& desk, const QString& text) {
    for (QChar c : text)
        QTest::keyClick(desk.focusWidget(), char(c.toLatin1()));
}
void press(TfrmScan& desk, Qt::Key key) {
    QTest::keyClick(desk.focusWidget(), key);
}

// Typed by a scanner: every key is queued on the window at once, as the window system queues
// a scanner's keys, and each reaches whatever has the focus when the event loop gets to it.
void post(TfrmScan& desk, const QString& text) {
    QWindow* window = desk.windowHandle();
    for (QChar c : text) {
        QCoreApplication::postEvent(
            window, new QKeyEvent(QEvent::KeyPress, keyOf(c), Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(
            window, new QKeyEvent(QEvent::KeyRelease, keyOf(c), Qt::NoModifier, QString(c)));
    }
}
void postEnter(TfrmScan& desk) {
    QWindow* window = desk.windowHandle();
    QCoreApplication::postEvent(window,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(window,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
}

// The log, newest first: "number name person what".
QStringList log(const TfrmScan& desk) {
    QStringList rows;
    for (int i = 0; i < desk.lstLog->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = desk.lstLog->topLevelItem(i);
        rows.append(QStringList{row->text(1), row->text(2), row->text(3), row->text(4)}.join(u' '));
    }
    return rows;
}

bool waitingForScan(const TfrmScan& desk) {
    return desk.step() == Step::Scan && desk.focusWidget() == desk.edtScan &&
           desk.edtScan->text().isEmpty();
}

// A fixed clock that runs a step the first time it is read.
class DuringSave : public platform::Clock {
public:
    DuringSave(QDateTime at, std::function<void()> step)
        : at_(std::move(at)), step_(std::move(step)) {}
    QDateTime now() const override {
        if (!fired) {
            fired = true;
            step_();
        }
        return at_;
    }
    mutable bool fired = false;

private:
    QDateTime at_;
    std::function<void()> step_;
};

} // namespace

class TestScanU : public QObject {
    Q_OBJECT
private slots:
    void lendByScan();
    void returnByScan();
    void unknownNumbers_data();
    void unknownNumbers();
    void sharedNumberIsPicked();
    void escCancelsEachStep_data();
    void escCancelsEachStep();
    void borrowerNeedsAFilterOrAChoice();
    void scanWhileAskedForTheBorrowerStartsOver();
    void refusedWhenAnotherProgramCameFirst_data();
    void refusedWhenAnotherProgramCameFirst();
    void failedSaveWritesNeither();
    void returnFormsOwnCheckAppliesHere();
    void burstOfScansNeverLosesAKey();
    void scanDuringASaveIsTakenAfterIt();
};

void TestScanU::lendByScan() {
    Library lib;
    auto desk = openDesk();
    QVERIFY(waitingForScan(*desk));
    QCOMPARE(desk->lblScan->text(), u"图书编号"_s);
    QCOMPARE(desk->edtScan->accessibleName(), u"图书编号"_s);

    type(*desk, u"A101"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Borrower);
    QCOMPARE(desk->item().oid, lib.honglou);
    QVERIFY(desk->lblItem->text().contains(u"红楼梦"_s));
    QCOMPARE(desk->focusWidget(), desk->edtPy);
    QCOMPARE(desk->lstUsr->count(), 4); // everyone, in name order, as the lend-out form lists

    type(*desk, u"li"_s); // 李四 by pinyin
    QCOMPARE(desk->lstUsr->count(), 1);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Lend);
    QVERIFY(desk->lblMessage->text().contains(u"李四"_s));
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"<null>"_s); // not yet

    lib.data.clock.set(at(2024, 3, 1, 9, 41, 2));
    press(*desk, Qt::Key_Return);
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(waitingForScan(*desk));
    QCOMPARE(desk->lblMessage->text(), u"【红楼梦】已借给 李四。"_s);
    QCOMPARE(log(*desk), QStringList{u"A101 红楼梦 李四 借出"_s});
    QCOMPARE(desk->lstLog->topLevelItem(0)->text(0), u"09:41:02"_s);

    // The rows the lend-out form writes: today, the latest return date from the 14 loan days,
    // the moment of the save, an empty note.
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"李四"_s);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"fromdt"_s), u"2024-03-01 00:00:00"_s);
    const qint64 lending = lib.data.lastLending();
    const auto cell = [&](const QString& column) {
        return lib.data.cell(u"bill_lend"_s, lending, column);
    };
    QCOMPARE(cell(u"bookid"_s), QString::number(lib.honglou));
    QCOMPARE(cell(u"usr"_s), u"李四"_s);
    QCOMPARE(cell(u"fromdt"_s), u"2024-03-01 00:00:00"_s);
    QCOMPARE(cell(u"todt"_s), u"2024-03-15 00:00:00"_s);
    QCOMPARE(cell(u"odt1"_s), u"2024-03-01 09:41:02"_s);
    QCOMPARE(cell(u"rem1"_s), QString()); // the lend-out form's empty note
    for (const QString& column : {u"backdt"_s, u"rem2"_s, u"odt2"_s})
        QCOMPARE(cell(column), u"<null>"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestScanU::returnByScan() {
    Library lib;
    auto desk = openDesk();
    type(*desk, u"A100"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Return);
    QCOMPARE(desk->lblItem->text(),
             u"A100  【三国演义】  借出人：张三  借出日期：2024-01-10  最迟归还日期：2024-01-17"_s);
    QCOMPARE(desk->focusWidget(), desk->edtScan);

    lib.data.clock.set(at(2024, 3, 1, 10, 5));
    press(*desk, Qt::Key_Return);
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(waitingForScan(*desk));
    QCOMPARE(log(*desk), QStringList{u"A100 三国演义 张三 归还"_s});
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"usr"_s), QString());
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"fromdt"_s), u"<null>"_s);
    const auto cell = [&](const QString& column) {
        return lib.data.cell(u"bill_lend"_s, lib.sanguoLending, column);
    };
    QCOMPARE(cell(u"backdt"_s), u"2024-03-01 00:00:00"_s);
    QCOMPARE(cell(u"odt2"_s), u"2024-03-01 10:05:00"_s);
    QCOMPARE(cell(u"rem2"_s), QString()); // the return form's empty note
    QCOMPARE(cell(u"rem1"_s), u"借出"_s); // what the lend-out wrote stays
    QVERIFY(lib.data.invariantBreaches().isEmpty());

    // Scanned again, the same item is now lent out again the same way.
    type(*desk, u"A100"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Borrower);
}

void TestScanU::unknownNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such number") << u"Z999"_s << u"没有编号为“Z999”的在用图书。"_s;
    QTest::newRow("disabled item") << u"A1X"_s << u"没有编号为“A1X”的在用图书。"_s;
    QTest::newRow("part of a number") << u"A10"_s << u"没有编号为“A10”的在用图书。"_s;
    QTest::newRow("quote in it") << u"A'1"_s << u"没有编号为“A'1”的在用图书。"_s;
}

void TestScanU::unknownNumbers() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Library lib;
    auto desk = openDesk();
    desk->edtScan->setText(typed);
    press(*desk, Qt::Key_Return);
    QVERIFY(lib.ui.verifyDone()); // no box to steal the next scan
    QVERIFY(waitingForScan(*desk));
    QCOMPARE(desk->lblMessage->text(), message);
    QVERIFY(log(*desk).isEmpty());

    // The next scan goes straight in.
    type(*desk, u"B200"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Return);
    QCOMPARE(desk->item().oid, lib.shuihu);
}

void TestScanU::sharedNumberIsPicked() {
    Library lib;
    const qint64 second = lib.data.addItem(u"A101"_s, u"红楼梦（下）"_s, 7);
    lib.data.lendDirectly(second, u"王五"_s, at(2024, 2, 20));
    auto desk = openDesk();
    type(*desk, u"A101"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Pick);
    QCOMPARE(desk->focusWidget(), desk->lstPick);
    QCOMPARE(desk->lstPick->count(), 2);
    QCOMPARE(desk->lstPick->item(0)->text(), u"A101  红楼梦"_s);
    QCOMPARE(desk->lstPick->item(1)->text(), u"A101  红楼梦（下）  （借出人：王五）"_s);
    QCOMPARE(desk->lstPick->currentRow(), 0);

    press(*desk, Qt::Key_Down);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Return);
    QCOMPARE(desk->item().oid, second);
    press(*desk, Qt::Key_Return);
    QCOMPARE(log(*desk), QStringList{u"A101 红楼梦（下） 王五 归还"_s});

    // The first of them, with Enter alone.
    type(*desk, u"A101"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->lstPick->item(1)->text(), u"A101  红楼梦（下）"_s); // free again
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Borrower);
    QCOMPARE(desk->item().oid, lib.honglou);
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestScanU::escCancelsEachStep_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("borrower"); // typed and taken before Esc; empty: none
    QTest::addColumn<int>("step");
    QTest::newRow("asking for the borrower") << u"A101"_s << QString() << int(Step::Borrower);
    QTest::newRow("borrower taken") << u"A101"_s << u"zhang"_s << int(Step::Lend);
    QTest::newRow("lent item shown") << u"A100"_s << QString() << int(Step::Return);
    QTest::newRow("picking among two") << u"B200"_s << QString() << int(Step::Pick);
}

void TestScanU::escCancelsEachStep() {
    QFETCH(QString, number);
    QFETCH(QString, borrower);
    QFETCH(int, step);
    Library lib;
    lib.data.addItem(u"B200"_s, u"水浒传（二）"_s, 7);
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    auto desk = openDesk();
    type(*desk, number);
    press(*desk, Qt::Key_Return);
    if (!borrower.isEmpty()) {
        type(*desk, borrower);
        press(*desk, Qt::Key_Return);
    }
    QCOMPARE(int(desk->step()), step);
    press(*desk, Qt::Key_Escape);
    QVERIFY(waitingForScan(*desk));
    QVERIFY(desk->isVisible()); // Esc cancelled the step, not the desk
    QCOMPARE(desk->lblMessage->text(), u"已取消。"_s);
    QVERIFY(log(*desk).isEmpty());
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings);
    QCOMPARE(lib.data.count(u"bill_lend where backdt is not null"_s), 0);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"<null>"_s);

    // Waiting for a scan, Esc closes the desk as on every form.
    press(*desk, Qt::Key_Escape);
    QVERIFY(!desk->isVisible());
    QCOMPARE(desk->result(), platform::CancelResult);
    QVERIFY(lib.ui.verifyDone());
}

void TestScanU::borrowerNeedsAFilterOrAChoice() {
    Library lib;
    auto desk = openDesk();
    type(*desk, u"A101"_s);
    press(*desk, Qt::Key_Return);
    // A second Enter right after the scan does not lend to whoever comes first by name.
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Borrower);
    QCOMPARE(desk->lblMessage->text(), u"请先输入借出人的姓名或拼音。"_s);
    // Chosen with the arrow keys from the whole list, in pinyin order: 李四, 王五, 张三, O'Brien.
    press(*desk, Qt::Key_Down);
    press(*desk, Qt::Key_Down);
    QCOMPARE(desk->focusWidget(), desk->edtPy);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Lend);
    QVERIFY(desk->lblMessage->text().contains(u"张三"_s));
    // Typing again goes back to choosing; a filter nobody matches says so.
    type(*desk, u"qqq"_s);
    QCOMPARE(desk->step(), Step::Borrower);
    QCOMPARE(desk->lblMessage->text(), u"输入借出人的姓名或拼音，回车选定；Esc 取消。"_s);
    QCOMPARE(desk->lstUsr->count(), 0);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->lblMessage->text(), u"没有姓名或拼音含“qqq”的人员。"_s);
    // A quote is a character like any other.
    desk->edtPy->setText(u"o'"_s);
    QCOMPARE(desk->lstUsr->count(), 1);
    press(*desk, Qt::Key_Return);
    press(*desk, Qt::Key_Return);
    QCOMPARE(log(*desk), QStringList{u"A101 红楼梦 O'Brien 借出"_s});
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"O'Brien"_s);
    QVERIFY(lib.ui.verifyDone());
}

void TestScanU::scanWhileAskedForTheBorrowerStartsOver() {
    Library lib;
    auto desk = openDesk();
    type(*desk, u"A101"_s);
    press(*desk, Qt::Key_Return);
    // The next item scanned instead of a borrower's name.
    type(*desk, u"B200"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Return);
    QCOMPARE(desk->item().oid, lib.shuihu);
    // And a scan while a lent item waits for Enter takes the new item instead.
    type(*desk, u"A101"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Borrower);
    QCOMPARE(desk->item().oid, lib.honglou);
    QVERIFY(log(*desk).isEmpty());
    QVERIFY(lib.ui.verifyDone());
}

void TestScanU::refusedWhenAnotherProgramCameFirst_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("lent meanwhile")
        << u"A101"_s
        << u"update base_book set usr = '王五', fromdt = 45352 where ono = 'A101'; "
           u"insert into bill_lend (bookid, usr, fromdt) select oid, '王五', 45352 "
           u"from base_book where ono = 'A101'"_s
        << u"【红楼梦】已经借出！"_s;
    QTest::newRow("returned meanwhile")
        << u"A100"_s
        << u"update base_book set usr = '', fromdt = null where ono = 'A100'; "
           u"update bill_lend set backdt = 45352 where backdt is null and usr = '张三'"_s
        << u"【三国演义】尚未借出！"_s;
}

void TestScanU::refusedWhenAnotherProgramCameFirst() {
    QFETCH(QString, number);
    QFETCH(QString, meanwhile);
    QFETCH(QString, refusal);
    Library lib;
    auto desk = openDesk();
    type(*desk, number);
    press(*desk, Qt::Key_Return);
    if (desk->step() == Step::Borrower) {
        type(*desk, u"zhang"_s);
        press(*desk, Qt::Key_Return);
    }
    platform::Connection other; // another copy of the program on the same file
    other.setConnectionString(schema::connectionString(lib.data.path()));
    other.open();
    for (const QString& statement : meanwhile.split(u"; "_s))
        other.executeNative(statement);
    other.close();
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    const qint64 returned = lib.data.count(u"bill_lend where backdt is not null"_s);

    lib.ui.expectInformation(refusal); // the lend-out or return form's own refusal
    press(*desk, Qt::Key_Return);
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(waitingForScan(*desk));
    QVERIFY(desk->lblMessage->text().startsWith(u"【"_s));
    QVERIFY(log(*desk).isEmpty());
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings);
    QCOMPARE(lib.data.count(u"bill_lend where backdt is not null"_s), returned);
    QCOMPARE(lib.data.count(u"bill_lend where usr = '张三'"_s), 1);
    QVERIFY(!lib.data.ADOConnectionMain.inTransaction());
}

void TestScanU::failedSaveWritesNeither() {
    Library lib;
    // The item row is written first, then the lending's write fails: one transaction.
    lib.data.exec(u"create trigger boom before insert on bill_lend "
                  u"begin select raise(abort, 'boom'); end"_s);
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    auto desk = openDesk();
    type(*desk, u"A101"_s);
    press(*desk, Qt::Key_Return);
    type(*desk, u"wang"_s);
    press(*desk, Qt::Key_Return);
    lib.ui.expectError(u"boom"_s);
    press(*desk, Qt::Key_Return);
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(waitingForScan(*desk));
    QCOMPARE(desk->lblMessage->text(), u"【红楼梦】没有借出。"_s);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"<null>"_s);
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings);
    QVERIFY(!lib.data.ADOConnectionMain.inTransaction());
    QVERIFY(log(*desk).isEmpty());
}

void TestScanU::returnFormsOwnCheckAppliesHere() {
    Library lib;
    // Lent with a lend date after today (typed wrongly at the time): the return form refuses a
    // return dated before it, and the desk, saving through that form, refuses it alike.
    const qint64 item = lib.data.addItem(u"F1"_s, u"未来之书"_s);
    lib.data.lendDirectly(item, u"王五"_s, at(2024, 3, 20));
    auto desk = openDesk();
    type(*desk, u"F1"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Return);
    lib.ui.expectInformation(u"归还日期不能早于借出日期（2024-03-20）！"_s);
    press(*desk, Qt::Key_Return);
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(waitingForScan(*desk));
    QCOMPARE(desk->lblMessage->text(), u"【未来之书】没有归还。"_s);
    QCOMPARE(lib.data.cell(u"base_book"_s, item, u"usr"_s), u"王五"_s);
    QCOMPARE(lib.data.count(u"bill_lend where backdt is null and bookid = %1"_s.arg(item)), 1);
    QVERIFY(log(*desk).isEmpty());
}

void TestScanU::burstOfScansNeverLosesAKey() {
    Library lib;
    // Thirteen-digit numbers; each differs from another only by two digits swapped, so a key
    // lost or put out of order finds the wrong item or none.
    const QStringList numbers{u"9787020002207"_s, u"9787020002270"_s, u"9787020022007"_s,
                              u"9787002002207"_s, u"9787200002207"_s, u"9778020002207"_s};
    QList<qint64> items;
    for (const QString& number : numbers)
        items.append(lib.data.addItem(number, u"书"_s + number.right(4), 10));
    for (int i = 0; i < numbers.size(); i += 2) // every other one lent
        lib.data.lendDirectly(items[i], u"王五"_s, at(2024, 2, 1));
    auto desk = openDesk();

    // Each scan all at once, Enter included; the lent ones taken back with a second Enter.
    QStringList expected;
    for (int i = 0; i < numbers.size(); ++i) {
        post(*desk, numbers[i]);
        postEnter(*desk);
        if (i % 2 == 0) {
            postEnter(*desk);
            expected.prepend(numbers[i] + u" 书"_s + numbers[i].right(4) + u" 王五 归还"_s);
        } else {
            post(*desk, u"zhang"_s);
            postEnter(*desk);
            postEnter(*desk);
            expected.prepend(numbers[i] + u" 书"_s + numbers[i].right(4) + u" 张三 借出"_s);
        }
    }
    QTRY_COMPARE(log(*desk).size(), expected.size());
    QCoreApplication::processEvents();
    QCOMPARE(log(*desk), expected);
    QVERIFY(waitingForScan(*desk));
    QVERIFY(lib.ui.verifyDone());
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(lib.data.cell(u"base_book"_s, items[i], u"usr"_s),
                 i % 2 == 0 ? QString() : u"张三"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestScanU::scanDuringASaveIsTakenAfterIt() {
    Library lib;
    const qint64 next = lib.data.addItem(u"9787020002207"_s, u"围城"_s, 30);
    auto desk = openDesk();
    type(*desk, u"A100"_s);
    press(*desk, Qt::Key_Return);
    QCOMPARE(desk->step(), Step::Return);

    // The next scan arrives in the middle of the return's save: the save stamps the moment
    // from the clock, and that is when the scanner's keys are queued.
    DuringSave clock(at(2024, 3, 1, 11, 0), [&] {
        post(*desk, u"9787020002207"_s);
        postEnter(*desk);
    });
    platform::setClock(&clock);
    press(*desk, Qt::Key_Return);
    QVERIFY(clock.fired);
    QCOMPARE(log(*desk), QStringList{u"A100 三国演义 张三 归还"_s});
    QVERIFY(waitingForScan(*desk)); // the keys are still queued
    QTRY_COMPARE(desk->step(), Step::Borrower);
    QCOMPARE(desk->item().oid, next);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.sanguoLending, u"odt2"_s), u"2024-03-01 11:00:00"_s);
    QVERIFY(lib.ui.verifyDone());
    platform::setClock(&lib.data.clock);
}

QTEST_MAIN(TestScanU)
#include "test_scanu.moc"
