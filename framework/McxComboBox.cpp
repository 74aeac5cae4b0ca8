#include "McxComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace framework {

TMcxComboBox::TMcxComboBox(QWidget* parent)
    : QComboBox(parent), McxControl(this, u"TMcxComboBox"_s) {
    setEditable(true);
    editorReplaced();
    connect(this, &QComboBox::currentTextChanged, this, &TMcxComboBox::changed);
}

void TMcxComboBox::setFixedList(bool fixed) {
    if (fixed == fixedList())
        return;
    const QString name = accessibleName();
    QLineEdit* dropped = fixed ? lineEdit() : nullptr;
    setEditable(!fixed);
    // The box would delete its dropped editor only later; a focus given to the box meanwhile
    // (a form shown at once) would vanish with it.
    delete dropped;
    editorReplaced();
    if (!name.isEmpty())
        setAccessibleNameOf(this, name);
}

void TMcxComboBox::editorReplaced() {
    // Typed text is a value, never a new item of the list.
    setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* editor = lineEdit())
        editor->setReadOnly(readOnly_);
}

void TMcxComboBox::setText(const QString& text) {
    if (isEditable()) {
        const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            setCurrentIndex(index);
        setEditText(text);
        return;
    }
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TMcxComboBox::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (QLineEdit* editor = lineEdit())
        editor->setReadOnly(readOnly);
}

void TMcxComboBox::showPopup() {
    if (!readOnly_)
        QComboBox::showPopup();
}

void TMcxComboBox::keyPressEvent(QKeyEvent* event) {
    // A read-only box lets no key choose another item.
    if (readOnly_) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_F4:
            event->accept();
            return;
        default:
            // A fixed list jumps to the item a typed letter begins (the editable box's own
            // editor is read-only and takes no text).
            if (!isEditable() && !event->text().isEmpty() && event->text().front().isPrint()) {
                event->accept();
                return;
            }
            break;
        }
    }
    QComboBox::keyPressEvent(event);
}

void TMcxComboBox::wheelEvent(QWheelEvent* event) {
    if (readOnly_)
        return;
    QComboBox::wheelEvent(event);
}

} // namespace framework
