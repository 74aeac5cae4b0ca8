#pragma once

#include "platform/data/Database.h"
#include "platform/gui/Form.h"

namespace framework {

// How the edit form treats its bound controls: the six bound kinds, told apart by class, each
// loaded from and written to the column named like the control, as its kind says.

// One of the six bound kinds with a Tag other than UnboundTag.
bool isBound(const platform::Component& component);

// Reads the column named like the control from the query's current row into the control; an
// empty result gives the null readings (empty text, 0, no date, not ticked). Raises when the
// query has no such column.
void loadControl(const platform::Component& component, platform::Query& query);

// Writes the control into the column named like it; the query is in edit or insert state.
// A KeepIfEmptyTag text edit left empty writes nothing.
void writeControl(const platform::Component& component, platform::Query& query);

// Keeps a bound text box, or a combo box the user types into, to the length of the short text
// column named like it, as the query's open result declares it, so the save never cuts what
// was typed. A text already longer (loaded from a file written elsewhere) is left unlimited.
void limitToColumn(const platform::Component& component, const platform::Query& query);

// A bound text, combo, memo, spin or date control marked with the shadow whose shown text is
// empty. Check boxes are never required.
bool isRequiredAndEmpty(const platform::Component& component);

// Read-only on the button-face background.
void lockControl(const platform::Component& component);

} // namespace framework
