/*
 * Multi-line editor where Tab moves focus onward instead of typing a tab, and every text change is
 * re-emitted as changed().
 */
#include "McxMemo.h"

using namespace Qt::StringLiterals;

namespace framework {

TMcxMemo::TMcxMemo(QWidget* parent) : QPlainTextEdit(parent), McxControl(this, u"TMcxMemo"_s) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TMcxMemo::changed);
}

} // namespace framework
