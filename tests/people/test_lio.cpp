// An item's lending history: the browse-only layout, the statement from the hidden key and the
// date ranges with the rows it returns, newest first and capped by the row limit.

#include "PeopleFixture.h"
#include "lending/LioU.h"
#include "support/ScriptedUi.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace peoplefixture;

// Each private slot is one QtTest case, and statementAndRows runs once for every row that
// statementAndRows_data adds.
class TestLio : public QObject {
    Q_OBJECT
private slots:
    void layoutBrowsesOnly();
    void statementAndRows_data();
    void statementAndRows();
    void rowLimitKeepsTheNewest();
};

// The form is created but never shown, so this case checks only what construction sets up. No
// dialog is scripted on ui, so verifyDone should already hold at the end.
void TestLio::layoutBrowsesOnly() {
    PeopleData data;
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmLio>(nullptr);

    QCOMPARE(form->TableName, u"bill_lend"_s);
    QCOMPARE(form->ViewName, u"bill_lend"_s);
    QCOMPARE(form->OrderText, u" order by fromdt desc"_s);
    // The casts give the initializer list a single element type. The object name becomes the
    // failure message, so a failure names the widget that was wrong.
    for (QWidget* hidden :
         {static_cast<QWidget*>(form->btnNew), static_cast<QWidget*>(form->btnEdit),
          static_cast<QWidget*>(form->btnDelete), static_cast<QWidget*>(form->cbStatus),
          static_cast<QWidget*>(form->edtbookid)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    for (QWidget* shown :
         {static_cast<QWidget*>(form->btnClose), static_cast<QWidget*>(form->btnRefresh),
          static_cast<QWidget*>(form->cbGroupByBox), static_cast<QWidget*>(form->cbTop),
          static_cast<QWidget*>(form->fromdtRange.from),
          static_cast<QWidget*>(form->backdtRange.to)})
        QVERIFY2(!shown->isHidden(), qPrintable(shown->objectName()));

    // The filters as the condition builder reads them, in registry order.
    QStringList filters;
    // The bookid filter has an empty fromTo and tests for equality. Each date range adds two
    // filters, one From and one To.
    for (const framework::FilterDescriptor& f : form->filters())
        filters.append(f.field + u' ' + f.fromTo);
    // The registry order is also the order of the conditions in the statement: bookid first, then
    // the lend range, then the return range.
    QCOMPARE(filters, QStringList({u"bookid "_s, u"fromdt From"_s, u"fromdt To"_s, u"backdt From"_s,
                                   u"backdt To"_s}));
    // These names tie to the dates column of statementAndRows_data: the from and to boxes of the
    // two ranges are McxDateEdit1 to McxDateEdit4 in turn.
    QCOMPARE(form->fromdtRange.from->objectName(), u"McxDateEdit1"_s);
    QCOMPARE(form->backdtRange.to->objectName(), u"McxDateEdit4"_s);
    QCOMPARE(form->fromdtRange.caption->text(), u"借出时间"_s);
    QCOMPARE(form->backdtRange.tilde->text(), u"~"_s);
    // The from box carries the bare caption, and the to box carries the caption followed by " 至".
    QCOMPARE(form->fromdtRange.from->accessibleName(), u"借出时间"_s);
    QCOMPARE(form->backdtRange.to->accessibleName(), u"实际归还时间 至"_s);

    // gridColumns lists each column as "field caption width".
    QCOMPARE(
        gridColumns(*form),
        QStringList({u"usr 借出人 120"_s, u"fromdt 借出时间 120"_s, u"todt 最迟归还时间 120"_s,
                     u"backdt 实际归还时间 120"_s, u"rem1 借出说明 200"_s, u"rem2 归还说明 200"_s,
                     u"odt1 借出操作时间 200"_s, u"odt2 归还操作时间 200"_s}));
    QVERIFY(ui.verifyDone());
}

void TestLio::statementAndRows_data() {
    QTest::addColumn<int>("bookid");
    QTest::addColumn<QStringList>("dates"); // McxDateEdit1..4 as yyyy-MM-dd, "" for empty
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("oids");
    // QDate::fromString on an empty string gives an invalid date, which leaves that box empty and
    // adds no condition for it.
    const QString none;
    QTest::newRow("item 17") << 17 << QStringList{none, none, none, none} << u" and bookid = 17"_s
                             << QList<int>{6, 4, 3, 1};
    // Key 0 adds no bookid condition, so all seven lendings come back in fromdt order, newest
    // first.
    QTest::newRow("key 0: every item")
        << 0 << QStringList{none, none, none, none} << QString() << QList<int>{6, 7, 5, 4, 3, 2, 1};
    QTest::newRow("an item never lent")
        << 99 << QStringList{none, none, none, none} << u" and bookid = 99"_s << QList<int>{};
    QTest::newRow("item 18 from 1 March: none")
        << 18 << QStringList{u"2024-03-01"_s, none, none, none}
        << u" and bookid = 18 and fromdt >= #2024-03-01#"_s << QList<int>{};
    // The To bound subtracts a day from fromdt, so the whole last day counts. For example, a
    // lending at 2024-01-31 14:00 becomes 2024-01-30 14:00, which is below #2024-01-31#, so it is
    // kept.
    QTest::newRow("lent in January, the 31st to its end")
        << 17 << QStringList{u"2024-01-01"_s, u"2024-01-31"_s, none, none}
        << u" and bookid = 17 and fromdt >= #2024-01-01# and fromdt - 1 < #2024-01-31#"_s
        << QList<int>{3, 1};
    // A lending that is still open has a null backdt. That fails both comparisons, so the row
    // drops out.
    QTest::newRow("returned 1 to 8 February; open lendings left out")
        << 17 << QStringList{none, none, u"2024-02-01"_s, u"2024-02-08"_s}
        << u" and bookid = 17 and backdt >= #2024-02-01# and backdt - 1 < #2024-02-08#"_s
        << QList<int>{4, 3};
}

void TestLio::statementAndRows() {
    QFETCH(int, bookid);
    QFETCH(QStringList, dates);
    QFETCH(QString, where);
    QFETCH(QList<int>, oids);
    PeopleData data;
    addLendings(data);
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmLio>(nullptr);
    // The key and the dates must be set before showForm, because the first statement runs when the
    // form is shown. No refresh follows here.
    form->edtbookid->setValue(bookid);
    const QList<framework::TMcxDateEdit*> boxes = {form->fromdtRange.from, form->fromdtRange.to,
                                                   form->backdtRange.from, form->backdtRange.to};
    // Entry i of dates goes to box i, in the order McxDateEdit1 to McxDateEdit4.
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setDate(QDate::fromString(dates[i], Qt::ISODate));
    showForm(*form);

    // The "where 1=1" prefix lets every condition be appended as " and …". With no conditions, the
    // statement ends straight in the order clause. The default limit is 50.
    QCOMPARE(form->SqlText,
             u"select top 50 * from bill_lend where 1=1"_s + where + u" order by fromdt desc"_s);
    QCOMPARE(listedOids(*form), oids);
    // The grid must hold exactly the listed rows. Without grouping it has no extra rows.
    QCOMPARE(form->grdMain->model()->rowCount(), oids.size());
    QVERIFY(ui.verifyDone());
}

// Item 20 gets six lendings whose oid equals the day in January. With the limit at 5 and the
// newest first, lendings 6 to 2 are kept and 1 is cut off.
void TestLio::rowLimitKeepsTheNewest() {
    PeopleData data;
    data.addItem(20, u"B020"_s, u"锤子"_s);
    // Each lending is due seven days after it starts and comes back one day after it starts.
    for (int day = 1; day <= 6; ++day)
        data.addLending(day, 20, u"张三"_s, at(2024, 1, day), at(2024, 1, day + 7),
                        at(2024, 1, day + 1));
    testsupport::ScriptedUi ui;
    auto form = platform::createForm<TfrmLio>(nullptr);
    form->edtbookid->setValue(20);
    // The limit is picked by its text in the combo box, not by its index.
    form->cbTop->setCurrentIndex(form->cbTop->findText(u"5"_s));
    showForm(*form);
    QCOMPARE(form->SqlText,
             u"select top 5 * from bill_lend where 1=1 and bookid = 20 order by fromdt desc"_s);
    QCOMPARE(listedOids(*form), QList<int>({6, 5, 4, 3, 2}));

    // A higher limit shows the older ones at the next refresh.
    form->cbTop->setCurrentIndex(form->cbTop->findText(u"50"_s));
    // The oids are compared only after the refresh, so this shows that the refresh reads the new
    // limit.
    form->btnRefresh->click();
    QCOMPARE(listedOids(*form), QList<int>({6, 5, 4, 3, 2, 1}));
    QVERIFY(ui.verifyDone());
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestLio)
#include "test_lio.moc"
