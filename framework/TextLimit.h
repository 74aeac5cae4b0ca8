#pragma once

class QLineEdit;

namespace framework {

// Keeps a single-line box to at most maxLength characters (UTF-16 units, as the columns count
// them) while the user types or pastes, so a save never has to cut the text: a key pressed at
// the limit does nothing, and a paste keeps what fits at the cursor. A character made of two
// units (an emoji) is taken whole or not at all. Text set by code is not cut. 0 or less takes
// any length.
void limitTextLength(QLineEdit* edit, int maxLength);

// The limit set with limitTextLength; 0 when there is none.
int textLengthLimit(const QLineEdit* edit);

} // namespace framework
