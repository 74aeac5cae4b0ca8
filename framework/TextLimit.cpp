#include "TextLimit.h"

#include <QLineEdit>
#include <QValidator>

namespace framework {

namespace {

// QLineEdit's own maximum length would cut a pasted or typed emoji in half at the limit and
// cut text set by code; this validator does neither.
class LengthValidator : public QValidator {
public:
    LengthValidator(int maxLength, QObject* parent) : QValidator(parent), max_(maxLength) {}

    int max() const { return max_; }

    State validate(QString& input, int& pos) const override {
        const qsizetype excess = input.size() - max_;
        if (excess <= 0)
            return Acceptable;
        // The characters just typed or pasted end at the cursor: drop the ones that do not fit,
        // from the end of what was inserted, and never half a pair.
        qsizetype start = pos - excess;
        if (start < 0)
            return Invalid; // not an insertion at the cursor: refuse the change as a whole
        if (start > 0 && input[start - 1].isHighSurrogate() && input[start].isLowSurrogate())
            --start;
        input.remove(start, pos - start);
        pos = int(start);
        return Acceptable;
    }

private:
    int max_;
};

} // namespace

void limitTextLength(QLineEdit* edit, int maxLength) {
    const QValidator* old = edit->validator();
    edit->setValidator(maxLength > 0 ? new LengthValidator(maxLength, edit) : nullptr);
    if (auto* previous = dynamic_cast<const LengthValidator*>(old))
        delete previous;
}

int textLengthLimit(const QLineEdit* edit) {
    const auto* validator = dynamic_cast<const LengthValidator*>(edit->validator());
    return validator ? validator->max() : 0;
}

} // namespace framework
