/*
 * Tests the home-page builder. homeFigureLabels derives the four figure captions from the item
 * kind, and homePageHtml renders the title, company, figures and tried address into one HTML
 * string. Checks cover the caption for a blank or missing kind, each figure standing before its
 * own caption, HTML escaping of every value passed in, and the absence of any markup that would
 * make a browser fetch.
 */
#include "platform/os/HomePage.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

// Our own home page: labels named after the item kind, the values it shows, escaping, and
// that it stands alone without anything fetched from outside.
class TestHomePage : public QObject {
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void showsTitleCompanyFiguresAndAddress();
    void escapesEveryValue();
    void isSelfContained();
};

// The in-use caption is 在用 followed by the trimmed kind, and a null or all-blank kind falls back
// to 物品. The other three captions stay the same in every row.
void TestHomePage::labels_data() {
    QTest::addColumn<QString>("itemKind");
    QTest::addColumn<QString>("inUse");

    QTest::newRow("books") << u"图书"_s << u"在用图书"_s;
    QTest::newRow("tools, blanks around") << u" 工具 "_s << u"在用工具"_s;
    QTest::newRow("no kind") << QString() << u"在用物品"_s;
    QTest::newRow("blank kind") << u"  "_s << u"在用物品"_s;
}

void TestHomePage::labels() {
    QFETCH(QString, itemKind);
    QFETCH(QString, inUse);

    const platform::HomeFigureLabels labels = platform::homeFigureLabels(itemKind);
    QCOMPARE(labels.itemsInUse, inUse);
    QCOMPARE(labels.itemsLentOut, u"已借出"_s);
    QCOMPARE(labels.overdueLendings, u"超期未还"_s);
    QCOMPARE(labels.people, u"人员"_s);
}

void TestHomePage::showsTitleCompanyFiguresAndAddress() {
    // The query holds percent-encoded text, so the page is expected to show the address's display
    // form, escaped for HTML.
    const QUrl tried(u"http://127.0.0.1:9/app/book/main/?q=1&c=%E6%98%9F%E5%85%89"_s);
    const QString html = platform::homePageHtml(u"图书Quillet"_s, u"星光图书馆"_s, u"图书"_s,
                                                {123, 45, 6, 78}, tried);

    QVERIFY(html.contains(u"<title>图书Quillet</title>"_s));
    QVERIFY(html.contains(u"星光图书馆"_s));
    QVERIFY(html.contains(u"charset=\"utf-8\""_s));
    // Each figure stands right before its own label.
    const QList<std::pair<int, QString>> figures = {
        {123, u"在用图书"_s}, {45, u"已借出"_s}, {6, u"超期未还"_s}, {78, u"人员"_s}};
    for (const auto& [value, label] : figures) {
        // '[^0-9]*' allows markup between a figure and its caption but no digits. If another
        // figure stood between 123 and 在用图书, for example, the match would fail.
        const QRegularExpression card(u">%1<[^0-9]*>%2<"_s.arg(value).arg(label));
        QVERIFY2(card.match(html).hasMatch(), qPrintable(label));
    }
    QVERIFY(html.contains(tried.toDisplayString().toHtmlEscaped()));
}

// Every argument carries markup, an ampersand or quotes; none may survive raw, e.g. & must become
// &amp; and " must become &quot;.
void TestHomePage::escapesEveryValue() {
    const QString html =
        platform::homePageHtml(u"<b>T</b>"_s, u"A&B \"Co\""_s, u"<i>"_s, {},
                               QUrl(u"http://h.example/?c=%3Cscript%3E&x=\"y\""_s));

    QVERIFY(!html.contains(u"<b>"_s));
    QVERIFY(!html.contains(u"<i>"_s));
    QVERIFY(!html.contains(u"<script"_s));
    QVERIFY(html.contains(u"&lt;b&gt;T&lt;/b&gt;"_s));
    QVERIFY(html.contains(u"A&amp;B &quot;Co&quot;"_s));
    QVERIFY(html.contains(u"在用&lt;i&gt;"_s));
}

void TestHomePage::isSelfContained() {
    const QString html = platform::homePageHtml(u"T"_s, u"C"_s, u"图书"_s, {1, 2, 3, 4},
                                                QUrl(u"http://h.example/"_s));
    // Nothing that would make the browser fetch: no links, sources, scripts or imports.
    for (const QString& fetching :
         {u"src="_s, u"href="_s, u"<script"_s, u"<link"_s, u"url("_s, u"@import"_s})
        QVERIFY2(!html.contains(fetching, Qt::CaseInsensitive), qPrintable(fetching));
}

QTEST_GUILESS_MAIN(TestHomePage)
#include "tst_HomePage.moc"
