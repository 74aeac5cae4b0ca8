#pragma once

#include <QtGlobal>
#include <utility>
#include <vector>

// A lend-out and a return through the real forms, from pressing "保存" to the commit; for the
// save benchmarks of one desk and of several at once.
namespace bench {

// Lends the free item out to the borrower list's first person; milliseconds of the save.
double lendOut(qint64 item, int loanDays);
// Takes the item back; milliseconds of the save.
double takeBack(qint64 item);

// Up to `count` free items in use (key and loan days), in key order; with `desks` > 1 only
// those whose key leaves `desk` when divided by `desks`, so each desk lends items of its own.
std::vector<std::pair<qint64, int>> freeItems(int count, int desk = 0, int desks = 1);

} // namespace bench
