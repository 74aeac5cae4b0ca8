#pragma once

#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QMessageBox;
class QPrinter;
class QWidget;

namespace platform {

// Flags of the raw system message box, as the old desktop API numbers them.
enum RawBoxFlags { RawBoxOk = 0x0, RawBoxOkCancel = 0x1, RawBoxYesNo = 0x4, RawBoxIconNone = 0x0 };
enum RawBoxResult {
    RawBoxResultOk = 1,
    RawBoxResultCancel = 2,
    RawBoxResultYes = 6,
    RawBoxResultNo = 7
};

// Everything modal goes through this one interface: the program installs the Qt one, tests
// install a scripted one that answers in order.
class UiServices {
public:
    virtual ~UiServices() = default;
    // Shows the form modally and returns its integer result (2 when it was closed).
    virtual int execModal(QDialog& form) = 0;
    // The simple information box, one OK button, titled with the application title.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // The confirmation box captioned "确认" with the buttons "是" and "否"; true for "是".
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // The same box with "否" as its default button, for a question where an Enter meant for
    // something else (a scanner's burst of keys) must not answer "是".
    virtual bool confirmNoByDefault(QWidget* parent, const QString& text);
    // The raw system message box: text, title and RawBoxFlags; returns a RawBoxResult.
    virtual int rawMessageBox(QWidget* parent, const QString& text, const QString& title,
                              int flags) = 0;
    // The default error box: an error no handler caught.
    virtual void showError(QWidget* parent, const QString& message) = 0;
    // The file dialog for a new file: the path chosen, empty when the user cancelled.
    // suggestedName: the file name offered; filter: e.g. "CSV (*.csv)".
    virtual QString chooseSaveFile(QWidget* parent, const QString& caption,
                                   const QString& suggestedName, const QString& filter);
    // The print dialog on printer (a printer or a PDF file): true when the user chose to print.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer);
};

UiServices& ui();
// Installs a replacement (nullptr restores the Qt one). The caller keeps ownership.
void setUi(UiServices* replacement);

// The application title: names the taskbar entry, the shortcut and the information boxes.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// Runs a handler as the toolkit would from an event: an error it raises is shown in the
// default error box and stops it there. Returns false when it raised.
bool guarded(QWidget* parent, const std::function<void()>& handler);

// The boxes the Qt services show, built apart from showing them so their texts, buttons and
// icons can be looked at without running them.
std::unique_ptr<QMessageBox> makeInformationBox(QWidget* parent, const QString& text);
// The "是" button has the yes role, "否" the no role; closing the box counts as "否".
std::unique_ptr<QMessageBox> makeConfirmBox(QWidget* parent, const QString& text,
                                            bool noByDefault = false);
std::unique_ptr<QMessageBox> makeRawBox(QWidget* parent, const QString& text, const QString& title,
                                        int flags);
std::unique_ptr<QMessageBox> makeErrorBox(QWidget* parent, const QString& message);

} // namespace platform
