/*
 * Checks the quoting helpers against a real table. sqlTextBody doubles single quotes, sqlQuoted
 * wraps that body in quotes, and sqlLikeBody also brackets like wildcards. initTestCase fills
 * base_usr once with hostile texts and decoys, and keeps the same list in stored_. The data-driven
 * tests paste each hostile text into a select and compare the rows returned with what stored_
 * predicts. Every select goes through usersOf, which also stops the run if base_usr no longer
 * holds stored_.size() rows.
 */
#include "PlatformFixture.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlQuote.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace platform;

// Texts pasted into statements go through the quoting helper; whatever they hold, the statement
// keeps its shape and finds exactly the rows holding the text.
class TestSqlQuote : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests; every later test reads this one table and never writes to it.
    void initTestCase();
    void quoting_data();
    void quoting();
    void equalityFindsExactlyTheText_data() { hostileTextTable(); }
    void equalityFindsExactlyTheText();
    void containmentFindsTheRowsHoldingTheText_data() { hostileTextTable(); }
    void containmentFindsTheRowsHoldingTheText();
    void wildcardsTypedIntoALikeFilterMatchThemselves();

private:
    // Runs a statement, returns its usr values in result order and checks the table is unchanged.
    QStringList usersOf(const QString& statement);
    static void hostileTextTable();

    testsupport::TempFolder folder_;
    Connection connection_;
    QStringList stored_; // every usr in base_usr
};

namespace {

// "a", NUL, "b": a NUL in the middle of a text, which must survive quoting and storage whole.
QString withNul() {
    return u"a"_s + QChar(u'\0') + u"b"_s;
}

// Each entry stresses quoting in another way: quotes, comment markers, #-delimited dates,
// brackets, a backslash, a NUL, characters outside the basic plane, and 5000 quotes that double to
// 10000.
QStringList hostileTexts() {
    return {u"O'Brien"_s,        u"' or 1=1 --"_s, u"'; delete from base_usr; --"_s,
            u"#2026-01-01#"_s,   u"''"_s,          u"-- not a comment"_s,
            u"/* nor this */"_s, u"[x] \"y\""_s,   u"back\\slash"_s,
            withNul(),           u"😀 書"_s,        QString(5000, u'\'') + u"long"_s};
}

} // namespace

void TestSqlQuote::initTestCase() {
    fixture::createDatabase(folder_, connection_);
    // Each hostile text, and decoys that hold parts of them.
    stored_ = hostileTexts();
    // Decoys hold parts of hostile texts or near misses for wildcards, e.g. "axb" and "505" match
    // only if _ or % still act as wildcards.
    stored_ << u"O"_s << u"Brien"_s << u"a"_s << u"b"_s << u"ab"_s << u"a_b"_s << u"axb"_s
            << u"50%"_s << u"50"_s << u"505"_s << u"x O'Brien x"_s << u"书"_s << u""_s;
    Transaction t(connection_);
    // One row per entry of stored_, so the row count equals stored_.size(), which usersOf relies
    // on.
    BulkInsert rows(connection_, u"base_usr"_s, {u"usr"_s});
    for (const QString& text : stored_)
        rows.add({text});
    t.commit();
}

QStringList TestSqlQuote::usersOf(const QString& statement) {
    Query query(&connection_);
    query.setSql(statement);
    query.open();
    QStringList users;
    for (; !query.eof(); query.next())
        users.append(query.fieldByName(u"usr"_s).asString());
    // Nothing the statement held was run as a statement of its own.
    const int count = connection_.nativeValue(u"select count(*) from base_usr"_s).toInt();
    // qFatal ends the whole run, since later tests would otherwise compare against a changed
    // table.
    if (count != stored_.size())
        qFatal("the table changed under a select");
    return users;
}

void TestSqlQuote::quoting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    QTest::newRow("no quote") << u"Ada"_s << u"Ada"_s;
    QTest::newRow("one quote") << u"O'Brien"_s << u"O''Brien"_s;
    // Each quote doubles: two quotes become four.
    QTest::newRow("only quotes") << u"''"_s << u"''''"_s;
    QTest::newRow("quote at both ends") << u"'x'"_s << u"''x''"_s;
    QTest::newRow("empty") << QString() << QString();
    // sqlTextBody changes only the single quote; wildcards and brackets pass through, unlike in
    // sqlLikeBody.
    QTest::newRow("other characters untouched") << u"%_#;--\"[]😀"_s << u"%_#;--\"[]😀"_s;
}

void TestSqlQuote::quoting() {
    QFETCH(QString, text);
    QFETCH(QString, body);
    QCOMPARE(sqlTextBody(text), body);
    QCOMPARE(sqlQuoted(text), u"'"_s + body + u"'"_s);
}

void TestSqlQuote::hostileTextTable() {
    QTest::addColumn<QString>("text");
    for (const QString& text : hostileTexts())
        QTest::newRow(qPrintable(text.left(30).replace(QChar(u'\0'), u"\\0"_s))) << text;
}

void TestSqlQuote::equalityFindsExactlyTheText() {
    QFETCH(QString, text);
    const QStringList found =
        usersOf(u"select * from base_usr where 1=1 and usr = "_s + sqlQuoted(text));
    QCOMPARE(found, QStringList{text});
}

void TestSqlQuote::containmentFindsTheRowsHoldingTheText() {
    QFETCH(QString, text);
    QStringList expected;
    // Expected rows come from stored_ with a case-insensitive contains, e.g. "O'Brien" expects
    // itself and "x O'Brien x".
    for (const QString& candidate : std::as_const(stored_))
        if (candidate.contains(text, Qt::CaseInsensitive))
            expected.append(candidate);
    QStringList found = usersOf(u"select * from base_usr where 1=1 and usr like '%"_s +
                                sqlLikeBody(text) + u"%'"_s);
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    QVERIFY(!found.isEmpty());
}

void TestSqlQuote::wildcardsTypedIntoALikeFilterMatchThemselves() {
    // A % or _ typed into a containment filter matches that character, as every other
    // character does; quoted for like they still leave the pattern's own wildcards working.
    const auto containing = [&](const QString& text) {
        QStringList found =
            usersOf(u"select * from base_usr where usr like '%"_s + sqlLikeBody(text) + u"%'"_s);
        found.sort();
        return found;
    };
    QCOMPARE(containing(u"a_b"_s), QStringList{u"a_b"_s});
    QCOMPARE(containing(u"50%"_s), QStringList{u"50%"_s});
    QCOMPARE(containing(u"%"_s), QStringList{u"50%"_s});
    // The quote is doubled and each of %, _ and [ is wrapped in brackets; ] is left as it is.
    QCOMPARE(sqlLikeBody(u"O'B%_[x]"_s), u"O''B[%][_][[]x]"_s);
    // Unquoted, they are the dialect's wildcards, as in the old program's own statements.
    QStringList found =
        usersOf(u"select * from base_usr where usr like '%"_s + sqlTextBody(u"a_b"_s) + u"%'"_s);
    found.sort();
    // Unbracketed, _ matches any one character: "axb" and the NUL text match, while "ab" does not,
    // having nothing in between.
    QCOMPARE(found, (QStringList{withNul(), u"a_b"_s, u"axb"_s}));
    // In an equality % is an ordinary character, so "50" and "505" are not found.
    QCOMPARE(usersOf(u"select * from base_usr where usr = "_s + sqlQuoted(u"50%"_s)),
             QStringList{u"50%"_s});
}

QTEST_GUILESS_MAIN(TestSqlQuote)
#include "test_sqlquote.moc"
