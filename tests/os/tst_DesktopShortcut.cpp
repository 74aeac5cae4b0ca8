/*
 * Tests the desktop-shortcut helpers against a scratch home folder. init points HOME and
 * XDG_CONFIG_HOME into a fresh temporary folder, and cleanup restores them, so each test reads
 * only files it wrote itself. Data-driven tests check three things: how a title becomes a file
 * name on each platform, how the desktop folder is read from user-dirs.dirs with its fallback, and
 * the exact text and 0755 mode of a written entry. Further cases check that an existing shortcut
 * is replaced with nothing else left beside it, and that an unwritable desktop gives a failed
 * result with an error and no file.
 */
#include "platform/os/DesktopShortcut.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The mode a written entry must end with: rwx for the owner, r-x for group and for others.
constexpr QFile::Permissions mode0755 = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther;

// The owner, group and other bits only; the "User" bits repeat whichever applies to us.
QFile::Permissions fileMode(const QString& path) {
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

// The desktop shortcut: its file name, where the desktop is, what the entry says, replacing
// an old one, and failing quietly.
class TestDesktopShortcut : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileName_data();
    void fileName();
    void desktopDirectory_data();
    void desktopDirectory();
    void writesEntry_data();
    void writesEntry();
    void replacesExistingShortcut();
    void unwritableDesktop_data();
    void unwritableDesktop();

private:
    void writeUserDirs(const QByteArray& content);
    // Both are subfolders of the temporary folder; init creates only home, and writeUserDirs
    // creates the config folder when it needs it.
    QString home() const { return temp_->path(u"home"_s); }
    QString config() const { return temp_->path(u"config"_s); }

    // Recreated by init for every test function and data row and dropped in cleanup, so no row
    // sees another row's files.
    std::unique_ptr<testsupport::TempFolder> temp_;
    // Values from before init; a null savedConfig_ means XDG_CONFIG_HOME was not set, and cleanup
    // unsets it again.
    QByteArray savedHome_;
    QByteArray savedConfig_;
};

void TestDesktopShortcut::init() {
    temp_ = std::make_unique<testsupport::TempFolder>();
    QVERIFY(QDir().mkpath(home()));
    savedHome_ = qgetenv("HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    // encodeName turns the path into the local file-name encoding, so a temporary path with
    // non-ASCII characters still reaches the environment intact.
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
}

void TestDesktopShortcut::cleanup() {
    qputenv("HOME", savedHome_);
    // qgetenv gives a null array for an unset variable; putting that back with qputenv would leave
    // the variable set but empty instead of unset as before.
    if (savedConfig_.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    // Released last, once the environment no longer points into it.
    temp_.reset();
}

// Writes user-dirs.dirs where the desktop lookup reads it: under XDG_CONFIG_HOME when that is set,
// otherwise under $HOME/.config, as the config-home-unset row requires.
void TestDesktopShortcut::writeUserDirs(const QByteArray& content) {
    const QString dir =
        qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? config() : home() + u"/.config"_s;
    QVERIFY(QDir().mkpath(dir));
    // The file is flushed and closed when it goes out of scope at the end of the helper, before
    // the caller runs the lookup.
    QFile file(dir + u"/user-dirs.dirs"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Rows pair a title and target platform with the expected name: '.lnk' for Windows, '.desktop'
// otherwise. '/' becomes '_' on both platforms. The Windows-reserved characters and control
// characters become '_' only for Windows, while NUL is replaced even on Linux.
void TestDesktopShortcut::fileName_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("forWindows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("books") << u"图书Quillet"_s << false << u"图书Quillet.desktop"_s;
    QTest::newRow("tools, windows") << u"工具Quillet"_s << true << u"工具Quillet.lnk"_s;
    QTest::newRow("slash") << u"图书/工具Quillet"_s << false << u"图书_工具Quillet.desktop"_s;
    QTest::newRow("slash, windows") << u"图书/工具Quillet"_s << true << u"图书_工具Quillet.lnk"_s;
    // Each of the eight reserved characters between a and i maps to one '_', e.g. 'a\b' gives
    // 'a_b'.
    QTest::newRow("windows reserved")
        << u"a\\b:c*d?e\"f<g>h|iQuillet"_s << true << u"a_b_c_d_e_f_g_h_iQuillet.lnk"_s;
    QTest::newRow("windows reserved kept on linux")
        << u"a\\b:c*d?e\"f<g>h|iQuillet"_s << false << u"a\\b:c*d?e\"f<g>h|iQuillet.desktop"_s;
    QTest::newRow("nul") << (u"a"_s + QChar(0) + u"Quillet"_s) << false << u"a_Quillet.desktop"_s;
    QTest::newRow("control character, windows")
        << (u"a"_s + QChar(0x09) + u"Quillet"_s) << true << u"a_Quillet.lnk"_s;
    QTest::newRow("no item kind") << u"Quillet"_s << false << u"Quillet.desktop"_s;
}

void TestDesktopShortcut::fileName() {
    QFETCH(QString, title);
    QFETCH(bool, forWindows);
    QFETCH(QString, expected);

    // forWindows picks the rules explicitly, so both platforms' names are checked on whichever
    // system runs the test.
    QCOMPARE(platform::shortcutFileName(title, forWindows), expected);
}

// Rows for reading XDG_DESKTOP_DIR. $HOME is expanded, leading blanks, comments and other keys are
// skipped, and an escaped quote is unescaped. A missing file or a relative path falls back to
// $HOME/Desktop.
void TestDesktopShortcut::desktopDirectory_data() {
    QTest::addColumn<bool>("configHomeSet");
    QTest::addColumn<QByteArray>("userDirs"); // null: no user-dirs.dirs
    QTest::addColumn<QString>("expected");    // "~" stands for $HOME, "@" for the temp folder

    QTest::newRow("no user-dirs") << true << QByteArray() << u"~/Desktop"_s;
    QTest::newRow("home relative")
        << true << QByteArray("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n") << u"~/桌面"_s;
    QTest::newRow("among comments and other keys")
        << true
        << QByteArray("# written by xdg-user-dirs-update\n"
                      "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"
                      "  XDG_DESKTOP_DIR=\"$HOME/My Desk\"\n"
                      "XDG_MUSIC_DIR=\"$HOME/音乐\"\n")
        << u"~/My Desk"_s;
    // The '@' in the file text is replaced by the temporary root before writing, giving an
    // absolute path that is not under $HOME.
    QTest::newRow("absolute") << true << QByteArray("XDG_DESKTOP_DIR=\"@/desk\"\n") << u"@/desk"_s;
    // The file holds $HOME/a, a backslash, a quote, then b; the result keeps the quote and drops
    // the backslash.
    QTest::newRow("escaped quote")
        << true << QByteArray("XDG_DESKTOP_DIR=\"$HOME/a\\\"b\"\n") << u"~/a\"b"_s;
    QTest::newRow("relative is invalid")
        << true << QByteArray("XDG_DESKTOP_DIR=\"desk\"\n") << u"~/Desktop"_s;
    // With XDG_CONFIG_HOME unset, writeUserDirs puts the file under $HOME/.config, and the lookup
    // must find it there.
    QTest::newRow("config home unset")
        << false << QByteArray("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n") << u"~/桌面"_s;
}

void TestDesktopShortcut::desktopDirectory() {
    QFETCH(bool, configHomeSet);
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, expected);

    // Unset only for this row; cleanup restores the saved value afterwards.
    if (!configHomeSet)
        qunsetenv("XDG_CONFIG_HOME");
    if (!userDirs.isNull())
        writeUserDirs(userDirs.replace('@', QFile::encodeName(temp_->root())));
    // Turns the markers into real paths, e.g. '~/桌面' becomes home() followed by '/桌面'.
    expected.replace(u'~', home()).replace(u'@', temp_->root());

    QCOMPARE(platform::xdgDesktopDirectory(), expected);
}

// Each row gives the executable and the exact Exec and Icon lines expected. Icon is the bare name
// unless quillet.png sits beside the executable, in which case it is that file's full path. A path
// containing a blank is wrapped in double quotes.
void TestDesktopShortcut::writesEntry_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("executable"); // "@" stands for the temp folder
    QTest::addColumn<bool>("iconBeside");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("execLine");
    QTest::addColumn<QString>("iconLine");

    QTest::newRow("books") << u"图书Quillet"_s << u"@/bin/quillet"_s << false
                           << u"图书Quillet.desktop"_s << u"Exec=@/bin/quillet"_s
                           << u"Icon=quillet"_s;
    QTest::newRow("tools, icon beside")
        << u"工具Quillet"_s << u"@/bin/quillet"_s << true << u"工具Quillet.desktop"_s
        << u"Exec=@/bin/quillet"_s << u"Icon=@/bin/quillet.png"_s;
    QTest::newRow("slash in title")
        << u"图书/工具Quillet"_s << u"@/bin/quillet"_s << false << u"图书_工具Quillet.desktop"_s
        << u"Exec=@/bin/quillet"_s << u"Icon=quillet"_s;
    QTest::newRow("blank in path")
        << u"图书Quillet"_s << u"@/Quillet App/quillet"_s << false << u"图书Quillet.desktop"_s
        << u"Exec=\"@/Quillet App/quillet\""_s << u"Icon=quillet"_s;
    // Quoted: '$' gets a backslash, which the string escape then doubles; '%' is doubled.
    QTest::newRow("dollar and percent")
        << u"图书Quillet"_s << u"@/a$b%c/quillet"_s << false << u"图书Quillet.desktop"_s
        << u"Exec=\"@/a\\\\$b%%c/quillet\""_s << u"Icon=quillet"_s;
}

void TestDesktopShortcut::writesEntry() {
    QFETCH(QString, title);
    QFETCH(QString, executable);
    QFETCH(bool, iconBeside);
    QFETCH(QString, fileName);
    QFETCH(QString, execLine);
    QFETCH(QString, iconLine);

    // The same root replaces '@' in the executable and in both expected lines, so all three name
    // the same real path.
    const QString root = temp_->root();
    executable.replace(u'@', root);
    execLine.replace(u'@', root);
    iconLine.replace(u'@', root);
    // exeDir is both the folder to create and the value expected on the Path= line.
    const QString exeDir = QFileInfo(executable).absolutePath();
    QVERIFY(QDir().mkpath(exeDir));
    // An empty file is enough, because only its presence beside the executable switches Icon= to
    // its path.
    if (iconBeside) {
        QFile icon(exeDir + u"/quillet.png"_s);
        QVERIFY(icon.open(QIODevice::WriteOnly));
    }
    // Points the desktop at $HOME/桌面. No step here creates that folder, so the write succeeds only
    // if writeDesktopShortcut creates it.
    writeUserDirs("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");

    const platform::ShortcutResult result = platform::writeDesktopShortcut(title, executable);

    // On failure the error text is printed; on success the error must be empty.
    QVERIFY2(result.written, qPrintable(result.error));
    QVERIFY(result.error.isEmpty());
    QCOMPARE(result.path, home() + u"/桌面/"_s + fileName);
    QFile file(result.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is compared, so key order, the final newline and the absence of any other key
    // are all fixed by this test.
    const QString expected = u"[Desktop Entry]\nType=Application\nName="_s + title + u'\n' +
                             execLine + u"\nPath="_s + exeDir + u'\n' + iconLine +
                             u"\nTerminal=false\n"_s;
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);
    // The entry must be executable: rwxr-xr-x, compared without the User bits.
    QCOMPARE(fileMode(result.path), mode0755);
}

// No user-dirs.dirs is written, so the desktop is the $HOME/Desktop fallback. The word 'old' in
// the old Exec line makes any leftover text detectable.
void TestDesktopShortcut::replacesExistingShortcut() {
    const QString desktop = home() + u"/Desktop"_s;
    QVERIFY(QDir().mkpath(desktop));
    const QString path = desktop + u"/图书Quillet.desktop"_s;
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[Desktop Entry]\nExec=/old/quillet showsql\n");
    }

    const platform::ShortcutResult result =
        platform::writeDesktopShortcut(u"图书Quillet"_s, u"/new/quillet"_s);

    QVERIFY2(result.written, qPrintable(result.error));
    QCOMPARE(result.path, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("\nExec=/new/quillet\n"));
    QVERIFY(!text.contains("old"));
    QCOMPARE(fileMode(path), mode0755);
    // Nothing else left behind: the temporary file was renamed over the old one.
    QCOMPARE(QDir(desktop).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"图书Quillet.desktop"_s});
}

// Two ways to make the desktop unwritable: its parent is a regular file, or it exists without a
// write bit.
void TestDesktopShortcut::unwritableDesktop_data() {
    QTest::addColumn<QString>("how");

    QTest::newRow("parent is a file") << u"file"_s;
    QTest::newRow("read-only folder") << u"readonly"_s;
}

void TestDesktopShortcut::unwritableDesktop() {
    QFETCH(QString, how);

    const QString root = temp_->root();
    QString desktop;
    if (how == u"file"_s) {
        QFile blocker(root + u"/blocker"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        desktop = root + u"/blocker/桌面"_s;
    } else {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        desktop = root + u"/locked"_s;
        QVERIFY(QDir().mkpath(desktop));
        // Owner read and execute only, so the folder can be listed and entered but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(desktop, QFile::ReadOwner | QFile::ExeOwner));
    }
    // The desktop path is absolute, so no $HOME expansion is involved.
    writeUserDirs("XDG_DESKTOP_DIR=\"" + QFile::encodeName(desktop) + "\"\n");

    const platform::ShortcutResult result =
        platform::writeDesktopShortcut(u"图书Quillet"_s, u"/opt/quillet"_s);

    QVERIFY(!result.written);
    QVERIFY(!result.error.isEmpty());
    // Even on failure, the result carries the path it tried.
    QCOMPARE(result.path, desktop + u"/图书Quillet.desktop"_s);
    QVERIFY(!QFile::exists(result.path));
    // Gives the write bit back so the temporary folder can be removed. In the file row the path
    // does not exist, and this call simply fails.
    QFile::setPermissions(desktop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestDesktopShortcut)
#include "tst_DesktopShortcut.moc"
