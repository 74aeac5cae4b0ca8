#include "Schema.h"

#include "platform/data/DbError.h"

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

// A lending is due soon when it is not returned and its latest return date lies from today up
// to three days on: due today or in the next three days, not yet overdue.
const QString DueSoonCondition =
    u"bill_lend.backdt is null and bill_lend.todt is not null"
    u" and bill_lend.todt >= julianday(date('now', 'localtime')) - 2415018.5"
    u" and bill_lend.todt < julianday(date('now', 'localtime')) - 2415018.5 + 4"_s;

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

    s.views.push_back({u"v_bill_lend"_s, lendingViewColumns(), LendingViewFrom, {}});
    s.views.push_back(
        {u"v_bill_lend_over"_s, lendingViewColumns(), LendingViewFrom, OverdueCondition});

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

    // Version 1: renewals. One row per renewal of a lending: its old and new latest return
    // dates, the note and when it was entered.
    s.tables.push_back({u"bill_renew"_s,
                        {key(), integer(u"lendid"_s), dateTime(u"oldtodt"_s),
                         dateTime(u"newtodt"_s), text(u"rem"_s), dateTime(u"odt"_s)},
                        RenewalsVersion});
    s.views.push_back({u"v_bill_lend_due"_s, lendingViewColumns(), LendingViewFrom,
                       DueSoonCondition, RenewalsVersion});
    s.indexes.push_back(
        {u"ix_bill_renew_lendid"_s, u"bill_renew"_s, {u"lendid"_s}, RenewalsVersion});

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

Schema schemaAt(int version) {
    const Schema& all = quilletSchema();
    Schema s;
    for (const auto& t : all.tables)
        if (t.since <= version)
            s.tables.push_back(t);
    for (const auto& v : all.views)
        if (v.since <= version)
            s.views.push_back(v);
    for (const auto& i : all.indexes)
        if (i.since <= version)
            s.indexes.push_back(i);
    s.settingsRow = all.settingsRow;
    return s;
}

std::vector<UpgradeStep> upgradeSteps() {
    return {
        {RenewalsVersion, u"renewals (table bill_renew) and the due-soon view v_bill_lend_due"_s}};
}

QString defaultCompanyName() {
    return u"公司名称"_s;
}
QString defaultItemKind() {
    return u"图书"_s;
}

QString declaredType(const ColumnSpec& column) {
    switch (column.kind) {
    case FieldKind::AutoNumber:
    case FieldKind::Integer:
        return u"INTEGER"_s;
    case FieldKind::Text:
        return u"VARCHAR(%1)"_s.arg(column.size);
    case FieldKind::LongText:
        return u"LONGTEXT"_s;
    case FieldKind::DateTime:
        return u"DATETIME"_s;
    case FieldKind::Boolean:
        return u"BOOLEAN"_s;
    case FieldKind::Float:
        return u"REAL"_s;
    case FieldKind::Unknown:
        break;
    }
    return {};
}

QString createTableSql(const TableSpec& table) {
    QStringList definitions;
    for (const auto& column : table.columns) {
        QString definition = column.name + u' ' + declaredType(column);
        // An auto-numbered key is the rowid, numbered from 1, so no row ever has oid 0.
        if (column.kind == FieldKind::AutoNumber)
            definition += u" PRIMARY KEY"_s;
        // The old database compared text without regard to case; so do these columns.
        if (column.kind == FieldKind::Text || column.kind == FieldKind::LongText)
            definition += u" COLLATE NOCASE"_s;
        if (!column.defaultValue.isEmpty())
            definition += u" DEFAULT "_s + column.defaultValue;
        definitions << definition;
    }
    return u"CREATE TABLE %1 (%2)"_s.arg(table.name, definitions.join(u", "_s));
}

QString createViewSql(const ViewSpec& view) {
    QStringList columns;
    for (const auto& c : view.columns)
        columns << u"%1.%2 AS %2"_s.arg(c.table, c.column);
    QString sql =
        u"CREATE VIEW %1 AS SELECT %2 FROM %3"_s.arg(view.name, columns.join(u", "_s), view.from);
    if (!view.where.isEmpty())
        sql += u" WHERE "_s + view.where;
    return sql;
}

QString createIndexSql(const IndexSpec& index) {
    return u"CREATE INDEX %1 ON %2 (%3)"_s.arg(index.name, index.table,
                                               index.columns.join(u", "_s));
}

namespace {

// Creates the tables, views and indexes added by the versions from `from` to `to`.
void createObjects(platform::Connection& connection, int from, int to) {
    const Schema& s = quilletSchema();
    const auto added = [from, to](int since) { return since >= from && since <= to; };
    for (const auto& table : s.tables)
        if (added(table.since))
            connection.executeNative(createTableSql(table));
    for (const auto& view : s.views)
        if (added(view.since))
            connection.executeNative(createViewSql(view));
    for (const auto& index : s.indexes)
        if (added(index.since))
            connection.executeNative(createIndexSql(index));
}

} // namespace

void createSchema(platform::Connection& connection, const QString& companyName,
                  const QString& itemKind) {
    createSchemaAt(connection, CurrentVersion, companyName, itemKind);
}

void upgradeSchema(platform::Connection& connection, int target) {
    const int version = connection.schemaVersion();
    if (target > CurrentVersion || target < version)
        throw platform::DbError(
            u"The database is at schema version %1; it cannot be brought to version %2 (this "
            u"program knows versions %3 to %4)."_s.arg(version)
                .arg(target)
                .arg(OriginalVersion)
                .arg(CurrentVersion));
    for (const auto& step : upgradeSteps()) {
        if (step.to <= version || step.to > target)
            continue;
        createObjects(connection, step.to, step.to);
        connection.setSchemaVersion(step.to);
    }
}

void createSchemaAt(platform::Connection& connection, int version, const QString& companyName,
                    const QString& itemKind) {
    createObjects(connection, OriginalVersion, version);
    const Schema& s = quilletSchema();

    // The QQ number starts as an empty text, not null: the program reads it as text.
    platform::BulkInsert settings(connection, s.settingsRow.table,
                                  {u"oid"_s, u"company"_s, u"book"_s, u"qq"_s});
    settings.add({s.settingsRow.oid, companyName, itemKind, u""_s});
    connection.setSchemaVersion(version);
}

} // namespace schema
