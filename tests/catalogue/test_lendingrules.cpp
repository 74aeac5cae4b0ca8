// The rules the catalogue and the lend-out and return forms share: the latest return date, the
// refusal texts, and the item's lending state as read from the database.

#include "CatalogueFixture.h"
#include "lending/LendingRules.h"

#include <QtTest>
#include <optional>

using namespace Qt::StringLiterals;
using catalogue::at;

// Qt Test runs each private slot as one test; latestReturnDate_data fills the rows, and
// latestReturnDate then runs once per row, reading them with QFETCH.
class TestLendingRules : public QObject {
    Q_OBJECT
private slots:
    void latestReturnDate_data();
    void latestReturnDate();
    void messages();
    void lendingState();
};

void TestLendingRules::latestReturnDate_data() {
    QTest::addColumn<QDate>("lendDate");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<bool>("proposed");
    QTest::addColumn<QDate>("latest");
    // The lend date plus the days gives the latest return date, so 1 March plus 14 days gives 15
    // March.
    QTest::newRow("14 days") << QDate(2024, 3, 1) << qint64(14) << true << QDate(2024, 3, 15);
    QTest::newRow("one day") << QDate(2024, 3, 1) << qint64(1) << true << QDate(2024, 3, 2);
    QTest::newRow("into a leap day")
        << QDate(2024, 2, 28) << qint64(1) << true << QDate(2024, 2, 29);
    QTest::newRow("over the year end")
        << QDate(2024, 12, 25) << qint64(10) << true << QDate(2025, 1, 4);
    // A period of zero or fewer days must give an empty optional, so the latest column goes
    // unchecked.
    QTest::newRow("0 days proposes nothing") << QDate(2024, 3, 1) << qint64(0) << false << QDate();
    QTest::newRow("negative proposes nothing")
        << QDate(2024, 3, 1) << qint64(-3) << false << QDate();
    // A null lend date still gives a value, but that value is itself a null QDate.
    QTest::newRow("no lend date, no latest date") << QDate() << qint64(14) << true << QDate();
    // 17 Dec 2999 plus 14 days is 31 Dec 2999 and is kept; the next row, 18 Dec plus 14 days,
    // would reach 1 Jan 3000 and gives a null date instead.
    QTest::newRow("up to the last day a box takes")
        << QDate(2999, 12, 17) << qint64(14) << true << QDate(2999, 12, 31);
    QTest::newRow("past it: no date rather than year 3000")
        << QDate(2999, 12, 18) << qint64(14) << true << QDate();
    // A very long period also gives a value, but it is a null date.
    QTest::newRow("a huge loan period") << QDate(2024, 3, 1) << qint64(10000000) << true << QDate();
}

void TestLendingRules::latestReturnDate() {
    QFETCH(QDate, lendDate);
    QFETCH(qint64, days);
    QFETCH(bool, proposed);
    QFETCH(QDate, latest);
    const std::optional<QDate> result = lending::latestReturnDate(lendDate, days);
    QCOMPARE(result.has_value(), proposed);
    // QCOMPARE leaves the slot on a mismatch, so *result is read only once has_value() has matched
    // true.
    if (proposed)
        QCOMPARE(*result, latest);
}

void TestLendingRules::messages() {
    // Each refusal puts the title in 【】 followed by its fixed text.
    QCOMPARE(lending::alreadyLentMessage(u"三国演义"_s), u"【三国演义】已经借出！"_s);
    QCOMPARE(lending::notLentMessage(u"三国演义"_s), u"【三国演义】尚未借出！"_s);
    QCOMPARE(lending::noOpenLendingMessage(u"三国演义"_s),
             u"【三国演义】的借出记录不存在，无法归还。"_s);
}

void TestLendingRules::lendingState() {
    catalogue::Data data;
    const qint64 free = data.addItem(u"A1"_s, u"三国演义"_s);
    const qint64 lent = data.addItem(u"A2"_s, u"红楼梦"_s);
    // The lent item gets a lending that a non-null backdt then closes, and a later open one, so
    // only the open one may count.
    const qint64 closed = data.lendDirectly(lent, u"张三"_s, at(2024, 1, 5));
    data.exec(u"update bill_lend set backdt = 45300 where oid = %1"_s.arg(closed));
    const qint64 open = data.lendDirectly(lent, u"李四"_s, at(2024, 2, 5));
    platform::Query& share = data.ADOQueryShare;

    // An item that was never lent has an empty string as its open lending key.
    QCOMPARE(lending::openLendingKey(share, QString::number(free)), QString());
    QCOMPARE(lending::openLendingKey(share, QString::number(lent)), QString::number(open));

    const lending::ItemState freeState = lending::readItemState(share, QString::number(free));
    QVERIFY(freeState.exists);
    QCOMPARE(freeState.name, u"三国演义"_s);
    QVERIFY(freeState.borrower.isEmpty() && freeState.openLending.isEmpty());
    const lending::ItemState lentState = lending::readItemState(share, QString::number(lent));
    QCOMPARE(lentState.borrower, u"李四"_s);
    QCOMPARE(lentState.openLending, QString::number(open));
    // An oid with no item gives exists false.
    QVERIFY(!lending::readItemState(share, u"999"_s).exists);

    // Lending keys and item oids go to isOpenLendingOf as decimal strings.
    const auto isOpen = [&](qint64 lendingKey, qint64 item) {
        return lending::isOpenLendingOf(share, QString::number(lendingKey), QString::number(item));
    };
    QVERIFY(isOpen(open, lent));
    QVERIFY(!isOpen(closed, lent)); // returned already
    QVERIFY(!isOpen(open, free));   // another item's lending
    QVERIFY(!isOpen(999, lent));    // no such lending
}

QTEST_MAIN(TestLendingRules)
#include "test_lendingrules.moc"
