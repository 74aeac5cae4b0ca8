/*
 * Tests chromiumFlags, which takes an effective user id and the existing flag text and returns the
 * flags to use. --no-sandbox is added only for uid 0, and every row ends up with
 * --disable-background-networking. Existing flags are kept, with extra blanks collapsed. A flag
 * already present as a whole word is not added again.
 */
#include "platform/os/WebEngineSetup.h"

#include <QtTest>

// The Chromium flags: the sandbox is switched off for root only, and flags already set stay.
class TestWebEngineSetup : public QObject {
    Q_OBJECT

private slots:
    void flags_data();
    void flags();
};

void TestWebEngineSetup::flags_data() {
    QTest::addColumn<unsigned>("euid");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("root, nothing set")
        << 0u << QByteArray() << QByteArray("--no-sandbox --disable-background-networking");
    QTest::newRow("user, nothing set")
        << 1000u << QByteArray() << QByteArray("--disable-background-networking");
    // The double blank and the trailing blank in the existing text become single separators in the
    // result.
    QTest::newRow("root keeps flags")
        << 0u << QByteArray("--disable-gpu  --lang=zh-CN ")
        << QByteArray("--disable-gpu --lang=zh-CN --no-sandbox --disable-background-networking");
    QTest::newRow("user keeps flags")
        << 1000u << QByteArray("--disable-gpu")
        << QByteArray("--disable-gpu --disable-background-networking");
    QTest::newRow("root, already there")
        << 0u << QByteArray("--disable-background-networking --no-sandbox")
        << QByteArray("--disable-background-networking --no-sandbox");
    // '--no-sandbox-x' contains '--no-sandbox' as text but not as a whole flag, so the real flag
    // is still appended.
    QTest::newRow("similar flag is not the flag")
        << 0u << QByteArray("--no-sandbox-x")
        << QByteArray("--no-sandbox-x --no-sandbox --disable-background-networking");
}

void TestWebEngineSetup::flags() {
    QFETCH(unsigned, euid);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);

    QCOMPARE(platform::chromiumFlags(euid, existing), expected);
}

QTEST_GUILESS_MAIN(TestWebEngineSetup)
#include "tst_WebEngineSetup.moc"
