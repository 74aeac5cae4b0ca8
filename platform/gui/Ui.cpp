/*
 * Implements the modal services with Qt message boxes and dialogs, plus a process-wide switch
 * between the built-in Qt services and an installed replacement. Every box is built by a make
 * function on top of makeBox, and the QtUi methods only run it and read the clicked button, so a
 * built box can be inspected without showing it. ui() returns the replacement from setUi when one
 * is set, otherwise the static qtUi. guarded sends any exception to whichever services ui()
 * returns at that moment, and the stored application title captions the information and error
 * boxes.
 */
#include "platform/gui/Ui.h"

#include "platform/data/DbError.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <exception>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The word the system's OK buttons carry on a Simplified Chinese desktop.
QString okText() {
    return u"确定"_s;
}

std::unique_ptr<QMessageBox> makeBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(icon);
    box->setWindowTitle(title);
    box->setText(text);
    // Plain text, so a message holding angle brackets or ampersands shows them literally instead
    // of being taken as rich text.
    box->setTextFormat(Qt::PlainText);
    return box;
}

// The single button is both default and escape, so Enter and Escape both end the box on it.
void addOk(QMessageBox& box) {
    QPushButton* ok = box.addButton(okText(), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
}

class QtUi final : public UiServices {
public:
    int execModal(QDialog& form) override { return form.exec(); }

    void information(QWidget* parent, const QString& text) override {
        makeInformationBox(parent, text)->exec();
    }

    bool confirm(QWidget* parent, const QString& text) override {
        return answeredYes(*makeConfirmBox(parent, text));
    }

    bool confirmNoByDefault(QWidget* parent, const QString& text) override {
        return answeredYes(*makeConfirmBox(parent, text, true));
    }

    // Decides by the clicked button's role, not by exec's return value, which is opaque once
    // custom buttons are added; a box closed with no button clicked counts as not yes.
    static bool answeredYes(QMessageBox& box) {
        box.exec();
        return box.clickedButton() != nullptr &&
               box.buttonRole(box.clickedButton()) == QMessageBox::YesRole;
    }

    int rawMessageBox(QWidget* parent, const QString& text, const QString& title,
                      int flags) override {
        auto box = makeRawBox(parent, text, title, flags);
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        // With no button clicked, a Yes/No box reports No and every other kind reports Cancel;
        // e.g. flags 0x4 gives RawBoxResultNo (7). Otherwise the number comes from the rawResult
        // property that makeRawBox attached.
        if (!clicked)
            return (flags & 0xF) == RawBoxYesNo ? RawBoxResultNo : RawBoxResultCancel;
        return clicked->property("rawResult").toInt();
    }

    void showError(QWidget* parent, const QString& message) override {
        makeErrorBox(parent, message)->exec();
    }

    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestedName,
                           const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, suggestedName, filter);
    }

    bool choosePrinter(QWidget* parent, QPrinter& printer) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

// The built-in services, used whenever no replacement is installed.
QtUi qtUi;
// The replacement installed by setUi; it is not owned here.
UiServices* current = nullptr;
QString title;

} // namespace

// A replacement that does not override this answers exactly as its confirm does.
bool UiServices::confirmNoByDefault(QWidget* parent, const QString& text) {
    return confirm(parent, text);
}

// An empty path reads as a cancelled dialog.
QString UiServices::chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) {
    return {};
}

bool UiServices::choosePrinter(QWidget*, QPrinter&) {
    return false;
}

UiServices& ui() {
    return current ? *current : qtUi;
}

void setUi(UiServices* replacement) {
    current = replacement;
}

QString applicationTitle() {
    return title;
}

void setApplicationTitle(const QString& value) {
    title = value;
}

// DbError is caught before std::exception so its own message() is shown; anything else gets a
// fixed fallback text.
bool guarded(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const DbError& e) {
        ui().showError(parent, e.message());
    } catch (const std::exception& e) {
        ui().showError(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ui().showError(parent, u"未知错误"_s);
    }
    return false;
}

std::unique_ptr<QMessageBox> makeInformationBox(QWidget* parent, const QString& text) {
    auto box = makeBox(parent, QMessageBox::NoIcon, applicationTitle(), text);
    addOk(*box);
    return box;
}

std::unique_ptr<QMessageBox> makeConfirmBox(QWidget* parent, const QString& text,
                                            bool noByDefault) {
    auto box = makeBox(parent, QMessageBox::Question, u"确认"_s, text);
    QPushButton* yes = box->addButton(u"是"_s, QMessageBox::YesRole);
    QPushButton* no = box->addButton(u"否"_s, QMessageBox::NoRole);
    box->setDefaultButton(noByDefault ? no : yes);
    // Escape always answers no, even when yes is the default button.
    box->setEscapeButton(no);
    return box;
}

std::unique_ptr<QMessageBox> makeRawBox(QWidget* parent, const QString& text, const QString& title,
                                        int flags) {
    auto box = makeBox(parent, QMessageBox::NoIcon, title, text);
    // Each button remembers the number the old API returns for it.
    const auto add = [&box](const QString& caption, QMessageBox::ButtonRole role, int result) {
        QPushButton* button = box->addButton(caption, role);
        button->setProperty("rawResult", result);
        return button;
    };
    // Only the low four bits pick the buttons, so other flag bits never change them; e.g. 0x1
    // gives OK and Cancel, and 0x0 or any unknown value gives a single OK.
    switch (flags & 0xF) {
    case RawBoxYesNo: {
        box->setDefaultButton(add(u"是"_s, QMessageBox::YesRole, RawBoxResultYes));
        add(u"否"_s, QMessageBox::NoRole, RawBoxResultNo);
        break;
    }
    case RawBoxOkCancel: {
        box->setDefaultButton(add(okText(), QMessageBox::AcceptRole, RawBoxResultOk));
        box->setEscapeButton(add(u"取消"_s, QMessageBox::RejectRole, RawBoxResultCancel));
        break;
    }
    default: {
        QPushButton* ok = add(okText(), QMessageBox::AcceptRole, RawBoxResultOk);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        break;
    }
    }
    return box;
}

std::unique_ptr<QMessageBox> makeErrorBox(QWidget* parent, const QString& message) {
    auto box = makeBox(parent, QMessageBox::Critical, applicationTitle(), message);
    addOk(*box);
    return box;
}

} // namespace platform
