// Fuzz target: the translation of the old dialect's statements into SQLite's.
//
// For every input translateStatement returns or raises a DbError (DialectError for what the
// dialect does not accept); anything else is a fault. A translated statement must keep its
// kind and its one table, and, run on a database with the program's schema, it must either
// run or be refused with a DbError, and never change more than its kind allows: a select
// changes nothing, a delete only rows of its own table, and no statement the schema.

#include "FuzzInput.h"
#include "platform/data/Database.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlDialect.h"
#include "schema/DataFile.h"
#include "schema/Schema.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char* what, const QString& input, const QString& detail = {}) {
    std::fprintf(stderr, "fuzz_dialect: %s\n  input: %s\n  detail: %s\n", what,
                 input.toUtf8().toPercentEncoding(" '%#*()=<>,;-_").constData(),
                 detail.toUtf8().constData());
    std::abort();
}

// A database with the program's schema and a few rows whose texts hold quotes, wildcards and
// a NUL, so conditions are evaluated against real values.
class Target {
public:
    Target() {
        if (!folder_.isValid())
            fail("no temporary folder", {});
        db.setConnectionString(schema::connectionString(folder_.filePath(u"fuzz.dll"_s)));
        db.create();
        db.executeNative(u"pragma synchronous = off"_s);
        schema::createSchema(db, schema::defaultCompanyName(), schema::defaultItemKind());
        db.executeNative(
            u"insert into base_usr (usr, py) values ('张三', 'zhangsan'), ('O''Brien', '%_'), "
            u"('a' || char(0) || 'b', '');"
            u"insert into base_book (ono, onm, py, days, usr, fromdt) values "
            u"('A1', '三国演义', 'sgyy', 7, '张三', 45352), ('B''2', '100%', '', 0, '', null), "
            u"('', 'x', null, -3, null, 45000.5);"
            u"insert into bill_lend (bookid, usr, fromdt, todt, backdt, rem1, odt1) values "
            u"(1, '张三', 45352, 45359, null, '#;--', 45352.25), "
            u"(2, 'O''Brien', 45000, null, 45010, '', 45000)"_s);
        schemaText_ = schemaText();
    }

    // Everything that describes the schema; compared after every statement.
    QString schemaText() const {
        return db.nativeValue(u"select group_concat(type || ' ' || name || ' ' || "
                              u"coalesce(sql, ''), ';') from sqlite_master"_s)
                   .toString() +
               u"|"_s + db.nativeValue(u"pragma schema_version"_s).toString();
    }
    qint64 rows(const QString& table) const {
        return db.nativeValue(u"select count(*) from "_s + table).toLongLong();
    }

    platform::Connection db;
    QString schemaText_;

private:
    QTemporaryDir folder_;
};

const QStringList& tables() {
    static const QStringList names{u"base_book"_s, u"base_usr"_s, u"bill_lend"_s, u"param"_s};
    return names;
}

Target& target() {
    static Target instance;
    return instance;
}

void runOnDatabase(const QString& input, const platform::TranslatedStatement& translated) {
    Target& t = target();
    std::map<QString, qint64> before;
    for (const QString& table : tables())
        before[table] = t.rows(table);
    const qint64 changesBefore = t.db.nativeValue(u"select total_changes()"_s).toLongLong();

    t.db.beginImmediate();
    try {
        // Every statement in the text runs, so anything smuggled after the first shows.
        t.db.executeNative(translated.sql);
    } catch (const platform::DbError&) {
        // Refused by the engine (a missing column, a type it cannot compare): the user is told.
    }
    const qint64 changes =
        t.db.nativeValue(u"select total_changes()"_s).toLongLong() - changesBefore;
    QStringList changed;
    for (const QString& table : tables()) {
        if (t.rows(table) != before[table])
            changed.append(table);
    }
    const QString schemaAfter = t.schemaText();
    t.db.rollback();

    if (schemaAfter != t.schemaText_)
        fail("a statement changed the schema", input, translated.sql);
    if (translated.kind == platform::StatementKind::Select && changes != 0)
        fail("a select changed rows", input, translated.sql);
    if (translated.kind == platform::StatementKind::Delete) {
        for (const QString& table : changed) {
            if (table.compare(translated.source, Qt::CaseInsensitive) != 0)
                fail("a delete changed another table", input, translated.sql + u" / "_s + table);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = fuzzing::textOf(data, size);
    platform::TranslatedStatement translated;
    try {
        translated = platform::translateStatement(input);
    } catch (const platform::DbError& error) {
        if (error.message().isEmpty())
            fail("a refusal without a message", input);
        return 0;
    }

    const QString prefix = translated.kind == platform::StatementKind::Select
                               ? u"select "_s
                               : u"delete from "_s + translated.source;
    if (!translated.sql.startsWith(prefix))
        fail("the translation changed the statement kind", input, translated.sql);
    if (translated.source.isEmpty())
        fail("a translated statement without a table", input, translated.sql);
    if (translated.top == 0 || translated.top < -1)
        fail("an impossible row cap", input, QString::number(translated.top));

    // Only the program's own tables and views can be run against; others just translate.
    if (tables().contains(translated.source, Qt::CaseInsensitive) ||
        translated.source.startsWith(u"v_bill_lend"_s, Qt::CaseInsensitive))
        runOnDatabase(input, translated);
    return 0;
}
