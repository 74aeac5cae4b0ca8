#pragma once

#include "framework/DataModule.h"
#include "platform/data/Database.h"
#include "schema/DataFile.h"
#include "schema/SchemaFixture.h"

#include <QDir>

namespace testsupport {

// The program's data module over a fresh database file, with HOME pointed at a temporary
// folder so shortcuts land there.
class AppFixture {
public:
    AppFixture() {
        file.db.close();
        dm.ADOConnectionMain.setConnectionString(schema::connectionString(file.path()));
        dm.ADOConnectionMain.open();
        qputenv("HOME", home.root().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.path(QStringLiteral(".config")).toUtf8());
        // No maker's server during tests: a port nobody listens on.
        qputenv("QUILLET_WEB_BASE", "http://127.0.0.1:9");
    }

    // Runs a statement of the program's dialect without rows.
    void exec(const QString& statement) {
        platform::Query query(&dm.ADOConnectionMain);
        query.setSql(statement);
        query.execSql();
    }

    QString desktop() const { return home.path(QStringLiteral("Desktop")); }

    SchemaFile file;
    TempFolder home;
    framework::DataModule dm;
};

} // namespace testsupport
