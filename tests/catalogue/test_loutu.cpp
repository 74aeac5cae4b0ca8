// Lending out: the form as the catalogue opens it (lend date today, first person, latest return
// date from the loan days, the moment of opening), the latest-return-date rule, the borrower
// list, the save writing the item and the lending as one unit, the required fields, and a save
// refused or failing without leaving the item and its lendings out of step.

#include "BookFixture.h"
#include "lending/LoutU.h"
#include "schema/DataFile.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using catalogue::at;
using catalogue::Library;

namespace {

QStringList items(const framework::TMcxComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Opens the catalogue on the item and presses "借出" with the step as the user's work in the
// lend-out form.
void lend(Library& lib, qint64 item, std::function<void(TfrmLout&)> step) {
    if (!lib.book)
        lib.open();
    lib.select(item);
    lib.ui.expectModalOf<TfrmLout>(std::move(step));
}

} // namespace

class TestLoutU : public QObject {
    Q_OBJECT
private slots:
    void fieldsAsDesigned();
    void openedFromTheCatalogue_data();
    void openedFromTheCatalogue();
    void lendDateChangeRecomputesLatestReturnDate();
    void borrowerListAndQuickFilter();
    void saveWritesItemAndLending_data();
    void saveWritesItemAndLending();
    void requiredFields_data();
    void requiredFields();
    void closingWritesNothing();
    void failureBetweenTheWritesStoresNeither();
    void failedCommitKeepsTheFormOpen();
    void lentMeanwhileByAnotherProgram_data();
    void lentMeanwhileByAnotherProgram();
};

void TestLoutU::fieldsAsDesigned() {
    catalogue::Data data;
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmLout>(nullptr);
    QCOMPARE(form->TableName, u"bill_lend"_s);
    QCOMPARE(form->ViewName, u"bill_lend"_s);
    QVERIFY(form->usr->fixedList());
    QCOMPARE(form->usr->dropDownRows(), 16);
    QVERIFY(form->usr->shadow() && form->fromdt->shadow());
    QVERIFY(!form->todt->shadow() && !form->rem1->shadow());
    QCOMPARE(form->usr->hint(), u"借出人"_s);
    QCOMPARE(form->fromdt->hint(), u"借出日期"_s);
    QCOMPARE(form->todt->hint(), u"最迟归还日期"_s);
    QCOMPARE(form->edtPy->tag(), framework::UnboundTag);
    QCOMPARE(form->edtPy->hint(), u"借出人快速筛选"_s);
    QCOMPARE(form->usr->accessibleName(), u"借出人"_s);
    QCOMPARE(form->fromdt->accessibleName(), u"借出日期"_s);
    QCOMPARE(form->todt->accessibleName(), u"最迟归还日期"_s);
    QCOMPARE(form->rem1->accessibleName(), u"说明"_s);
    QCOMPARE(form->edtPy->accessibleName(), u"借出人快速筛选"_s);
    QVERIFY(form->odt1->isHidden() && form->bookid->isHidden());

    form->RecordKey = u"0"_s;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Top to bottom: borrower label and quick filter, the list, the two dates, the note.
    const auto y = [](QWidget* w) { return w->mapTo(w->window(), QPoint()).y(); };
    QCOMPARE(y(form->lblUsr), y(form->edtPy));
    QVERIFY(form->lblUsr->x() < form->edtPy->x());
    QVERIFY(y(form->edtPy) < y(form->usr) && y(form->usr) < y(form->fromdt));
    QCOMPARE(y(form->fromdt), y(form->todt));
    QVERIFY(form->fromdt->x() < form->todt->x());
    QVERIFY(y(form->todt) < y(form->rem1));
    const QList<QWidget*> order{form->usr, form->edtPy, form->fromdt, form->todt, form->rem1};
    form->usr->setFocus();
    for (qsizetype i = 0; i < order.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus == order[i] || order[i]->isAncestorOf(focus),
                 qPrintable(u"step %1: %2"_s.arg(i).arg(focus ? focus->objectName() : u"-"_s)));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QVERIFY(ui.verifyDone());
}

void TestLoutU::openedFromTheCatalogue_data() {
    QTest::addColumn<QVariant>("days");
    QTest::addColumn<QDate>("latest");
    QTest::newRow("14 days") << QVariant(14) << QDate(2024, 3, 15);
    QTest::newRow("1 day") << QVariant(1) << QDate(2024, 3, 2);
    QTest::newRow("0 days") << QVariant(0) << QDate();
    QTest::newRow("negative") << QVariant(-2) << QDate();
    QTest::newRow("null") << QVariant() << QDate();
}

void TestLoutU::openedFromTheCatalogue() {
    QFETCH(QVariant, days);
    QFETCH(QDate, latest);
    Library lib;
    const qint64 item = lib.data.addItem(u"D1"_s, u"论语"_s, days);
    lend(lib, item, [&](TfrmLout& f) {
        QCOMPARE(f.windowTitle(), u"论语 - 借出"_s);
        QCOMPARE(f.parent(), lib.book.get());
        QCOMPARE(f.RecordKey, u"0"_s);
        QCOMPARE(f.bookid->value(), item);
        QCOMPARE(f.LoanDays, days.toLongLong());
        QCOMPARE(f.fromdt->dateTime(), at(2024, 3, 1)); // today, no time of day
        QCOMPARE(f.todt->date(), latest);
        QCOMPARE(f.odt1->dateTime(), at(2024, 3, 1, 9, 30, 15)); // the moment it opened
        QCOMPARE(items(f.usr), QStringList({u"李四"_s, u"王五"_s, u"张三"_s, u"O'Brien"_s}));
        QCOMPARE(f.usr->text(), u"李四"_s); // the first in name order
        QCOMPARE(QApplication::focusWidget(), f.usr);
        QVERIFY(f.edtPy->text().isEmpty() && f.rem1->text().isEmpty());
    });
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
}

void TestLoutU::lendDateChangeRecomputesLatestReturnDate() {
    catalogue::Data data;
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmLout>(nullptr);
    form->LoanDays = 14;
    form->fromdt->setDate(QDate(2024, 3, 1));
    QCOMPARE(form->todt->date(), QDate(2024, 3, 15));

    // Typed by the user: the rule runs on every complete date.
    form->fromdt->editor()->selectAll();
    QTest::keyClicks(form->fromdt->editor(), u"2024-03-10"_s);
    QCOMPARE(form->fromdt->date(), QDate(2024, 3, 10));
    QCOMPARE(form->todt->date(), QDate(2024, 3, 24));

    // A latest return date of the user's own stays until the lend date changes again.
    form->todt->setDate(QDate(2024, 4, 30));
    QCOMPARE(form->fromdt->date(), QDate(2024, 3, 10));
    form->fromdt->setDate(QDate(2024, 3, 20));
    QCOMPARE(form->todt->date(), QDate(2024, 4, 3));
    // No lend date, no latest return date.
    form->fromdt->clear();
    QVERIFY(form->todt->isEmpty());

    // With no loan period the rule leaves the latest return date alone.
    form->LoanDays = 0;
    form->todt->setDate(QDate(2024, 5, 1));
    form->fromdt->setDate(QDate(2024, 3, 5));
    QCOMPARE(form->todt->date(), QDate(2024, 5, 1));
    QVERIFY(ui.verifyDone());
}

void TestLoutU::borrowerListAndQuickFilter() {
    Library lib;
    for (int i = 1; i <= 250; ++i)
        lib.data.addPerson(u"读者%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"duzhe%1"_s.arg(i));
    lend(lib, lib.honglou, [&](TfrmLout& f) {
        QCOMPARE(f.usr->count(), 200); // the first 200 in name order, no empty item
        QCOMPARE(f.usr->currentIndex(), 0);
        QTest::keyClicks(f.edtPy, u"li"_s);
        QCOMPARE(items(f.usr), QStringList({u"李四"_s}));
        QCOMPARE(f.usr->text(), u"李四"_s);
        f.edtPy->setText(u"duzhe250"_s); // beyond the cap, by pinyin
        QCOMPARE(items(f.usr), QStringList({u"读者250"_s}));
        f.edtPy->setText(u"'"_s);
        QCOMPARE(items(f.usr), QStringList({u"O'Brien"_s}));
        f.edtPy->setText(u"nobody"_s);
        QCOMPARE(f.usr->count(), 0);
        QCOMPARE(f.usr->currentIndex(), -1);
        QVERIFY(f.usr->text().isEmpty());
        f.btnSave->click(); // no borrower to lend to
        QVERIFY(f.isVisible());
    });
    lib.ui.expectInformation(u"借出人不能为空！"_s);
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLoutU::saveWritesItemAndLending_data() {
    QTest::addColumn<QVariant>("days");
    QTest::addColumn<QString>("todt");
    QTest::newRow("with a latest return date") << QVariant(14) << u"2024-03-15 00:00:00"_s;
    QTest::newRow("without") << QVariant(0) << u"<null>"_s;
}

void TestLoutU::saveWritesItemAndLending() {
    QFETCH(QVariant, days);
    QFETCH(QString, todt);
    Library lib;
    const qint64 item = lib.data.addItem(u"D1"_s, u"论语"_s, days, u"ly"_s);
    lend(lib, item, [&](TfrmLout& f) {
        f.usr->setText(u"李四"_s);
        f.rem1->setText(u"附光盘"_s);
        lib.data.clock.set(at(2024, 3, 1, 9, 45)); // the user takes a while
        f.btnSave->click();
    });
    const int opens = lib.book->opens;
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());

    // The item row, and the catalogue refreshed on the same row showing it.
    QCOMPARE(lib.data.cell(u"base_book"_s, item, u"usr"_s), u"李四"_s);
    QCOMPARE(lib.data.cell(u"base_book"_s, item, u"fromdt"_s), u"2024-03-01 00:00:00"_s);
    QCOMPARE(lib.book->opens, opens + 1);
    QCOMPARE(lib.currentOid(), item);
    QCOMPARE(lib.current(u"usr"_s), u"李四"_s);

    // The lending row: open, with the moment the form opened.
    const qint64 lending = lib.data.lastLending();
    const auto cell = [&](const QString& column) {
        return lib.data.cell(u"bill_lend"_s, lending, column);
    };
    QCOMPARE(cell(u"bookid"_s), QString::number(item));
    QCOMPARE(cell(u"usr"_s), u"李四"_s);
    QCOMPARE(cell(u"fromdt"_s), u"2024-03-01 00:00:00"_s);
    QCOMPARE(cell(u"todt"_s), todt);
    QCOMPARE(cell(u"rem1"_s), u"附光盘"_s);
    QCOMPARE(cell(u"odt1"_s), u"2024-03-01 09:30:15"_s);
    for (const QString& column : {u"backdt"_s, u"rem2"_s, u"odt2"_s})
        QCOMPARE(cell(column), u"<null>"_s);
    QCOMPARE(lib.data.count(u"bill_lend where bookid = %1"_s.arg(item)), 1);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLoutU::requiredFields_data() {
    QTest::addColumn<bool>("people");
    QTest::addColumn<bool>("lendDate");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no borrower") << false << true << u"借出人不能为空！"_s << u"usr"_s;
    QTest::newRow("no lend date") << true << false << u"借出日期不能为空！"_s << u"fromdt"_s;
    QTest::newRow("neither: the borrower first")
        << false << false << u"借出人不能为空！"_s << u"usr"_s;
}

void TestLoutU::requiredFields() {
    QFETCH(bool, people);
    QFETCH(bool, lendDate);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Library lib;
    if (!people)
        lib.data.exec(u"delete from base_usr"_s);
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    lend(lib, lib.honglou, [&](TfrmLout& f) {
        if (!lendDate)
            f.fromdt->clear();
        f.rem1->setFocus();
        f.btnSave->click();
        QVERIFY(f.isVisible());
        QWidget* control = qobject_cast<QWidget*>(f.findComponent(focus)->object());
        QVERIFY(control == QApplication::focusWidget() ||
                control->isAncestorOf(QApplication::focusWidget()));
    });
    lib.ui.expectInformation(message);
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"<null>"_s);
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLoutU::closingWritesNothing() {
    Library lib;
    lend(lib, lib.honglou, [](TfrmLout& f) {
        f.usr->setText(u"张三"_s);
        QTest::keyClick(f.rem1, Qt::Key_Escape);
    });
    const int opens = lib.book->opens;
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.book->opens, opens);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"<null>"_s);
    QCOMPARE(lib.data.count(u"bill_lend where bookid = %1"_s.arg(lib.honglou)), 0);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLoutU::failureBetweenTheWritesStoresNeither() {
    Library lib;
    // The item row is written first; the lending insert then fails.
    lib.data.exec(u"create trigger boom before insert on bill_lend "
                  u"begin select raise(abort, 'boom'); end"_s);
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    lend(lib, lib.honglou, [&](TfrmLout& f) {
        f.usr->setText(u"张三"_s);
        f.btnSave->click();
        QVERIFY(f.isVisible());
        QVERIFY(f.result() != framework::SavedResult);
        QVERIFY(!lib.data.ADOConnectionMain.inTransaction());
        QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"<null>"_s);
        QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"fromdt"_s), u"<null>"_s);
        QCOMPARE(lib.data.count(u"bill_lend"_s), lendings);

        // Once the fault is gone the same form saves.
        lib.data.exec(u"drop trigger boom"_s);
        f.btnSave->click();
    });
    lib.ui.expectError(u"boom"_s);
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"张三"_s);
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings + 1);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLoutU::failedCommitKeepsTheFormOpen() {
    Library lib;
    // Both rows are posted, then the commit fails: each lending leaves a row that breaks a
    // deferred foreign key, which is only checked at the commit.
    lib.data.exec(u"pragma foreign_keys = on"_s);
    lib.data.exec(u"create table guard_parent (oid integer primary key)"_s);
    lib.data.exec(u"create table guard (ref integer references guard_parent (oid) "
                  u"deferrable initially deferred)"_s);
    lib.data.exec(u"create trigger guarded after insert on bill_lend "
                  u"begin insert into guard values (-1); end"_s);
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    lend(lib, lib.honglou, [&](TfrmLout& f) {
        f.usr->setText(u"张三"_s);
        f.btnSave->click();
        QVERIFY(f.isVisible());
        QVERIFY(f.result() != framework::SavedResult);
        QVERIFY(!lib.data.ADOConnectionMain.inTransaction());
    });
    lib.ui.expectError(u"FOREIGN KEY"_s);
    const int opens = lib.book->opens;
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.book->opens, opens); // not reported as saved
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"<null>"_s);
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLoutU::lentMeanwhileByAnotherProgram_data() {
    QTest::addColumn<bool>("marksItem");
    QTest::addColumn<bool>("addsLending");
    QTest::newRow("item and lending") << true << true;
    QTest::newRow("item marked only") << true << false;
    QTest::newRow("open lending only") << false << true;
}

void TestLoutU::lentMeanwhileByAnotherProgram() {
    QFETCH(bool, marksItem);
    QFETCH(bool, addsLending);
    Library lib;
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    lend(lib, lib.honglou, [&](TfrmLout& f) {
        // Another copy of the program, on the same file, lends the item while this form is open.
        platform::Connection other;
        other.setConnectionString(schema::connectionString(lib.data.path()));
        other.open();
        if (marksItem)
            other.executeNative(u"update base_book set usr = '王五', fromdt = 45352 "
                                u"where oid = %1"_s.arg(lib.honglou));
        if (addsLending)
            other.executeNative(u"insert into bill_lend (bookid, usr, fromdt) "
                                u"values (%1, '王五', 45352)"_s.arg(lib.honglou));
        other.close();
        f.usr->setText(u"张三"_s);
        f.btnSave->click();
        QVERIFY(f.isVisible());
        QVERIFY(!lib.data.ADOConnectionMain.inTransaction());
    });
    lib.ui.expectInformation(u"【红楼梦】已经借出！"_s);
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    // Nothing of this form's was written.
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s),
             marksItem ? u"王五"_s : u"<null>"_s);
    QCOMPARE(lib.data.count(u"bill_lend where usr = '张三'"_s), 1); // 三国演义's
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings + (addsLending ? 1 : 0));
    // Half a lending written by the other program stays as broken as it was left.
    QCOMPARE(lib.data.invariantBreaches().isEmpty(), marksItem && addsLending);
}

QTEST_MAIN(TestLoutU)
#include "test_loutu.moc"
