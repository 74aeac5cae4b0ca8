#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// Every text pasted between single quotes in a statement goes through here: quotes inside
// are doubled, so no typed text can end the literal and change the statement.
QString sqlTextBody(QStringView text);

// The text as a complete literal, quotes included: O'Brien -> 'O''Brien'.
QString sqlQuoted(QStringView text);

// The body of a like pattern that matches the text itself: as sqlTextBody, and the pattern's
// own characters %, _ and [ each written as [c], which stands for that character alone.
// "100%" -> "100[%]"; the translation carries it to each engine.
QString sqlLikeBody(QStringView text);

} // namespace platform
