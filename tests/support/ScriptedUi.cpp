/*
 * Answers the application's prompts from a queue that the test fills in advance, in the order the
 * prompts are expected. Each prompt method asks take() for the front expectation. An empty queue
 * or a prompt of the wrong kind is recorded in failures_ and reported through QTest. Otherwise the
 * entry is consumed, and its text, answer, flags or step decide the reply. The object is the
 * installed UI from construction to destruction, and verifyDone() reports whatever is left in the
 * queue.
 */
#include "ScriptedUi.h"

#include "platform/gui/Form.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace testsupport {

ScriptedUi::ScriptedUi() {
    platform::setUi(this);
}

ScriptedUi::~ScriptedUi() {
    platform::setUi(nullptr);
}

void ScriptedUi::expectInformation(const QString& text) {
    queue_.push_back({Kind::Information, text, {}, 0, 0, {}});
}

void ScriptedUi::expectConfirm(const QString& text, bool answerYes) {
    queue_.push_back({Kind::Confirm, text, {}, answerYes ? 1 : 0, 0, {}});
}

void ScriptedUi::expectRawBox(const QString& text, const QString& title, int flags, int answer) {
    queue_.push_back({Kind::RawBox, text, title, answer, flags, {}});
}

void ScriptedUi::expectError(const QString& substring) {
    queue_.push_back({Kind::Error, substring, {}, 0, 0, {}});
}

void ScriptedUi::expectModal(std::function<void(QDialog&)> step) {
    queue_.push_back({Kind::Modal, {}, {}, 0, 0, std::move(step)});
}

void ScriptedUi::expectSaveFile(const QString& path) {
    queue_.push_back({Kind::SaveFile, path, {}, 0, 0, {}});
}

void ScriptedUi::expectPrint(const QString& pdfPath) {
    queue_.push_back({Kind::Print, pdfPath, {}, 0, 0, {}});
}

bool ScriptedUi::verifyDone() {
    // Each leftover becomes a failure, so the result is false whenever anything was left over,
    // even if no prompt went wrong.
    for (const Expected& left : queue_)
        failHere(u"expected %1 never came: %2"_s.arg(kindName(left.kind), left.text));
    queue_.clear();
    return failures_.isEmpty();
}

QString ScriptedUi::kindName(Kind kind) {
    switch (kind) {
    case Kind::Information:
        return u"information box"_s;
    case Kind::Confirm:
        return u"confirmation box"_s;
    case Kind::RawBox:
        return u"raw message box"_s;
    case Kind::Error:
        return u"error box"_s;
    case Kind::Modal:
        return u"modal form"_s;
    case Kind::SaveFile:
        return u"save-file dialog"_s;
    case Kind::Print:
        return u"print dialog"_s;
    }
    return {};
}

void ScriptedUi::fail(const QString& message) {
    // The failure is reported at this file's location rather than the test's, so the message has
    // to say what went wrong.
    QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
}

void ScriptedUi::failHere(const QString& message) {
    // The message is kept in failures_ as well, so verifyDone() and failures() still see it after
    // qFail.
    failures_.append(message);
    fail(message);
}

bool ScriptedUi::take(Kind kind, const QString& what, Expected& out) {
    if (queue_.empty()) {
        failHere(u"unexpected %1: %2"_s.arg(kindName(kind), what));
        return false;
    }
    // On a wrong kind, the expectation stays at the front. A later prompt of its kind can still
    // take it, and verifyDone() reports it if none does.
    if (queue_.front().kind != kind) {
        failHere(u"expected %1 but got %2: %3"_s.arg(kindName(queue_.front().kind), kindName(kind),
                                                     what));
        return false;
    }
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

int ScriptedUi::execModal(QDialog& form) {
    Expected expected;
    if (!take(Kind::Modal, form.windowTitle(), expected))
        return platform::CancelResult;
    // The form is shown and given one round of events first, so its show handlers have run before
    // the step touches it.
    form.show();
    QCoreApplication::processEvents();
    if (expected.step)
        expected.step(form);
    // A second round lets any close the step queued take effect before visibility is checked. A
    // form still open is rejected and counts as cancelled.
    QCoreApplication::processEvents();
    if (form.isVisible()) {
        form.reject();
        return platform::CancelResult;
    }
    return form.result();
}

void ScriptedUi::information(QWidget*, const QString& text) {
    // The text is recorded before matching, so informations() lists even a box that nobody
    // expected.
    informations_.append(text);
    Expected expected;
    if (take(Kind::Information, text, expected) && expected.text != text)
        failHere(u"information box: expected \"%1\", got \"%2\""_s.arg(expected.text, text));
}

bool ScriptedUi::confirm(QWidget*, const QString& text) {
    Expected expected;
    if (!take(Kind::Confirm, text, expected))
        return false;
    if (expected.text != text) {
        failHere(u"confirmation box: expected \"%1\", got \"%2\""_s.arg(expected.text, text));
        // A confirmation with other wording is answered no.
        return false;
    }
    return expected.answer != 0;
}

int ScriptedUi::rawMessageBox(QWidget*, const QString& text, const QString& title, int flags) {
    Expected expected;
    // An unexpected raw box is answered OK so the code under test can carry on.
    if (!take(Kind::RawBox, text, expected))
        return platform::RawBoxResultOk;
    if (expected.text != text || expected.title != title)
        failHere(u"raw box: expected \"%1\"/\"%2\", got \"%3\"/\"%4\""_s.arg(
            expected.text, expected.title, text, title));
    else if (expected.flags != flags)
        failHere(u"raw box \"%1\": expected flags 0x%2, got 0x%3"_s.arg(
            text, QString::number(expected.flags, 16), QString::number(flags, 16)));
    // The queued answer is given even when the texts or flags differ, so the scripted run
    // continues.
    return expected.answer;
}

void ScriptedUi::showError(QWidget*, const QString& message) {
    errors_.append(message);
    Expected expected;
    // Error boxes match by substring. For example, an expectation of 'cannot be read' accepts
    // 'x.mdb cannot be read: no such file'.
    if (take(Kind::Error, message, expected) && !message.contains(expected.text))
        failHere(
            u"error box: expected a message with \"%1\", got \"%2\""_s.arg(expected.text, message));
}

QString ScriptedUi::chooseSaveFile(QWidget*, const QString& caption, const QString&,
                                   const QString&) {
    Expected expected;
    if (!take(Kind::SaveFile, caption, expected))
        return {};
    // Returns the queued path, or an empty one when the test scripted a cancel or the dialog was
    // not expected.
    return expected.text;
}

bool ScriptedUi::choosePrinter(QWidget*, QPrinter& printer) {
    Expected expected;
    // An empty path means the user cancelled. Otherwise the output goes to a PDF file, which the
    // test can inspect without a printer.
    if (!take(Kind::Print, printer.docName(), expected) || expected.text.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(expected.text);
    return true;
}

} // namespace testsupport
