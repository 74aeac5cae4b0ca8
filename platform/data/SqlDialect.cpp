#include "platform/data/SqlDialect.h"

#include "platform/data/ConnectionImpl.h"
#include "platform/data/DialectTree.h"

#include "platform/data/DateConv.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace platform {

namespace dialect {

namespace {

QString operatorText(BinaryOp op) {
    switch (op) {
    case BinaryOp::Or:
        return u"or"_s;
    case BinaryOp::And:
        return u"and"_s;
    case BinaryOp::Equal:
        return u"="_s;
    case BinaryOp::NotEqual:
        return u"<>"_s;
    case BinaryOp::Less:
        return u"<"_s;
    case BinaryOp::Greater:
        return u">"_s;
    case BinaryOp::LessEqual:
        return u"<="_s;
    case BinaryOp::GreaterEqual:
        return u">="_s;
    case BinaryOp::Like:
        return u"like"_s;
    case BinaryOp::NotLike:
        return u"not like"_s;
    case BinaryOp::Add:
        return u"+"_s;
    case BinaryOp::Subtract:
        return u"-"_s;
    case BinaryOp::Multiply:
        return u"*"_s;
    case BinaryOp::Divide:
        return u"/"_s;
    }
    return {};
}

QString dayLiteral(double day) {
    double whole = 0;
    const QString text = std::modf(day, &whole) == 0.0 ? QString::number(qint64(whole))
                                                       : QString::number(day, 'g', 17);
    return day < 0 ? u'(' + text + u')' : text;
}

// A like pattern of the dialect with its escapes made explicit: "[c]" stands for the
// character c itself (how the quoting helper writes a typed % or _); the result escapes
// literal %, _ and \ with \, for "like ... escape '\'" on either engine.
QString escapedPattern(const QString& pattern) {
    QString out;
    out.reserve(pattern.size() + 4);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        bool literal = false;
        if (c == u'[' && i + 2 < pattern.size() && pattern[i + 2] == u']') {
            c = pattern[i + 1];
            i += 2;
            literal = true;
        }
        if (c == u'\\' || (literal && (c == u'%' || c == u'_')))
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

enum class Target { Sqlite, Postgres };

class Renderer {
public:
    Renderer(Target engine, const ColumnKinds& kinds) : engine_(engine), kinds_(kinds) {}

    QString statement(const Statement& st) const {
        QString sql;
        if (st.kind == StatementKind::Delete) {
            sql = u"delete from "_s + st.source;
        } else {
            sql = u"select "_s + (st.columns.isEmpty() ? u"*"_s : st.columns.join(u", "_s)) +
                  u" from "_s + st.source;
        }
        if (st.where)
            sql += u" where "_s + render(*st.where);
        if (!st.order.empty()) {
            QStringList terms;
            for (const OrderTerm& term : st.order)
                terms.append(term.column + collation(term.column) +
                             (term.descending ? u" desc"_s : QString()));
            sql += u" order by "_s + terms.join(u", "_s);
        }
        // "top N" caps the rows; rows tied with the last one are not added.
        if (st.top > 0)
            sql += u" limit "_s + QString::number(st.top);
        return sql;
    }

private:
    FieldKind kindOf(const Expr& e) const {
        if (e.kind == Expr::Kind::Date)
            return FieldKind::DateTime;
        if (e.kind != Expr::Kind::Column || !kinds_)
            return FieldKind::Unknown;
        return kinds_(e.text);
    }

    // Text orders in pinyin; numbers and dates need no collation.
    QString collation(const QString& column) const {
        const FieldKind kind = kinds_ ? kinds_(column) : FieldKind::Unknown;
        const bool text = kind == FieldKind::Text || kind == FieldKind::LongText;
        if (engine_ == Target::Sqlite)
            return (text || !kinds_) ? u" collate pinyin"_s : QString();
        return text ? u" collate \"zh-x-icu\""_s : QString();
    }

    // A text literal. SQLite reads a literal only up to a NUL character, so a NUL is spliced
    // in with char(0) and the text keeps its full length. The server keeps no NUL in a text
    // and refuses the statement.
    QString textLiteral(const QString& value) const {
        const QStringList pieces = value.split(QChar(u'\0'));
        QStringList quoted;
        for (const QString& piece : pieces)
            quoted.append(u'\'' + QString(piece).replace(u'\'', u"''"_s) + u'\'');
        if (quoted.size() == 1)
            return quoted.first();
        const QString nul = engine_ == Target::Sqlite ? u" || char(0) || "_s : u" || chr(0) || "_s;
        return u'(' + quoted.join(nul) + u')';
    }

    QString dateLiteral(double day) const {
        if (engine_ == Target::Sqlite)
            return dayLiteral(day);
        return u"timestamp '"_s + formatDateTime(fromDayNumber(day)) + u'\'';
    }

    // Children that are themselves operations get parentheses, so the tree's grouping is
    // explicit whatever the engine's precedence.
    QString operand(const Expr& e) const {
        switch (e.kind) {
        case Expr::Kind::Binary:
        case Expr::Kind::Not:
        case Expr::Kind::IsNull:
        case Expr::Kind::Negate:
            return u'(' + render(e) + u')';
        default:
            return render(e);
        }
    }

    QString like(const Expr& e) const {
        const bool negated = e.op == BinaryOp::NotLike;
        const QString op = engine_ == Target::Sqlite ? (negated ? u"not like"_s : u"like"_s)
                                                     : (negated ? u"not ilike"_s : u"ilike"_s);
        if (e.right->kind == Expr::Kind::Text)
            return operand(*e.left) + u' ' + op + u' ' +
                   textLiteral(escapedPattern(e.right->text)) + u" escape '\\'"_s;
        // A pattern from a column has no escapes; on the server \ must not become one.
        return operand(*e.left) + u' ' + op + u' ' + operand(*e.right) +
               (engine_ == Target::Postgres ? u" escape ''"_s : QString());
    }

    QString render(const Expr& e) const {
        switch (e.kind) {
        case Expr::Kind::Column:
        case Expr::Kind::Number:
            return e.text;
        case Expr::Kind::Text:
            return textLiteral(e.text);
        case Expr::Kind::Date:
            return dateLiteral(e.day);
        case Expr::Kind::Negate:
            return u'-' + operand(*e.left);
        case Expr::Kind::Not:
            return u"not "_s + operand(*e.left);
        case Expr::Kind::IsNull:
            return operand(*e.left) + (e.negated ? u" is not null"_s : u" is null"_s);
        case Expr::Kind::Binary:
            if (e.op == BinaryOp::Like || e.op == BinaryOp::NotLike)
                return like(e);
            if (e.op == BinaryOp::Divide) // Jet divides as real numbers, never as integers
                return u"("_s + operand(*e.left) + u" * 1.0) / "_s + operand(*e.right);
            if (engine_ == Target::Postgres &&
                (e.op == BinaryOp::Add || e.op == BinaryOp::Subtract) &&
                kindOf(*e.left) == FieldKind::DateTime && kindOf(*e.right) != FieldKind::DateTime)
                // A date plus or minus days: the server counts days as intervals.
                return operand(*e.left) + u' ' + operatorText(e.op) + u" ("_s + render(*e.right) +
                       u") * interval '1 day'"_s;
            return operand(*e.left) + u' ' + operatorText(e.op) + u' ' + operand(*e.right);
        }
        return {};
    }

    Target engine_;
    const ColumnKinds& kinds_;
};

} // namespace

QString renderSqlite(const Statement& st, const ColumnKinds& kinds) {
    return Renderer(Target::Sqlite, kinds).statement(st);
}

QString renderPostgres(const Statement& st, const ColumnKinds& kinds) {
    return Renderer(Target::Postgres, kinds).statement(st);
}

} // namespace dialect

TranslatedStatement translateStatement(const QString& text) {
    const dialect::Statement st = dialect::parse(text);
    TranslatedStatement out;
    out.kind = st.kind;
    out.source = st.source;
    out.columns = st.columns;
    out.sql = dialect::renderSqlite(st);
    out.top = st.top;
    return out;
}

TranslatedStatement translateStatement(const QString& text, Connection& connection) {
    const dialect::Statement st = dialect::parse(text);
    TranslatedStatement out;
    out.kind = st.kind;
    out.source = st.source;
    out.columns = st.columns;
    out.sql = connection.impl()->open().render(st);
    out.top = st.top;
    return out;
}

} // namespace platform
