// Taking back: the form as the catalogue opens it on the item's open lending, the save closing
// the lending and freeing the item as one unit, the required return date, and a save refused or
// failing without leaving the item and its lendings out of step.

#include "BookFixture.h"
#include "lending/LinU.h"
#include "schema/DataFile.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using catalogue::at;
using catalogue::Library;

namespace {

// Opens the catalogue on the item and presses "归还" with the step as the user's work in the
// return form.
void takeBack(Library& lib, qint64 item, std::function<void(TfrmLin&)> step) {
    if (!lib.book)
        lib.open();
    lib.select(item);
    lib.ui.expectModalOf<TfrmLin>(std::move(step));
}

} // namespace

class TestLinU : public QObject {
    Q_OBJECT
private slots:
    void fieldsAsDesigned();
    void openedOnTheOpenLending();
    void saveClosesTheLendingAndFreesTheItem();
    void returnDateRequired();
    void failureBetweenTheWritesStoresNeither();
    void returnedMeanwhileByAnotherProgram_data();
    void returnedMeanwhileByAnotherProgram();
};

void TestLinU::fieldsAsDesigned() {
    catalogue::Data data;
    auto form = platform::createForm<TfrmLin>(nullptr);
    QCOMPARE(form->TableName, u"bill_lend"_s);
    QCOMPARE(form->ViewName, u"bill_lend"_s);
    QVERIFY(form->backdt->shadow());
    QVERIFY(!form->rem2->shadow());
    QCOMPARE(form->backdt->hint(), u"归还日期"_s);
    QCOMPARE(form->backdt->accessibleName(), u"归还日期"_s);
    QCOMPARE(form->rem2->accessibleName(), u"说明"_s);
    QVERIFY(form->odt2->isHidden() && form->bookid->isHidden());
}

void TestLinU::openedOnTheOpenLending() {
    Library lib;
    takeBack(lib, lib.sanguo, [&](TfrmLin& f) {
        QCOMPARE(f.windowTitle(), u"三国演义 - 归还"_s);
        QCOMPARE(f.parent(), lib.book.get());
        QCOMPARE(f.RecordKey, QString::number(lib.sanguoLending));
        QCOMPARE(f.bookid->value(), lib.sanguo);
        QCOMPARE(f.backdt->dateTime(), at(2024, 3, 1)); // today, no time of day
        QCOMPARE(f.odt2->dateTime(), at(2024, 3, 1, 9, 30, 15));
        QVERIFY(f.rem2->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.backdt->editor());
    });
    lib.book->btnLin->click();
    QVERIFY(lib.ui.verifyDone());
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLinU::saveClosesTheLendingAndFreesTheItem() {
    Library lib;
    const qint64 lending = lib.sanguoLending;
    const auto cell = [&](const QString& column) {
        return lib.data.cell(u"bill_lend"_s, lending, column);
    };
    QStringList lent;
    for (const QString& column : {u"usr"_s, u"fromdt"_s, u"todt"_s, u"rem1"_s, u"odt1"_s})
        lent.append(cell(column));
    takeBack(lib, lib.sanguo, [&](TfrmLin& f) {
        f.backdt->setDate(QDate(2024, 2, 28));
        f.rem2->setText(u"封面有折痕"_s);
        lib.data.clock.set(at(2024, 3, 1, 10, 5));
        QTest::keyClick(f.rem2, Qt::Key_Return); // Enter presses save
    });
    const int opens = lib.book->opens;
    lib.book->btnLin->click();
    QVERIFY(lib.ui.verifyDone());

    // The item: an empty text, not null, and no lend date; the catalogue shows it free.
    QCOMPARE(lib.data.storedType(u"base_book"_s, lib.sanguo, u"usr"_s), u"text"_s);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"usr"_s), QString());
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"fromdt"_s), u"<null>"_s);
    QCOMPARE(lib.book->opens, opens + 1);
    QCOMPARE(lib.currentOid(), lib.sanguo);
    QVERIFY(lib.current(u"usr"_s).isEmpty());

    // The lending: closed, with what the lend wrote kept.
    QCOMPARE(cell(u"backdt"_s), u"2024-02-28 00:00:00"_s);
    QCOMPARE(cell(u"rem2"_s), u"封面有折痕"_s);
    QCOMPARE(cell(u"odt2"_s), u"2024-03-01 09:30:15"_s); // the moment the form opened
    QCOMPARE(cell(u"bookid"_s), QString::number(lib.sanguo));
    QStringList kept;
    for (const QString& column : {u"usr"_s, u"fromdt"_s, u"todt"_s, u"rem1"_s, u"odt1"_s})
        kept.append(cell(column));
    QCOMPARE(kept, lent);
    QCOMPARE(lib.data.count(u"bill_lend"_s), 2);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLinU::returnDateRequired() {
    Library lib;
    takeBack(lib, lib.sanguo, [&](TfrmLin& f) {
        f.backdt->clear();
        f.rem2->setFocus();
        f.btnSave->click();
        QVERIFY(f.isVisible());
        QCOMPARE(QApplication::focusWidget(), f.backdt->editor());
    });
    lib.ui.expectInformation(u"归还日期不能为空！"_s);
    lib.book->btnLin->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"usr"_s), u"张三"_s);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.sanguoLending, u"backdt"_s), u"<null>"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLinU::failureBetweenTheWritesStoresNeither() {
    Library lib;
    // The item row is written first; closing the lending then fails.
    lib.data.exec(u"create trigger boom before update on bill_lend "
                  u"begin select raise(abort, 'boom'); end"_s);
    takeBack(lib, lib.sanguo, [&](TfrmLin& f) {
        f.rem2->setText(u"完好"_s);
        f.btnSave->click();
        QVERIFY(f.isVisible());
        QVERIFY(f.result() != framework::SavedResult);
        QVERIFY(!lib.data.ADOConnectionMain.inTransaction());
    });
    lib.ui.expectError(u"boom"_s);
    const int opens = lib.book->opens;
    lib.book->btnLin->click();
    QVERIFY(lib.ui.verifyDone());
    QCOMPARE(lib.book->opens, opens);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"usr"_s), u"张三"_s);
    QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"fromdt"_s), u"2024-01-10 00:00:00"_s);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.sanguoLending, u"backdt"_s), u"<null>"_s);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.sanguoLending, u"rem2"_s), u"<null>"_s);
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

void TestLinU::returnedMeanwhileByAnotherProgram_data() {
    QTest::addColumn<QStringList>("statements"); // %1 the item, %2 its lending
    const QString freeItem = u"update base_book set usr = '', fromdt = null where oid = %1"_s;
    const QString close = u"update bill_lend set backdt = 45352, rem2 = '他人' where oid = %2"_s;
    QTest::newRow("returned") << QStringList{freeItem, close};
    QTest::newRow("returned and lent again")
        << QStringList{close, u"update base_book set usr = '王五', fromdt = 45352 where oid = %1"_s,
                       u"insert into bill_lend (bookid, usr, fromdt) values (%1, '王五', 45352)"_s};
    QTest::newRow("lending closed only") << QStringList{close};
    QTest::newRow("item freed only") << QStringList{freeItem};
}

void TestLinU::returnedMeanwhileByAnotherProgram() {
    QFETCH(QStringList, statements);
    Library lib;
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    takeBack(lib, lib.sanguo, [&](TfrmLin& f) {
        // Another copy of the program, on the same file, acts while this form is open.
        platform::Connection other;
        other.setConnectionString(schema::connectionString(lib.data.path()));
        other.open();
        for (const QString& statement : statements)
            other.executeNative(statement.arg(lib.sanguo).arg(lib.sanguoLending));
        other.close();
        f.rem2->setText(u"完好"_s);
        f.btnSave->click();
        QVERIFY(f.isVisible());
        QVERIFY(!lib.data.ADOConnectionMain.inTransaction());
    });
    lib.ui.expectInformation(u"【三国演义】尚未借出！"_s);
    lib.book->btnLin->click();
    QVERIFY(lib.ui.verifyDone());
    // Nothing of this form's was written.
    QCOMPARE(lib.data.count(u"bill_lend where rem2 = '完好'"_s), 0);
    QCOMPARE(lib.data.count(u"bill_lend where odt2 is not null"_s), 0);
    QCOMPARE(lib.data.count(u"bill_lend"_s), lendings + (statements.size() == 3 ? 1 : 0));
    // Half a return written by the other program stays as broken as it was left.
    QCOMPARE(lib.data.invariantBreaches().isEmpty(), statements.size() > 1);
}

QTEST_MAIN(TestLinU)
#include "test_linu.moc"
