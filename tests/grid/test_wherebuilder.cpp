// The list form's condition as a plain function of the filter values: one piece per kind and
// range end, the quoting of texts, the status piece and the whole statement.

#include "framework/WhereBuilder.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using framework::FilterDescriptor;
using framework::FilterKind;

// Registering FilterKind as a metatype lets the QTest data columns below hold it in a QVariant.
Q_DECLARE_METATYPE(framework::FilterKind)

class TestWhereBuilder : public QObject {
    Q_OBJECT
private slots:
    void piece_data();
    void piece();
    void whereText_data();
    void whereText();
    void statement();
};

// Each row gives one filter's values and the exact piece expected for field f; an empty expected
// means the filter adds nothing to the condition.
void TestWhereBuilder::piece_data() {
    QTest::addColumn<FilterKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<QString>("fromTo");
    QTest::addColumn<QString>("expected");

    // The lambda keeps each row on one line, its arguments in the order of the columns.
    const auto row = [](const char* name, FilterKind kind, const QString& text, bool equal,
                        const QString& fromTo, const QString& expected) {
        QTest::newRow(name) << kind << text << equal << fromTo << expected;
    };
    row("text contains", FilterKind::Text, u"A1"_s, false, {}, u" and f like '%A1%'"_s);
    row("text equal", FilterKind::Text, u"张三"_s, true, {}, u" and f = '张三'"_s);
    row("combo contains", FilterKind::Combo, u"李"_s, false, {}, u" and f like '%李%'"_s);
    row("combo equal", FilterKind::Combo, u"李四"_s, true, {}, u" and f = '李四'"_s);
    row("text empty", FilterKind::Text, {}, false, {}, {});
    row("combo empty, equal", FilterKind::Combo, {}, true, {}, {});
    row("blanks are text", FilterKind::Text, u"  "_s, false, {}, u" and f like '%  %'"_s);
    // A quote inside the text is doubled, so O'Brien becomes O''Brien between the enclosing
    // quotes.
    row("quote doubled", FilterKind::Text, u"O'Brien"_s, false, {}, u" and f like '%O''Brien%'"_s);
    // A lone quote, doubled and then enclosed, reads as four quotes.
    row("quote doubled, equal", FilterKind::Combo, u"'"_s, true, {}, u" and f = ''''"_s);
    // A date with no range end compares equal even though equal is false, and the date is wrapped
    // in # marks.
    row("date equal", FilterKind::Date, u"2024-01-05"_s, false, {}, u" and f = #2024-01-05#"_s);
    row("date from", FilterKind::Date, u"2024-01-01"_s, false, u"From"_s,
        u" and f >= #2024-01-01#"_s);
    // Subtracting a day keeps the whole last day in: 2024-01-31 12:00 minus one is 2024-01-30
    // 12:00, before the bound, so it passes; 2024-02-01 00:00 minus one is 2024-01-31 00:00, not
    // before, so it fails.
    row("date to takes the whole day", FilterKind::Date, u"2024-01-31"_s, false, u"To"_s,
        u" and f - 1 < #2024-01-31#"_s);
    row("date empty", FilterKind::Date, {}, false, u"From"_s, {});
    row("spin equal", FilterKind::Spin, u"5"_s, false, {}, u" and f = 5"_s);
    row("spin from", FilterKind::Spin, u"3"_s, false, u"From"_s, u" and f >= 3"_s);
    row("spin to", FilterKind::Spin, u"-2"_s, false, u"To"_s, u" and f <= -2"_s);
    // A spin value of zero gives no piece, whichever range end it has.
    row("spin zero sets nothing", FilterKind::Spin, u"0"_s, false, u"To"_s, {});
    row("spin empty", FilterKind::Spin, {}, false, {}, {});
    // A range end other than From or To falls back to equality.
    row("unknown range end compares equal", FilterKind::Spin, u"7"_s, false, u"Upto"_s,
        u" and f = 7"_s);
    row("memo never filters", FilterKind::Other, u"note"_s, false, {}, {});
}

void TestWhereBuilder::piece() {
    QFETCH(FilterKind, kind);
    QFETCH(QString, text);
    QFETCH(bool, equal);
    QFETCH(QString, fromTo);
    QFETCH(QString, expected);
    // The descriptor's fields are, in order: kind, text, field, equal and range end.
    QCOMPARE(framework::filterPiece({kind, text, u"f"_s, equal, fromTo}), expected);
}

void TestWhereBuilder::whereText_data() {
    QTest::addColumn<QString>("fixedWhere");
    QTest::addColumn<bool>("statusVisible");
    QTest::addColumn<bool>("statusTicked");
    QTest::addColumn<QString>("expected");

    // Only the text and spin filters of whereText yield pieces; the empty date and the memo add
    // nothing.
    const QString pieces = u" and ono like '%A%' and days >= 2"_s;
    // A visible, unticked status adds status = 1, a ticked one status = 2, and a hidden one adds
    // nothing.
    QTest::newRow("status clear") << QString() << true << false << pieces + u" and status = 1"_s;
    QTest::newRow("status ticked") << QString() << true << true << pieces + u" and status = 2"_s;
    QTest::newRow("status hidden") << QString() << false << true << pieces;
    // The fixed condition comes before every filter piece.
    QTest::newRow("fixed first") << u" and backdt is null"_s << false << false
                                 << u" and backdt is null"_s + pieces;
}

void TestWhereBuilder::whereText() {
    QFETCH(QString, fixedWhere);
    QFETCH(bool, statusVisible);
    QFETCH(bool, statusTicked);
    QFETCH(QString, expected);
    // Pieces come in the filters' order; filters without a piece leave no trace.
    const std::vector<FilterDescriptor> filters{
        {FilterKind::Text, u"A"_s, u"ono"_s, false, {}},
        {FilterKind::Date, {}, u"fromdt"_s, false, u"From"_s},
        {FilterKind::Other, u"x"_s, u"remark"_s, false, {}},
        {FilterKind::Spin, u"2"_s, u"days"_s, false, u"From"_s},
    };
    // The status argument is given as {visible, ticked}.
    QCOMPARE(framework::buildWhere(fixedWhere, filters, {statusVisible, statusTicked}), expected);
}

void TestWhereBuilder::statement() {
    // The where starts with 1=1 so that every piece can begin with " and"; the order clause
    // follows the pieces.
    QCOMPARE(
        framework::listStatement(u"50"_s, u"base_book"_s, u" and status = 1"_s, u" order by ono"_s),
        u"select top 50 * from base_book where 1=1 and status = 1 order by ono"_s);
    // With an empty condition and order, only 1=1 stays after where.
    QCOMPARE(framework::listStatement(u"5"_s, u"base_usr"_s, {}, {}),
             u"select top 5 * from base_usr where 1=1"_s);
}

// The functions under test need no widgets, so no application object is created.
QTEST_APPLESS_MAIN(TestWhereBuilder)
#include "test_wherebuilder.moc"
