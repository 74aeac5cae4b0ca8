/*
 * Converts between QDateTime values and the stored day number counted from 1899-12-30, and between
 * date-times and the two literal text forms. toDayNumber and fromDayNumber are inverses down to
 * whole seconds. parseDateLiteral checks the layout and the digits by hand, then asks QDate and
 * QTime whether the values exist.
 */
#include "platform/data/DateConv.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr qint64 secondsPerDay = 24 * 60 * 60;

// Reads exactly `count` digits at `pos`; -1 when any of them is not a digit.
int digitsAt(QStringView text, qsizetype pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QDate zeroDate() {
    return QDate(1899, 12, 30);
}

QDateTime zeroDateTime() {
    return QDateTime(zeroDate(), QTime(0, 0));
}

double toDayNumber(const QDateTime& value) {
    const double days = double(zeroDate().daysTo(value.date()));
    // Milliseconds count here, so the fraction can carry sub-second parts. Two days and twelve
    // hours after the zero date gives 2.5.
    return days + double(value.time().msecsSinceStartOfDay()) / (secondsPerDay * 1000.0);
}

double toDayNumber(QDate value) {
    return double(zeroDate().daysTo(value));
}

QDateTime fromDayNumber(double days) {
    // Whole seconds, so a stamp written as 12:00:00 never reads back as 11:59:59.999.
    const auto seconds = static_cast<qint64>(std::llround(days * double(secondsPerDay)));
    qint64 wholeDays = seconds / secondsPerDay;
    // Integer division truncates toward zero, so a stamp before the zero date needs the correction
    // below. For example, -0.25 gives -21600 seconds, so wholeDays is 0 and rest is -21600; the
    // correction turns this into day -1 at 18:00:00.
    qint64 rest = seconds % secondsPerDay;
    if (rest < 0) {
        rest += secondsPerDay;
        --wholeDays;
    }
    return QDateTime(zeroDate().addDays(wholeDays), QTime(0, 0).addSecs(int(rest)));
}

std::optional<QDateTime> parseDateLiteral(QStringView text) {
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    // The layout checks alone would let through day 30 of February or month 13; QDate::isValid
    // refuses them.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    const QDate date(year, month, day);
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text[10] != u' ' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, second));
}

QString formatDate(QDate value) {
    return value.toString(u"yyyy-MM-dd"_s);
}

QString formatDateTime(const QDateTime& value) {
    return value.toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

QString dateTimeText(const QDateTime& value) {
    // Only exact midnight, with zero seconds and milliseconds, is written as the date alone.
    if (value.time() == QTime(0, 0))
        return formatDate(value.date());
    return formatDateTime(value);
}

} // namespace platform
