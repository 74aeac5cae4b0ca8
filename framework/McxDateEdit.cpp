#include "McxDateEdit.h"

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

// A date alone, exactly yyyy-MM-dd; anything else (a time included) is no date.
std::optional<QDate> parseDate(const QString& text) {
    if (text.size() != 10)
        return std::nullopt;
    const auto parsed = platform::parseDateLiteral(text);
    if (!parsed)
        return std::nullopt;
    return parsed->date();
}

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

    edit_->setMaxLength(10);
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
    // Each complete date takes effect as it is typed; a partial one waits.
    if (text.isEmpty()) {
        commit(QDateTime(), false);
        return;
    }
    if (const auto value = parseDate(text); value && *value != date())
        commit(midnight(*value), false);
}

void TMcxDateEdit::finished() {
    const QString text = edit_->text();
    if (text.isEmpty()) {
        commit(QDateTime(), false);
        return;
    }
    if (const auto value = parseDate(text)) {
        // The same day typed again keeps the value, time of day included.
        if (*value != date())
            commit(midnight(*value), false);
        return;
    }
    commit(value_, true); // no date: show the last one again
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

} // namespace framework
