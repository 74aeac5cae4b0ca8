/*
 * Qt Test cases for the framework combo box in its two modes, free text with a line edit and a
 * fixed list without one. setText chooses the item whose text matches and otherwise, in free-text
 * mode, keeps the text and, in fixed-list mode, clears the choice. Typing and Enter never add an
 * item. A data-driven case runs the read-only check in both modes, sending keys to the line edit
 * when there is one and to the combo itself when there is not.
 */
#include "framework/McxComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using framework::TMcxComboBox;

// The combo box: free text or a fixed list, its text, and the read-only switch.
class TestMcxComboBox : public QObject {
    Q_OBJECT

private slots:
    void freeTextTakesAnyText();
    void fixedListChoosesOnlyItems();
    void typedTextIsNoNewItem();
    void readOnlyKeepsTheChoice_data();
    void readOnlyKeepsTheChoice();
};

void TestMcxComboBox::freeTextTakesAnyText() {
    TMcxComboBox combo;
    combo.addItems({u"张三"_s, u"李四"_s});
    QVERIFY(!combo.fixedList());
    QSignalSpy changed(&combo, &TMcxComboBox::changed);
    // "王五" is not among the items, yet free-text mode keeps it as the text.
    combo.setText(u"王五"_s);
    QCOMPARE(combo.text(), u"王五"_s);
    combo.setText(u"李四"_s);
    // Matching text chooses that item: "李四" was added second, so index 1.
    QCOMPARE(combo.currentIndex(), 1);
    // Two setText calls with different text give two changed signals.
    QCOMPARE(changed.size(), 2);
    combo.setText(QString());
    QCOMPARE(combo.text(), QString());
}

void TestMcxComboBox::fixedListChoosesOnlyItems() {
    TMcxComboBox combo;
    combo.setFixedList(true);
    combo.setDropDownRows(16);
    combo.addItems({u"5"_s, u"50"_s, u"500"_s});
    QVERIFY(combo.fixedList());
    // A fixed list has no line edit, so only listed items can be shown.
    QVERIFY(!combo.lineEdit());
    QCOMPARE(combo.dropDownRows(), 16);
    combo.setCurrentIndex(1);
    QCOMPARE(combo.text(), u"50"_s);
    combo.setText(u"500"_s);
    QCOMPARE(combo.currentIndex(), 2);
    combo.setText(u"7"_s); // not an item: nothing chosen
    QCOMPARE(combo.text(), QString());
    combo.clear();
    QCOMPARE(combo.count(), 0);
}

void TestMcxComboBox::typedTextIsNoNewItem() {
    TMcxComboBox combo;
    combo.addItem(u"a"_s);
    combo.show();
    // Selected first, so the typed keys replace "a" instead of adding to it.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), u"typed"_s);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    QCOMPARE(combo.text(), u"typed"_s);
    // Still one item: Return took the typed text as the value without inserting it into the list.
    QCOMPARE(combo.count(), 1);
}

void TestMcxComboBox::readOnlyKeepsTheChoice_data() {
    QTest::addColumn<bool>("fixedList");
    QTest::newRow("editable") << false;
    QTest::newRow("fixed list") << true;
}

void TestMcxComboBox::readOnlyKeepsTheChoice() {
    QFETCH(bool, fixedList);
    TMcxComboBox combo;
    combo.setFixedList(fixedList);
    combo.addItems({u"a"_s, u"b"_s, u"bb"_s, u"c"_s, u" "_s});
    combo.setCurrentIndex(0);
    combo.setReadOnly(true);
    combo.show();
    combo.setFocus();
    // A fixed list takes letters itself; the editable box takes them through its line edit.
    QWidget* keys = fixedList ? static_cast<QWidget*>(&combo) : combo.lineEdit();
    // Navigation keys go to the combo in both modes; each would move a writable list off item 0.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown})
        QTest::keyClick(&combo, key);
    // Letters: a fixed list would otherwise jump to the item they begin.
    QTest::keyClicks(keys, u"b"_s);
    QTest::keyClicks(keys, u"c"_s);
    QTest::keyClick(keys, Qt::Key_Space);
    QTest::keyClicks(keys, u"x"_s);
    // Asked to open while read-only, the popup must stay hidden, as the last check shows.
    combo.showPopup();
    QCOMPARE(combo.text(), u"a"_s);
    QCOMPARE(combo.currentIndex(), 0);
    QVERIFY(!combo.view()->isVisible());

    // Writable again, the same letter chooses.
    if (fixedList) {
        combo.setReadOnly(false);
        // Same letter as before, now jumping to the item "c".
        QTest::keyClicks(&combo, u"c"_s);
        QCOMPARE(combo.text(), u"c"_s);
    }
}

QTEST_MAIN(TestMcxComboBox)
#include "test_mcxcombobox.moc"
