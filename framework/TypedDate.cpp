/*
 * Parses dates as typed: year, month and day with one repeated separator, or eight packed digits,
 * keeping only days from 1900 through 2999. readNumber consumes a bounded run of digits and
 * advances the shared position. dateOf rejects impossible calendar days and days outside that
 * range.
 */
#include "TypedDate.h"

#include <algorithm>

namespace framework {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The run of digits from pos, at most maxCount of them; -1 when there is none or it is longer.
int readNumber(QStringView text, qsizetype& pos, int maxCount) {
    int value = 0;
    int count = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        // A run longer than maxCount fails outright, so 2026-011-5 is refused rather than read as
        // month 11.
        if (++count > maxCount)
            return -1;
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    return count == 0 ? -1 : value;
}

std::optional<QDate> dateOf(int year, int month, int day) {
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    const QDate date(year, month, day);
    if (date < firstTypedDate() || date > lastTypedDate())
        return std::nullopt;
    return date;
}

} // namespace

QDate firstTypedDate() {
    return QDate(1900, 1, 1);
}

QDate lastTypedDate() {
    return QDate(2999, 12, 31);
}

std::optional<QDate> parseTypedDate(QStringView text) {
    text = text.trimmed();
    // Eight bare digits split 4+2+2: 20261105 gives year 2026, month 11, day 05.
    if (text.size() == 8 && std::all_of(text.begin(), text.end(), isDigit)) {
        const auto part = [text](qsizetype from, qsizetype count) {
            return text.mid(from, count).toInt();
        };
        return dateOf(part(0, 4), part(4, 2), part(6, 2));
    }
    qsizetype pos = 0;
    // The year is written whole: four digits, so 26-11-5 is no date.
    const qsizetype yearStart = pos;
    const int year = readNumber(text, pos, 4);
    // Exactly four year digits and a following character are required, so 26-11-5 and a bare 2026
    // both fail.
    if (year < 0 || pos - yearStart != 4 || pos >= text.size())
        return std::nullopt;
    const QChar separator = text[pos];
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return std::nullopt;
    ++pos;
    const int month = readNumber(text, pos, 2);
    // The second separator must match the first, so 2026-11/5 fails.
    if (month < 0 || pos >= text.size() || text[pos] != separator)
        return std::nullopt;
    ++pos;
    const int day = readNumber(text, pos, 2);
    // The position must reach the end, so trailing text as in 2026-11-5x fails.
    if (day < 0 || pos != text.size())
        return std::nullopt;
    return dateOf(year, month, day);
}

} // namespace framework
