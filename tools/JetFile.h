#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tools {

// What the first bytes of a file say it is.
enum class JetFormat { Jet4, Jet3, Accdb, NotADatabase, Unreadable };
JetFormat jetFormatOf(const QString& path);
inline bool isJet4File(const QString& path) {
    return jetFormatOf(path) == JetFormat::Jet4;
}

// One value of a Jet row. Date-times stay day numbers (days since 1899-12-30, the time as
// the fraction), exactly as the file stores them.
struct JetCell {
    enum class Kind { Null, Integer, Float, Text, DateTime, Boolean, Binary };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double number = 0; // Float and DateTime
    QString text;
    QByteArray bytes;

    bool isNull() const { return kind == Kind::Null; }
};

struct JetColumn {
    QString name;
    int type = 0; // the format's column type: 1 boolean ... 10 text, 12 memo
    int size = 0; // bytes, for text twice the characters
};

struct JetTable {
    QString name;
    std::vector<JetColumn> columns;
    std::vector<std::vector<JetCell>> rows;

    int columnIndex(const QString& columnName) const; // case-insensitive; -1 when none
};

// A Jet 4.0 database file opened for reading through mdbtools' libmdb. The file is only
// read. Raises ToolError with a sentence when the file is not a Jet 4.0 database.
class JetFile {
public:
    explicit JetFile(const QString& path);
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    QStringList tableNames() const; // the user tables, in the catalogue's order
    // The database password (empty when none). It protects the file in the old provider only;
    // the data pages are not encrypted by it.
    QString databasePassword() const;
    JetTable readTable(const QString& name) const; // raises ToolError when there is none

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace tools
