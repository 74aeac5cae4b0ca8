// Dates as people type them, through the real forms: what is typed into the lend-out form's
// lend date, the return form's return date and the catalogue's 借出时间 filter, with Enter
// pressed in the box, and what the file then holds or the list then shows. A text that is no
// date stops the save or the refresh with a message naming the box; it is never swapped for
// another date.

#include "BookFixture.h"
#include "lending/LinU.h"
#include "lending/LoutU.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using catalogue::at;
using catalogue::Library;

namespace {

// Types the text over the box's content and presses Enter in it, as a user does.
void typeAndEnter(framework::TMcxDateEdit* box, const QString& text) {
    box->editor()->setFocus();
    box->editor()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box->editor(), Qt::Key_Delete);
    else
        QTest::keyClicks(box->editor(), text);
    QTest::keyClick(box->editor(), Qt::Key_Return);
}

bool hasFocus(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

class TestTypedDates : public QObject {
    Q_OBJECT
private slots:
    void lendDate_data();
    void lendDate();
    void lendDateFarAhead();
    void returnDate_data();
    void returnDate();
    void catalogueFilter_data();
    void catalogueFilter();
};

// 红楼梦 has a loan period of 14 days.
void TestTypedDates::lendDate_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("latest");
    QTest::newRow("2024-3-5") << u"2024-3-5"_s << u"2024-03-05 00:00:00"_s
                              << u"2024-03-19 00:00:00"_s;
    QTest::newRow("2024-03-05") << u"2024-03-05"_s << u"2024-03-05 00:00:00"_s
                                << u"2024-03-19 00:00:00"_s;
    QTest::newRow("2024/3/5") << u"2024/3/5"_s << u"2024-03-05 00:00:00"_s
                              << u"2024-03-19 00:00:00"_s;
    QTest::newRow("2024.3.5") << u"2024.3.5"_s << u"2024-03-05 00:00:00"_s
                              << u"2024-03-19 00:00:00"_s;
    QTest::newRow("20240305") << u"20240305"_s << u"2024-03-05 00:00:00"_s
                              << u"2024-03-19 00:00:00"_s;
    QTest::newRow("2023-12-25: the rule crosses the year")
        << u"2023-12-25"_s << u"2023-12-25 00:00:00"_s << u"2024-01-08 00:00:00"_s;
    QTest::newRow("2024-2-30") << u"2024-2-30"_s << QString() << QString();
    QTest::newRow("2024-13-1") << u"2024-13-1"_s << QString() << QString();
    QTest::newRow("abc") << u"abc"_s << QString() << QString();
    QTest::newRow("half a date") << u"2024-3"_s << QString() << QString();
    QTest::newRow("9999-12-31") << u"9999-12-31"_s << QString() << QString();
    QTest::newRow("1899-12-31") << u"1899-12-31"_s << QString() << QString();
}

void TestTypedDates::lendDate() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, latest);
    Library lib;
    lib.open();
    lib.select(lib.honglou);
    const qint64 lendings = lib.data.count(u"bill_lend"_s);
    lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& f) {
        f.usr->setText(u"李四"_s);
        typeAndEnter(f.fromdt, typed); // takes the date, then presses 保存
        if (stored.isEmpty()) {
            QVERIFY(f.isVisible());
            QCOMPARE(f.fromdt->text(), typed); // as typed, not today's date
            QVERIFY(hasFocus(f.fromdt));
            f.btnClose->click();
        }
    });
    if (stored.isEmpty())
        lib.ui.expectInformation(u"借出日期不是有效的日期！"_s);
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());

    if (stored.isEmpty()) {
        QCOMPARE(lib.data.count(u"bill_lend"_s), lendings);
        QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"usr"_s), u"<null>"_s);
    } else {
        const qint64 lending = lib.data.lastLending();
        QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"bookid"_s), QString::number(lib.honglou));
        QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"fromdt"_s), stored);
        QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"todt"_s), latest);
        QCOMPARE(lib.data.cell(u"base_book"_s, lib.honglou, u"fromdt"_s), stored);
    }
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

// A latest return date past the last day a box takes is not proposed: the box stays empty
// rather than showing year 3000.
void TestTypedDates::lendDateFarAhead() {
    Library lib;
    lib.open();
    lib.select(lib.honglou);
    lib.ui.expectModalOf<TfrmLout>([&](TfrmLout& f) { typeAndEnter(f.fromdt, u"2999-12-20"_s); });
    lib.book->btnLout->click();
    QVERIFY(lib.ui.verifyDone());
    const qint64 lending = lib.data.lastLending();
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"fromdt"_s), u"2999-12-20 00:00:00"_s);
    QCOMPARE(lib.data.cell(u"bill_lend"_s, lending, u"todt"_s), u"<null>"_s);
}

// 三国演义 was lent on 2024-01-10; the clock says 2024-03-01.
void TestTypedDates::returnDate_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // empty: refused
    QTest::addColumn<QString>("message"); // the refusal
    const QString notADate = u"归还日期不是有效的日期！"_s;
    QTest::newRow("2024-2-5") << u"2024-2-5"_s << u"2024-02-05 00:00:00"_s << QString();
    QTest::newRow("2024/02/05") << u"2024/02/05"_s << u"2024-02-05 00:00:00"_s << QString();
    QTest::newRow("2024.2.5") << u"2024.2.5"_s << u"2024-02-05 00:00:00"_s << QString();
    QTest::newRow("20240205") << u"20240205"_s << u"2024-02-05 00:00:00"_s << QString();
    QTest::newRow("the lend date itself")
        << u"2024-1-10"_s << u"2024-01-10 00:00:00"_s << QString();
    QTest::newRow("the day before the lend date")
        << u"2024-1-9"_s << QString() << u"归还日期不能早于借出日期（2024-01-10）！"_s;
    QTest::newRow("2024-2-30") << u"2024-2-30"_s << QString() << notADate;
    QTest::newRow("xyz") << u"xyz"_s << QString() << notADate;
    QTest::newRow("3000-1-1") << u"3000-1-1"_s << QString() << notADate;
}

void TestTypedDates::returnDate() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    Library lib;
    lib.open();
    lib.select(lib.sanguo);
    lib.ui.expectModalOf<TfrmLin>([&](TfrmLin& f) {
        f.rem2->setText(u"完好"_s);
        typeAndEnter(f.backdt, typed);
        if (stored.isEmpty()) {
            QVERIFY(f.isVisible());
            // A date is taken and shown as such even when refused; no date stays as typed.
            QCOMPARE(f.backdt->text(), f.backdt->holdsDate() ? u"2024-01-09"_s : typed);
            QVERIFY(hasFocus(f.backdt));
            f.btnClose->click();
        }
    });
    if (stored.isEmpty())
        lib.ui.expectInformation(message);
    lib.book->btnLin->click();
    QVERIFY(lib.ui.verifyDone());

    if (stored.isEmpty()) {
        QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.sanguoLending, u"backdt"_s), u"<null>"_s);
        QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"usr"_s), u"张三"_s);
    } else {
        QCOMPARE(lib.data.cell(u"bill_lend"_s, lib.sanguoLending, u"backdt"_s), stored);
        QCOMPARE(lib.data.cell(u"base_book"_s, lib.sanguo, u"usr"_s), QString());
    }
    QVERIFY(lib.data.invariantBreaches().isEmpty());
}

// 三国演义 lent on 2024-01-10, 水浒传 on 2024-02-05. The filter's "From" box is typed into and
// Enter refreshes the list.
void TestTypedDates::catalogueFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("condition"); // empty: refused
    QTest::addColumn<int>("listed");
    QTest::newRow("2024-2-1") << u"2024-2-1"_s << u"fromdt >= #2024-02-01#"_s << 1;
    QTest::newRow("2024/1/10") << u"2024/1/10"_s << u"fromdt >= #2024-01-10#"_s << 2;
    QTest::newRow("2024.02.06") << u"2024.02.06"_s << u"fromdt >= #2024-02-06#"_s << 0;
    QTest::newRow("20240205") << u"20240205"_s << u"fromdt >= #2024-02-05#"_s << 1;
    QTest::newRow("2024-2-30") << u"2024-2-30"_s << QString() << 0;
    QTest::newRow("2024-13-1") << u"2024-13-1"_s << QString() << 0;
    QTest::newRow("abc") << u"abc"_s << QString() << 0;
}

void TestTypedDates::catalogueFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, condition);
    QFETCH(int, listed);
    Library lib;
    lib.open();
    const QList<qint64> before = lib.listed();
    const QString statementBefore = lib.book->SqlText;
    const int opens = lib.book->opens;
    if (condition.isEmpty())
        lib.ui.expectInformation(u"借出时间不是有效的日期！"_s);
    typeAndEnter(lib.book->McxDateEdit1, typed);
    QVERIFY(lib.ui.verifyDone());

    if (condition.isEmpty()) {
        // The list as it was: not refreshed, the condition not dropped.
        QCOMPARE(lib.book->opens, opens);
        QCOMPARE(lib.listed(), before);
        QCOMPARE(lib.book->SqlText, statementBefore);
        QCOMPARE(lib.book->McxDateEdit1->text(), typed);
        QVERIFY(hasFocus(lib.book->McxDateEdit1));
    } else {
        QCOMPARE(lib.book->opens, opens + 1);
        QVERIFY2(lib.book->SqlText.contains(condition), qPrintable(lib.book->SqlText));
        QCOMPARE(lib.listed().size(), listed);
        QCOMPARE(lib.book->McxDateEdit1->text().size(), 10); // shown as yyyy-MM-dd
    }
}

QTEST_MAIN(TestTypedDates)
#include "test_typeddates.moc"
