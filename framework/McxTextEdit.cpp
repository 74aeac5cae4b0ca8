/*
 * Single-line editor that re-emits each textChanged, whether from typing or from code, as
 * changed().
 */
#include "McxTextEdit.h"

using namespace Qt::StringLiterals;

namespace framework {

TMcxTextEdit::TMcxTextEdit(QWidget* parent)
    : QLineEdit(parent), McxControl(this, u"TMcxTextEdit"_s) {
    connect(this, &QLineEdit::textChanged, this, &TMcxTextEdit::changed);
}

} // namespace framework
