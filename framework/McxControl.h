#pragma once

#include "platform/gui/Form.h"

#include <QString>

class QLabel;
class QWidget;

namespace framework {

// Tag codes the list and edit forms read.
inline constexpr int FilterTag = 999;     // a filter control of a list form
inline constexpr int UnboundTag = -3;     // a bound control the edit form leaves alone
inline constexpr int KeepIfEmptyTag = -2; // a text the edit form does not write while empty

// What each of the program's controls adds to its toolkit control: the Tag, the hint shown
// as a tool tip, the drop-shadow style that marks a required field on an edit form, and the
// button-face background of a locked field.
class McxControl : public platform::ComponentProps {
public:
    QString className() const override { return className_; }

    int tag() const override { return tag_; }
    void setTag(int value) { tag_ = value; }

    // Shown as the tool tip; also the control's accessible name while no label names it.
    QString hint() const override { return hint_; }
    void setHint(const QString& text);

    // Style.Shadow: drawn as a drop shadow on the control itself.
    bool shadow() const override { return shadow_; }
    void setShadow(bool on);

    void setButtonFaceBackground(bool on);
    bool buttonFaceBackground() const { return buttonFace_; }

protected:
    McxControl(QWidget* self, QString className);
    ~McxControl() = default;
    McxControl(const McxControl&) = delete;
    McxControl& operator=(const McxControl&) = delete;

private:
    QWidget* self_;
    QString className_;
    int tag_ = 0;
    QString hint_;
    bool shadow_ = false;
    bool buttonFace_ = false;
};

// Names a control by its visible label: the label's buddy (its mnemonic focuses the control)
// and the control's accessible name.
void pairLabel(QLabel* label, QWidget* control);

// Sets a widget's accessible name, and that of the widget that takes its focus.
void setAccessibleNameOf(QWidget* control, const QString& name);

} // namespace framework
