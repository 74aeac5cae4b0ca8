#pragma once

#include "platform/data/Database.h"
#include "schema/DataFile.h"
#include "schema/Schema.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace testsupport {

// A new encrypted database file in a temporary folder, holding the schema and the settings
// row, open on `db`.
class SchemaFile {
public:
    SchemaFile() {
        db.setConnectionString(schema::connectionString(path()));
        db.create();
        schema::createSchema(db, QStringLiteral("测试公司"), schema::defaultItemKind());
    }
    QString path() const { return folder.path(QStringLiteral("tolvane.dll")); }

    TempFolder folder;
    platform::Connection db;
};

} // namespace testsupport
