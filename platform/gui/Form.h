#pragma once

#include "platform/gui/Ui.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// The toolkit's cancel result: every ending of a dialog other than a result set by code.
inline constexpr int CancelResult = 2;

// What a control of a form's design carries beside the toolkit's own properties. The
// framework's controls implement it; a component without it reads as Tag 0, no hint and no
// required mark.
class ComponentProps {
public:
    virtual QString className() const = 0;
    virtual int tag() const = 0;
    virtual QString hint() const = 0;
    virtual bool shadow() const = 0; // the drop-shadow style, the edit form's required mark

protected:
    ~ComponentProps() = default;
};

// One entry of a form's component registry.
class Component {
public:
    Component(QString className, QString name, QObject* object, const ComponentProps* props)
        : className_(std::move(className)), name_(std::move(name)), object_(object), props_(props) {
    }

    const QString& className() const { return className_; }
    // The component's Name: the object's name while it has one.
    QString name() const;
    QObject* object() const { return object_; } // null for a component that is no QObject
    int tag() const { return hasProps() ? props_->tag() : 0; }
    QString hint() const { return hasProps() ? props_->hint() : QString(); }
    bool shadow() const { return hasProps() && props_->shadow(); }

    // The component as one of the control classes, or null. The bound kinds derive from none
    // of each other, so this tells them apart.
    template <class T> T* as() const { return qobject_cast<T*>(object_.data()); }

private:
    // The props belong to the object; once it is gone they are too.
    bool hasProps() const { return props_ && object_; }

    QString className_;
    QString name_;
    QPointer<QObject> object_;
    const ComponentProps* props_;
};

// Every window of the program: a dialog with an ordered component registry, a modal result,
// default and cancel buttons, and the creation, show and close handlers.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* owner = nullptr);
    ~Form() override;

    // Components in design order: each constructor registers its own after its base's, so
    // the base forms' components come first.
    const std::vector<Component>& components() const { return components_; }
    // Found by Name without regard to case; null when there is none.
    const Component* findComponent(const QString& name) const;
    // A control whose props are its own (the framework's controls): Name is its object name.
    template <class T> T* registerControl(T* control) {
        registerComponent(control, control->className(), control);
        return control;
    }
    void registerComponent(QObject* object, const QString& className,
                           const ComponentProps* props = nullptr);
    // A non-visual component that is no QObject, such as a query.
    void registerComponent(const QString& name, const QString& className);

    int tag() const { return tag_; }
    void setTag(int value) { tag_ = value; }

    // Setting a result other than 0 ends the dialog with it, as soon as the handler returns
    // to the event loop. Closing the window, reject() and Esc give CancelResult.
    void setModalResult(int result);
    int modalResult() const { return result(); }

    // Enter from a single-line control presses the default button, Esc the cancel button,
    // each only while it is visible and enabled.
    void setDefaultButton(QAbstractButton* button);
    QAbstractButton* defaultButton() const { return defaultButton_; }
    void setCancelButton(QAbstractButton* button);
    QAbstractButton* cancelButton() const { return cancelButton_; }

    // Placed in the centre of the screen when first shown (not when maximised).
    void setScreenCentred(bool centred) { screenCentred_ = centred; }

    // Runs FormCreate, guarded, once the most derived constructor has finished. createForm
    // does this; a form made another way calls it itself.
    void runFormCreate();

    // Handlers. FormShow runs once, when the form is first shown; FormClose when a shown form
    // ends. Errors they raise go to the default error box.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose() {}

    void done(int result) override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void centreOnScreen();

    std::vector<Component> components_;
    int tag_ = 0;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QAbstractButton> cancelButton_;
    bool screenCentred_ = false;
    bool shown_ = false;
    bool closing_ = false;
};

// Binds a handler to a control's signal the way the toolkit binds an event: an error it raises
// is shown in the default error box over the context's window and stops there, never in the
// event loop. Arguments of the signal are dropped.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection bindEvent(Sender* sender, Signal signal, QWidget* context,
                                  Handler handler) {
    return QObject::connect(sender, signal, context, [context, handler] {
        guarded(context->window(), [&handler] { handler(); });
    });
}

// Two-phase creation: the constructors build the components, then the most derived
// FormCreate runs (C++ does not dispatch to it from a base constructor).
template <class T, class... Args> std::unique_ptr<T> createForm(QWidget* owner, Args&&... args) {
    auto form = std::make_unique<T>(owner, std::forward<Args>(args)...);
    form->runFormCreate();
    return form;
}

} // namespace platform
