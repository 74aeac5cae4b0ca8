// Renewing a lending from the catalogue through the real form, and the warning before lending to
// someone with overdue lendings: both only on a file with the renewals schema, and switched off
// with the upgrade hint on an older one.

#include "BookFixture.h"
#include "lending/LoutU.h"
#include "lending/NewerSchema.h"
#include "lending/OverdueWarning.h"
#include "lending/RenewU.h"

#include <QAccessible>

using namespace Qt::StringLiterals;
using catalogue::at;
using catalogue::Library;

namespace {

// The catalogue open on a file whose version the data module read as current, the item chosen.
void openOn(Library& lib, qint64 item) {
    lib.data.SchemaVersion = schema::CurrentVersion;
    lib.open();
    lib.select(item);
}

qint64 overdueOf(Library& lib, const QString& person) {
    return lending::overdueCount(lib.data.ADOConnectionMain, person);
}

} // namespace

class TestRenewals : public QObject {
    Q_OBJECT
private slots:
    void proposedDate_data();
    void proposedDate();
    void renewThroughTheForm();
    void earlierRenewalsListed();
    void refusals();
    void returnedMeanwhileWritesNothing();
    void offOnAnOlderFile();
    void warningBeforeLending_data();
    void warningBeforeLending();
    void noWarningOnAnOlderFile();
};

void TestRenewals::proposedDate_data() {
    QTest::addColumn<QDate>("current");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QDate>("proposed");
    const QDate today(2024, 3, 1);
    QTest::newRow("overdue: from today") << QDate(2024, 1, 17) << qint64(7) << QDate(2024, 3, 8);
    QTest::newRow("not yet due: from the due day")
        << QDate(2024, 3, 10) << qint64(14) << QDate(2024, 3, 24);
    QTest::newRow("due today") << today << qint64(7) << QDate(2024, 3, 8);
    QTest::newRow("no latest return date: from today")
        << QDate() << qint64(30) << QDate(2024, 3, 31);
    QTest::newRow("no loan days: none") << QDate(2024, 3, 10) << qint64(0) << QDate();
    QTest::newRow("negative loan days: none") << QDate(2024, 3, 10) << qint64(-3) << QDate();
}

void TestRenewals::proposedDate() {
    QFETCH(QDate, current);
    QFETCH(qint64, days);
    QFETCH(QDate, proposed);
    QCOMPARE(TfrmRenew::proposedDate(QDate(2024, 3, 1), current, days), proposed);
}

// 三国演义 went out on 10 January due 17 January; on 1 March it is overdue. Renewed through the
// form, the lending's latest return date moves, one renewal row records the change, and the
// overdue list drops it at once.
void TestRenewals::renewThroughTheForm() {
    Library lib;
    QCOMPARE(overdueOf(lib, u"张三"_s), 1);
    openOn(lib, lib.sanguo);
    QVERIFY(lib.book->btnRenew->isEnabled());
    QCOMPARE(lib.book->btnRenew->toolTip(), QString());
    lib.ui.expectModalOf<TfrmRenew>([&](TfrmRenew& f) {
        QCOMPARE(f.windowTitle(), u"三国演义 - 续借"_s);
        QCOMPARE(f.oldtodt->date(), QDate(2024, 1, 17));
        QVERIFY(f.oldtodt->isReadOnly());
        QCOMPARE(f.newtodt->date(), QDate(2024, 3, 8)); // today + 7 loan days
        QCOMPARE(f.grdRenew->model()->rowCount(), 0);
        f.newtodt->editor()->selectAll();
        QTest::keyClicks(f.newtodt->editor(), u"2024-03-09"_s); // typed
        QCOMPARE(f.newtodt->date(), QDate(2024, 3, 9));
        f.rem->setText(u"考试周，再借\"一周\""_s);
        lib.data.clock.set(at(2024, 3, 1, 9, 40));
        f.btnSave->click();
    });
    const int opens = lib.book->opens;
    lib.book->btnRenew->click();
    QVERIFY(lib.ui.verifyDone());

    const qint64 lending = lib.sanguoLending;
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"todt"_s), u"2024-03-09 00:00:00"_s);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"backdt"_s), u"<null>"_s);
    QCOMPARE(lib.data.count(u"bill_renew"_s), 1);
    const qint64 renewal = lib.data.value(u"select max(oid) from bill_renew"_s).toLongLong();
    const auto cell = [&](const QString& column) {
        return lib.data.cell(u"bill_renew"_s, renewal, column);
    };
    QCOMPARE(cell(u"lendid"_s), QString::number(lending));
    QCOMPARE(cell(u"oldtodt"_s), u"2024-01-17 00:00:00"_s);
    QCOMPARE(cell(u"newtodt"_s), u"2024-03-09 00:00:00"_s);
    QCOMPARE(cell(u"rem"_s), u"考试周，再借\"一周\""_s);
    QCOMPARE(cell(u"odt"_s), u"2024-03-01 09:30:15"_s); // when the form opened
    // The item stays lent; the catalogue refreshed on it.
    QCOMPARE(lib.book->opens, opens + 1);
    QCOMPARE(lib.currentOid(), lib.sanguo);
    QCOMPARE(lib.current(u"usr"_s), u"张三"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
    QCOMPARE(overdueOf(lib, u"张三"_s), 0);
    // ... until the new date has passed.
    lib.data.clock.set(at(2024, 3, 10, 8));
    QCOMPARE(overdueOf(lib, u"张三"_s), 1);
}

// A lending without a latest return date (水浒传, no loan days) gets one by renewing; the
// second renewal lists the first and records the date it replaces.
void TestRenewals::earlierRenewalsListed() {
    Library lib;
    lib.data.exec(u"update bill_lend set todt = null where oid = %1"_s.arg(lib.shuihuLending));
    openOn(lib, lib.shuihu);
    lib.ui.expectModalOf<TfrmRenew>([&](TfrmRenew& f) {
        QVERIFY(f.oldtodt->isEmpty());
        QVERIFY(f.newtodt->isEmpty()); // no loan days: nothing proposed
        f.newtodt->setDate(QDate(2024, 3, 20));
        f.btnSave->click();
    });
    lib.book->btnRenew->click();
    lib.ui.expectModalOf<TfrmRenew>([&](TfrmRenew& f) {
        QCOMPARE(f.oldtodt->date(), QDate(2024, 3, 20));
        QCOMPARE(f.grdRenew->model()->rowCount(), 1);
        QCOMPARE(f.ADOQueryRenew.fieldByName(u"oldtodt"_s).isNull(), true);
        QCOMPARE(f.ADOQueryRenew.fieldByName(u"newtodt"_s).asDateTime().date(), QDate(2024, 3, 20));
        f.newtodt->setDate(QDate(2024, 4, 1));
        f.btnSave->click();
    });
    lib.book->btnRenew->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.data.count(u"bill_renew where lendid = %1"_s.arg(lib.shuihuLending)), 2);
    QCOMPARE(lib.data.value(u"select count(*) from bill_renew where oldtodt is null"_s).toInt(), 1);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.shuihuLending, u"todt"_s), u"2024-04-01 00:00:00"_s);
}

// An item not lent gets the return's message; an empty new date the required message; a new
// date not after the lend date its own message; none of them writes anything.
void TestRenewals::refusals() {
    Library lib;
    openOn(lib, lib.honglou);
    lib.ui.expectInformation(u"【红楼梦】尚未借出！"_s);
    lib.book->btnRenew->click();
    QVERIFY(lib.ui.verifyDone());

    lib.select(lib.sanguo);
    lib.ui.expectModalOf<TfrmRenew>([&](TfrmRenew& f) {
        lib.ui.expectInformation(u"新最迟归还日期不能为空！"_s);
        f.newtodt->clear();
        f.btnSave->click();
        QVERIFY(f.isVisible());
        for (const QDate& notAfter : {QDate(2024, 1, 10), QDate(2024, 1, 9)}) {
            lib.ui.expectInformation(TfrmRenew::notAfterLendDateMessage());
            f.newtodt->setDate(notAfter);
            f.btnSave->click();
            QVERIFY(f.isVisible());
        }
    });
    lib.book->btnRenew->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.data.count(u"bill_renew"_s), 0);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.sanguoLending, u"todt"_s), u"2024-01-17 00:00:00"_s);
}

// Another copy of the program took the item back while the form was open: the save is refused
// inside its transaction and neither the lending nor the renewals change.
void TestRenewals::returnedMeanwhileWritesNothing() {
    Library lib;
    openOn(lib, lib.sanguo);
    lib.ui.expectModalOf<TfrmRenew>([&](TfrmRenew& f) {
        lib.data.exec(
            u"update base_book set usr = '', fromdt = null where oid = %1"_s.arg(lib.sanguo));
        lib.data.exec(
            u"update bill_lend set backdt = 45352 where oid = %1"_s.arg(lib.sanguoLending));
        lib.ui.expectInformation(u"【三国演义】尚未借出！"_s);
        f.btnSave->click();
        QVERIFY(f.isVisible());
    });
    lib.book->btnRenew->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.data.count(u"bill_renew"_s), 0);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.sanguoLending, u"todt"_s), u"2024-01-17 00:00:00"_s);
    QVERIFY(!lib.data.ADOConnectionMain.inTransaction());
}

void TestRenewals::offOnAnOlderFile() {
    Library lib;
    lib.data.SchemaVersion = schema::OriginalVersion;
    lib.open();
    lib.select(lib.sanguo);
    QVERIFY(lib.book->btnLout->isEnabled());
    QVERIFY(!lib.book->btnRenew->isEnabled());
    QCOMPARE(lib.book->btnRenew->toolTip(), lending::upgradeHint());
    QVERIFY(lending::upgradeHint().contains(u"quillet-db upgrade"_s));
    QCOMPARE(QAccessible::queryAccessibleInterface(lib.book->btnRenew)->text(QAccessible::Name),
             u"续借"_s);
    QVERIFY(lib.ui.verifyDone());
}

void TestRenewals::warningBeforeLending_data() {
    QTest::addColumn<QString>("borrower");
    QTest::addColumn<int>("overdue");
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("one overdue, 否") << u"张三"_s << 1 << false;
    QTest::newRow("one overdue, 是") << u"张三"_s << 1 << true;
    QTest::newRow("two overdue, 是") << u"李四"_s << 2 << true;
    QTest::newRow("none overdue") << u"王五"_s << 0 << true;
    QTest::newRow("quote in the name, one overdue, 否") << u"O'Brien"_s << 1 << false;
}

// 否 writes nothing and leaves the form open with what was typed; 是 lends as without a warning.
void TestRenewals::warningBeforeLending() {
    QFETCH(QString, borrower);
    QFETCH(int, overdue);
    QFETCH(bool, answerYes);
    Library lib;
    const qint64 extra = lib.data.addItem(u"C1"_s, u"论语"_s, 7);
    const qint64 extraLending = lib.data.lendDirectly(extra, u"李四"_s, at(2024, 2, 1));
    Q_UNUSED(extraLending);
    if (borrower == u"O'Brien"_s)
        lib.data.lendDirectly(lib.data.addItem(u"C2"_s, u"孟子"_s, 7), borrower, at(2024, 2, 2));
    QCOMPARE(overdueOf(lib, borrower), overdue);
    const qint64 lendings = lib.data.count(u"bill_lend"_s);

    openOn(lib, lib.honglou);
    lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& f) {
        f.usr->setText(borrower);
        f.rem1->setText(u"周末还"_s);
        if (overdue > 0)
            lib.ui.expectConfirm(u"【"_s + borrower + u"】有"_s + QString::number(overdue) +
                                     u"件超期未还，仍然借出吗？"_s,
                                 answerYes);
        f.btnSave->click();
        if (overdue > 0 && !answerYes) {
            QVERIFY(f.isVisible());
            QCOMPARE(f.usr->text(), borrower);
            QCOMPARE(f.rem1->text(), u"周末还"_s);
        }
    });
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    const bool lent = overdue == 0 || answerYes;
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings + (lent ? 1 : 0));
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), lent ? borrower : u"<null>"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

// On a file without the newer schema the lending goes on as it always did: no warning.
void TestRenewals::noWarningOnAnOlderFile() {
    Library lib;
    lib.data.SchemaVersion = schema::OriginalVersion;
    lib.open();
    lib.select(lib.honglou);
    lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& f) {
        f.usr->setText(u"张三"_s);
        f.btnSave->click();
    });
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"张三"_s);
}

QTEST_MAIN(TestRenewals)
#include "test_renewals.moc"
