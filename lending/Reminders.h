#pragma once

#include "platform/data/Database.h"
#include "platform/gui/GridModel.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

class QPrinter;

// What the overdue list gives out: its rows as a CSV file, and a reminder page per person.
namespace lending {

// The query's rows in their order, the given columns under their captions, as CSV that a
// spreadsheet opens with the Chinese intact: UTF-8 with a byte-order mark, comma-separated,
// lines ending in CR LF, a field in double quotes when it holds a comma, a quote or a line
// break (quotes doubled). Dates read yyyy-MM-dd; a time stamp with a time of day adds hh:mm:ss.
QByteArray csvOf(const platform::Query& query, const std::vector<platform::GridColumn>& columns);

struct OverdueItem {
    QString number; // ono
    QString name;   // onm
    QDate lent;     // fromdt
    QDate due;      // todt
};

struct Reminder {
    QString person;
    std::vector<OverdueItem> items; // by latest return date, then number
};

// The query's rows (the overdue view's columns) grouped by person, people in name order.
std::vector<Reminder> remindersOf(const platform::Query& query);

// The days an item is overdue on `today`: 1 the day after its latest return date.
qint64 daysOverdue(const QDate& due, const QDate& today);

// One page per person: headed with the company, the person's overdue items with number, name,
// lend date, latest return date and days overdue, and a short request to bring them back.
QString remindersHtml(const QString& company, const QString& itemKind,
                      const std::vector<Reminder>& reminders, const QDate& today);

// Prints the pages on the printer (a printer, or a PDF file).
void printReminders(QPrinter& printer, const QString& company, const QString& itemKind,
                    const std::vector<Reminder>& reminders, const QDate& today);

} // namespace lending
