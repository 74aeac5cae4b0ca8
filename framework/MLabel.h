#pragma once

#include "McxControl.h"

#include <QLabel>

namespace framework {

// The label. setFocusControl names the control it labels (buddy and accessible name).
class TMLabel : public QLabel, public McxControl {
    Q_OBJECT
public:
    explicit TMLabel(QWidget* parent = nullptr);
    TMLabel(const QString& caption, QWidget* parent);

    void setFocusControl(QWidget* control) { pairLabel(this, control); }

    QString MFld;
};

} // namespace framework
