#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The counts the main window shows on its own home page.
struct HomeFigures {
    int itemsInUse = 0;      // items in use (status 1)
    int itemsLentOut = 0;    // items lent out right now
    int overdueLendings = 0; // open lendings past their latest return date
    int people = 0;          // people in the list
};

// Labels of the four figures, in the order of HomeFigures. The item kind names the first one
// ("在用图书"); without a kind it reads "在用物品".
struct HomeFigureLabels {
    QString itemsInUse;
    QString itemsLentOut;
    QString overdueLendings;
    QString people;
};
HomeFigureLabels homeFigureLabels(const QString& itemKind);

// Our own home page, shown when the maker's page cannot be loaded: a self-contained HTML
// page (no external resources) with the title, the company, the four figures and a small line
// naming the address that was tried. Every value is HTML-escaped.
QString homePageHtml(const QString& title, const QString& company, const QString& itemKind,
                     const HomeFigures& figures, const QUrl& triedUrl);

} // namespace platform
