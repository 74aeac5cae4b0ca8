/*
 * Tests how the page addresses are built from a base address and two values. Each row sets or
 * clears the base-address environment variable, then checks webBase, the main page address with q
 * and c, and the other page address with q only. Each address is checked as fully encoded text and
 * as decoded query values, which must equal the inputs. cleanup clears the variable after every
 * row.
 */
#include "platform/os/WebAddress.h"

#include <QUrlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// The page addresses: the base address and its override, and values that must reach the
// server as themselves.
class TestWebAddress : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("QUILLET_WEB_BASE"); }

    void addresses_data();
    void addresses();
};

// Reserved characters in values must be percent-encoded, e.g. 'A&B 公司' gives A%26B%20 followed by
// UTF-8 bytes, because a raw & would start a new query item and a raw # would end the query.
void TestWebAddress::addresses_data() {
    QTest::addColumn<QString>("envBase"); // null: QUILLET_WEB_BASE not set
    QTest::addColumn<QString>("qq");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("expectedBase");
    QTest::addColumn<QString>("mainQuery"); // the address text after "?"
    QTest::addColumn<QString>("qqQuery");

    const QString local = u"http://127.0.0.1:8080"_s;
    // A null base means the compile-time default is used; a trailing slash on it is dropped before
    // comparing.
    QTest::newRow("build default")
        << QString() << u"10001"_s << u"Acme"_s << QStringLiteral(QUILLET_WEB_BASE_DEFAULT)
        << u"q=10001&c=Acme"_s << u"q=10001"_s;
    QTest::newRow("chinese") << local << u"12345"_s << u"星光图书馆"_s << local
                             << u"q=12345&c=%E6%98%9F%E5%85%89%E5%9B%BE%E4%B9%A6%E9%A6%86"_s
                             << u"q=12345"_s;
    QTest::newRow("ampersand and blank") << local << u"1"_s << u"A&B 公司"_s << local
                                         << u"q=1&c=A%26B%20%E5%85%AC%E5%8F%B8"_s << u"q=1"_s;
    QTest::newRow("hash") << local << u"1"_s << u"Tom#1"_s << local << u"q=1&c=Tom%231"_s
                          << u"q=1"_s;
    QTest::newRow("plus equals percent")
        << local << u"1"_s << u"1+1=2 100%"_s << local << u"q=1&c=1%2B1%3D2%20100%25"_s << u"q=1"_s;
    QTest::newRow("question mark")
        << local << u"1"_s << u"why?"_s << local << u"q=1&c=why%3F"_s << u"q=1"_s;
    // Blanks are kept rather than trimmed, and encoded as %20.
    QTest::newRow("qq with blanks")
        << local << u" 123 "_s << u"x"_s << local << u"q=%20123%20&c=x"_s << u"q=%20123%20"_s;
    // Null values still produce both keys, with empty values.
    QTest::newRow("empty values") << local << QString() << QString() << local << u"q=&c="_s
                                  << u"q="_s;
    // Every trailing slash is stripped from the base, e.g. 'sub//' gives 'sub', so joining it with
    // '/app/...' leaves a single slash.
    QTest::newRow("base with trailing slash")
        << u"http://h.example/"_s << u"7"_s << u"工具"_s << u"http://h.example"_s
        << u"q=7&c=%E5%B7%A5%E5%85%B7"_s << u"q=7"_s;
    QTest::newRow("base with path and two slashes")
        << u"http://h.example/sub//"_s << u"7"_s << u"c"_s << u"http://h.example/sub"_s
        << u"q=7&c=c"_s << u"q=7"_s;
}

void TestWebAddress::addresses() {
    QFETCH(QString, envBase);
    QFETCH(QString, qq);
    QFETCH(QString, company);
    QFETCH(QString, expectedBase);
    QFETCH(QString, mainQuery);
    QFETCH(QString, qqQuery);

    if (envBase.isNull())
        qunsetenv("QUILLET_WEB_BASE");
    else
        qputenv("QUILLET_WEB_BASE", envBase.toUtf8());
    if (expectedBase.endsWith(u'/'))
        expectedBase.chop(1); // the build default is documented without, but may carry one

    QCOMPARE(platform::webBase(), expectedBase);

    const QUrl main = platform::mainPageUrl(qq, company);
    QVERIFY(main.isValid());
    // FullyEncoded fixes the exact escaping; the decoded checks below then show that no value was
    // altered.
    QCOMPARE(main.toString(QUrl::FullyEncoded), expectedBase + u"/app/book/main/?"_s + mainQuery);
    const QUrlQuery mainItems(main);
    // Exactly two items, since an unescaped & inside the company would have produced a third.
    QCOMPARE(mainItems.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(mainItems.queryItemValue(u"q"_s, QUrl::FullyDecoded), qq);
    QCOMPARE(mainItems.queryItemValue(u"c"_s, QUrl::FullyDecoded), company);

    const QUrl qqPage = platform::qqPageUrl(qq);
    QVERIFY(qqPage.isValid());
    QCOMPARE(qqPage.toString(QUrl::FullyEncoded), expectedBase + u"/app/book/qq/?"_s + qqQuery);
    QCOMPARE(QUrlQuery(qqPage).queryItemValue(u"q"_s, QUrl::FullyDecoded), qq);
}

QTEST_GUILESS_MAIN(TestWebAddress)
#include "tst_WebAddress.moc"
