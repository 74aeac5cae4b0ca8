#pragma once

#include <QString>

namespace platform {

struct ShortcutResult {
    bool written = false;
    QString path;  // the shortcut file, written or tried
    QString error; // why it was not written; empty when it was
};

// The shortcut's file name for a title: the title with every character the system does not
// allow in a file name replaced by "_", then ".lnk" on Windows or ".desktop" elsewhere.
QString shortcutFileName(const QString& title, bool forWindows);

// The user's desktop folder on a freedesktop system: XDG_DESKTOP_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), else ~/Desktop.
QString xdgDesktopDirectory();

// The text of a freedesktop Desktop Entry that starts the executable with no arguments.
QString desktopEntryText(const QString& title, const QString& executablePath, const QString& icon);

// Writes a shortcut named after the title on the user's desktop that starts the executable
// with no arguments; an existing shortcut of that name is replaced. Never throws: a shortcut
// that cannot be written comes back as written == false with the reason.
ShortcutResult writeDesktopShortcut(const QString& title, const QString& executablePath);

} // namespace platform
