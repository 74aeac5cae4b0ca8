#include "dmU.h"

#include "JetTakeOver.h"

#include "platform/data/Backup.h"
#include "platform/data/DbError.h"
#include "platform/gui/Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

using namespace Qt::StringLiterals;

Tdm::Tdm(QString executablePath, QStringList arguments)
    : executablePath_(std::move(executablePath)), arguments_(std::move(arguments)) {
    ADOConnectionMain.setTimeoutSeconds(3);
}

QString Tdm::appDirOf(const QString& executablePath) {
    // Cut after the last separator, so a file name can be appended directly. Only Windows
    // separates with "\\" and ":" (a drive) too; elsewhere both are ordinary characters of a
    // file or folder name.
#ifdef Q_OS_WIN
    qsizetype cut = -1;
    for (QChar separator : {u'/', u'\\', u':'})
        cut = std::max(cut, executablePath.lastIndexOf(separator));
#else
    const qsizetype cut = executablePath.lastIndexOf(u'/');
#endif
    return executablePath.left(cut + 1);
}

QString Tdm::connectionString(const QString& appDir) {
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source="_s + appDir +
           u"tolvane.dll;Persist Security Info=True;Jet OLEDB:Database Password="_s + u"Zx#5678"_s;
}

bool Tdm::DataModuleCreate() {
    AppDir = appDirOf(executablePath_);
    // Exactly the first argument, case-sensitive; later arguments are not looked at.
    ShowSql = !arguments_.isEmpty() && arguments_.first() == u"showsql"_s;

    bool opened = OpenDatabase();
    // A file still in the old Jet 4.0 format is offered for take-over before giving up.
    if (!opened && jettakeover::TakeOverJetDatabase(AppDir, DatabaseFileName))
        opened = OpenDatabase();
    if (!opened) {
        platform::ui().rawMessageBox(nullptr, u"提示"_s, u"无法找到数据库，系统将关闭！"_s,
                                     platform::RawBoxOk | platform::RawBoxIconNone);
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    }
    CompanyName = u"公司名称"_s;
    ItemKind = u"图书"_s;
    return opened;
}

bool Tdm::OpenDatabase() {
    try {
        ADOConnectionMain.close();
        ADOConnectionMain.setConnectionString(connectionString(AppDir));
        ADOConnectionMain.open();
        SchemaVersion = ADOConnectionMain.schemaVersion();
        return true;
    } catch (const std::exception&) {
        // Every failure to open ends the same way; the caller tells the user.
        return false;
    }
}

QString Tdm::MakeDailyBackup() {
    return MakeDailyBackup(ADOConnectionMain.connectionString(), AppDir);
}

QString Tdm::MakeDailyBackup(const QString& connectionString, const QString& appDir) {
    try {
        platform::Connection connection;
        connection.setConnectionString(connectionString);
        connection.open();
        platform::DailyBackups backups(QDir(appDir).filePath(BackupFolderName),
                                       connection.dataSource(), BackupsKept);
        backups.makeToday(connection);
        return {};
    } catch (const platform::DbError& error) {
        qWarning("%s", qUtf8Printable(error.message()));
        return u"今日自动备份失败："_s + error.message();
    }
}
