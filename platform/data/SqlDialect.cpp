#include "platform/data/SqlDialect.h"

#include "platform/data/DialectTree.h"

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

// A text literal. SQLite reads a literal only up to a NUL character, so a NUL is spliced in
// with char(0) and the text keeps its full length.
QString textLiteral(const QString& value) {
    const QStringList pieces = value.split(QChar(u'\0'));
    QStringList quoted;
    for (const QString& piece : pieces)
        quoted.append(u'\'' + QString(piece).replace(u'\'', u"''"_s) + u'\'');
    if (quoted.size() == 1)
        return quoted.first();
    return u'(' + quoted.join(u" || char(0) || "_s) + u')';
}

QString dayLiteral(double day) {
    double whole = 0;
    const QString text = std::modf(day, &whole) == 0.0 ? QString::number(qint64(whole))
                                                       : QString::number(day, 'g', 17);
    return day < 0 ? u'(' + text + u')' : text;
}

QString render(const Expr& e);

// Children that are themselves operations get parentheses, so the tree's grouping is explicit
// whatever the engine's precedence.
QString operand(const Expr& e) {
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

QString render(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Column:
    case Expr::Kind::Number:
        return e.text;
    case Expr::Kind::Text:
        return textLiteral(e.text);
    case Expr::Kind::Date:
        return dayLiteral(e.day);
    case Expr::Kind::Negate:
        return u'-' + operand(*e.left);
    case Expr::Kind::Not:
        return u"not "_s + operand(*e.left);
    case Expr::Kind::IsNull:
        return operand(*e.left) + (e.negated ? u" is not null"_s : u" is null"_s);
    case Expr::Kind::Binary:
        if (e.op == BinaryOp::Divide) // Jet divides as real numbers, never as integers
            return u"("_s + operand(*e.left) + u" * 1.0) / "_s + operand(*e.right);
        return operand(*e.left) + u' ' + operatorText(e.op) + u' ' + operand(*e.right);
    }
    return {};
}

} // namespace

QString renderSqlite(const Statement& st) {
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
            terms.append(term.column + (term.descending ? u" desc"_s : QString()));
        sql += u" order by "_s + terms.join(u", "_s);
    }
    // "top N" caps the rows; rows tied with the last one are not added.
    if (st.top > 0)
        sql += u" limit "_s + QString::number(st.top);
    return sql;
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

} // namespace platform
