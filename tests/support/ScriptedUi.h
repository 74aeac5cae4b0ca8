#pragma once

#include "platform/gui/Ui.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace testsupport {

// A UiServices for tests: the test queues the prompts it expects, in order, with the answers
// to give. A prompt that was not expected next, or differs, fails the running test; verifyDone
// fails when an expected prompt never came. Installs itself while it lives.
class ScriptedUi final : public platform::UiServices {
public:
    ScriptedUi();
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    void expectInformation(const QString& text);
    void expectConfirm(const QString& text, bool answerYes);
    // A raw message box with these texts and exactly these RawBoxFlags (buttons and icon).
    void expectRawBox(const QString& text, const QString& title, int flags,
                      int answer = platform::RawBoxResultOk);
    // An error box whose message contains the given text.
    void expectError(const QString& substring);
    // A form shown modally: it is shown (so its show handler runs), the step works on it and
    // may end it; the result is the form's, or 2 when the step left it open.
    void expectModal(std::function<void(QDialog&)> step);
    // The same, failing unless the form is a T.
    template <class T> void expectModalOf(std::function<void(T&)> step) {
        expectModal([this, step = std::move(step)](QDialog& form) {
            if (auto* typed = dynamic_cast<T*>(&form))
                step(*typed);
            else
                failHere(QStringLiteral("modal form of an unexpected class"));
        });
    }

    // The save-file dialog, answered with path (empty: the user cancelled).
    void expectSaveFile(const QString& path);
    // The print dialog, answered by printing to the PDF file pdfPath (empty: cancelled).
    void expectPrint(const QString& pdfPath);

    // Fails (and returns false) when expected prompts are left over or something failed.
    bool verifyDone();

    const QStringList& errors() const { return errors_; } // every error box shown, in order
    const QStringList& failures() const { return failures_; }
    const QStringList& informations() const { return informations_; }

    // UiServices
    int execModal(QDialog& form) override;
    void information(QWidget* parent, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    int rawMessageBox(QWidget* parent, const QString& text, const QString& title,
                      int flags) override;
    void showError(QWidget* parent, const QString& message) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestedName,
                           const QString& filter) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;

private:
    enum class Kind { Information, Confirm, RawBox, Error, Modal, SaveFile, Print };
    struct Expected {
        Kind kind;
        QString text;
        QString title;
        int answer = 0;
        int flags = 0;
        std::function<void(QDialog&)> step;
    };

    static QString kindName(Kind kind);
    static void fail(const QString& message);
    // The next expectation when it is of this kind; otherwise records a failure.
    bool take(Kind kind, const QString& what, Expected& out);
    void failHere(const QString& message);

    std::deque<Expected> queue_;
    QStringList errors_;
    QStringList informations_;
    QStringList failures_;
};

} // namespace testsupport
