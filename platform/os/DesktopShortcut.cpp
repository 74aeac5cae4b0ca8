/*
 * Puts a launcher for the program on the user's desktop: a Desktop Entry file on non-Windows
 * systems and a shell link on Windows. Off Windows, the folder comes from XDG_DESKTOP_DIR in
 * user-dirs.dirs, with ~/Desktop as the fallback. The entry text is built by desktopEntryText with
 * every value escaped, and QSaveFile writes it. On Windows the shell supplies the desktop folder
 * and an IShellLinkW object saves the link. Both variants name the file with shortcutFileName and
 * return a ShortcutResult holding the target path, an error text on failure, or written on
 * success.
 */
#include "platform/os/DesktopShortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>
#include <algorithm>

#ifdef Q_OS_WIN
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>
#ifdef _MSC_VER
#pragma comment(lib, "ole32.lib")
#pragma comment(lib, "shell32.lib")
#pragma comment(lib, "uuid.lib")
#endif
#endif

using namespace Qt::StringLiterals;

namespace platform {

// E.g. the title "A/B: C" becomes "A_B_ C.lnk" for Windows, which also rejects control characters
// and the reserved punctuation; elsewhere it becomes "A_B: C.desktop", where only the slash and
// NUL are replaced.
QString shortcutFileName(const QString& title, bool forWindows) {
    static const QString windowsForbidden = u"\\/:*?\"<>|"_s;
    QString name = title;
    for (QChar& c : name) {
        const bool forbidden = forWindows ? (c.unicode() < 0x20 || windowsForbidden.contains(c))
                                          : (c == u'/' || c.isNull());
        if (forbidden)
            c = u'_';
    }
    return name + (forWindows ? u".lnk"_s : u".desktop"_s);
}

namespace {

QString homeDirectory() {
    const QString home = qEnvironmentVariable("HOME");
    // An unset or empty HOME falls back to QDir::homePath().
    return home.isEmpty() ? QDir::homePath() : home;
}

// The value of one user-dirs.dirs line: "$HOME/Path" or "/Path", shell-quoted.
QString userDirValue(QString value, const QString& home) {
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size())
            ++i;
        unescaped += value[i];
    }
    // mid(5) drops "$HOME", so with home /home/u the value $HOME/Desktop gives /home/u/Desktop. A
    // name such as $HOMEX matches neither this test nor the absolute-path test and is rejected.
    if (unescaped == u"$HOME"_s || unescaped.startsWith(u"$HOME/"_s))
        return QDir::cleanPath(home + unescaped.mid(5));
    if (unescaped.startsWith(u'/'))
        return QDir::cleanPath(unescaped);
    return {}; // anything else is not a valid entry
}

// The general escapes of a Desktop Entry string value.
QString escapedValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u' ' && i == 0)
            out += u"\\s"_s; // a leading blank would be trimmed away
        else
            out += c;
    }
    return out;
}

// One Exec argument: quoted when it holds a reserved character, inside quotes '"', '`', '$'
// and '\' escaped with a backslash, and '%' doubled so it is not read as a field code.
QString execArgument(const QString& argument) {
    // The argument is quoted only if it holds one of these characters. E.g. /opt/my app/q becomes
    // "/opt/my app/q", while 100%/q stays unquoted as 100%%/q.
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#`()"_s;
    const bool quote =
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString out;
    for (const QChar c : argument) {
        if (c == u'%')
            out += u"%%"_s;
        else if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return quote ? u'"' + out + u'"' : out;
}

// An icon installed beside the executable, else the icon name from the theme.
QString iconFor(const QString& executableDir) {
    // The SVG wins over the PNG, and only a regular file counts. The fallback is a theme icon
    // name, not a path.
    for (const QString& file : {u"quillet.svg"_s, u"quillet.png"_s}) {
        const QString path = executableDir + u'/' + file;
        if (QFileInfo(path).isFile())
            return path;
    }
    return u"quillet"_s;
}

} // namespace

QString xdgDesktopDirectory() {
    const QString home = homeDirectory();
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored just like an unset one.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = home + u"/.config"_s;

    QFile dirs(configHome + u"/user-dirs.dirs"_s);
    if (dirs.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString key = u"XDG_DESKTOP_DIR="_s;
        const QStringList lines = QString::fromUtf8(dirs.readAll()).split(u'\n');
        // Lines are trimmed before the key test. The first line whose value parses wins, and lines
        // with invalid values are skipped.
        for (const QString& raw : lines) {
            const QString line = raw.trimmed();
            if (!line.startsWith(key))
                continue;
            const QString value = userDirValue(line.mid(key.size()), home);
            if (!value.isEmpty())
                return value;
        }
    }
    return home + u"/Desktop"_s;
}

QString desktopEntryText(const QString& title, const QString& executablePath, const QString& icon) {
    const QFileInfo executable(executablePath);
    QString text = u"[Desktop Entry]\n"_s;
    text += u"Type=Application\n"_s;
    text += u"Name="_s + escapedValue(title) + u'\n';
    // The Exec value is escaped twice: first as an argument, then as a string value. So a $ in the
    // path becomes \$ inside the quotes, and then \\$ in the file.
    text += u"Exec="_s + escapedValue(execArgument(executable.absoluteFilePath())) + u'\n';
    // Path sets the working directory to the executable's folder.
    text += u"Path="_s + escapedValue(executable.absolutePath()) + u'\n';
    text += u"Icon="_s + escapedValue(icon) + u'\n';
    text += u"Terminal=false\n"_s;
    return text;
}

#ifndef Q_OS_WIN

ShortcutResult writeDesktopShortcut(const QString& title, const QString& executablePath) {
    ShortcutResult result;
    const QString desktop = xdgDesktopDirectory();
    // The path is filled in before any failure, so a failed result still names the intended file.
    result.path = desktop + u'/' + shortcutFileName(title, false);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(desktop)) {
        result.error = u"cannot create the desktop folder %1"_s.arg(desktop);
        return result;
    }

    // QSaveFile writes a temporary file and renames it over any existing shortcut.
    QSaveFile file(result.path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QFileInfo executable(executablePath);
    file.write(
        desktopEntryText(title, executable.absoluteFilePath(), iconFor(executable.absolutePath()))
            .toUtf8());
    // Launchers refuse to start entries on the desktop that are not executable.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    // If commit fails, the temporary file is discarded and any existing shortcut is left as it
    // was.
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.written = true;
    return result;
}

#else

ShortcutResult writeDesktopShortcut(const QString& title, const QString& executablePath) {
    ShortcutResult result;
    wchar_t desktop[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT,
                                desktop))) {
        result.error = u"cannot find the desktop folder"_s;
        return result;
    }
    const QFileInfo executable(executablePath);
    const QString target = QDir::toNativeSeparators(executable.absoluteFilePath());
    const QString workingDir = QDir::toNativeSeparators(executable.absolutePath());
    // The native desktop path and the file name are joined with a backslash separator.
    result.path = QString::fromWCharArray(desktop) + u'\\' + shortcutFileName(title, true);

    // COM is normally set up by Qt on the GUI thread already; balance our own call if not.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    if (SUCCEEDED(hr)) {
        link->SetPath(reinterpret_cast<const wchar_t*>(target.utf16()));
        link->SetWorkingDirectory(reinterpret_cast<const wchar_t*>(workingDir.utf16()));
        IPersistFile* file = nullptr;
        hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(hr)) {
            hr = file->Save(reinterpret_cast<const wchar_t*>(result.path.utf16()), FALSE);
            file->Release();
        }
        link->Release();
    }
    // Uninitialises only when our own call succeeded, which includes S_FALSE for an already
    // initialised thread. A failed call, such as one made in a different apartment mode, is not
    // balanced.
    if (SUCCEEDED(init))
        CoUninitialize();

    // hr holds the result of the last step attempted: creation, QueryInterface or Save. It is
    // printed as eight zero-padded hex digits, e.g. 0x5 as 00000005.
    if (FAILED(hr)) {
        result.error = u"the shell could not save the shortcut (0x%1)"_s.arg(
            static_cast<unsigned long>(hr), 8, 16, u'0');
        return result;
    }
    result.written = true;
    return result;
}

#endif

} // namespace platform
