#include "Schema.h"

using namespace Qt::StringLiterals;
using platform::FieldKind;

namespace schema {

namespace {

constexpr int ShortText = 255;

ColumnSpec column(QString name, FieldKind kind, int size = 0) {
    ColumnSpec c;
    c.name = std::move(name);
    c.kind = kind;
    c.size = size;
    return c;
}

ColumnSpec key() {
    return column(u"oid"_s, FieldKind::AutoNumber);
}
ColumnSpec integer(QString name) {
    return column(std::move(name), FieldKind::Integer);
}
ColumnSpec text(QString name) {
    return column(std::move(name), FieldKind::Text, ShortText);
}
ColumnSpec longText(QString name) {
    return column(std::move(name), FieldKind::LongText);
}
ColumnSpec dateTime(QString name) {
    return column(std::move(name), FieldKind::DateTime);
}

// A column whose lack of a default the program relies on: a new row leaves it null.
ColumnSpec withoutDefault(ColumnSpec c) {
    c.defaultRelied = true;
    return c;
}

// A column whose default the program relies on.
ColumnSpec withDefault(ColumnSpec c, QString value) {
    c.defaultValue = std::move(value);
    c.defaultRelied = true;
    return c;
}

// A lending in both views: the ten columns of bill_lend and the item's number and name.
std::vector<ViewColumnSpec> lendingViewColumns() {
    std::vector<ViewColumnSpec> columns;
    const QStringList lendingColumns = {u"oid"_s,  u"bookid"_s, u"usr"_s,  u"fromdt"_s,
                                        u"todt"_s, u"backdt"_s, u"rem1"_s, u"rem2"_s,
                                        u"odt1"_s, u"odt2"_s};
    for (const auto& name : lendingColumns)
        columns.push_back({u"bill_lend"_s, name});
    columns.push_back({u"base_book"_s, u"ono"_s});
    columns.push_back({u"base_book"_s, u"onm"_s});
    return columns;
}

// A left join, so a lending whose item is gone still shows, with an empty number and name.
const QString LendingViewFrom =
    u"bill_lend left join base_book on base_book.oid = bill_lend.bookid"_s;

// A lending is overdue when it is not returned (backdt is null) and its latest return date
// lies before today's date. A lending due today is not overdue until tomorrow, and one
// without a latest return date is never overdue. Dates are stored as day numbers since
// 1899-12-30, whose julian day is 2415018.5, so the expression is the day number of today's
// midnight in local time.
const QString OverdueCondition =
    u"bill_lend.backdt is null and bill_lend.todt is not null"
    u" and bill_lend.todt < julianday(date('now', 'localtime')) - 2415018.5"_s;
// On the server dates are timestamps and today is the server's date.
const QString ServerOverdueCondition = u"bill_lend.backdt is null and bill_lend.todt is not null"
                                       u" and bill_lend.todt < current_date"_s;

Schema makeSchema() {
    Schema s;

    // The lendable items. status 1 = in use, 2 = disabled; the item editor never writes it,
    // so a new item is listed only because the default gives it 1. usr and fromdt stay null
    // until the item is first lent.
    s.tables.push_back(
        {u"base_book"_s,
         {key(), text(u"ono"_s), text(u"onm"_s), text(u"py"_s), integer(u"days"_s),
          longText(u"remark"_s), withoutDefault(text(u"usr"_s)),
          withoutDefault(dateTime(u"fromdt"_s)), withDefault(integer(u"status"_s), u"1"_s)}});

    // The people who borrow; lendings copy the name, not the key.
    s.tables.push_back({u"base_usr"_s, {key(), text(u"usr"_s), text(u"py"_s)}});

    // One row per lending. It is open exactly while backdt is null, so the return columns
    // must stay null when the lending is appended.
    s.tables.push_back(
        {u"bill_lend"_s,
         {key(), integer(u"bookid"_s), text(u"usr"_s), dateTime(u"fromdt"_s), dateTime(u"todt"_s),
          withoutDefault(dateTime(u"backdt"_s)), text(u"rem1"_s), withoutDefault(text(u"rem2"_s)),
          dateTime(u"odt1"_s), withoutDefault(dateTime(u"odt2"_s))}});

    // The settings: company name, item kind and QQ number, in the one row with oid 1.
    s.tables.push_back({u"param"_s, {key(), text(u"company"_s), text(u"book"_s), text(u"qq"_s)}});

    s.views.push_back({u"v_bill_lend"_s, lendingViewColumns(), LendingViewFrom, {}, {}});
    s.views.push_back({u"v_bill_lend_over"_s, lendingViewColumns(), LendingViewFrom,
                       OverdueCondition, ServerOverdueCondition});

    // For the lists' filters and orders and the lend-out and return look-ups.
    s.indexes = {
        {u"ix_base_book_ono"_s, u"base_book"_s, {u"ono"_s}},
        {u"ix_base_book_usr"_s, u"base_book"_s, {u"usr"_s}},
        {u"ix_bill_lend_bookid_backdt"_s, u"bill_lend"_s, {u"bookid"_s, u"backdt"_s}},
        {u"ix_bill_lend_usr"_s, u"bill_lend"_s, {u"usr"_s}},
        {u"ix_bill_lend_fromdt"_s, u"bill_lend"_s, {u"fromdt"_s}},
        // The overdue list: its few open lendings by latest return date. Without it the list
        // reads every lending ever made and works out today's date for each one.
        {u"ix_bill_lend_backdt_todt"_s, u"bill_lend"_s, {u"backdt"_s, u"todt"_s}},
        {u"ix_base_usr_usr"_s, u"base_usr"_s, {u"usr"_s}},
    };

    s.settingsRow = {u"param"_s, 1};
    return s;
}

} // namespace

const ColumnSpec* TableSpec::column(const QString& columnName) const {
    for (const auto& c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TableSpec* Schema::table(const QString& name) const {
    for (const auto& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ViewSpec* Schema::view(const QString& name) const {
    for (const auto& v : views)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

std::vector<ColumnSpec> Schema::columnsOf(const ViewSpec& view) const {
    std::vector<ColumnSpec> columns;
    for (const auto& vc : view.columns) {
        const TableSpec* t = table(vc.table);
        const ColumnSpec* c = t ? t->column(vc.column) : nullptr;
        Q_ASSERT(c);
        if (!c)
            continue;
        ColumnSpec viewColumn = *c;
        // A view has no defaults of its own.
        viewColumn.defaultValue.clear();
        viewColumn.defaultRelied = false;
        columns.push_back(viewColumn);
    }
    return columns;
}

const Schema& quilletSchema() {
    static const Schema schema = makeSchema();
    return schema;
}

QString defaultCompanyName() {
    return u"公司名称"_s;
}
QString defaultItemKind() {
    return u"图书"_s;
}

QString declaredType(const ColumnSpec& column, Engine engine) {
    const bool server = engine == Engine::Server;
    switch (column.kind) {
    case FieldKind::AutoNumber:
    case FieldKind::Integer:
        return server ? u"integer"_s : u"INTEGER"_s;
    case FieldKind::Text:
        return (server ? u"varchar(%1)"_s : u"VARCHAR(%1)"_s).arg(column.size);
    case FieldKind::LongText:
        return server ? u"text"_s : u"LONGTEXT"_s;
    case FieldKind::DateTime:
        return server ? u"timestamp"_s : u"DATETIME"_s;
    case FieldKind::Boolean:
        return server ? u"boolean"_s : u"BOOLEAN"_s;
    case FieldKind::Float:
        return server ? u"double precision"_s : u"REAL"_s;
    case FieldKind::Unknown:
        break;
    }
    return {};
}

QString createTableSql(const TableSpec& table, Engine engine) {
    const bool server = engine == Engine::Server;
    QStringList definitions;
    for (const auto& column : table.columns) {
        QString definition = column.name + u' ' + declaredType(column, engine);
        const bool text = column.kind == FieldKind::Text || column.kind == FieldKind::LongText;
        if (column.kind == FieldKind::AutoNumber) {
            // An auto-numbered key, numbered from 1, so no row ever has oid 0. On the server an
            // identity that still takes given keys (the settings row, copies keep theirs).
            definition +=
                server ? u" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s : u" PRIMARY KEY"_s;
        } else if (text) {
            // The file compares text without regard to case, as the old database did. The
            // server orders text in pinyin (its ICU collation for Chinese), so indexes serve
            // the lists' orders.
            definition += server ? u" COLLATE \"zh-x-icu\""_s : u" COLLATE NOCASE"_s;
        }
        if (!column.defaultValue.isEmpty())
            definition += u" DEFAULT "_s + column.defaultValue;
        definitions << definition;
    }
    return u"CREATE TABLE %1 (%2)"_s.arg(table.name, definitions.join(u", "_s));
}

QString createViewSql(const ViewSpec& view, Engine engine) {
    QStringList columns;
    for (const auto& c : view.columns)
        columns << u"%1.%2 AS %2"_s.arg(c.table, c.column);
    QString sql =
        u"CREATE VIEW %1 AS SELECT %2 FROM %3"_s.arg(view.name, columns.join(u", "_s), view.from);
    const QString& where = engine == Engine::Server ? view.serverWhere : view.where;
    if (!where.isEmpty())
        sql += u" WHERE "_s + where;
    return sql;
}

QString schemaVersionTable() {
    return u"quillet_meta"_s;
}

QString createIndexSql(const IndexSpec& index) {
    return u"CREATE INDEX %1 ON %2 (%3)"_s.arg(index.name, index.table,
                                               index.columns.join(u", "_s));
}

void createSchema(platform::Connection& connection, const QString& companyName,
                  const QString& itemKind) {
    const Schema& s = quilletSchema();
    const Engine engine = connection.isServer() ? Engine::Server : Engine::File;
    for (const auto& table : s.tables)
        connection.executeNative(createTableSql(table, engine));
    for (const auto& view : s.views)
        connection.executeNative(createViewSql(view, engine));
    for (const auto& index : s.indexes)
        connection.executeNative(createIndexSql(index));

    // The QQ number starts as an empty text, not null: the program reads it as text.
    platform::BulkInsert settings(connection, s.settingsRow.table,
                                  {u"oid"_s, u"company"_s, u"book"_s, u"qq"_s});
    settings.add({s.settingsRow.oid, companyName, itemKind, u""_s});

    if (engine == Engine::Server) {
        connection.executeNative(
            u"CREATE TABLE %1 (version integer NOT NULL)"_s.arg(schemaVersionTable()));
        connection.executeNative(
            u"INSERT INTO %1 (version) VALUES (0)"_s.arg(schemaVersionTable()));
    }
}

} // namespace schema
