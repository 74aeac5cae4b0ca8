/*
 * Checks the conversion between QDateTime and day numbers counted from the zero day, where the
 * fractional part is the time of day, and between dates and their text form. dayNumbers checks
 * both directions on exact values. Rounding to whole seconds when converting back is checked
 * separately. dateTimeText must round-trip through parseDateLiteral and agree with formatDate and
 * formatDateTime on the date part.
 */
#include "platform/data/DateConv.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace platform;

class TestDateConv : public QObject {
    Q_OBJECT

private slots:
    void dayNumbers_data();
    void dayNumbers();
    void fromDayNumberRoundsToTheSecond_data();
    void fromDayNumberRoundsToTheSecond();
    void zeroDate();
    void parseDateLiteral_data();
    void parseDateLiteral();
    void dateTimeText_data();
    void dateTimeText();
};

void TestDateConv::dayNumbers_data() {
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<double>("days");
    QTest::newRow("zero day") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("day after") << QDateTime(QDate(1899, 12, 31), QTime(0, 0)) << 1.0;
    QTest::newRow("1900-01-01") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 2.0;
    // Day 2000-01-01 is 36526, and a time adds its fraction of a day: noon adds 0.5 and 18:00 adds
    // 18/24 = 0.75.
    QTest::newRow("2000-01-01") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << 36526.0;
    QTest::newRow("noon") << QDateTime(QDate(2026, 1, 31), QTime(12, 0)) << 46053.5;
    QTest::newRow("six in the evening") << QDateTime(QDate(2026, 1, 31), QTime(18, 0)) << 46053.75;
    // Before the zero day the time still counts forward: day -1 plus 6 hours gives -1 + 0.25 =
    // -0.75, not -1.25.
    QTest::newRow("before the zero day") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -0.75;
}

void TestDateConv::dayNumbers() {
    QFETCH(QDateTime, value);
    QFETCH(double, days);
    QCOMPARE(toDayNumber(value), days);
    QCOMPARE(fromDayNumber(days), value);
    // Only midnight rows go through the QDate overload, since a date alone carries no fraction.
    if (value.time() == QTime(0, 0))
        QCOMPARE(toDayNumber(value.date()), days);
}

void TestDateConv::fromDayNumberRoundsToTheSecond_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("expected");
    // One second is 1/86400 of a day, and offsets of 0.4 or 0.2 second must round to the nearest
    // whole second.
    const double second = 1.0 / 86400;
    QTest::newRow("just under noon")
        << 46053.5 - 0.4 * second << QDateTime(QDate(2026, 1, 31), QTime(12, 0));
    QTest::newRow("just over noon")
        << 46053.5 + 0.4 * second << QDateTime(QDate(2026, 1, 31), QTime(12, 0));
    // 0.2 second before day 46054 rounds up into the next day, so the date carries over instead of
    // giving 24:00.
    QTest::newRow("end of day rounds to next midnight")
        << 46054 - 0.2 * second << QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    // A stamp with seconds, turned into a double and back, keeps its seconds despite the binary
    // rounding of the fraction.
    QTest::newRow("a stamp with seconds")
        << toDayNumber(QDateTime(QDate(2026, 3, 9), QTime(17, 41, 53)))
        << QDateTime(QDate(2026, 3, 9), QTime(17, 41, 53));
}

void TestDateConv::fromDayNumberRoundsToTheSecond() {
    QFETCH(double, days);
    QFETCH(QDateTime, expected);
    QCOMPARE(fromDayNumber(days), expected);
}

void TestDateConv::zeroDate() {
    // The platform:: prefix is needed because this slot has the same name as the function.
    QCOMPARE(platform::zeroDate(), QDate(1899, 12, 30));
    QCOMPARE(zeroDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

void TestDateConv::parseDateLiteral_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: refused
    // A default QDateTime is invalid and marks rows that must be refused.
    const QDateTime refused;
    QTest::newRow("date") << u"2026-01-31"_s << QDateTime(QDate(2026, 1, 31), QTime(0, 0));
    QTest::newRow("date and time")
        << u"2026-01-31 23:59:59"_s << QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59));
    QTest::newRow("leap day") << u"2024-02-29"_s << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("no leap day") << u"2025-02-29"_s << refused;
    QTest::newRow("30 February") << u"2026-02-30"_s << refused;
    QTest::newRow("month 13") << u"2026-13-01"_s << refused;
    // Fields are range-checked, not normalised, so hour 24 is not read as the next midnight.
    QTest::newRow("hour 24") << u"2026-01-31 24:00:00"_s << refused;
    QTest::newRow("minute 60") << u"2026-01-31 12:60:00"_s << refused;
    // Only two exact forms are accepted: the date alone, or the date, one blank and hh:mm:ss. Each
    // field has a fixed digit count, separators are fixed, and no other text may appear around
    // them.
    QTest::newRow("no seconds") << u"2026-01-31 12:00"_s << refused;
    QTest::newRow("single digits") << u"2026-1-31"_s << refused;
    QTest::newRow("slashes") << u"2026/01/31"_s << refused;
    QTest::newRow("day first") << u"31.01.2026"_s << refused;
    QTest::newRow("ISO T") << u"2026-01-31T12:00:00"_s << refused;
    QTest::newRow("leading blank") << u" 2026-01-31"_s << refused;
    QTest::newRow("trailing text") << u"2026-01-31x"_s << refused;
    QTest::newRow("signs in digits") << u"+026-01-31"_s << refused;
    QTest::newRow("empty") << QString() << refused;
}

void TestDateConv::parseDateLiteral() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = platform::parseDateLiteral(text);
    // has_value must match the validity of the expected value, so a refused row checks only that
    // nothing came back.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TestDateConv::dateTimeText_data() {
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    // Midnight prints as the date alone and any other time with its seconds, so every text fits
    // one of the two forms parseDateLiteral accepts.
    QTest::newRow("midnight shows the date alone")
        << QDateTime(QDate(2026, 1, 31), QTime(0, 0)) << u"2026-01-31"_s;
    QTest::newRow("one second past midnight")
        << QDateTime(QDate(2026, 1, 31), QTime(0, 0, 1)) << u"2026-01-31 00:00:01"_s;
    QTest::newRow("afternoon") << QDateTime(QDate(2026, 3, 9), QTime(17, 41, 53))
                               << u"2026-03-09 17:41:53"_s;
    QTest::newRow("zero date") << zeroDateTime() << u"1899-12-30"_s;
}

void TestDateConv::dateTimeText() {
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(platform::dateTimeText(value), text);
    const auto parsedBack = platform::parseDateLiteral(text);
    QVERIFY(parsedBack.has_value());
    QCOMPARE(*parsedBack, value);
    // formatDate, and the first ten characters of formatDateTime, must give the same date part as
    // dateTimeText.
    QCOMPARE(formatDate(value.date()), text.left(10));
    QCOMPARE(formatDateTime(value).left(10), text.left(10));
}

// No application object is needed for these pure conversions.
QTEST_APPLESS_MAIN(TestDateConv)
#include "test_dateconv.moc"
