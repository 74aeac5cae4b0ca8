/*
 * Parses one statement of the accepted dialect into a Statement tree. The dialect is either a
 * select (optionally with top N, a column list or *, where and order by) or a delete with a
 * mandatory where. Lexer turns the text into tokens on demand. Parser keeps one token of lookahead
 * in cur_ and descends by precedence, building Expr nodes. Every construct outside the dialect
 * stops parsing with a DialectError: refuse names the construct, and syntax reports plain
 * malformed text. Nesting and operator counters bound recursion and tree depth.
 */
#include "platform/data/DateConv.h"
#include "platform/data/DbError.h"
#include "platform/data/DbMessages.h"
#include "platform/data/DialectTree.h"

#include <QSet>
#include <climits>

using namespace Qt::StringLiterals;

namespace platform::dialect {

namespace {

// Refusals carry a short Chinese name of the construct plus an English detail; both end up in the
// one DialectError message.
[[noreturn]] void refuse(const QString& construct, const QString& detail) {
    throw DialectError(messages::refusedConstruct(construct, detail));
}

[[noreturn]] void syntax(const QString& detail) {
    throw DialectError(messages::syntaxError(detail));
}

// --- Tokens -------------------------------------------------------------------------------

enum class Tok { End, Word, Number, Text, Date, Symbol };

// A token holds the raw word, digits, symbol or literal body in text. day is filled only for date
// literals, with the day number of the parsed value.
struct Token {
    Tok type = Tok::End;
    QString text; // the word, digits, symbol or text value
    double day = 0;

    bool isWord(QStringView word) const {
        return type == Tok::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QStringView symbol) const { return type == Tok::Symbol && text == symbol; }
    // Words, numbers and symbols are quoted verbatim in messages, but literal contents are not, so
    // a long text value never floods an error.
    QString describe() const {
        switch (type) {
        case Tok::End:
            return u"the end of the statement"_s;
        case Tok::Text:
            return u"a text literal"_s;
        case Tok::Date:
            return u"a date literal"_s;
        default:
            return u"'"_s + text + u"'"_s;
        }
    }
};

// QChar::isLetter accepts letters of any script, so a non-ASCII column name lexes as a word.
bool isWordStart(QChar c) {
    return c == u'_' || c.isLetter();
}
bool isWordChar(QChar c) {
    return c == u'_' || c.isLetterOrNumber();
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Keeps a reference to the statement text rather than a copy, so the text must outlive the lexer;
// parse guarantees this by holding its argument for the whole call.
class Lexer {
public:
    explicit Lexer(const QString& text) : s_(text) {}

    Token next() {
        skipBlanks();
        Token t;
        if (i_ >= s_.size())
            return t;
        const QChar c = s_[i_];
        const QChar after = i_ + 1 < s_.size() ? s_[i_ + 1] : QChar();
        if ((c == u'-' && after == u'-') || (c == u'/' && after == u'*'))
            refuse(u"注释"_s, u"comment '%1'"_s.arg(s_.mid(i_, 2)));
        if (c == u'[')
            refuse(u"方括号名称"_s, u"bracketed name %1"_s.arg(excerptUpTo(u']')));
        if (c == u'"' || c == u'`')
            refuse(u"引号名称"_s, u"double-quoted name %1"_s.arg(excerptUpTo(c)));
        if (c == u'\'')
            return textLiteral();
        if (c == u'#')
            return dateLiteral();
        if (isDigit(c))
            return number();
        if (isWordStart(c)) {
            const qsizetype start = i_;
            while (i_ < s_.size() && isWordChar(s_[i_]))
                ++i_;
            return Token{Tok::Word, s_.mid(start, i_ - start), 0};
        }
        // Two-character operators are tried first, so "<=" becomes one symbol instead of "<"
        // followed by "=".
        for (QStringView two : {u"<>", u"<=", u">="}) {
            if (QStringView(s_).mid(i_, 2) == two) {
                i_ += 2;
                return Token{Tok::Symbol, two.toString(), 0};
            }
        }
        if (QStringView(u"=<>+-*/(),;").contains(c)) {
            ++i_;
            return Token{Tok::Symbol, QString(c), 0};
        }
        // The code point is printed as four hex digits; "!", for example, is reported as U+0021.
        refuse(u"无法识别的字符"_s,
               u"unknown character '%1' (U+%2)"_s.arg(c).arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }

    // What follows the current position, blanks skipped; empty at the end.
    QStringView rest() {
        skipBlanks();
        return QStringView(s_).mid(i_);
    }

private:
    void skipBlanks() {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
    }

    // The excerpt includes the closing character when it exists; otherwise it shows at most 20
    // characters from the opening one.
    QString excerptUpTo(QChar close) const {
        const qsizetype end = s_.indexOf(close, i_ + 1);
        return end < 0 ? s_.mid(i_, 20) : s_.mid(i_, end - i_ + 1);
    }

    // A doubled quote inside the literal stands for one quote, so 'it''s' gives the value it's.
    // Running off the end without a lone closing quote is refused.
    Token textLiteral() {
        QString value;
        for (qsizetype j = i_ + 1; j < s_.size(); ++j) {
            if (s_[j] != u'\'') {
                value.append(s_[j]);
            } else if (j + 1 < s_.size() && s_[j + 1] == u'\'') {
                value.append(u'\'');
                ++j;
            } else {
                i_ = j + 1;
                return Token{Tok::Text, value, 0};
            }
        }
        refuse(u"未结束的文本"_s, u"unterminated text literal %1"_s.arg(s_.mid(i_, 20)));
    }

    // The body between the two '#' must be one of the two layouts that parseDateLiteral accepts.
    // The token keeps both the body, for messages, and its day number, for the tree.
    Token dateLiteral() {
        const qsizetype end = s_.indexOf(u'#', i_ + 1);
        if (end < 0)
            refuse(u"未结束的日期"_s, u"unterminated date literal %1"_s.arg(s_.mid(i_, 22)));
        const QString body = s_.mid(i_ + 1, end - i_ - 1);
        const auto value = parseDateLiteral(body);
        if (!value)
            refuse(
                u"无法识别的日期"_s,
                u"date literal #%1#, expected #yyyy-MM-dd# or #yyyy-MM-dd hh:mm:ss#"_s.arg(body));
        i_ = end + 1;
        return Token{Tok::Date, body, toDayNumber(*value)};
    }

    // Only unsigned numbers are lexed; a leading sign is handled by the parser's signedTerm. "3.5"
    // is accepted, "3." fails because the fraction has no digits, and "3x" or "1.2.3" fail at the
    // check below.
    Token number() {
        const qsizetype start = i_;
        while (i_ < s_.size() && isDigit(s_[i_]))
            ++i_;
        if (i_ < s_.size() && s_[i_] == u'.') {
            ++i_;
            const qsizetype fraction = i_;
            while (i_ < s_.size() && isDigit(s_[i_]))
                ++i_;
            if (i_ == fraction)
                syntax(u"malformed number %1"_s.arg(s_.mid(start, i_ - start)));
        }
        if (i_ < s_.size() && (isWordChar(s_[i_]) || s_[i_] == u'.'))
            syntax(u"malformed number %1"_s.arg(s_.mid(start, i_ - start + 1)));
        return Token{Tok::Number, s_.mid(start, i_ - start), 0};
    }

    const QString& s_;
    qsizetype i_ = 0;
};

// --- Words --------------------------------------------------------------------------------

// SQLite's keywords: none may pass as a name, or the rendered statement would change meaning.
const QSet<QString>& engineKeywords() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        const char* const list[] = {"abort",        "action",       "add",
                                    "after",        "all",          "alter",
                                    "analyze",      "and",          "as",
                                    "asc",          "attach",       "autoincrement",
                                    "before",       "begin",        "between",
                                    "by",           "cascade",      "case",
                                    "cast",         "check",        "collate",
                                    "column",       "commit",       "conflict",
                                    "constraint",   "create",       "cross",
                                    "current_date", "current_time", "current_timestamp",
                                    "database",     "default",      "deferrable",
                                    "deferred",     "delete",       "desc",
                                    "detach",       "distinct",     "drop",
                                    "each",         "else",         "end",
                                    "escape",       "except",       "exclusive",
                                    "exists",       "explain",      "fail",
                                    "for",          "foreign",      "from",
                                    "full",         "glob",         "group",
                                    "having",       "if",           "ignore",
                                    "immediate",    "in",           "index",
                                    "indexed",      "initially",    "inner",
                                    "insert",       "instead",      "intersect",
                                    "into",         "is",           "isnull",
                                    "join",         "key",          "left",
                                    "like",         "limit",        "match",
                                    "natural",      "no",           "not",
                                    "notnull",      "null",         "of",
                                    "offset",       "on",           "or",
                                    "order",        "outer",        "plan",
                                    "pragma",       "primary",      "query",
                                    "raise",        "recursive",    "references",
                                    "regexp",       "reindex",      "release",
                                    "rename",       "replace",      "restrict",
                                    "right",        "rollback",     "row",
                                    "savepoint",    "select",       "set",
                                    "table",        "temp",         "temporary",
                                    "then",         "to",           "transaction",
                                    "trigger",      "union",        "unique",
                                    "update",       "using",        "vacuum",
                                    "values",       "view",         "virtual",
                                    "when",         "where",        "with",
                                    "without",      "top"};
        for (const char* word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

bool isStatementKindWord(const QString& lower) {
    static const QSet<QString> words = {
        u"insert"_s,  u"update"_s,   u"create"_s,      u"drop"_s,    u"alter"_s,   u"pragma"_s,
        u"attach"_s,  u"detach"_s,   u"replace"_s,     u"vacuum"_s,  u"begin"_s,   u"commit"_s,
        u"end"_s,     u"with"_s,     u"explain"_s,     u"reindex"_s, u"analyze"_s, u"savepoint"_s,
        u"release"_s, u"rollback"_s, u"transaction"_s, u"exec"_s,    u"execute"_s, u"values"_s};
    return words.contains(lower);
}

// Refuses a word that stands where the dialect has no place for it, naming what it stands for.
[[noreturn]] void refuseWord(const Token& t) {
    const QString w = t.text.toLower();
    if (isStatementKindWord(w))
        refuse(u"其他类型的语句"_s, u"statement kind '%1'"_s.arg(w));
    if (w == u"union" || w == u"intersect" || w == u"except")
        refuse(u"多个查询的合并"_s, u"'%1' combining selects"_s.arg(w));
    if (w == u"join" || w == u"inner" || w == u"left" || w == u"right" || w == u"outer" ||
        w == u"cross" || w == u"natural" || w == u"full")
        refuse(u"表的连接"_s, u"'%1' (join)"_s.arg(w));
    if (w == u"group")
        refuse(u"分组"_s, u"'group by'"_s);
    if (w == u"having")
        refuse(u"分组条件"_s, u"'having'"_s);
    if (w == u"limit" || w == u"offset")
        refuse(u"limit"_s, u"'%1', write 'top N' instead"_s.arg(w));
    if (w == u"distinct" || w == u"all")
        refuse(u"distinct"_s, u"'%1'"_s.arg(w));
    if (w == u"select")
        refuse(u"子查询"_s, u"sub-select"_s);
    if (w == u"in" || w == u"between" || w == u"glob" || w == u"regexp" || w == u"match" ||
        w == u"escape" || w == u"collate" || w == u"isnull" || w == u"notnull" || w == u"exists" ||
        w == u"case" || w == u"cast")
        refuse(u"不支持的运算"_s, u"operator '%1'"_s.arg(w));
    if (w == u"null")
        refuse(u"null"_s, u"'null' outside 'is null' / 'is not null'"_s);
    if (w == u"top")
        refuse(u"top"_s, u"'top' is allowed only right after 'select'"_s);
    refuse(u"保留字"_s, u"reserved word '%1'"_s.arg(w));
}

// --- Parser -------------------------------------------------------------------------------

class Parser {
public:
    // Reads the first token at once. From then on every rule inspects cur_ and consumes it only
    // through advance, acceptWord or acceptSymbol.
    explicit Parser(const QString& text) : lexer_(text) { advance(); }

    // Bounds on the expression, far beyond any statement of the program (the engine refuses
    // expressions deeper than 1000 anyway): thousands of nested parentheses, signs or nots
    // would otherwise exhaust the stack while parsing, rendering or freeing the tree.
    static constexpr int MaxNesting = 100;
    // Binary operators are parsed in loops, so they do not deepen recursion while parsing, but
    // they build a left-deep tree. Capping the operator count also caps that tree's depth.
    static constexpr int MaxOperators = 500;

    // Only select and delete can start a statement. Any other leading word, such as update, is
    // refused as another kind of statement, and a leading number or symbol is a syntax error.
    // finish then rejects anything left over.
    Statement statement() {
        Statement st;
        if (cur_.isWord(u"select")) {
            advance();
            select(st);
        } else if (cur_.isWord(u"delete")) {
            advance();
            remove(st);
        } else if (cur_.type == Tok::End) {
            syntax(u"empty statement"_s);
        } else if (cur_.type == Tok::Word) {
            refuse(u"其他类型的语句"_s, u"statement kind '%1'"_s.arg(cur_.text.toLower()));
        } else {
            syntax(u"expected select or delete, found %1"_s.arg(cur_.describe()));
        }
        finish();
        return st;
    }

private:
    void advance() { cur_ = lexer_.next(); }

    bool acceptWord(QStringView word) {
        if (!cur_.isWord(word))
            return false;
        advance();
        return true;
    }
    bool acceptSymbol(QStringView symbol) {
        if (!cur_.isSymbol(symbol))
            return false;
        advance();
        return true;
    }
    void expectWord(QStringView word) {
        if (!acceptWord(word))
            unexpected(u"'"_s + word.toString() + u"'"_s);
    }

    // When the unexpected token is a keyword, the more specific refusal wins. In "select a from t
    // group by a", for example, finish reaches "group", which is reported as 'group by' rather
    // than as a bare syntax error.
    [[noreturn]] void unexpected(const QString& wanted) {
        if (cur_.type == Tok::Word && engineKeywords().contains(cur_.text.toLower()))
            refuseWord(cur_);
        syntax(u"expected %1, found %2"_s.arg(wanted, cur_.describe()));
    }

    // A table, view or column name.
    QString name(const QString& what) {
        if (cur_.type != Tok::Word)
            unexpected(what);
        if (engineKeywords().contains(cur_.text.toLower()))
            refuseWord(cur_);
        const QString n = cur_.text;
        advance();
        if (cur_.isSymbol(u"("))
            refuse(u"函数调用"_s, u"function call '%1('"_s.arg(n));
        return n;
    }

    void select(Statement& st) {
        st.kind = StatementKind::Select;
        // toInt fails on "1.5" or on digits beyond int range, and zero is rejected by the n <= 0
        // test; all of these are refused as top without a positive integer.
        if (acceptWord(u"top")) {
            bool ok = false;
            const int n = cur_.type == Tok::Number ? cur_.text.toInt(&ok) : 0;
            if (!ok || n <= 0)
                refuse(u"top 后缺少正整数"_s,
                       u"'top' without a positive integer, found %1"_s.arg(cur_.describe()));
            st.top = n;
            advance();
        }
        if (!acceptSymbol(u"*")) {
            do
                st.columns.append(name(u"a column name or *"_s));
            while (acceptSymbol(u","));
        }
        expectWord(u"from");
        source(st);
        if (acceptWord(u"where"))
            st.where = expression();
        if (acceptWord(u"order")) {
            expectWord(u"by");
            do {
                // Ordering terms are plain column names only; asc is optional and is the default.
                OrderTerm term{name(u"a column name"_s), false};
                if (acceptWord(u"desc"))
                    term.descending = true;
                else
                    acceptWord(u"asc");
                st.order.push_back(term);
            } while (acceptSymbol(u","));
        }
    }

    // There is no delete without a where: "delete from t" ends with an expected 'where' error, so
    // a whole table cannot be emptied through this dialect.
    void remove(Statement& st) {
        st.kind = StatementKind::Delete;
        expectWord(u"from");
        source(st);
        expectWord(u"where");
        st.where = expression();
    }

    // Exactly one table or view: a "(" here is a sub-select and a "," a join, and both are
    // refused.
    void source(Statement& st) {
        if (cur_.isSymbol(u"("))
            refuse(u"子查询"_s, u"sub-select after 'from'"_s);
        st.source = name(u"a table or view name"_s);
        if (cur_.isSymbol(u","))
            refuse(u"表的连接"_s, u"several tables after 'from' (join)"_s);
    }

    // After the statement: nothing, or one ';' and blanks.
    void finish() {
        if (cur_.isSymbol(u";")) {
            // A lone trailing ';' is accepted. "select * from t; delete ..." is refused and quotes
            // the first 30 characters of the second statement.
            if (!lexer_.rest().isEmpty())
                refuse(u"第二条语句"_s,
                       u"second statement after ';': %1"_s.arg(lexer_.rest().left(30)));
            return;
        }
        if (cur_.type != Tok::End)
            unexpected(u"the end of the statement"_s);
    }

    using Node = std::unique_ptr<Expr>;

    // Counts one level of nesting while it lives.
    class Nested {
    public:
        explicit Nested(Parser& parser) : parser_(parser) {
            if (++parser_.nesting_ > MaxNesting)
                refuse(u"嵌套过深"_s, u"expression nested deeper than %1 levels"_s.arg(MaxNesting));
        }
        ~Nested() { --parser_.nesting_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& parser_;
    };

    // Counts every binary node and every unary node: not, negation and is null.
    void countOperator() {
        if (++operators_ > MaxOperators)
            refuse(u"运算过多"_s, u"more than %1 operators in one statement"_s.arg(MaxOperators));
    }

    Node binary(BinaryOp op, Node left, Node right) {
        countOperator();
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Kind::Binary;
        e->op = op;
        e->left = std::move(left);
        e->right = std::move(right);
        return e;
    }
    Node unary(Expr::Kind kind, Node operand) {
        countOperator();
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->left = std::move(operand);
        return e;
    }

    // Precedence from loosest to tightest: or, and, not, comparison, additive, multiplicative,
    // sign, primary. So "not a = 1 and b = 2" groups as (not (a = 1)) and (b = 2).
    Node expression() {
        Node left = conjunction();
        while (acceptWord(u"or"))
            left = binary(BinaryOp::Or, std::move(left), conjunction());
        return left;
    }

    Node conjunction() {
        Node left = negation();
        while (acceptWord(u"and"))
            left = binary(BinaryOp::And, std::move(left), negation());
        return left;
    }

    Node negation() {
        if (acceptWord(u"not")) {
            const Nested level(*this);
            return unary(Expr::Kind::Not, negation());
        }
        return comparison();
    }

    Node comparison() {
        Node left = additive();
        // Comparisons chain to the left, so "a = 1 = 2" becomes ((a = 1) = 2). After an operand,
        // "not" is accepted only as the start of "not like".
        for (;;) {
            // Each entry matches a whole symbol token, and the lexer has already joined "<=", ">="
            // and "<>", so the order of entries does not matter.
            static const std::pair<QStringView, BinaryOp> operators[] = {
                {u"=", BinaryOp::Equal},      {u"<>", BinaryOp::NotEqual},
                {u"<", BinaryOp::Less},       {u">", BinaryOp::Greater},
                {u"<=", BinaryOp::LessEqual}, {u">=", BinaryOp::GreaterEqual}};
            bool matched = false;
            for (const auto& [symbol, op] : operators) {
                if (acceptSymbol(symbol)) {
                    left = binary(op, std::move(left), additive());
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            if (acceptWord(u"like")) {
                left = binary(BinaryOp::Like, std::move(left), additive());
            } else if (cur_.isWord(u"not")) {
                advance();
                if (!acceptWord(u"like"))
                    unexpected(u"'like' after 'not'"_s);
                left = binary(BinaryOp::NotLike, std::move(left), additive());
            } else if (acceptWord(u"is")) {
                const bool negated = acceptWord(u"not");
                if (!acceptWord(u"null"))
                    unexpected(u"'null' after 'is'"_s);
                left = unary(Expr::Kind::IsNull, std::move(left));
                left->negated = negated;
            } else {
                return left;
            }
        }
    }

    Node additive() {
        Node left = multiplicative();
        for (;;) {
            if (acceptSymbol(u"+"))
                left = binary(BinaryOp::Add, std::move(left), multiplicative());
            else if (acceptSymbol(u"-"))
                left = binary(BinaryOp::Subtract, std::move(left), multiplicative());
            else
                return left;
        }
    }

    Node multiplicative() {
        Node left = signedTerm();
        for (;;) {
            if (acceptSymbol(u"*"))
                left = binary(BinaryOp::Multiply, std::move(left), signedTerm());
            else if (acceptSymbol(u"/"))
                left = binary(BinaryOp::Divide, std::move(left), signedTerm());
            else
                return left;
        }
    }

    // A unary plus builds no node but still counts one nesting level, so a long run of signs is
    // bounded too. "- -1" gives a double negation; "--" never arrives here because the lexer
    // refuses it as a comment.
    Node signedTerm() {
        if (acceptSymbol(u"-")) {
            const Nested level(*this);
            return unary(Expr::Kind::Negate, signedTerm());
        }
        if (acceptSymbol(u"+")) {
            const Nested level(*this);
            return signedTerm();
        }
        return primary();
    }

    Node primary() {
        auto e = std::make_unique<Expr>();
        switch (cur_.type) {
        case Tok::Number:
            e->kind = Expr::Kind::Number;
            e->text = cur_.text;
            advance();
            return e;
        case Tok::Text:
            e->kind = Expr::Kind::Text;
            e->text = cur_.text;
            advance();
            return e;
        case Tok::Date:
            e->kind = Expr::Kind::Date;
            e->text = cur_.text;
            e->day = cur_.day;
            advance();
            return e;
        // Any word in value position is a column name. name refuses keywords, so null, case or a
        // sub-select's select are each reported by the construct they belong to.
        case Tok::Word:
            e->kind = Expr::Kind::Column;
            e->text = name(u"a value"_s);
            return e;
        case Tok::Symbol:
            // Parentheses only group: the inner expression is returned without a node of its own,
            // and a select right after "(" is refused as a sub-select.
            if (acceptSymbol(u"(")) {
                if (cur_.isWord(u"select"))
                    refuse(u"子查询"_s, u"sub-select"_s);
                const Nested level(*this);
                Node inner = expression();
                if (!acceptSymbol(u")"))
                    unexpected(u"')'"_s);
                return inner;
            }
            break;
        case Tok::End:
            break;
        }
        // Reached at the end of the text or on a stray symbol, for example "where )".
        unexpected(u"a value"_s);
    }

    Lexer lexer_;
    Token cur_;
    int nesting_ = 0;
    int operators_ = 0;
};

} // namespace

// Each call builds a fresh parser, so the nesting and operator counters start at zero for every
// statement.
Statement parse(const QString& text) {
    return Parser(text).statement();
}

} // namespace platform::dialect
