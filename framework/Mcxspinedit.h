#pragma once

#include "McxControl.h"

#include <QAbstractSpinBox>
#include <optional>

namespace framework {

// The integer spin editor: a whole number, or an empty box that reads as 0. Up and down
// arrows, the arrow keys and the wheel step by one. No bounds unless set: 0 and negative
// numbers are values like any other.
class TMcxspinedit : public QAbstractSpinBox, public McxControl {
    Q_OBJECT
public:
    explicit TMcxspinedit(QWidget* parent = nullptr);

    qint64 value() const; // 0 when empty
    void setValue(qint64 value);
    void clear() override;
    bool isEmpty() const { return text().isEmpty(); }
    // QAbstractSpinBox::text() is the text as shown; "" when empty.

    void setRange(qint64 minimum, qint64 maximum);
    void clearRange();

    QString MFld;
    QString MFromTo; // "", "From" or "To": the end of a range a list filter gives

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

signals:
    // PropertiesChange: every change of the shown value, by the user or by code.
    void changed();

protected:
    StepEnabled stepEnabled() const override;

private:
    qint64 bounded(qint64 value) const;
    void normalise();

    std::optional<qint64> minimum_;
    std::optional<qint64> maximum_;
};

} // namespace framework
