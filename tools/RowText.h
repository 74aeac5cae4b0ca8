#pragma once

#include "platform/data/Database.h"

#include <QString>
#include <QTextStream>

namespace tools {

// A value as one field of tab-separated text: backslash, tab, newline and carriage return are
// written as \\ \t \n \r, so every row stays one line.
QString escapeField(const QString& value);

// One value of an open query as text: null as an empty field, a date-time at midnight as
// yyyy-MM-dd, any other date-time as yyyy-MM-dd hh:mm:ss, everything else as the layer reads it.
QString valueText(const platform::Query& query, int row, int column);

// A header line with the column names, then one line per row, fields separated by tabs.
void writeRows(const platform::Query& query, QTextStream& out);

} // namespace tools
