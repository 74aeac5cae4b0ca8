#pragma once

#include "McxControl.h"

#include <QFrame>

namespace framework {

// The panel: a raised frame that holds other controls. setBorder(false) flattens it.
class TMPanel : public QFrame, public McxControl {
    Q_OBJECT
public:
    explicit TMPanel(QWidget* parent = nullptr);
    void setBorder(bool on);
};

} // namespace framework
