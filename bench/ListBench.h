#pragma once

#include "BenchSupport.h"
#include "framework/BaseListU.h"

#include <functional>

namespace bench {

// The time from pressing "刷新" until the grid's model holds every row the query read and the
// view has painted its first screen.
double refreshMs(framework::TfrmBaseList& form);

// Shows the list with the row limit 50000, applies `filter`, then presses "刷新" warmup + runs
// times. Reports the median beside the floor of the same statement.
void measureList(const Options& options, framework::TfrmBaseList& form, const QString& name,
                 const std::function<void()>& filter);

} // namespace bench
