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
// date in that form or picks one from a calendar that drops down from the button (Alt+Down or
// F4 opens it too); text that is no date is put back to the last date when the user leaves
// the box. Dates the user picks carry no time of day; a value set by code keeps its time, as
// the operation stamps need.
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

} // namespace framework
