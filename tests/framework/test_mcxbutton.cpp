/*
 * Qt Test cases for the framework's button and check box, each building its own widget and, where
 * an error box matters, its own ScriptedUi that must hold every expected prompt before the click.
 * A mouse click runs the handler and shows any exception it throws as an error box, while Click()
 * from code lets the exception escape to the caller. The check box cases check the state the
 * handler sees, the read-only switch, and the toggle action offered to screen readers.
 */
#include "framework/McxButton.h"
#include "framework/McxCheckBox.h"
#include "support/ScriptedUi.h"

#include <QAccessible>
#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;
using framework::TMcxButton;
using framework::TMcxCheckBox;

// Clicks: the user's runs the handler guarded, Click() from code lets its error through; the
// check box's click event and read-only switch.
class TestMcxButton : public QObject {
    Q_OBJECT

private slots:
    void userClickShowsTheHandlersError();
    void clickFromCodeLetsTheErrorThrough();
    void checkBoxClickRunsAfterTheChange();
    void readOnlyCheckBoxKeepsItsState();
    void checkBoxToggledByAScreenReaderIsClicked();
};

void TestMcxButton::userClickShowsTheHandlersError() {
    testsupport::ScriptedUi ui;
    // Queued before the click, because the error box is raised while mouseClick runs.
    ui.expectError(u"refused"_s);
    TMcxButton button(u"保存"_s, nullptr);
    int runs = 0;
    button.setOnClick([&runs] {
        ++runs;
        throw std::runtime_error("refused");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // One run, and the test goes on, so the thrown exception was caught and did not leave
    // mouseClick.
    QCOMPARE(runs, 1);
    QVERIFY(ui.verifyDone());
    QCOMPARE(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name), u"保存"_s);
}

void TestMcxButton::clickFromCodeLetsTheErrorThrough() {
    testsupport::ScriptedUi ui; // no error box expected
    TMcxButton button;
    button.setOnClick([] { throw std::runtime_error("refused"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, button.Click());
    QVERIFY(ui.verifyDone());
}

void TestMcxButton::checkBoxClickRunsAfterTheChange() {
    TMcxCheckBox box(u"停用"_s, nullptr);
    QList<bool> seen;
    box.setOnClick([&] { seen.append(box.isChecked()); });
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    // A click from code toggles it back; the recorded true, false shows the handler reads the new
    // state both times.
    box.click();
    QCOMPARE(seen, (QList<bool>{true, false}));
}

void TestMcxButton::readOnlyCheckBoxKeepsItsState() {
    TMcxCheckBox box(u"分组"_s, nullptr);
    box.setReadOnly(true);
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    // Space is the keyboard toggle, so both ways of clicking are refused while read-only.
    QTest::keyClick(&box, Qt::Key_Space);
    QVERIFY(!box.isChecked());
}

void TestMcxButton::checkBoxToggledByAScreenReaderIsClicked() {
    TMcxCheckBox box(u"未归还"_s, nullptr);
    QList<bool> seen;
    box.setOnClick([&] { seen.append(box.isChecked()); });
    box.show();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(reader && reader->actionInterface());
    QCOMPARE(reader->role(), QAccessible::CheckBox);
    QCOMPARE(reader->text(QAccessible::Name), u"未归还"_s);
    QVERIFY(reader->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    reader->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // One entry holding true: the accessibility toggle went through the same click path as the
    // mouse.
    QCOMPARE(seen, QList<bool>{true});
    QVERIFY(reader->state().checkable && reader->state().checked);
}

QTEST_MAIN(TestMcxButton)
#include "test_mcxbutton.moc"
