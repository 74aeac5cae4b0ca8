/*
 * Decides from an optional ini file beside the program whether the database is the local file, a
 * PostgreSQL server, or a refusal that stops start-up. chooseDatabase reads the file and pulls the
 * url key of the server section through iniValue. It then checks that value with isServerAddress
 * and addressHasPassword, in that order. Each check that fails returns a Refused choice carrying
 * the message the user sees.
 */
#include "DeskIni.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace app {

// Walks every line and remembers the last section header seen; a key counts only while that
// section matches. The first match wins, so a repeated key later in the section is ignored.
// Example: "[Server]" then " url = a=b " gives "a=b", since only the first "=" splits key from
// value.
QString iniValue(const QString& text, const QString& section, const QString& key) {
    QString current;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            // A header without its "]" still names a section: "[server" reads as "server".
            current = (end > 0 ? line.mid(1, end - 1) : line.mid(1)).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || current.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

bool isServerAddress(const QString& url) {
    return url.startsWith(u"postgresql://"_s, Qt::CaseInsensitive) ||
           url.startsWith(u"postgres://"_s, Qt::CaseInsensitive);
}

bool addressHasPassword(const QString& url) {
    const qsizetype scheme = url.indexOf(u"://"_s);
    const QString rest = scheme < 0 ? url : url.mid(scheme + 3);
    qsizetype authorityEnd = rest.size();
    for (QChar stop : {u'/', u'?'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0)
            authorityEnd = std::min(authorityEnd, at);
    }
    const QString authority = rest.left(authorityEnd);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0 && authority.left(at).contains(u':'))
        return true;
    const qsizetype question = rest.indexOf(u'?');
    if (question < 0)
        return false;
    // Parameter names are percent-decoded before comparing, so "pass%77ord=x" still counts as a
    // password.
    const QStringList parameters = rest.mid(question + 1).split(u'&');
    for (const QString& parameter : parameters) {
        const QString name =
            QUrl::fromPercentEncoding(parameter.section(u'=', 0, 0).toUtf8()).trimmed();
        if (name.compare(u"password"_s, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

DatabaseChoice chooseDatabase(const QString& appDir) {
    const QString path = appDir + DeskIniFileName;
    const QFileInfo info(path);
    if (!info.exists())
        return {};

    DatabaseChoice choice;
    choice.kind = DatabaseChoice::Kind::Refused;
    QFile file(path);
    // A folder, or a file that cannot be opened under the ini's name, refuses rather than falling
    // back to the database file.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        choice.refusal = u"无法读取 %1：%2"_s.arg(path, file.errorString());
        return choice;
    }
    const QString text = QString::fromUtf8(file.readAll());
    const QString url = iniValue(text, u"server"_s, u"url"_s);
    if (url.isEmpty()) {
        choice.refusal = u"%1 的 [server] 一节中没有 url=postgresql://… 地址。"_s.arg(path);
        return choice;
    }
    if (!isServerAddress(url)) {
        choice.refusal =
            u"%1 中的 url 不是 PostgreSQL 地址，它应以 postgresql:// 开头。"_s.arg(path);
        return choice;
    }
    // A password the other users of the machine can read is no password: refused, as libpq
    // refuses such a password file.
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther;
    if (addressHasPassword(url) && (file.permissions() & others)) {
        choice.refusal =
            u"%1 中写有数据库密码，但其他用户也能读取这个文件。请只让运行本程序的"
            u"用户读取它（chmod 600 quillet.ini），或把密码移到 ~/.pgpass。"_s.arg(path);
        return choice;
    }
    choice.kind = DatabaseChoice::Kind::Server;
    choice.url = url;
    return choice;
}

} // namespace app
