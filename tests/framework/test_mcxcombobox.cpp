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
    void readOnlyKeepsTheChoice();
};

void TestMcxComboBox::freeTextTakesAnyText() {
    TMcxComboBox combo;
    combo.addItems({u"张三"_s, u"李四"_s});
    QVERIFY(!combo.fixedList());
    QSignalSpy changed(&combo, &TMcxComboBox::changed);
    combo.setText(u"王五"_s);
    QCOMPARE(combo.text(), u"王五"_s);
    combo.setText(u"李四"_s);
    QCOMPARE(combo.currentIndex(), 1);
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
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), u"typed"_s);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    QCOMPARE(combo.text(), u"typed"_s);
    QCOMPARE(combo.count(), 1);
}

void TestMcxComboBox::readOnlyKeepsTheChoice() {
    TMcxComboBox combo;
    combo.addItems({u"a"_s, u"b"_s});
    combo.setCurrentIndex(0);
    combo.setReadOnly(true);
    combo.show();
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClicks(combo.lineEdit(), u"x"_s);
    combo.showPopup();
    QCOMPARE(combo.text(), u"a"_s);
    QVERIFY(!combo.view()->isVisible());
}

QTEST_MAIN(TestMcxComboBox)
#include "test_mcxcombobox.moc"
