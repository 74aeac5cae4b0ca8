#pragma once

#include <QByteArray>

namespace platform {

// The Chromium flags the embedded browser starts with, given the effective user id and the
// flags already in QTWEBENGINE_CHROMIUM_FLAGS. Chromium refuses to run as root inside its
// sandbox, so root gets "--no-sandbox"; every user gets "--disable-background-networking" so
// the browser does not contact servers of its own accord. Flags already there are kept and
// none is added twice.
QByteArray chromiumFlags(unsigned euid, const QByteArray& existing);

// Call in main() before the QApplication is constructed: sets QTWEBENGINE_CHROMIUM_FLAGS as
// chromiumFlags() computes them and shares OpenGL contexts as Qt WebEngine requires.
void prepareWebEngine();

} // namespace platform
