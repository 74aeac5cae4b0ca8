/*
 * Builds text literals in the dialect's quoting: single quotes doubled, and for like patterns each
 * %, _ and [ written as [c], which the renderer reads back as that character itself.
 */
#include "platform/data/SqlQuote.h"

namespace platform {

QString sqlTextBody(QStringView text) {
    QString body;
    body.reserve(text.size() + 8);
    for (QChar c : text) {
        body.append(c);
        if (c == u'\'')
            body.append(c);
    }
    return body;
}

QString sqlLikeBody(QStringView text) {
    QString body;
    body.reserve(text.size() + 8);
    for (QChar c : text) {
        // Bracketing [ too keeps a typed [ from being read as the start of a group; e.g. 50%_a
        // becomes 50[%][_]a.
        if (c == u'%' || c == u'_' || c == u'[') {
            body.append(u'[');
            body.append(c);
            body.append(u']');
            continue;
        }
        body.append(c);
        if (c == u'\'')
            body.append(c);
    }
    return body;
}

QString sqlQuoted(QStringView text) {
    return QLatin1Char('\'') + sqlTextBody(text) + QLatin1Char('\'');
}

} // namespace platform
