/*
 * Panels start raised with a border; setBorder toggles only the shape, keeping the raised shadow
 * and 1-pixel line.
 */
#include "MPanel.h"

using namespace Qt::StringLiterals;

namespace framework {

TMPanel::TMPanel(QWidget* parent) : QFrame(parent), McxControl(this, u"TMPanel"_s) {
    setBorder(true);
}

void TMPanel::setBorder(bool on) {
    setFrameShape(on ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
}

} // namespace framework
