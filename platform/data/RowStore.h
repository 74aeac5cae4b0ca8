#pragma once

#include "platform/data/DateConv.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>
#include <vector>

// The rows a query read, kept compactly: one small cell per value and one shared UTF-8 arena
// for all texts, so reading tens of thousands of rows costs no allocation per cell.
// Private to platform/.
namespace platform {

enum class CellType : std::uint8_t { Null, Integer, Float, Text };

struct Cell {
    CellType type = CellType::Null;
    std::uint32_t length = 0; // bytes of text in the arena
    union {
        qint64 integer = 0;
        double real;
        std::uint64_t offset; // start of the text in the arena
    };
};

// One value outside the store: the row being edited, a value to bind.
struct CellValue {
    CellType type = CellType::Null;
    qint64 integer = 0;
    double real = 0;
    QString text;

    static CellValue null() { return {}; }
    static CellValue ofInteger(qint64 v) { return {CellType::Integer, v, 0, {}}; }
    static CellValue ofFloat(double v) { return {CellType::Float, 0, v, {}}; }
    static CellValue ofText(QString v) { return {CellType::Text, 0, 0, std::move(v)}; }
};

class RowStore {
public:
    void reset(int columnCount) {
        columns_ = columnCount;
        cells_.clear();
        arena_.clear();
    }
    int columnCount() const { return columns_; }
    int rowCount() const { return columns_ == 0 ? 0 : int(cells_.size() / size_t(columns_)); }

    // Appends an all-null row and returns its index.
    int addRow() {
        cells_.resize(cells_.size() + size_t(columns_));
        return rowCount() - 1;
    }
    void reserveRows(int rows) { cells_.reserve(size_t(rows) * size_t(columns_)); }

    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }

    void setNull(int row, int column) { cells_[index(row, column)] = Cell{}; }
    void setInteger(int row, int column, qint64 value) {
        Cell& c = cells_[index(row, column)];
        c = Cell{};
        c.type = CellType::Integer;
        c.integer = value;
    }
    void setFloat(int row, int column, double value) {
        Cell& c = cells_[index(row, column)];
        c = Cell{};
        c.type = CellType::Float;
        c.real = value;
    }
    void setText(int row, int column, const char* utf8, std::size_t bytes) {
        Cell& c = cells_[index(row, column)];
        c = Cell{};
        c.type = CellType::Text;
        c.offset = arena_.size();
        c.length = std::uint32_t(bytes);
        arena_.append(utf8, bytes);
    }

    void set(int row, int column, const CellValue& value) {
        switch (value.type) {
        case CellType::Null:
            setNull(row, column);
            break;
        case CellType::Integer:
            setInteger(row, column, value.integer);
            break;
        case CellType::Float:
            setFloat(row, column, value.real);
            break;
        case CellType::Text: {
            const QByteArray utf8 = value.text.toUtf8();
            setText(row, column, utf8.constData(), std::size_t(utf8.size()));
            break;
        }
        }
    }

    QString text(const Cell& c) const {
        return QString::fromUtf8(arena_.data() + c.offset, qsizetype(c.length));
    }
    QByteArrayView utf8(const Cell& c) const {
        return QByteArrayView(arena_.data() + c.offset, qsizetype(c.length));
    }

    CellValue value(int row, int column) const {
        const Cell& c = cell(row, column);
        switch (c.type) {
        case CellType::Null:
            return CellValue::null();
        case CellType::Integer:
            return CellValue::ofInteger(c.integer);
        case CellType::Float:
            return CellValue::ofFloat(c.real);
        case CellType::Text:
            return CellValue::ofText(text(c));
        }
        return CellValue::null();
    }

private:
    std::size_t index(int row, int column) const {
        return size_t(row) * size_t(columns_) + size_t(column);
    }

    int columns_ = 0;
    std::vector<Cell> cells_;
    std::string arena_;
};

// A value the tools hand to a bulk insert, as the row store keeps it: dates as day numbers.
inline CellValue cellFromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return CellValue::null();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        return CellValue::ofInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return CellValue::ofFloat(value.toDouble());
    case QMetaType::QDate:
        return CellValue::ofFloat(toDayNumber(value.toDate()));
    case QMetaType::QDateTime:
        return CellValue::ofFloat(toDayNumber(value.toDateTime()));
    default:
        return CellValue::ofText(value.toString());
    }
}

} // namespace platform
