#include "McxDateEdit.h"

#include "TypedDate.h"
#include "platform/data/DateConv.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

namespace framework {

namespace {

QDateTime midnight(QDate value) {
    return value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime();
}

} // namespace

TMcxDateEdit::TMcxDateEdit(QWidget* parent)
    : QWidget(parent), McxControl(this, u"TMcxDateEdit"_s), edit_(new QLineEdit(this)),
      button_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);

    edit_->setMaxLength(12); // a date and a blank or two; a stored year past 9999 shows whole
    edit_->setPlaceholderText(QString());
    setFocusProxy(edit_);
    setFocusPolicy(edit_->focusPolicy());
    edit_->installEventFilter(this);

    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolTip(u"日历"_s);
    button_->setAccessibleName(u"日历"_s);
    button_->setFixedWidth(20);
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    connect(edit_, &QLineEdit::textEdited, this, &TMcxDateEdit::typed);
    connect(edit_, &QLineEdit::editingFinished, this, &TMcxDateEdit::finished);
    connect(button_, &QToolButton::clicked, this, &TMcxDateEdit::showCalendar);
}

TMcxDateEdit::~TMcxDateEdit() {
    // The inner editor loses its focus while the children are destroyed, after this object is
    // gone: its signals must not reach us then.
    disconnect(edit_, nullptr, this, nullptr);
    delete popup_;
}

QString TMcxDateEdit::text() const {
    return edit_->text();
}

void TMcxDateEdit::setDate(QDate value) {
    commit(midnight(value), true);
}

void TMcxDateEdit::setDateTime(const QDateTime& value) {
    commit(value, true);
}

void TMcxDateEdit::commit(const QDateTime& value, bool showText) {
    const QDateTime next = value.isValid() ? value : QDateTime();
    if (showText) {
        const QString shown = next.isValid() ? platform::formatDate(next.date()) : QString();
        if (edit_->text() != shown)
            edit_->setText(shown);
    }
    if (next.isValid() == value_.isValid() && (!next.isValid() || next == value_))
        return;
    value_ = next;
    emit changed();
}

void TMcxDateEdit::typed(const QString& text) {
    // The value follows the text as it is typed, so what depends on it (the latest return
    // date) follows too: a complete date takes effect at once, and while the text is no date
    // (half typed, or mistyped) there is no date. The text itself is left as typed.
    const auto value = parseTypedDate(text);
    if (!value)
        commit(QDateTime(), false);
    else if (*value != date() || isEmpty())
        commit(midnight(*value), false);
}

void TMcxDateEdit::finished() {
    takeTyped();
}

bool TMcxDateEdit::takeTyped() {
    const QString text = edit_->text();
    if (text.trimmed().isEmpty()) {
        commit(QDateTime(), true);
        return true;
    }
    const auto value = parseTypedDate(text);
    if (!value) {
        commit(QDateTime(), false); // stays as typed: never swapped for another date
        return false;
    }
    // The same day typed again keeps the value, time of day included.
    commit(*value == date() && !isEmpty() ? value_ : midnight(*value), true);
    return true;
}

bool TMcxDateEdit::holdsDate() const {
    const QString text = edit_->text();
    return text.trimmed().isEmpty() || parseTypedDate(text).has_value();
}

void TMcxDateEdit::setReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
    button_->setEnabled(!readOnly);
}

bool TMcxDateEdit::isReadOnly() const {
    return edit_->isReadOnly();
}

void TMcxDateEdit::showCalendar() {
    if (isReadOnly())
        return;
    if (!popup_) {
        popup_ = new QFrame(nullptr, Qt::Popup);
        popup_->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(1, 1, 1, 1);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setAccessibleName(u"日历"_s);
        calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        calendar_->setFont(font());
        calendar_->setDateRange(firstTypedDate(), lastTypedDate());
        layout->addWidget(calendar_);
        // A click on a day or Enter in the calendar picks it; Esc closes the popup alone.
        connect(calendar_, &QCalendarWidget::clicked, this, &TMcxDateEdit::picked);
        connect(calendar_, &QCalendarWidget::activated, this, &TMcxDateEdit::picked);
    }
    calendar_->setSelectedDate(isEmpty() ? QDate::currentDate() : date());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

void TMcxDateEdit::picked(QDate value) {
    popup_->hide();
    setDate(value);
    edit_->setFocus();
}

bool TMcxDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier;
        if (altDown || (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString notADateMessage(const TMcxDateEdit& box) {
    const QString name = box.hint().isEmpty() ? box.accessibleName() : box.hint();
    return name + u"不是有效的日期！"_s;
}

} // namespace framework
