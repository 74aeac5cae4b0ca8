/*
 * Qt Test cases for how the platform layer builds its Qt message boxes and for its guarded handler
 * runner. The confirm box has the caption 确认 and 是 and 否 buttons with Yes and No roles, and Esc
 * always answers 否. Information and error boxes carry the application title set in init and one
 * button, the error box also a critical icon. The raw box takes its first text as the body and its
 * second as the title, with one or two buttons depending on the flags. guarded returns false and
 * shows the error for a data-layer error or a standard exception, and true when nothing is thrown.
 */
#include "platform/data/DbError.h"
#include "platform/gui/Ui.h"
#include "support/ScriptedUi.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The Qt message boxes as the program builds them, and the guard around handlers.
class TestUi : public QObject {
    Q_OBJECT

private slots:
    // Runs before each case, so every box built below takes this title.
    void init() { platform::setApplicationTitle(u"图书Quillet"_s); }
    void confirmBoxCaptionAndButtons();
    void informationBox();
    void errorBox();
    void rawBox_data();
    void rawBox();
    void guardedShowsTheErrorAndStops_data();
    void guardedShowsTheErrorAndStops();
    void guardedPassesWhenNothingRaises();
};

namespace {

// Collects the caption of each button the box holds, in the order buttons() lists them.
QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts.append(button->text());
    return texts;
}

} // namespace

void TestUi::confirmBoxCaptionAndButtons() {
    auto box = platform::makeConfirmBox(nullptr, u"确定删除【A1】吗？"_s);
    QCOMPARE(box->windowTitle(), u"确认"_s);
    QCOMPARE(box->text(), u"确定删除【A1】吗？"_s);
    QStringList texts = buttonTexts(*box);
    // Sorted so the comparison does not depend on the order buttons() returns.
    texts.sort();
    QCOMPARE(texts, (QStringList{u"否"_s, u"是"_s}));
    for (QAbstractButton* button : box->buttons()) {
        const auto role = box->buttonRole(button);
        // Each button's role must match its caption, so code that reads the role reads the same
        // answer the user sees.
        QCOMPARE(role, button->text() == u"是"_s ? QMessageBox::YesRole : QMessageBox::NoRole);
    }
    // Closing the box must not count as "是".
    QCOMPARE(box->escapeButton()->text(), u"否"_s);
    QCOMPARE(box->defaultButton()->text(), u"是"_s);
    // A question a stray Enter must not answer "是" to.
    auto careful = platform::makeConfirmBox(nullptr, u"仍然借出吗？"_s, true);
    QCOMPARE(careful->defaultButton()->text(), u"否"_s);
    QCOMPARE(careful->escapeButton()->text(), u"否"_s);
}

void TestUi::informationBox() {
    auto box = platform::makeInformationBox(nullptr, u"名称不能为空！"_s);
    QCOMPARE(box->windowTitle(), u"图书Quillet"_s);
    QCOMPARE(box->text(), u"名称不能为空！"_s);
    QCOMPARE(box->buttons().size(), 1);
}

void TestUi::errorBox() {
    auto box = platform::makeErrorBox(nullptr, u"no such column: x"_s);
    QCOMPARE(box->windowTitle(), u"图书Quillet"_s);
    QCOMPARE(box->text(), u"no such column: x"_s);
    // An error box shows the critical icon, which an information box does not have to.
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->buttons().size(), 1);
}

void TestUi::rawBox_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("buttons");
    QTest::newRow("ok") << int(platform::RawBoxOk) << 1;
    QTest::newRow("ok and cancel") << int(platform::RawBoxOkCancel) << 2;
    QTest::newRow("yes and no") << int(platform::RawBoxYesNo) << 2;
}

void TestUi::rawBox() {
    QFETCH(int, flags);
    QFETCH(int, buttons);
    // The start-up failure puts the sentence in the title and the word in the body.
    auto box = platform::makeRawBox(nullptr, u"提示"_s, u"无法找到数据库，系统将关闭！"_s, flags);
    // The first text is the body and the second the title.
    QCOMPARE(box->text(), u"提示"_s);
    QCOMPARE(box->windowTitle(), u"无法找到数据库，系统将关闭！"_s);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    // RawBoxOk gives one button, while RawBoxOkCancel and RawBoxYesNo give two each.
    QCOMPARE(box->buttons().size(), buttons);
}

void TestUi::guardedShowsTheErrorAndStops_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // Kind 0 throws platform::DbError and kind 1 throws std::runtime_error, both carrying the same
    // message.
    QTest::newRow("data-layer error") << 0 << u"字段 x 不存在"_s;
    QTest::newRow("standard exception") << 1 << u"bad thing"_s;
}

void TestUi::guardedShowsTheErrorAndStops() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    testsupport::ScriptedUi ui;
    ui.expectError(message);
    // The handler's exception is caught inside guarded, shown through the scripted UI, and
    // reported as false.
    const bool ok = platform::guarded(nullptr, [&] {
        if (kind == 0)
            throw platform::DbError(message);
        throw std::runtime_error(message.toStdString());
    });
    QVERIFY(!ok);
    QCOMPARE(ui.errors(), QStringList{message});
    QVERIFY(ui.verifyDone());
}

void TestUi::guardedPassesWhenNothingRaises() {
    testsupport::ScriptedUi ui;
    int runs = 0;
    // true when the handler returns normally, and it runs exactly once.
    QVERIFY(platform::guarded(nullptr, [&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(ui.errors().isEmpty());
    QVERIFY(ui.verifyDone());
}

QTEST_MAIN(TestUi)
#include "test_ui.moc"
