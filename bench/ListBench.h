#pragma once

#include "BenchSupport.h"
#include "framework/BaseListU.h"

#include <functional>

namespace bench {

// One refresh: from pressing "刷新" until the grid's model holds every row the query read, and
// from there until the view has painted its first screen.
struct RefreshTimes {
    double readMs = 0;
    double paintMs = 0;
    double totalMs() const { return readMs + paintMs; }
};
RefreshTimes timeRefresh(framework::TfrmBaseList& form);

// The whole of one refresh, read and first paint.
double refreshMs(framework::TfrmBaseList& form);

// Shows the list with the row limit 50000, applies `filter`, then presses "刷新" warmup + runs
// times. Reports the median beside the floor of the same statement, and on stderr the medians
// of the read and of the paint apart, since the floor neither lays out nor paints rows.
void measureList(const Options& options, framework::TfrmBaseList& form, const QString& name,
                 const std::function<void()>& filter);

} // namespace bench
