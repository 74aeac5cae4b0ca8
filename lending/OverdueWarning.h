#pragma once

#include "platform/data/Database.h"

#include <QString>

class QWidget;

// The warning before lending to a person who has not brought back what is overdue. Every place
// that lends calls confirmLending before it writes, so they all warn alike.
namespace lending {

// The person's overdue lendings, as the overdue list counts them (exact name).
int overdueCount(platform::Connection& connection, const QString& borrower);

// 【name】有N件超期未还，仍然借出吗？
QString overdueWarningText(const QString& borrower, int count);

// True when the lending may go on: the person has no overdue lendings, the schema does not
// have the warning yet, or the user answered 是 to the warning.
bool confirmLending(QWidget* parent, platform::Connection& connection, const QString& borrower);

} // namespace lending
