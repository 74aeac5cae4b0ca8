/*
 * Turns the overdue list's query rows into CSV bytes and into printed reminder pages. csvOf looks
 * up each column's field index once, then formats every cell through cellText and csvField.
 * remindersOf groups rows by usr in a std::map, so people come out in key order, and it sorts each
 * person's items. remindersHtml renders all groups into one HTML document, and printReminders lays
 * that out at 11 points and prints it.
 */
#include "Reminders.h"

#include "platform/data/DateConv.h"

#include <QFont>
#include <QPrinter>
#include <QTextDocument>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace lending {

namespace {

// Plain text is returned unchanged. Otherwise inner quotes are doubled and the whole field is
// wrapped in quotes, so a,"b" becomes "a,""b""".
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString cellText(const platform::Query& query, int row, int column) {
    // A column of -1 (the field is not in the query) or a null value gives an empty cell.
    if (column < 0 || query.isNull(row, column))
        return {};
    const QVariant value = query.value(row, column);
    // A time stamp at exactly 00:00 prints as a date only; 09:30 on the same day prints date and
    // time.
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime at = value.toDateTime();
        return at.time() == QTime(0, 0) ? platform::formatDate(at.date())
                                        : platform::formatDateTime(at);
    }
    return query.text(row, column);
}

// A missing field or a null value gives an invalid QDate; otherwise only the date part is kept.
QDate dateAt(const platform::Query& query, int row, const QString& field) {
    const int column = query.fieldIndex(field);
    if (column < 0 || query.isNull(row, column))
        return {};
    return query.value(row, column).toDateTime().date();
}

QString textAt(const platform::Query& query, int row, const QString& field) {
    const int column = query.fieldIndex(field);
    return column < 0 ? QString() : query.text(row, column);
}

} // namespace

// Field indexes are resolved once, in column order. A field the query lacks gets -1, which yields
// an empty field in every row under its caption.
QByteArray csvOf(const platform::Query& query, const std::vector<platform::GridColumn>& columns) {
    QStringList lines;
    QStringList header;
    std::vector<int> indexes;
    for (const auto& column : columns) {
        header << csvField(column.caption);
        indexes.push_back(query.fieldIndex(column.field));
    }
    lines << header.join(u',');
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList fields;
        for (int index : indexes)
            fields << csvField(cellText(query, row, index));
        lines << fields.join(u',');
    }
    // The prefix bytes come before everything else, and the joined text ends in CR LF, so the last
    // row is terminated too.
    return "\xEF\xBB\xBF" + (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

std::vector<Reminder> remindersOf(const platform::Query& query) {
    std::map<QString, std::vector<OverdueItem>> byPerson;
    // Rows are grouped by the usr text; if the field is missing, every row falls under the empty
    // name.
    for (int row = 0; row < query.recordCount(); ++row)
        byPerson[textAt(query, row, u"usr"_s)].push_back(
            {textAt(query, row, u"ono"_s), textAt(query, row, u"onm"_s),
             dateAt(query, row, u"fromdt"_s), dateAt(query, row, u"todt"_s)});
    std::vector<Reminder> reminders;
    for (auto& [person, items] : byPerson) {
        // Orders a person's items by latest return date, then by number. stable_sort keeps the
        // query's order for ties on both.
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return a.due != b.due ? a.due < b.due : a.number < b.number;
        });
        reminders.push_back({person, std::move(items)});
    }
    return reminders;
}

// With due day D, today D + 1 gives 1 and today D gives 0. Earlier days clamp to 0, and an invalid
// due date also gives 0.
qint64 daysOverdue(const QDate& due, const QDate& today) {
    return due.isValid() ? std::max<qint64>(0, due.daysTo(today)) : 0;
}

QString remindersHtml(const QString& company, const QString& itemKind,
                      const std::vector<Reminder>& reminders, const QDate& today) {
    QString html = u"<html><body>"_s;
    bool first = true;
    for (const auto& reminder : reminders) {
        // Every person after the first starts on a new page, so the document does not open with a
        // blank page.
        html += first ? u"<div>"_s : u"<div style=\"page-break-before: always\">"_s;
        first = false;
        // All text from the data is HTML-escaped before it is inserted.
        html += u"<h2 align=\"center\">"_s + company.toHtmlEscaped() + u"</h2>"_s;
        html += u"<h3 align=\"center\">催还单</h3>"_s;
        html += u"<p>"_s + reminder.person.toHtmlEscaped() + u"：您好！</p>"_s;
        html += u"<p>您借用的以下"_s + itemKind.toHtmlEscaped() +
                u"已超过最迟归还日期，请您尽快归还。如已归还，请忽略本通知。谢谢！</p>"_s;
        html += u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">"_s;
        html += u"<tr><th>"_s + (itemKind + u"编号"_s).toHtmlEscaped() + u"</th><th>"_s +
                (itemKind + u"名称"_s).toHtmlEscaped() +
                u"</th><th>借出日期</th><th>最迟归还日期</th><th>超期天数</th></tr>"_s;
        for (const auto& item : reminder.items)
            html +=
                u"<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td align=\"right\">%5</td></tr>"_s
                    .arg(item.number.toHtmlEscaped(), item.name.toHtmlEscaped(),
                         platform::formatDate(item.lent), platform::formatDate(item.due))
                    .arg(daysOverdue(item.due, today));
        html += u"</table>"_s;
        html += u"<p align=\"right\">"_s + company.toHtmlEscaped() + u"<br>"_s +
                platform::formatDate(today) + u"</p></div>"_s;
    }
    return html + u"</body></html>"_s;
}

void printReminders(QPrinter& printer, const QString& company, const QString& itemKind,
                    const std::vector<Reminder>& reminders, const QDate& today) {
    // Laid out at print time on the printer's page, in a document local to this call.
    QTextDocument document;
    // Sizes in points, so the text is as large on a printer of any resolution (the form's
    // font is sized in pixels of the screen).
    QFont font = document.defaultFont();
    font.setPointSizeF(11);
    document.setDefaultFont(font);
    document.setHtml(remindersHtml(company, itemKind, reminders, today));
    document.print(&printer);
}

} // namespace lending
