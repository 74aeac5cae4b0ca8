/*
 * Implements the dialog base that every window of the program uses: a component registry looked up
 * by name without regard to case, a modal result that ends the dialog, Enter and Esc routed to the
 * default and cancel buttons, centring on the screen, and the guarded FormCreate, FormShow and
 * FormClose handlers. done is the common exit: reject and a non-zero setModalResult both reach it,
 * so FormClose runs there once for each ending of a visible form. showEvent runs FormShow only on
 * the first show that is not spontaneous.
 */
#include "platform/gui/Form.h"

#include "platform/gui/Ui.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

namespace platform {

QString Component::name() const {
    // A live object with a name wins; otherwise the name stored at registration, which is all a
    // non-QObject component has.
    if (object_ && !object_->objectName().isEmpty())
        return object_->objectName();
    return name_;
}

Form::Form(QWidget* owner) : QDialog(owner) {}

Form::~Form() = default;

const Component* Form::findComponent(const QString& name) const {
    // Searched in design order, so with duplicate names the earlier-registered component is
    // returned.
    for (const Component& component : components_) {
        if (component.name().compare(name, Qt::CaseInsensitive) == 0)
            return &component;
    }
    return nullptr;
}

void Form::registerComponent(QObject* object, const QString& className,
                             const ComponentProps* props) {
    components_.emplace_back(className, object->objectName(), object, props);
}

void Form::registerComponent(const QString& name, const QString& className) {
    components_.emplace_back(className, name, nullptr, nullptr);
}

void Form::setModalResult(int value) {
    // A result of 0 is only stored and does not close the form, so a handler can clear a result
    // set earlier.
    if (value == 0) {
        setResult(0);
        return;
    }
    done(value);
}

void Form::setDefaultButton(QAbstractButton* button) {
    defaultButton_ = button;
}

void Form::setCancelButton(QAbstractButton* button) {
    cancelButton_ = button;
}

void Form::runFormCreate() {
    guarded(this, [this] { FormCreate(); });
}

void Form::done(int value) {
    // A hidden form skips FormClose; closing_ keeps a FormClose that itself calls done, reject or
    // setModalResult from running FormClose a second time.
    if (isVisible() && !closing_) {
        closing_ = true;
        guarded(this, [this] { FormClose(); });
        closing_ = false;
    }
    QDialog::done(value);
}

void Form::reject() {
    done(CancelResult);
}

void Form::setVisible(bool visible) {
    // Only the change from hidden to visible centres, and it happens before the base shows the
    // window, so a form that is already visible is never moved.
    if (visible && !isVisible() && screenCentred_ && !(windowState() & Qt::WindowMaximized))
        centreOnScreen();
    QDialog::setVisible(visible);
}

void Form::centreOnScreen() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // With an available area of 0,0 to 1920x1040 the centre is (959,519); a 400x300 form then
    // moves to (759,369).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window is no new showing.
    if (event->spontaneous() || shown_)
        return;
    shown_ = true;
    guarded(this, [this] { FormShow(); });
}

namespace {

bool pressable(QAbstractButton* button, const QWidget* form) {
    // isVisibleTo ignores whether the form itself is showing yet, so a button on a hidden page
    // does not count but one on a form still being shown does.
    return button && button->isVisibleTo(form) && button->isEnabled();
}

} // namespace

void Form::keyPressEvent(QKeyEvent* event) {
    // Keys reach the form only when the focused control did not take them, so a drop-down
    // list or a calendar popup keeps its own Enter and Esc.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (pressable(defaultButton_, this))
            defaultButton_->click();
        // Accepted even when no button could be pressed, so the key goes no further.
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        if (pressable(cancelButton_, this))
            cancelButton_->click();
        event->accept();
        return;
    }
    // Past QDialog's own Enter and Esc handling on purpose.
    QWidget::keyPressEvent(event);
}

} // namespace platform
