#pragma once

#include "platform/data/ConnectionImpl.h"
#include "platform/data/Database.h"
#include "platform/data/RowStore.h"
#include "platform/data/SqlDialect.h"

// Private to platform/: what a query holds, shared by its reading, writing and field code.
namespace platform {

struct Query::Impl {
    Connection* connection = nullptr;
    QString sql;
    std::vector<FieldDef> declared;
    std::function<void()> afterOpen;

    State state = State::Inactive;
    TranslatedStatement statement; // of the last successful open
    std::vector<FieldDef> fields;
    RowStore rows;
    int current = -1; // the current row, -1 when there are no rows
    bool atBof = true;
    bool atEof = true;

    // The row being edited or appended, and which of its columns were written.
    std::vector<CellValue> buffer;
    std::vector<bool> written;

    Connection::Impl& connectionImpl() const; // raises when there is none or it is closed
    void requireActive() const;
    void requireColumn(int column) const;
    int requireField(const QString& name) const; // raises naming it when there is none
    int fieldIndex(const QString& name) const;
    // The value of the current row, or of the row being edited.
    CellValue currentValue(int column) const;
    void write(int column, CellValue value);
};

// Conversions between stored values and what a field is read or written as; the field's kind
// decides (a number in a date-time column is a day number). Failures raise DbError.
namespace convert {

QString toText(const CellValue& value, const FieldDef& field);
qint64 toInteger(const CellValue& value, const FieldDef& field);
double toFloat(const CellValue& value, const FieldDef& field);
QDateTime toDateTime(const CellValue& value, const FieldDef& field);
bool toBoolean(const CellValue& value, const FieldDef& field);
QVariant toVariant(const CellValue& value, const FieldDef& field);

CellValue fromText(const QString& value, const FieldDef& field);
CellValue fromInteger(qint64 value, const FieldDef& field);
CellValue fromDateTime(const QDateTime& value, const FieldDef& field);
CellValue fromBoolean(bool value, const FieldDef& field);

// A variant's text as a field would show it (dates as yyyy-MM-dd[ hh:mm:ss]).
QString variantText(const QVariant& value);

} // namespace convert

} // namespace platform
