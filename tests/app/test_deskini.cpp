// quillet.ini beside the executable: how it is read, which addresses carry a password, and
// which files are refused before anything is opened.
#include "app/DeskIni.h"
#include "app/dmU.h"
#include "platform/data/Database.h"
#include "schema/Schema.h"
#include "support/PgServer.h"
#include "support/ScriptedUi.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

void writeIni(const QString& path, const QByteArray& text, QFile::Permissions permissions) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions kEveryone = kOwnerOnly | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kGroup = kOwnerOnly | QFile::ReadGroup;

} // namespace

class TestDeskIni : public QObject {
    Q_OBJECT
private slots:
    void readsTheServerUrl_data();
    void readsTheServerUrl();
    void findsPasswordsInAddresses_data();
    void findsPasswordsInAddresses();
    void choosesTheDatabase_data();
    void choosesTheDatabase();
    void refusedIniIsToldAndEndsTheProgram();
    void unreachableServerGivesTheStartupBox_data();
    void unreachableServerGivesTheStartupBox();
    void opensTheServerTheIniNames();
    void serverThatCannotBeOpenedGivesTheStartupBox_data();
    void serverThatCannotBeOpenedGivesTheStartupBox();
};

void TestDeskIni::readsTheServerUrl_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    const QString url = u"postgresql://desk1@lending-server/lending?sslmode=require"_s;
    QTest::newRow("plain") << u"[server]\nurl="_s + url + u"\n"_s << url;
    QTest::newRow("windows lines, blanks") << u"[server]\r\n  url = "_s + url + u"  \r\n"_s << url;
    QTest::newRow("names in capitals") << u"[Server]\nURL="_s + url << url;
    QTest::newRow("comments") << u"; desks\n# url=postgresql://old/x\n[server]\n;url=x\nurl="_s +
                                     url
                              << url;
    QTest::newRow("other section first")
        << u"[client]\nurl=postgresql://no/x\n[server]\nurl="_s + url << url;
    QTest::newRow("several hosts keep their commas")
        << u"[server]\nurl=postgresql://a:5432,b:5433/lending?target_session_attrs=read-write"_s
        << u"postgresql://a:5432,b:5433/lending?target_session_attrs=read-write"_s;
    QTest::newRow("equals signs in the value")
        << u"[server]\nurl=postgres://h/d?a=b&c=d"_s << u"postgres://h/d?a=b&c=d"_s;
    QTest::newRow("key outside the section") << u"url=postgresql://h/d\n[server]\n"_s << QString();
    QTest::newRow("no section") << u""_s << QString();
}

void TestDeskIni::readsTheServerUrl() {
    QFETCH(QString, text);
    QFETCH(QString, url);
    QCOMPARE(app::iniValue(text, u"server"_s, u"url"_s), url);
}

void TestDeskIni::findsPasswordsInAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("password");
    QTest::newRow("user only") << u"postgresql://desk1@lending-server/lending"_s << false;
    QTest::newRow("host and port") << u"postgresql://lending-server:5432/lending"_s << false;
    QTest::newRow("user and password") << u"postgresql://desk1:s3cret@server/lending"_s << true;
    QTest::newRow("empty password") << u"postgresql://desk1:@server/lending"_s << true;
    QTest::newRow("@ in the password, encoded") << u"postgresql://desk1:a%40b@server/x"_s << true;
    QTest::newRow("password parameter")
        << u"postgresql://desk1@server/lending?sslmode=require&password=x"_s << true;
    QTest::newRow("encoded parameter name") << u"postgres://server/x?pass%77ord=x"_s << true;
    QTest::newRow("passfile is no password")
        << u"postgresql://desk1@server/lending?passfile=/home/desk1/.pgpass"_s << false;
    QTest::newRow("port colon is no password") << u"postgresql://server:5433"_s << false;
    QTest::newRow("socket folder") << u"postgresql:///lending?host=/run/postgresql"_s << false;
}

void TestDeskIni::findsPasswordsInAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, password);
    QCOMPARE(app::addressHasPassword(url), password);
}

void TestDeskIni::choosesTheDatabase_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("said"); // a part of the refusal
    using Kind = app::DatabaseChoice::Kind;
    const QByteArray withPassword = "[server]\nurl=postgresql://desk1:pw@h/lending\n";
    const QByteArray withoutPassword = "[server]\nurl=postgresql://desk1@h/lending\n";
    QTest::newRow("password, owner only")
        << withPassword << int(kOwnerOnly) << int(Kind::Server) << QString();
    QTest::newRow("password, everyone reads")
        << withPassword << int(kEveryone) << int(Kind::Refused) << u"chmod 600"_s;
    QTest::newRow("password, group reads")
        << withPassword << int(kGroup) << int(Kind::Refused) << u"其他用户"_s;
    QTest::newRow("no password, everyone reads")
        << withoutPassword << int(kEveryone) << int(Kind::Server) << QString();
    QTest::newRow("no url") << QByteArray("[server]\nhost=h\n") << int(kOwnerOnly)
                            << int(Kind::Refused) << u"url"_s;
    QTest::newRow("not a server address")
        << QByteArray("[server]\nurl=/srv/lending/tolvane.dll\n") << int(kOwnerOnly)
        << int(Kind::Refused) << u"postgresql://"_s;
    QTest::newRow("a folder") << QByteArray() << 0 << int(Kind::Refused) << u"无法读取"_s;
    QTest::newRow("owner cannot read")
        << withoutPassword << int(QFile::WriteOwner) << int(Kind::Refused) << u"无法读取"_s;
}

void TestDeskIni::choosesTheDatabase() {
    QFETCH(QByteArray, ini);
    QFETCH(int, permissions);
    QFETCH(int, kind);
    QFETCH(QString, said);
    testsupport::TempFolder folder;
    const QString appDir = folder.root() + u'/';
    QCOMPARE(int(app::chooseDatabase(appDir).kind), int(app::DatabaseChoice::Kind::File));

    if (ini.isEmpty())
        QVERIFY(QDir(folder.root()).mkdir(app::DeskIniFileName));
    else
        writeIni(appDir + app::DeskIniFileName, ini, QFile::Permissions(permissions));
    if (QTest::currentDataTag() == QByteArrayLiteral("owner cannot read") &&
        QFile(appDir + app::DeskIniFileName).open(QIODevice::ReadOnly))
        QSKIP("running as a user who reads every file");
    const app::DatabaseChoice choice = app::chooseDatabase(appDir);
    QCOMPARE(int(choice.kind), kind);
    if (choice.kind == app::DatabaseChoice::Kind::Server)
        QCOMPARE(choice.url, app::iniValue(QString::fromUtf8(ini), u"server"_s, u"url"_s));
    else
        QVERIFY2(choice.refusal.contains(said) &&
                     choice.refusal.contains(appDir + app::DeskIniFileName),
                 qPrintable(choice.refusal));
}

void TestDeskIni::refusedIniIsToldAndEndsTheProgram() {
    testsupport::TempFolder folder;
    const QString appDir = folder.root() + u'/';
    writeIni(appDir + app::DeskIniFileName, "[server]\nurl=postgresql://desk1:pw@127.0.0.1:1/x\n",
             kEveryone);
    const app::DatabaseChoice choice = app::chooseDatabase(appDir);
    testsupport::ScriptedUi ui;
    ui.expectRawBox(choice.refusal, u"提示"_s, platform::RawBoxOk | platform::RawBoxIconNone);
    Tdm dm(appDir + u"quillet"_s, {});
    QVERIFY(!dm.DataModuleCreate());
    QVERIFY(ui.verifyDone());
    QVERIFY(!dm.ADOConnectionMain.isOpen());
    bool quitWasPosted = true;
    QTimer::singleShot(10000, [&] {
        quitWasPosted = false;
        QCoreApplication::exit(1);
    });
    QCoreApplication::exec();
    QVERIFY(quitWasPosted);
}

void TestDeskIni::unreachableServerGivesTheStartupBox_data() {
    QTest::addColumn<QString>("url");
    // Nothing listens on port 1; the .invalid top-level name never resolves.
    QTest::newRow("refused") << u"postgresql://desk1@127.0.0.1:1/lending"_s;
    QTest::newRow("unknown host") << u"postgresql://desk1@no-such-host.invalid/lending"_s;
}

void TestDeskIni::unreachableServerGivesTheStartupBox() {
    QFETCH(QString, url);
    testsupport::TempFolder folder;
    const QString appDir = folder.root() + u'/';
    writeIni(appDir + app::DeskIniFileName, "[server]\nurl=" + url.toUtf8() + "\n", kOwnerOnly);
    testsupport::ScriptedUi ui;
    ui.expectRawBox(u"提示"_s, u"无法找到数据库，系统将关闭！"_s,
                    platform::RawBoxOk | platform::RawBoxIconNone);
    Tdm dm(appDir + u"quillet"_s, {});
    QVERIFY(!dm.DataModuleCreate());
    QVERIFY(ui.verifyDone());
    QVERIFY(!dm.ADOConnectionMain.isOpen());
    QVERIFY(!QFile::exists(appDir + u"tolvane.dll"_s)); // the file was not looked at instead
}

namespace {

// On the test's server: a database with the program's tables, one without, and a role that
// logs in with a password only ("right"), so a wrong one can be tried.
struct ServerDatabases {
    QString withTables, withoutTables;
    testsupport::PgServer& server = testsupport::sharedServer();

    ServerDatabases() {
        static bool made = false;
        withTables = server.url(u"desk_start"_s);
        withoutTables = server.url(u"desk_start_empty"_s);
        if (made || !server.running())
            return;
        made = true;
        server.createDatabase(u"desk_start"_s);
        server.createDatabase(u"desk_start_empty"_s);
        platform::Connection db;
        db.setConnectionString(withTables);
        db.open();
        schema::createSchema(db, u"青石社区图书室"_s, u"工具"_s);
        QFile hba(server.socketFolder() + u"/data/pg_hba.conf"_s);
        QVERIFY(hba.open(QIODevice::ReadOnly));
        const QByteArray rules = hba.readAll();
        hba.close();
        QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
        hba.write("local all desk_pw scram-sha-256\n" + rules);
        hba.close();
        QVERIFY(server.psql(u"postgres"_s,
                            u"create role desk_pw login password 'right'; "
                            u"grant all on all tables in schema public to desk_pw"_s));
        QVERIFY(
            server.psql(u"desk_start"_s, u"grant all on all tables in schema public to desk_pw"_s));
        QVERIFY(server.psql(u"postgres"_s, u"select pg_reload_conf()"_s));
    }
    // The address with user desk_pw and a password in it.
    QString withPassword(const QString& password) const {
        return QString(withTables)
            .replace(server.superuser() + u"@"_s, u"desk_pw:"_s + password + u"@"_s);
    }
};

} // namespace

void TestDeskIni::opensTheServerTheIniNames() {
    ServerDatabases databases;
    QVERIFY2(databases.server.running(), qPrintable(databases.server.error()));
    for (const QString& url : {databases.withTables, databases.withPassword(u"right"_s)}) {
        testsupport::TempFolder folder;
        const QString appDir = folder.root() + u'/';
        writeIni(appDir + app::DeskIniFileName, "[server]\nurl=" + url.toUtf8() + "\n", kOwnerOnly);
        testsupport::ScriptedUi ui;
        Tdm dm(appDir + u"quillet"_s, {});
        QVERIFY(dm.DataModuleCreate());
        QVERIFY(ui.verifyDone());
        QVERIFY(dm.ADOConnectionMain.isServer());
        QCOMPARE(dm.ServerUrl, url);
        dm.ADOQueryShare.setSql(u"select * from param where oid = 1"_s);
        dm.ADOQueryShare.open();
        QCOMPARE(dm.ADOQueryShare.fieldByName(u"company"_s).asString(), u"青石社区图书室"_s);
        dm.ADOQueryShare.close();
        QVERIFY(!QFile::exists(appDir + u"backup"_s));
    }
}

void TestDeskIni::serverThatCannotBeOpenedGivesTheStartupBox_data() {
    ServerDatabases databases;
    QTest::addColumn<QString>("url");
    QTest::newRow("unknown database") << databases.server.url(u"no_such_database"_s);
    QTest::newRow("unknown role") << databases.server.url(u"desk_start"_s, u"no_such_role"_s);
    QTest::newRow("wrong password") << databases.withPassword(u"wrong"_s);
    QTest::newRow("database without the tables") << databases.withoutTables;
}

void TestDeskIni::serverThatCannotBeOpenedGivesTheStartupBox() {
    QFETCH(QString, url);
    ServerDatabases databases;
    QVERIFY2(databases.server.running(), qPrintable(databases.server.error()));
    testsupport::TempFolder folder;
    const QString appDir = folder.root() + u'/';
    writeIni(appDir + app::DeskIniFileName, "[server]\nurl=" + url.toUtf8() + "\n", kOwnerOnly);
    testsupport::ScriptedUi ui;
    ui.expectRawBox(u"提示"_s, u"无法找到数据库，系统将关闭！"_s,
                    platform::RawBoxOk | platform::RawBoxIconNone);
    Tdm dm(appDir + u"quillet"_s, {});
    QVERIFY(!dm.DataModuleCreate());
    QVERIFY(ui.verifyDone());
    QVERIFY(!dm.ADOConnectionMain.isOpen());
}

QTEST_MAIN(TestDeskIni)
#include "test_deskini.moc"
