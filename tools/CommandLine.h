#pragma once

#include "DemoData.h"

#include <QString>
#include <QStringList>

namespace tools {

struct ToolCommand {
    enum class Kind { Help, Init, Check, Sql, Demo, Backup, Copy, Import, Upgrade };
    Kind kind = Kind::Help;
    QString file;        // a database file or a server address; for copy, where it comes from
    QString statement;   // sql
    QString destination; // backup, copy; import: the new database
    QString deskRole;    // init on a server: the login role to make for the desks
    QString companyName; // init, demo
    QString itemKind;    // init, demo
    DemoOptions demo;
};

// Whether a FILE argument names a PostgreSQL server (postgresql:// or postgres://).
bool isServerAddress(const QString& target);

// The arguments after the program name. Raises UsageError naming what is wrong.
ToolCommand parseCommandLine(const QStringList& arguments);

QString usageText();

} // namespace tools
