#pragma once

#include <QString>

class QWidget;

// The functions that need a newer schema than the first program's (renewals, the due-soon list,
// the warning before lending to someone with overdue lendings) are switched on from the version
// the data module read when the database was opened. On an older file they stay off and say
// how to upgrade it.
namespace lending {

bool renewalsEnabled();

// What a switched-off function tells the user.
QString upgradeHint(); // 需先升级数据库：请关闭程序后运行 quillet-db upgrade

// Enables the control when `on` and the schema has the newer functions; otherwise disables it,
// with the upgrade hint as its tooltip when the schema is what keeps it off.
void enableWithSchema(QWidget* control, bool on);

} // namespace lending
