#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The statements of the system are written in the old desktop database's dialect:
//   select [top N] * | col, ... from NAME [where COND] [order by col [asc|desc], ...]
//   delete from NAME where COND
// with 'text' literals (quotes doubled inside), #yyyy-MM-dd[ hh:mm:ss]# date literals,
// like, is [not] null, and/or/not, comparisons and + - arithmetic ("fromdt - 1").
// The text is parsed once into this form and rendered for the engine behind the layer; anything
// outside the dialect (a second statement, comments, functions, sub-selects, other statement
// kinds) is refused with a DialectError naming the construct.
enum class StatementKind { Select, Delete };

struct TranslatedStatement {
    StatementKind kind = StatementKind::Select;
    QString source;      // the table or view after "from", as written
    QStringList columns; // the select list as written; empty for "*"
    QString sql;         // the statement in the engine's own SQL
    int top = -1;        // the "top N" cap, -1 when none
};

// Translation for SQLite (SQLCipher). Date literals become day numbers; "top N" a limit;
// every order term sorts texts in pinyin order.
TranslatedStatement translateStatement(const QString& text);

class Connection;

// Translation for the engine behind an open connection, which knows the columns' types:
// what Query runs. Raises DbError when the connection is closed.
TranslatedStatement translateStatement(const QString& text, Connection& connection);

} // namespace platform
