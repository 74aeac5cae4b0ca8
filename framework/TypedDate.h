#pragma once

#include <QDate>
#include <QStringView>
#include <optional>

namespace framework {

// The days a date box takes: years 1900 to 2999. Dates outside would not survive the trip
// through the file and the statements (year 10000 has five digits).
QDate firstTypedDate(); // 1900-01-01
QDate lastTypedDate();  // 2999-12-31

// A date as people type it: year, month and day with "-", "/" or "." between them (the same
// one both times), month and day with or without a leading zero (2026-11-5, 2026/11/05,
// 2026.11.5), or eight digits in a row (20261105). Blanks around it are ignored. Anything
// else, an impossible day or a year outside 1900-2999 gives nullopt.
std::optional<QDate> parseTypedDate(QStringView text);

} // namespace framework
