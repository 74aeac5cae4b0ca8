#include "JetImport.h"

#include "CommandLine.h"
#include "Commands.h"
#include "JetFile.h"
#include "NewDatabaseFile.h"
#include "ServerDatabase.h"
#include "ToolError.h"
#include "platform/data/Database.h"
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "schema/DataFile.h"
#include "schema/LendingCheck.h"
#include "schema/Schema.h"
#include "schema/SchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>
#include <set>
#include <variant>

using namespace Qt::StringLiterals;
using platform::FieldKind;

namespace tools {

namespace {

const QStringList ImportedTables = {u"base_book"_s, u"base_usr"_s, u"bill_lend"_s, u"param"_s};

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The tables as the program's users know them.
QString tableNameZh(const QString& table) {
    if (table == u"base_book"_s)
        return u"物品"_s;
    if (table == u"base_usr"_s)
        return u"人员"_s;
    if (table == u"bill_lend"_s)
        return u"借还记录"_s;
    if (table == u"param"_s)
        return u"设置"_s;
    return table;
}

QString quotedText(const QVariant& value) {
    return value.isNull() ? u"(null)"_s : u"\""_s + value.toString() + u"\""_s;
}

// A value that does not fit its column: why, in both languages.
struct Refusal {
    QString reason;
    QString reasonZh;
};

// The Jet cell as the new column's value; a Refusal when it cannot be taken as it is.
std::variant<QVariant, Refusal> convert(const JetCell& cell, const schema::ColumnSpec& column) {
    using Kind = JetCell::Kind;
    if (cell.isNull())
        return QVariant();
    switch (column.kind) {
    case FieldKind::AutoNumber:
    case FieldKind::Integer:
        if (cell.kind == Kind::Integer || cell.kind == Kind::Boolean)
            return QVariant(cell.integer);
        if (cell.kind == Kind::Float && cell.number == double(qint64(cell.number)))
            return QVariant(qint64(cell.number));
        if (cell.kind == Kind::Text) {
            bool ok = false;
            const qint64 value = cell.text.trimmed().toLongLong(&ok);
            if (ok)
                return QVariant(value);
        }
        return Refusal{u"%1 is not a whole number"_s.arg(column.name),
                       u"%1 不是整数"_s.arg(column.name)};
    case FieldKind::Text:
    case FieldKind::LongText: {
        QString text;
        if (cell.kind == Kind::Text)
            text = cell.text;
        else if (cell.kind == Kind::Integer || cell.kind == Kind::Boolean)
            text = QString::number(cell.integer);
        else if (cell.kind == Kind::Float)
            text = QString::number(cell.number, 'g', 17);
        else
            return Refusal{u"%1 holds no text"_s.arg(column.name),
                           u"%1 不是文本"_s.arg(column.name)};
        if (column.kind == FieldKind::Text && text.size() > column.size)
            return Refusal{
                u"%1 has %2 characters, more than %3"_s.arg(column.name)
                    .arg(text.size())
                    .arg(column.size),
                u"%1 有 %2 个字符，超过 %3"_s.arg(column.name).arg(text.size()).arg(column.size)};
        return QVariant(text);
    }
    case FieldKind::DateTime:
        // Both formats count days since 1899-12-30 with the time as the fraction: the number
        // is taken exactly as stored.
        if (cell.kind == Kind::DateTime)
            return QVariant(cell.number);
        return Refusal{u"%1 is not a date"_s.arg(column.name), u"%1 不是日期"_s.arg(column.name)};
    default:
        break;
    }
    return Refusal{u"%1 has a kind the import does not know"_s.arg(column.name),
                   u"%1 的类型无法导入"_s.arg(column.name)};
}

// One table's rows as they go into the new file, each with its key.
struct TakenTable {
    QStringList columns;
    std::vector<QVariantList> rows;
};

TakenTable takeRows(const JetTable& jet, const schema::TableSpec& wanted,
                    std::vector<ImportNote>& notTaken) {
    TakenTable taken;
    std::vector<int> sourceColumn;
    for (const auto& column : wanted.columns) {
        taken.columns << column.name;
        sourceColumn.push_back(jet.columnIndex(column.name));
    }
    std::set<qint64> keys;
    for (const auto& row : jet.rows) {
        QVariantList values;
        std::optional<Refusal> refusal;
        for (size_t i = 0; i < wanted.columns.size(); ++i) {
            auto value = convert(row[size_t(sourceColumn[i])], wanted.columns[i]);
            if (auto* r = std::get_if<Refusal>(&value)) {
                if (!refusal)
                    refusal = *r;
                values << QVariant();
            } else {
                values << std::get<QVariant>(value);
            }
        }
        ImportNote note;
        note.table = wanted.name;
        const QVariant& key = values.first();
        note.key = key.isNull() ? 0 : key.toLongLong();
        if (!refusal && key.isNull())
            refusal = Refusal{u"it has no key (oid is empty)"_s, u"没有编号（oid 为空）"_s};
        else if (!refusal && note.key <= 0)
            refusal = Refusal{u"its key is not a positive number"_s, u"编号不是正数"_s};
        else if (!refusal && !keys.insert(note.key).second)
            refusal = Refusal{u"its key appears twice"_s, u"编号重复"_s};
        if (refusal) {
            note.reason = refusal->reason;
            note.reasonZh = refusal->reasonZh;
            notTaken.push_back(note);
            continue;
        }
        taken.rows.push_back(std::move(values));
    }
    return taken;
}

// Items and lendings out of step, by the rules of the lending check: an item is lent exactly
// while one lending of it is open, and that lending names the same borrower and lend date.
std::vector<ImportNote> findOutOfStep(const TakenTable& items, const TakenTable& lendings) {
    const int itemUsr = int(items.columns.indexOf(u"usr"_s));
    const int itemFrom = int(items.columns.indexOf(u"fromdt"_s));
    const int lendBook = int(lendings.columns.indexOf(u"bookid"_s));
    const int lendUsr = int(lendings.columns.indexOf(u"usr"_s));
    const int lendFrom = int(lendings.columns.indexOf(u"fromdt"_s));
    const int lendBack = int(lendings.columns.indexOf(u"backdt"_s));
    struct Open {
        qint64 key;
        QString usr;
        QVariant from;
    };
    std::map<qint64, std::vector<Open>> open; // item key -> open lendings
    for (const auto& row : lendings.rows)
        if (row[lendBack].isNull())
            open[row[lendBook].isNull() ? 0 : row[lendBook].toLongLong()].push_back(
                {row[0].toLongLong(), row[lendUsr].toString(), row[lendFrom]});
    // As the program reads them: to the second, a null as no date.
    const auto day = [](const QVariant& value) {
        return value.isNull() ? QDateTime() : platform::fromDayNumber(value.toDouble());
    };

    std::vector<ImportNote> notes;
    std::set<qint64> itemKeys;
    for (const auto& row : items.rows) {
        const qint64 key = row[0].toLongLong();
        itemKeys.insert(key);
        const QString usr = row[itemUsr].toString();
        const auto found = open.find(key);
        const std::vector<Open> none;
        const std::vector<Open>& lent = found == open.end() ? none : found->second;
        if (usr.isEmpty()) {
            if (lent.empty() && !row[itemFrom].isNull())
                notes.push_back({u"base_book"_s, key, u"not lent, but keeps a lend date"_s,
                                 u"没有借出人，但仍有借出日期"_s});
            for (const Open& lending : lent)
                notes.push_back(
                    {u"base_book"_s, key,
                     u"shows no borrower, but lending %1 of it is open"_s.arg(lending.key),
                     u"没有借出人，但借出记录 %1 未归还"_s.arg(lending.key)});
        } else if (lent.empty()) {
            notes.push_back({u"base_book"_s, key,
                             u"lent to %1, but no lending of it is open"_s.arg(usr),
                             u"借出人为 %1，但没有未归还的借出记录"_s.arg(usr)});
        } else if (lent.size() > 1) {
            QStringList keys;
            for (const Open& lending : lent)
                keys << QString::number(lending.key);
            notes.push_back({u"base_book"_s, key,
                             u"lent to %1 with %2 open lendings (%3)"_s.arg(usr)
                                 .arg(lent.size())
                                 .arg(keys.join(u", "_s)),
                             u"借出人为 %1，但有 %2 条未归还的借出记录（%3）"_s.arg(usr)
                                 .arg(lent.size())
                                 .arg(keys.join(u", "_s))});
        } else if (lent.front().usr != usr) {
            notes.push_back({u"base_book"_s, key,
                             u"lent to %1, but its open lending %2 names %3"_s.arg(usr)
                                 .arg(lent.front().key)
                                 .arg(lent.front().usr),
                             u"借出人为 %1，但未归还的借出记录 %2 写的是 %3"_s.arg(usr)
                                 .arg(lent.front().key)
                                 .arg(lent.front().usr)});
        } else if (day(lent.front().from) != day(row[itemFrom])) {
            notes.push_back(
                {u"base_book"_s, key,
                 u"its lend date differs from its open lending %1"_s.arg(lent.front().key),
                 u"借出日期与未归还的借出记录 %1 不同"_s.arg(lent.front().key)});
        }
    }
    for (const auto& [book, lent] : open)
        if (!itemKeys.count(book))
            for (const Open& lending : lent)
                notes.push_back({u"bill_lend"_s, lending.key,
                                 u"open for item %1, which does not exist"_s.arg(book),
                                 u"未归还，但物品 %1 不存在"_s.arg(book)});
    return notes;
}

// Writes the rows taken into the new schema, whose settings row they replace when the Jet
// file had one. Engine-neutral: the same for any connection the data layer opens.
std::map<QString, qint64> writeTakenRows(platform::Connection& connection,
                                         const std::map<QString, TakenTable>& taken,
                                         bool settingsRowFound) {
    std::map<QString, qint64> written;
    // The settings rows come from the Jet file as they were, a null QQ number and all.
    if (settingsRowFound)
        connection.executeNative(u"DELETE FROM param"_s);
    for (const auto& name : ImportedTables) {
        const TakenTable& table = taken.at(name);
        platform::BulkInsert insert(connection, name, table.columns);
        for (const auto& row : table.rows)
            insert.add(row);
        written[name] = qint64(table.rows.size());
    }
    return written;
}

qint64 countOf(platform::Connection& connection, const QString& sql) {
    return connection.nativeValue(sql).toLongLong();
}

// The new file opens with the program's password and holds what the import wrote: the checks
// of `quillet-db check` and the row counts. Returns the lending check's sentences, the lendings
// out of step with their items as the new file holds them.
std::vector<QString> checkResult(const QString& target, const std::map<QString, qint64>& written) {
    platform::Connection connection;
    connection.setConnectionString(isServerAddress(target) ? target
                                                           : schema::connectionString(target));
    connection.open();
    std::vector<QString> problems = schema::checkSchema(connection);
    const QString integrity = connection.integrityCheck().trimmed();
    if (integrity != u"ok"_s)
        problems.push_back(u"the integrity check found damage: %1"_s.arg(integrity));
    for (const auto& [table, rows] : written) {
        const qint64 found = countOf(connection, u"SELECT count(*) FROM %1"_s.arg(table));
        if (found != rows)
            problems.push_back(u"%1 holds %2 rows instead of %3"_s.arg(table).arg(found).arg(rows));
    }
    if (!problems.empty()) {
        QStringList lines;
        for (const auto& p : problems)
            lines << p;
        throw ToolError(u"The new database did not pass its check: %1."_s.arg(lines.join(u"; "_s)));
    }
    return schema::checkLendingState(connection);
}

void removeDatabaseFile(const QString& path) {
    for (const auto& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
}

} // namespace

ImportSummary importJetDatabase(const QString& jetPath, const QString& target) {
    const bool server = isServerAddress(target);
    const QFileInfo targetInfo(target);
    if (!server && (targetInfo.exists() || targetInfo.isSymLink()))
        throw ToolError(
            u"%1 already exists; the database tool never overwrites a file."_s.arg(shown(target)));

    ImportSummary summary;
    summary.source = jetPath;
    summary.target = server ? shownAddress(target) : target;
    const JetFile jet(jetPath);
    summary.hasPassword = !jet.databasePassword().isEmpty();

    // Every table and column the new schema fills must be there before anything is written.
    const schema::Schema& s = schema::quilletSchema();
    const QStringList present = jet.tableNames();
    QStringList missing;
    for (const auto& name : ImportedTables)
        if (!present.contains(name, Qt::CaseInsensitive))
            missing << name;
    if (!missing.isEmpty())
        throw ToolError(u"%1 is a Jet 4.0 database but not the lending desk's: %2 %3."_s.arg(
            shown(jetPath), missing.size() == 1 ? u"it has no table"_s : u"it lacks the tables"_s,
            missing.join(u", "_s)));

    std::map<QString, JetTable> tables;
    for (const auto& name : ImportedTables) {
        JetTable table = jet.readTable(name);
        const schema::TableSpec* wanted = s.table(name);
        QStringList absent;
        for (const auto& column : wanted->columns)
            if (table.columnIndex(column.name) < 0)
                absent << column.name;
        if (!absent.isEmpty())
            throw ToolError(u"%1: table %2 has no column %3."_s.arg(shown(jetPath), name,
                                                                    absent.join(u", "_s)));
        for (const auto& column : table.columns)
            if (!wanted->column(column.name))
                summary.columnsIgnored << name + u'.' + column.name;
        tables.emplace(name, std::move(table));
    }

    std::map<QString, TakenTable> taken;
    for (const auto& name : ImportedTables)
        taken.emplace(name, takeRows(tables.at(name), *s.table(name), summary.notTaken));

    summary.itemsRead = qint64(tables.at(u"base_book"_s).rows.size());
    summary.peopleRead = qint64(tables.at(u"base_usr"_s).rows.size());
    summary.lendingsRead = qint64(tables.at(u"bill_lend"_s).rows.size());
    tables.clear(); // only the rows taken are needed from here on
    summary.itemsTaken = qint64(taken.at(u"base_book"_s).rows.size());
    summary.peopleTaken = qint64(taken.at(u"base_usr"_s).rows.size());
    summary.lendingsTaken = qint64(taken.at(u"bill_lend"_s).rows.size());
    for (const auto& row : taken.at(u"bill_lend"_s).rows)
        if (row[taken.at(u"bill_lend"_s).columns.indexOf(u"backdt"_s)].isNull())
            ++summary.lendingsOpen;

    const TakenTable& settings = taken.at(u"param"_s);
    for (const auto& row : settings.rows)
        if (row[0].toLongLong() == s.settingsRow.oid) {
            summary.settingsRowFound = true;
            summary.company = row[settings.columns.indexOf(u"company"_s)];
            summary.itemKind = row[settings.columns.indexOf(u"book"_s)];
            summary.qq = row[settings.columns.indexOf(u"qq"_s)];
        }
    if (!summary.settingsRowFound) {
        summary.company = schema::defaultCompanyName();
        summary.itemKind = schema::defaultItemKind();
        summary.qq = u""_s;
    }

    summary.outOfStep = findOutOfStep(taken.at(u"base_book"_s), taken.at(u"bill_lend"_s));
    std::map<QString, qint64> written;
    if (server) {
        // An empty server database only: one that holds the tables is refused before anything
        // is written. Keys are kept and the key sequences set past them.
        createServerDatabase(target, summary.company.toString(), summary.itemKind.toString(),
                             QString(), [&](platform::Connection& connection) {
                                 written =
                                     writeTakenRows(connection, taken, summary.settingsRowFound);
                             });
        if (!summary.settingsRowFound)
            written[u"param"_s] += 1;
        try {
            summary.lendingCheck = checkResult(target, written);
        } catch (const platform::DbError& error) {
            throw ToolError(u"The server database %1 could not be checked: %2"_s.arg(
                shownAddress(target), error.message()));
        }
        return summary;
    }
    createDatabaseFile(target, [&](platform::Connection& connection) {
        // One transaction and a page cache that holds the whole file until the commit writes it.
        connection.executeNative(u"PRAGMA cache_size = -262144"_s);
        platform::Transaction transaction(connection);
        schema::createSchema(connection, summary.company.toString(), summary.itemKind.toString());
        written = writeTakenRows(connection, taken, summary.settingsRowFound);
        transaction.commit();
    });
    if (!summary.settingsRowFound)
        written[u"param"_s] += 1;

    try {
        summary.lendingCheck = checkResult(target, written);
    } catch (const platform::DbError& error) {
        removeDatabaseFile(target);
        throw ToolError(
            u"The new database %1 could not be checked: %2"_s.arg(shown(target), error.message()));
    } catch (...) {
        removeDatabaseFile(target);
        throw;
    }
    return summary;
}

QString importSummaryText(const ImportSummary& summary) {
    QString text;
    QTextStream out(&text);
    out << u"Took over %1 (Jet 4.0, %2) into %3.\n"_s.arg(
        shown(summary.source),
        summary.hasPassword ? u"with a database password"_s : u"without a database password"_s,
        shown(summary.target));
    out << u"  items:    %1 of %2\n"_s.arg(summary.itemsTaken).arg(summary.itemsRead);
    out << u"  people:   %1 of %2\n"_s.arg(summary.peopleTaken).arg(summary.peopleRead);
    out << u"  lendings: %1 of %2 (%3 open)\n"_s.arg(summary.lendingsTaken)
               .arg(summary.lendingsRead)
               .arg(summary.lendingsOpen);
    out << u"  settings: company %1, kind %2, QQ %3%4\n"_s.arg(
        quotedText(summary.company), quotedText(summary.itemKind), quotedText(summary.qq),
        summary.settingsRowFound ? QString()
                                 : u" (the file had no settings row; these are the defaults)"_s);
    out << u"The new database holds every table, view and column the program needs, the "
           u"integrity check found no damage, and its row counts equal the rows taken.\n"_s;
    if (!summary.columnsIgnored.isEmpty())
        out << u"Columns the program does not use, left behind: %1\n"_s.arg(
            summary.columnsIgnored.join(u", "_s));
    if (summary.lendingCheck.empty()) {
        out << u"Every item is in step with its lendings.\n"_s;
    } else {
        out << u"%1 out of step, taken as they are (mend them in the program):\n"_s.arg(
            summary.lendingCheck.size() == 1 ? u"1 row"_s
                                             : u"%1 rows"_s.arg(summary.lendingCheck.size()));
        for (const auto& sentence : summary.lendingCheck)
            out << u"  "_s << sentence << u'\n';
    }
    if (summary.notTaken.empty()) {
        out << u"Every row was taken.\n"_s;
    } else {
        out << u"%1 not taken:\n"_s.arg(
            summary.notTaken.size() == 1 ? u"1 row"_s : u"%1 rows"_s.arg(summary.notTaken.size()));
        for (const auto& note : summary.notTaken)
            out << u"  %1 %2: %3\n"_s.arg(note.table).arg(note.key).arg(note.reason);
    }
    return text;
}

QString importSummaryTextZh(const ImportSummary& summary, int maxLines) {
    QStringList lines;
    lines << u"已导入 Jet 4.0 数据库中的数据："_s;
    lines << u"物品 %1 条（原有 %2 条）"_s.arg(summary.itemsTaken).arg(summary.itemsRead);
    lines << u"人员 %1 条（原有 %2 条）"_s.arg(summary.peopleTaken).arg(summary.peopleRead);
    lines << u"借还记录 %1 条（原有 %2 条，其中 %3 条未归还）"_s.arg(summary.lendingsTaken)
                 .arg(summary.lendingsRead)
                 .arg(summary.lendingsOpen);
    lines << u"设置：公司名称 %1，管理类型 %2，QQ 号 %3"_s.arg(
        summary.company.toString(), summary.itemKind.toString(), summary.qq.toString());
    int listed = 0;
    const auto list = [&](const std::vector<ImportNote>& notes) {
        for (const auto& note : notes) {
            if (listed == maxLines) {
                lines << u"……"_s;
                ++listed;
            }
            if (listed > maxLines)
                return;
            lines << u"  %1 %2：%3"_s.arg(tableNameZh(note.table)).arg(note.key).arg(note.reasonZh);
            ++listed;
        }
    };
    if (!summary.outOfStep.empty()) {
        lines << u"借还状态不一致 %1 条（已照原样导入，请在程序中修正）："_s.arg(
            summary.outOfStep.size());
        list(summary.outOfStep);
    }
    if (!summary.notTaken.empty()) {
        lines << u"未能导入 %1 行："_s.arg(summary.notTaken.size());
        list(summary.notTaken);
    }
    return lines.join(u'\n');
}

int runImport(const ToolCommand& command, QTextStream& out) {
    const ImportSummary summary = importJetDatabase(command.file, command.destination);
    out << importSummaryText(summary);
    return ExitOk;
}

} // namespace tools
