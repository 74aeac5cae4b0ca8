#pragma once

#include "platform/gui/Form.h"

#include <QFont>
#include <QString>

namespace framework {

// "宋体" where it is installed, otherwise the nearest installed Chinese face; 16 pixels high.
QFont formFont();

// Look and placement of every window: button-face background, the form font, centred on the
// screen, 870 x 480 unless the concrete form sets its own size.
class TfrmBase : public platform::Form {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* owner = nullptr);

protected:
    // Creates a control of the design on parent with its Name and registers it, so the
    // registry follows the order of the constructors' calls.
    template <class T> T* add(const QString& name, QWidget* parent) {
        auto* control = new T(parent);
        control->setObjectName(name);
        return registerControl(control);
    }
};

} // namespace framework
