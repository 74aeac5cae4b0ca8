/*
 * The parent-only constructor delegates with an empty caption; both record TMLabel as the
 * control's class name.
 */
#include "MLabel.h"

using namespace Qt::StringLiterals;

namespace framework {

TMLabel::TMLabel(QWidget* parent) : TMLabel(QString(), parent) {}

TMLabel::TMLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent), McxControl(this, u"TMLabel"_s) {}

} // namespace framework
