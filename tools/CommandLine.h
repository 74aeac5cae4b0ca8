#pragma once

#include "DemoData.h"

#include <QString>
#include <QStringList>

namespace tools {

struct ToolCommand {
    enum class Kind { Help, Init, Check, Sql, Demo, Backup, Import, Upgrade };
    Kind kind = Kind::Help;
    QString file;
    QString statement;   // sql
    QString destination; // backup; import: the new database
    QString companyName; // init, demo
    QString itemKind;    // init, demo
    DemoOptions demo;
};

// The arguments after the program name. Raises UsageError naming what is wrong.
ToolCommand parseCommandLine(const QStringList& arguments);

QString usageText();

} // namespace tools
