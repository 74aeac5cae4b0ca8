/*
 * Carries the extras each control adds to its toolkit widget, keeping a pointer to that widget to
 * apply them. The free functions set accessible names on a control and on its focus proxy, and
 * pair labels with controls.
 */
#include "McxControl.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace framework {

McxControl::McxControl(QWidget* self, QString className)
    : self_(self), className_(std::move(className)) {}

void McxControl::setHint(const QString& text) {
    const QString previous = hint_;
    hint_ = text;
    self_->setToolTip(text);
    // A label's name, once paired, stays; a hint stands in only where there is none.
    if (self_->accessibleName().isEmpty() || self_->accessibleName() == previous)
        setAccessibleNameOf(self_, text);
}

void McxControl::setShadow(bool on) {
    if (on == shadow_)
        return;
    shadow_ = on;
    if (!on) {
        // Setting no effect makes the widget delete its existing shadow.
        self_->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsDropShadowEffect(self_);
    effect->setBlurRadius(3);
    effect->setOffset(3, 3);
    effect->setColor(QColor(0, 0, 0, 150));
    self_->setGraphicsEffect(effect);
}

void McxControl::setButtonFaceBackground(bool on) {
    buttonFace_ = on;
    QPalette palette = self_->palette();
    // Colours come from the application palette, not the current one, so turning it off restores
    // the standard Base colour.
    const QPalette standard = QApplication::palette(self_);
    palette.setColor(QPalette::Base,
                     on ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    self_->setPalette(palette);
}

void setAccessibleNameOf(QWidget* control, const QString& name) {
    control->setAccessibleName(name);
    if (QWidget* proxy = control->focusProxy())
        proxy->setAccessibleName(name);
}

void pairLabel(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    QString name = label->text();
    // The mnemonic marker is dropped: a label "&Name" names the control "Name".
    name.remove(QLatin1Char('&'));
    setAccessibleNameOf(control, name);
}

} // namespace framework
