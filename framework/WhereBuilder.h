#pragma once

#include "platform/gui/Form.h"

#include <QString>
#include <vector>

namespace framework {

// The list form's statement, built from plain values so it can be checked without a window.

// The kinds of filter control; memos and check boxes may carry FilterTag but give no piece.
enum class FilterKind { Text, Combo, Date, Spin, Other };

// One filter control as the condition sees it: its kind, its text as shown and its metadata.
// Whether the control is visible is not part of it: a hidden filter control filters all the
// same.
struct FilterDescriptor {
    FilterKind kind = FilterKind::Other;
    QString text;       // as shown; a date as yyyy-MM-dd
    QString field;      // MFld
    bool equal = false; // MEqual, text and combo only
    QString fromTo;     // MFromTo, date and spin only: "", "From" or "To"
};

// The status check box: its own visibility setting and whether it is ticked.
struct StatusFilter {
    bool visible = false;
    bool ticked = false;
};

// The piece one filter adds, with its leading " and "; empty when it adds none. Texts go
// between quotes through the quoting helper, so a quote in a filter is searched for rather
// than ending the literal. An MFromTo other than "From" and "To" compares for equality.
QString filterPiece(const FilterDescriptor& filter);

// WhereText: fixedWhere, the filters' pieces in order, then the status piece.
QString buildWhere(const QString& fixedWhere, const std::vector<FilterDescriptor>& filters,
                   const StatusFilter& status);

// "select top N * from VIEW where 1=1" + where + order.
QString listStatement(const QString& top, const QString& viewName, const QString& whereText,
                      const QString& orderText);

// The filter controls of a form's registry, in registry order: every component of one of the
// bound kinds whose Tag is FilterTag.
std::vector<FilterDescriptor> filterDescriptors(const std::vector<platform::Component>& components);

} // namespace framework
