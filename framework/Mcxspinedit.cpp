/*
 * Integer spin box whose value lives only in the line edit's text. value() parses that text,
 * setValue() writes a clamped number, and an empty box reads as 0. validate() accepts any signed
 * digit string and marks out-of-range numbers Intermediate. When editing finishes, normalise()
 * runs fixup() to clamp such a number or clear text that is no number. Optional bounds govern both
 * the clamping and which step arrows are enabled.
 */
#include "Mcxspinedit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <limits>

using namespace Qt::StringLiterals;

namespace framework {

namespace {

// The pattern admits any digit run, so toLongLong can still fail on overflow (twenty nines, say),
// and that also counts as no number.
std::optional<qint64> parseNumber(const QString& text) {
    static const QRegularExpression number(u"^[+-]?[0-9]+$"_s);
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TMcxspinedit::TMcxspinedit(QWidget* parent)
    : QAbstractSpinBox(parent), McxControl(this, u"TMcxspinedit"_s) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TMcxspinedit::changed);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TMcxspinedit::normalise);
}

qint64 TMcxspinedit::value() const {
    return parseNumber(text()).value_or(0);
}

void TMcxspinedit::setValue(qint64 value) {
    lineEdit()->setText(QString::number(bounded(value)));
}

void TMcxspinedit::clear() {
    lineEdit()->clear();
}

void TMcxspinedit::setRange(qint64 minimum, qint64 maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Re-clamps a value already shown into the new bounds, e.g. 500 under range 1..100 becomes
    // 100; an empty box stays empty.
    if (!isEmpty())
        setValue(value());
}

void TMcxspinedit::clearRange() {
    minimum_.reset();
    maximum_.reset();
}

qint64 TMcxspinedit::bounded(qint64 value) const {
    if (minimum_ && value < *minimum_)
        return *minimum_;
    if (maximum_ && value > *maximum_)
        return *maximum_;
    return value;
}

QValidator::State TMcxspinedit::validate(QString& input, int&) const {
    if (input.isEmpty())
        return QValidator::Acceptable;
    if (input == u"-"_s || input == u"+"_s)
        return QValidator::Intermediate;
    const auto number = parseNumber(input);
    if (!number)
        return QValidator::Invalid;
    // Out of range gives Intermediate, not Invalid, so typing 1 on the way to 15 under minimum 10
    // is not refused mid-entry.
    return bounded(*number) == *number ? QValidator::Acceptable : QValidator::Intermediate;
}

void TMcxspinedit::fixup(QString& input) const {
    if (const auto number = parseNumber(input))
        input = QString::number(bounded(*number));
    else
        input.clear();
}

void TMcxspinedit::normalise() {
    QString shown = text();
    int pos = 0;
    if (validate(shown, pos) != QValidator::Acceptable) {
        fixup(shown);
        lineEdit()->setText(shown);
    }
}

void TMcxspinedit::stepBy(int steps) {
    const qint64 current = value();
    qint64 next = 0;
    // Steps saturate instead of wrapping: the maximum qint64 plus 1 stays at the maximum, and
    // setValue then applies any set bound.
    if (__builtin_add_overflow(current, qint64(steps), &next))
        next = steps > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    setValue(next);
    selectAll();
}

QAbstractSpinBox::StepEnabled TMcxspinedit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    const qint64 current = value();
    if (!maximum_ || current < *maximum_)
        enabled |= StepUpEnabled;
    if (!minimum_ || current > *minimum_)
        enabled |= StepDownEnabled;
    return enabled;
}

} // namespace framework
