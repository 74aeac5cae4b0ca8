#include "ListBench.h"

#include <QApplication>
#include <QEvent>
#include <QTreeView>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Notes whether the view painted, so a refresh is timed through exactly one paint of it.
class PaintSeen : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

} // namespace

RefreshTimes timeRefresh(framework::TfrmBaseList& form) {
    QWidget* viewport = form.grdMain->view()->viewport();
    PaintSeen paint;
    viewport->installEventFilter(&paint);
    const auto start = Clock::now();
    form.btnRefresh->Click();
    const auto read = Clock::now();
    // What the event loop does next: the view's posted layout, then the paint of what changed.
    QCoreApplication::processEvents();
    if (!paint.seen)
        viewport->repaint();
    const RefreshTimes times{msBetween(start, read), msBetween(read, Clock::now())};
    viewport->removeEventFilter(&paint);
    const int shown = form.grdMain->model()->rowCount();
    if (shown != form.ADOQueryMain.recordCount())
        fail(u"the grid shows %1 of %2 rows"_s.arg(shown).arg(form.ADOQueryMain.recordCount()));
    return times;
}

double refreshMs(framework::TfrmBaseList& form) {
    return timeRefresh(form).totalMs();
}

void measureList(const Options& options, framework::TfrmBaseList& form, const QString& name,
                 const std::function<void()>& filter) {
    if (!form.isVisible())
        form.show(); // the first refresh, with the default limit
    form.cbTop->setCurrentIndex(form.cbTop->findText(u"50000"_s));
    filter();
    std::vector<double> times;
    std::vector<double> reads;
    std::vector<double> paints;
    for (int i = 0; i < options.warmup + options.runs; ++i) {
        const RefreshTimes refresh = timeRefresh(form);
        if (i >= options.warmup) {
            times.push_back(refresh.totalMs());
            reads.push_back(refresh.readMs);
            paints.push_back(refresh.paintMs);
        }
    }
    const QString sql = engineSql(form.SqlText, *form.ADOQueryMain.connection());
    // The statement, so the floor can be run by hand.
    std::fprintf(stderr, "%s: %s\n", name.toUtf8().constData(), sql.toUtf8().constData());
    std::fprintf(stderr, "%s: read %.2f ms, first paint %.2f ms (medians)\n",
                 name.toUtf8().constData(), median(reads), median(paints));
    const double floor = floorMs(options, {sql});
    report(name, form.ADOQueryMain.recordCount(), median(times), floor);
}

} // namespace bench
