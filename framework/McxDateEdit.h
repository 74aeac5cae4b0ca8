#pragma once

#include "McxControl.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace framework {

// The date editor: a date or no date at all (empty), shown as yyyy-MM-dd. The user types a
// date as people write it (2026-11-5, 2026/11/05, 2026.11.5, 20261105; see parseTypedDate) or
// picks one from a calendar that drops down from the button (Alt+Down or F4 opens it too); a
// date taken is shown as yyyy-MM-dd. Text that is no date is never replaced by another date: it
// stays as typed, the value is no date meanwhile, and the forms refuse to save or refresh with
// it (takeTyped). Dates the user picks carry no time of day; a value set by code keeps its
// time, as the operation stamps need.
class TMcxDateEdit : public QWidget, public McxControl {
    Q_OBJECT
public:
    explicit TMcxDateEdit(QWidget* parent = nullptr);
    ~TMcxDateEdit() override;

    QDate date() const { return value_.date(); } // null when empty
    // A null date empties the editor. Fires changed() when the value changes.
    void setDate(QDate value);
    // The value with its time of day; invalid when empty. The box shows the date alone.
    QDateTime dateTime() const { return value_; }
    void setDateTime(const QDateTime& value);
    void clear() { setDateTime(QDateTime()); }
    bool isEmpty() const { return !value_.isValid(); }
    // The text as shown; "" when empty.
    QString text() const;
    // Takes what was typed, as leaving the box does: a date becomes the value and shows as
    // yyyy-MM-dd, an empty box empties the value. False, with the text left as it is and no
    // value, when the text is no date; the forms then stop and name the box (notADateMessage).
    bool takeTyped();
    // Whether the text is empty or a date the box takes.
    bool holdsDate() const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    void showCalendar();
    // The drop-down calendar while it exists; for tests and accessibility.
    QCalendarWidget* calendar() const { return calendar_; }
    QFrame* calendarPopup() const { return popup_; }
    QLineEdit* editor() const { return edit_; }
    QToolButton* dropDownButton() const { return button_; }

    QString MFld;
    QString MFromTo; // "", "From" or "To": the end of a range a list filter gives

signals:
    // PropertiesChange: the date changed, by the user or by code.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typed(const QString& text);
    void finished();
    void picked(QDate value);
    void commit(const QDateTime& value, bool showText);

    QLineEdit* edit_;
    QToolButton* button_;
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QDateTime value_;
};

// The message for a box whose text is no date: its hint, or its label where it has no hint,
// followed by "不是有效的日期！".
QString notADateMessage(const TMcxDateEdit& box);

} // namespace framework
