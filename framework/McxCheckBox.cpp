#include "McxCheckBox.h"

#include <QAccessibleWidget>

using namespace Qt::StringLiterals;

namespace framework {

namespace {

// Qt's own check box interface toggles the box without a click, so a screen reader's toggle
// would tick it and leave the click event unrun (a list would show rows that do not match the
// box). This one clicks, as the space bar does.
class CheckBoxAccessible : public QAccessibleWidget {
public:
    explicit CheckBoxAccessible(TMcxCheckBox* box)
        : QAccessibleWidget(box, QAccessible::CheckBox) {}

    QString text(QAccessible::Text kind) const override {
        QString value = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && value.isEmpty()) {
            value = box()->text();
            value.remove(u'&');
        }
        return value;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = box()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList(toggleAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            if (box()->isEnabled())
                box()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    TMcxCheckBox* box() const { return static_cast<TMcxCheckBox*>(widget()); }
};

QAccessibleInterface* checkBoxAccessible(const QString& className, QObject* object) {
    if (className != QLatin1StringView(TMcxCheckBox::staticMetaObject.className()))
        return nullptr;
    auto* box = qobject_cast<TMcxCheckBox*>(object);
    return box ? new CheckBoxAccessible(box) : nullptr;
}

} // namespace

TMcxCheckBox::TMcxCheckBox(QWidget* parent) : TMcxCheckBox(QString(), parent) {}

TMcxCheckBox::TMcxCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), McxControl(this, u"TMcxCheckBox"_s) {
    static const bool accessible = (QAccessible::installFactory(checkBoxAccessible), true);
    Q_UNUSED(accessible);
    platform::bindEvent(this, &QCheckBox::clicked, this, [this] {
        if (onClick_)
            onClick_();
    });
}

void TMcxCheckBox::setOnClick(std::function<void()> handler) {
    onClick_ = std::move(handler);
}

void TMcxCheckBox::nextCheckState() {
    if (!readOnly_)
        QCheckBox::nextCheckState();
}

} // namespace framework
