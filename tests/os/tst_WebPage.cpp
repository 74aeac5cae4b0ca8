#include "platform/os/HomePage.h"
#include "platform/os/WebAddress.h"
#include "platform/os/WebEngineSetup.h"
#include "platform/os/WebPage.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int loadTimeoutMs = 60000; // the first start of the browser is slow on a busy machine

// A tiny HTTP server on 127.0.0.1 answering every GET with one fixed status and body, and
// keeping the request targets it saw.
class TinyHttpServer : public QObject {
public:
    TinyHttpServer(int status, QByteArray body) : status_(status), body_(std::move(body)) {
        connect(&server_, &QTcpServer::newConnection, this, &TinyHttpServer::accept);
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return u"http://127.0.0.1:%1"_s.arg(server_.serverPort()); }
    // Targets of the requests, e.g. "/app/book/main/?q=1&c=x"; the favicon is left out.
    QList<QByteArray> targets() const { return targets_; }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
    void answer(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        pending_.remove(socket);
        const QByteArray target = requestLine.value(1);
        if (!target.startsWith("/favicon"))
            targets_.append(target);
        const QByteArray reason = status_ == 200 ? "OK" : "Error";
        socket->write("HTTP/1.1 " + QByteArray::number(status_) + ' ' + reason +
                      "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    int status_;
    QByteArray body_;
    QList<QByteArray> targets_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// A port on 127.0.0.1 that nobody listens on: the connection is refused.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The text the browser shows, fetched asynchronously from its page.
QString shownText(QWebEngineView* view) {
    auto result = std::make_shared<std::optional<QString>>();
    view->page()->toPlainText([result](const QString& text) { *result = text; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, loadTimeoutMs))
        return u"<no text came back>"_s;
    return **result;
}

} // namespace

// The embedded page: loads only once shown, a real load from a local server with the values
// it must receive, and our own page in place of the browser's error page.
class TestWebPage : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("QUILLET_WEB_BASE"); }

    void loadsMainPageOnlyOnceShown();
    void loadsAtOnceWhenAlreadyVisible();
    void showsFallbackWhenPageFails_data();
    void showsFallbackWhenPageFails();
};

void TestWebPage::loadsMainPageOnlyOnceShown() {
    TinyHttpServer server(200, "<html><body><p>maker page</p></body></html>");
    qputenv("QUILLET_WEB_BASE", server.base().toUtf8());
    const QString qq = u"12345"_s;
    const QString company = u"A&B 星光#1+图书馆"_s;
    const QUrl url = platform::mainPageUrl(qq, company);

    platform::WebPage page;
    QSignalSpy ready(&page, &platform::WebPage::pageReady);
    page.navigateWhenShown(url);
    QCoreApplication::processEvents();
    QVERIFY(!page.view()); // no browser before the window is shown
    QVERIFY(server.targets().isEmpty());

    page.resize(480, 320);
    page.show();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, loadTimeoutMs);

    QCOMPARE(ready.first().first().toBool(), false);
    QVERIFY(!page.showingFallback());
    QCOMPARE(page.triedUrl(), url);
    QCOMPARE(server.targets().size(), 1);
    const QUrl seen(QString::fromLatin1(server.targets().first()));
    QCOMPARE(seen.path(), u"/app/book/main/"_s);
    const QUrlQuery query(seen);
    QCOMPARE(query.queryItemValue(u"q"_s, QUrl::FullyDecoded), qq);
    QCOMPARE(query.queryItemValue(u"c"_s, QUrl::FullyDecoded), company);
    QCOMPARE(shownText(page.view()).trimmed(), u"maker page"_s);
}

void TestWebPage::loadsAtOnceWhenAlreadyVisible() {
    TinyHttpServer server(200, "<html><body>qq page</body></html>");
    qputenv("QUILLET_WEB_BASE", server.base().toUtf8());

    platform::WebPage page;
    QSignalSpy ready(&page, &platform::WebPage::pageReady);
    page.show();
    QVERIFY(page.isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!page.view()); // nothing to load yet, so no browser either

    page.navigateWhenShown(platform::qqPageUrl(u"10001"_s));
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, loadTimeoutMs);

    QCOMPARE(ready.first().first().toBool(), false);
    QCOMPARE(server.targets(), QList<QByteArray>{"/app/book/qq/?q=10001"});
}

void TestWebPage::showsFallbackWhenPageFails_data() {
    QTest::addColumn<int>("status"); // 0: no server at all

    QTest::newRow("connection refused") << 0;
    QTest::newRow("not found") << 404;
    QTest::newRow("server error") << 500;
}

void TestWebPage::showsFallbackWhenPageFails() {
    QFETCH(int, status);

    std::unique_ptr<TinyHttpServer> server;
    if (status == 0) {
        qputenv("QUILLET_WEB_BASE", u"http://127.0.0.1:%1"_s.arg(closedPort()).toUtf8());
    } else {
        server = std::make_unique<TinyHttpServer>(status, "<html><body>server says no</body>");
        qputenv("QUILLET_WEB_BASE", server->base().toUtf8());
    }
    const QUrl url = platform::mainPageUrl(u"12345"_s, u"星光图书馆"_s);

    platform::WebPage page;
    QSignalSpy ready(&page, &platform::WebPage::pageReady);
    // What the browser shows in the moment before our page replaces it.
    QString shownBefore;
    page.setFallbackHtml([&page, &shownBefore] {
        shownBefore = shownText(page.view());
        return platform::homePageHtml(u"图书Quillet"_s, u"星光图书馆"_s, u"图书"_s,
                                      {321, 54, 7, 89}, page.triedUrl());
    });
    page.navigateWhenShown(url);
    page.resize(640, 480);
    page.show();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, loadTimeoutMs);

    QCOMPARE(ready.first().first().toBool(), true);
    QVERIFY(page.showingFallback());
    QCOMPARE(page.triedUrl(), url);
    if (server)
        QCOMPARE(server->targets().size(), 1);
    const QString text = shownText(page.view());
    for (const QString& expected :
         {u"图书Quillet"_s, u"星光图书馆"_s, u"321"_s, u"在用图书"_s, u"54"_s, u"已借出"_s, u"7"_s,
          u"超期未还"_s, u"89"_s, u"人员"_s, url.toDisplayString()})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in: "_s + text));
    QVERIFY(!text.contains(u"server says no"_s));
    // No error page of the browser's own ("This site can't be reached") came first.
    if (status == 0)
        QVERIFY2(shownBefore.trimmed().isEmpty(), qPrintable(shownBefore));
}

int main(int argc, char** argv) {
    platform::prepareWebEngine(); // before the application object, as the program does
    QApplication app(argc, argv);
    TestWebPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WebPage.moc"
