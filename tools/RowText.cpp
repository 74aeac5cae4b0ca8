/*
 * Turns an open query into tab-separated text, one line per row. writeRows writes a header of
 * escaped column names, then passes each cell through valueText and escapeField, so a null and an
 * empty string both come out as an empty field. Because each of the four special characters
 * becomes two characters, a field can never split a line or add a column.
 */
#include "RowText.h"

#include "platform/data/DateConv.h"

using namespace Qt::StringLiterals;

namespace tools {

QString escapeField(const QString& value) {
    QString escaped;
    // Reserving the input length covers a value with nothing to escape; each escaped character
    // grows the string by one more.
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += u"\\\\"_s;
            break;
        case u'\t':
            escaped += u"\\t"_s;
            break;
        case u'\n':
            escaped += u"\\n"_s;
            break;
        case u'\r':
            escaped += u"\\r"_s;
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString valueText(const platform::Query& query, int row, int column) {
    // Null is checked before the value is read, so a null date-time never reaches the date
    // formatting.
    if (query.isNull(row, column))
        return {};
    const QVariant value = query.value(row, column);
    if (value.typeId() == QMetaType::QDateTime)
        return platform::dateTimeText(value.toDateTime());
    return query.text(row, column);
}

void writeRows(const platform::Query& query, QTextStream& out) {
    QStringList fields;
    for (int column = 0; column < query.fieldCount(); ++column)
        fields << escapeField(query.fieldDef(column).name);
    out << fields.join(u'\t') << u'\n';
    for (int row = 0; row < query.recordCount(); ++row) {
        fields.clear();
        for (int column = 0; column < query.fieldCount(); ++column)
            fields << escapeField(valueText(query, row, column));
        out << fields.join(u'\t') << u'\n';
    }
}

} // namespace tools
