/*
 * Qt Test cases for the framework's integer spin editor, whose text may be empty while value()
 * then reads 0. setValue and clear each fire changed once, and values beyond the 32-bit range show
 * in full. Typed keys are filtered as they arrive, with Return committing the text. The arrow keys
 * step from 0 when the box is empty, and there are no bounds until setRange sets them and
 * clearRange removes them again.
 */
#include "framework/Mcxspinedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using framework::TMcxspinedit;

// The integer spin editor: a value that may be empty (reading 0), no bounds by default.
class TestMcxspinedit : public QObject {
    Q_OBJECT

private slots:
    void emptyReadsZero();
    void valueAndShownText_data();
    void valueAndShownText();
    void typedText_data();
    void typedText();
    void arrowKeysStep();
    void boundsWhenSet();
};

void TestMcxspinedit::emptyReadsZero() {
    TMcxspinedit spin;
    QCOMPARE(spin.text(), QString());
    QVERIFY(spin.isEmpty());
    QCOMPARE(spin.value(), 0);
    spin.setValue(7);
    // Spy created after setValue(7), so only the change made by clear is counted.
    QSignalSpy changed(&spin, &TMcxspinedit::changed);
    spin.clear();
    QCOMPARE(spin.text(), QString());
    QCOMPARE(spin.value(), 0);
    QCOMPARE(changed.size(), 1);
}

void TestMcxspinedit::valueAndShownText_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero is a value, not empty") << qint64(0) << u"0"_s;
    QTest::newRow("negative") << qint64(-3) << u"-3"_s;
    // Beyond the 32-bit range, checking that the value is held and shown as a 64-bit number.
    QTest::newRow("large") << qint64(5000000000) << u"5000000000"_s;
}

void TestMcxspinedit::valueAndShownText() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    TMcxspinedit spin;
    QSignalSpy changed(&spin, &TMcxspinedit::changed);
    spin.setValue(value);
    QCOMPARE(spin.text(), text);
    QCOMPARE(spin.value(), value);
    QVERIFY(!spin.isEmpty());
    // One setValue on an empty box gives exactly one changed signal, even for 0.
    QCOMPARE(changed.size(), 1);
}

void TestMcxspinedit::typedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("value");
    QTest::newRow("digits") << u"42"_s << u"42"_s << qint64(42);
    QTest::newRow("negative") << u"-12"_s << u"-12"_s << qint64(-12);
    // The 'a' keystroke is dropped as typed, leaving "42".
    QTest::newRow("letters are refused") << u"4a2"_s << u"42"_s << qint64(42);
    QTest::newRow("a lone minus is dropped on leaving") << u"-"_s << QString() << qint64(0);
}

void TestMcxspinedit::typedText() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(qint64, value);
    TMcxspinedit spin;
    spin.show();
    spin.setFocus();
    QTest::keyClicks(&spin, typed);
    // Return commits the typed text the way leaving the box does.
    QTest::keyClick(&spin, Qt::Key_Return);
    QCOMPARE(spin.text(), shown);
    QCOMPARE(spin.value(), value);
}

void TestMcxspinedit::arrowKeysStep() {
    TMcxspinedit spin;
    spin.show();
    spin.setFocus();
    QTest::keyClick(&spin, Qt::Key_Up); // an empty box steps from 0
    QCOMPARE(spin.text(), u"1"_s);
    QTest::keyClick(&spin, Qt::Key_Down);
    QTest::keyClick(&spin, Qt::Key_Down);
    // From 1, two steps down reach -1.
    QCOMPARE(spin.value(), -1); // no lower bound
}

void TestMcxspinedit::boundsWhenSet() {
    TMcxspinedit spin;
    spin.setRange(1, 3);
    spin.setValue(10);
    // 10 lies above the range 1 to 3, so it is held at 3.
    QCOMPARE(spin.value(), 3);
    spin.stepBy(1);
    // Already at the upper bound, stepping up leaves it at 3.
    QCOMPARE(spin.value(), 3);
    spin.setValue(-5);
    QCOMPARE(spin.value(), 1);
    spin.clearRange();
    // With the bounds gone, two steps down from 1 reach -1 instead of stopping at 1.
    spin.stepBy(-2);
    QCOMPARE(spin.value(), -1);
}

QTEST_MAIN(TestMcxspinedit)
#include "test_mcxspinedit.moc"
