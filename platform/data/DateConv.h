#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace platform {

// Date-times are stored as a day number: whole days since 1899-12-30 plus the time of day
// as a fraction. Date arithmetic in statements ("fromdt - 1") is then exact.
QDate zeroDate();         // 1899-12-30
QDateTime zeroDateTime(); // 1899-12-30 00:00:00, what a null date-time reads as

double toDayNumber(const QDateTime& value);
double toDayNumber(QDate value);
// Rounded to the nearest second, so stored stamps read back as they were written.
QDateTime fromDayNumber(double days);

// The two literal formats statements and editors use: "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss".
// Anything else (other separators, impossible days, trailing text) gives nullopt.
std::optional<QDateTime> parseDateLiteral(QStringView text);

QString formatDate(QDate value);                // yyyy-MM-dd
QString formatDateTime(const QDateTime& value); // yyyy-MM-dd hh:mm:ss
// A date-time as text: the date alone at midnight, otherwise date and time.
QString dateTimeText(const QDateTime& value);

} // namespace platform
