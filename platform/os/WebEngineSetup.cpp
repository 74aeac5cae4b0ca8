/*
 * Sets the Chromium command-line flags through the environment before Qt WebEngine starts.
 * prepareWebEngine reads the existing variable, lets chromiumFlags add the flags for the effective
 * user, writes the result back and turns on shared OpenGL contexts.
 */
#include "platform/os/WebEngineSetup.h"

#include <QCoreApplication>
#include <QList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform {

namespace {

void addFlag(QByteArray& flags, const QByteArray& flag) {
    if (flags.split(' ').contains(flag))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    flags += flag;
}

unsigned effectiveUserId() {
#ifdef Q_OS_UNIX
    return static_cast<unsigned>(geteuid());
#else
    return 1; // no root and no Chromium sandbox trouble outside Unix
#endif
}

} // namespace

QByteArray chromiumFlags(unsigned euid, const QByteArray& existing) {
    // simplified trims the text and collapses runs of whitespace into single spaces, so addFlag's
    // split on ' ' yields whole flags with no empty pieces.
    QByteArray flags = existing.simplified();
    if (euid == 0)
        addFlag(flags, QByteArrayLiteral("--no-sandbox"));
    addFlag(flags, QByteArrayLiteral("--disable-background-networking"));
    return flags;
}

void prepareWebEngine() {
    const QByteArray flags =
        chromiumFlags(effectiveUserId(), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace platform
