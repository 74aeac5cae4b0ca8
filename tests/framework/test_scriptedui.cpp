/*
 * Qt Test cases for the scripted UI used by the GUI tests. Expectations are queued with
 * expectConfirm, expectRawBox, expectError, expectInformation or expectModal, and calls through
 * platform::ui() then consume them in order and return the scripted answers. A prompt that was not
 * queued, a different text, or different raw box buttons count as a failure listed by failures().
 * verifyDone fails while an expectation is still left unused. The failing cases use QEXPECT_FAIL
 * with Continue, so the reported failure is expected and the test goes on to check failures().
 */
#include "platform/gui/Form.h"
#include "support/ScriptedUi.h"

#include <QDialog>
#include <QTest>

using namespace Qt::StringLiterals;

// The scripted UI the GUI tests rely on: it answers in order and fails the test on a prompt
// it did not expect, on a different text, and when an expected prompt never came.
class TestScriptedUi : public QObject {
    Q_OBJECT

private slots:
    void answersInOrder();
    void modalStepEndsTheForm_data();
    void modalStepEndsTheForm();
    void unexpectedPromptFails();
    void differentTextFails();
    void otherRawBoxButtonsFail();
    void missingPromptFailsVerifyDone();
};

void TestScriptedUi::answersInOrder() {
    testsupport::ScriptedUi ui;
    // Queued in the same order as the calls below, and each call takes the next expectation.
    ui.expectConfirm(u"确定删除吗？"_s, false);
    ui.expectRawBox(u"提示"_s, u"标题"_s, platform::RawBoxOk, platform::RawBoxResultOk);
    ui.expectError(u"locked"_s);
    ui.expectInformation(u"好"_s);
    QVERIFY(!platform::ui().confirm(nullptr, u"确定删除吗？"_s));
    QCOMPARE(platform::ui().rawMessageBox(nullptr, u"提示"_s, u"标题"_s, platform::RawBoxOk),
             int(platform::RawBoxResultOk));
    // The expectation "locked" accepts the shown "database is locked", and errors() keeps the full
    // text.
    platform::ui().showError(nullptr, u"database is locked"_s);
    platform::ui().information(nullptr, u"好"_s);
    QCOMPARE(ui.errors(), QStringList{u"database is locked"_s});
    QVERIFY(ui.verifyDone());
}

void TestScriptedUi::modalStepEndsTheForm_data() {
    QTest::addColumn<int>("endWith"); // 0: the step leaves the form open
    QTest::addColumn<int>("result");
    // A step that sets 9 as the modal result ends the form with 9; with 0 the step leaves it open
    // and execModal gives CancelResult.
    QTest::newRow("ended by the step") << 9 << 9;
    QTest::newRow("left open") << 0 << platform::CancelResult;
}

void TestScriptedUi::modalStepEndsTheForm() {
    QFETCH(int, endWith);
    QFETCH(int, result);
    testsupport::ScriptedUi ui;
    platform::Form form;
    bool shownDuringStep = false;
    // The step runs while the dialog is on screen, which shownDuringStep records.
    ui.expectModal([&](QDialog& shown) {
        shownDuringStep = shown.isVisible();
        if (endWith)
            form.setModalResult(endWith);
    });
    QCOMPARE(platform::ui().execModal(form), result);
    QVERIFY(shownDuringStep);
    // Hidden after execModal returns, whether the step ended it or not.
    QVERIFY(!form.isVisible());
    QVERIFY(ui.verifyDone());
}

void TestScriptedUi::unexpectedPromptFails() {
    testsupport::ScriptedUi ui;
    QEXPECT_FAIL("", "an information box nobody expected", Continue);
    platform::ui().information(nullptr, u"surprise"_s);
    QCOMPARE(ui.failures().size(), 1);
}

void TestScriptedUi::differentTextFails() {
    testsupport::ScriptedUi ui;
    ui.expectConfirm(u"确定删除【A】吗？"_s, true);
    QEXPECT_FAIL("", "the text differs", Continue);
    const bool answer = platform::ui().confirm(nullptr, u"确定删除【B】吗？"_s);
    QVERIFY(!answer); // a wrong prompt is never answered yes
    QCOMPARE(ui.failures().size(), 1);
}

void TestScriptedUi::otherRawBoxButtonsFail() {
    testsupport::ScriptedUi ui;
    ui.expectRawBox(u"提示"_s, u"标题"_s, platform::RawBoxOk);
    QEXPECT_FAIL("", "OK and Cancel where one OK was expected", Continue);
    // The buttons differ from the expected RawBoxOk while the texts match, so only the buttons
    // fail it.
    platform::ui().rawMessageBox(nullptr, u"提示"_s, u"标题"_s, platform::RawBoxOkCancel);
    QCOMPARE(ui.failures().size(), 1);
}

void TestScriptedUi::missingPromptFailsVerifyDone() {
    testsupport::ScriptedUi ui;
    ui.expectError(u"never shown"_s);
    QEXPECT_FAIL("", "the expected error box never came", Continue);
    // Kept in a variable so QEXPECT_FAIL covers the failure reported inside verifyDone before the
    // QVERIFY below.
    const bool done = ui.verifyDone();
    QVERIFY(!done);
}

QTEST_MAIN(TestScriptedUi)
#include "test_scriptedui.moc"
