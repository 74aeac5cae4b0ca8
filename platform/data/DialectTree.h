#pragma once

#include "platform/data/Database.h"
#include "platform/data/SqlDialect.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The syntax tree of one statement of the old desktop dialect. The parser builds it with no
// engine in mind; each engine has its own renderer. Private to platform/.
namespace platform::dialect {

enum class BinaryOp {
    Or,
    And,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Like,
    NotLike,
    Add,
    Subtract,
    Multiply,
    Divide
};

struct Expr {
    enum class Kind {
        Column, // name
        Number, // text: the digits as written
        Text,   // text: the value, quotes undone
        Date,   // day: the day number of a #...# literal
        Negate, // -operand
        Not,    // not operand
        IsNull, // operand is [not] null; negated for "is not null"
        Binary, // left op right
    };
    Kind kind = Kind::Column;
    QString text;
    double day = 0;
    BinaryOp op = BinaryOp::Equal;
    bool negated = false;
    std::unique_ptr<Expr> left; // also the operand of Negate, Not and IsNull
    std::unique_ptr<Expr> right;
};

struct OrderTerm {
    QString column;
    bool descending = false;
};

struct Statement {
    StatementKind kind = StatementKind::Select;
    int top = -1;        // -1: no cap
    QStringList columns; // empty: "*"
    QString source;
    std::unique_ptr<Expr> where; // may be null for a select
    std::vector<OrderTerm> order;
};

// Raises DialectError naming the construct when the text is outside the dialect.
Statement parse(const QString& text);

// The kind of a column of the statement's source, Unknown when the engine does not know it.
// Renderers use it where the engines differ by type: the collation of an order on text, and
// day arithmetic on dates.
using ColumnKinds = std::function<FieldKind(const QString& column)>;

// The statement in SQLite's SQL. Without kinds every order term takes the pinyin collation
// (it leaves numbers alone).
QString renderSqlite(const Statement& statement, const ColumnKinds& kinds = {});

// The statement in PostgreSQL's SQL: timestamp literals, day arithmetic with intervals,
// ilike, and the ICU collation for pinyin order.
QString renderPostgres(const Statement& statement, const ColumnKinds& kinds);

} // namespace platform::dialect
