#pragma once

#include "framework/DataModule.h"
#include "platform/data/Database.h"
#include "support/TestSupport.h"

#include <QString>
#include <QVariant>

// A data module over a fresh encrypted database in a temporary folder, holding one small table
// with a column of each kind the edit form binds.
namespace fixture {

class TestDataModule : public framework::DataModule {
public:
    TestDataModule() {
        ADOConnectionMain.setConnectionString(platform::connectionStringFor(
            folder.path(QStringLiteral("tolvane.dll")), QStringLiteral("Zx#5678")));
        ADOConnectionMain.create();
        ADOConnectionMain.executeNative(QStringLiteral(
            "create table t (oid INTEGER PRIMARY KEY, name VARCHAR(10) COLLATE NOCASE,"
            "  note VARCHAR(255) COLLATE NOCASE, qty INTEGER, due DATETIME, flag BOOLEAN,"
            "  memo LONGTEXT, keep VARCHAR(255) COLLATE NOCASE)"));
    }

    ~TestDataModule() override {
        // Before the folder goes.
        ADOQueryShare.close();
        ADOConnectionMain.close();
    }

    void exec(const QString& sql) { ADOConnectionMain.executeNative(sql); }
    QVariant value(const QString& sql) const { return ADOConnectionMain.nativeValue(sql); }
    qint64 count() const { return value(QStringLiteral("select count(*) from t")).toLongLong(); }
    // One column of the row with the key, read back through the program's own query.
    QString text(qint64 oid, const QString& column) {
        platform::Query q(&ADOConnectionMain);
        q.setSql(QStringLiteral("select * from t where oid = %1").arg(oid));
        q.open();
        if (q.recordCount() == 0)
            return QStringLiteral("<no row>");
        if (q.fieldByName(column).isNull())
            return QStringLiteral("<null>");
        return q.fieldByName(column).asString();
    }

    testsupport::TempFolder folder;
};

} // namespace fixture
