/*
 * Builds the fallback home page as one self-contained HTML string. homeFigureLabels picks the four
 * captions from the item kind, figureCard turns each count into a coloured card, and homePageHtml
 * fills a fixed template with the escaped title, company, cards and tried address, plus the
 * stylesheet that pageStyle builds once.
 */
#include "platform/os/HomePage.h"

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The label is HTML-escaped here, but the accent goes into the style attribute as given, so only
// colour literals from this file reach it; the value is a number and needs no escaping.
QString figureCard(const QString& label, int value, const QString& accent) {
    return u"<div class=\"card\" style=\"border-top-color:%1\">"
           "<div class=\"value\">%2</div><div class=\"label\">%3</div></div>\n"_s.arg(
               accent, QString::number(value), label.toHtmlEscaped());
}

const QString& pageStyle() {
    // Built on the first call and kept for the program's life; C++ runs the initialisation of a
    // function-local static only once, even under concurrent first calls.
    static const QString style = uR"(
body { margin: 0; padding: 32px 40px; background: #f4f6f8; color: #2c3e50;
       font-family: "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", sans-serif; }
h1 { margin: 0 0 4px 0; font-size: 26px; font-weight: 600; }
.company { margin: 0 0 28px 0; font-size: 16px; color: #5d6d7e; }
.cards { display: flex; flex-wrap: wrap; gap: 16px; }
.card { flex: 1 1 160px; background: #ffffff; border-radius: 6px; border-top: 4px solid;
        padding: 18px 20px; box-shadow: 0 1px 3px rgba(0, 0, 0, 0.08); }
.value { font-size: 34px; font-weight: 600; }
.label { margin-top: 6px; font-size: 14px; color: #5d6d7e; }
.tried { margin-top: 32px; font-size: 12px; color: #95a5a6; word-break: break-all; }
)"_s;
    return style;
}

} // namespace

HomeFigureLabels homeFigureLabels(const QString& itemKind) {
    // A kind of only blanks counts as none: "  " gives "在用物品", while " 图书 " is trimmed and gives
    // "在用图书".
    const QString kind = itemKind.trimmed().isEmpty() ? u"物品"_s : itemKind.trimmed();
    return {u"在用"_s + kind, u"已借出"_s, u"超期未还"_s, u"人员"_s};
}

QString homePageHtml(const QString& title, const QString& company, const QString& itemKind,
                     const HomeFigures& figures, const QUrl& triedUrl) {
    const HomeFigureLabels labels = homeFigureLabels(itemKind);
    QString cards;
    cards += figureCard(labels.itemsInUse, figures.itemsInUse, u"#2e86c1"_s);
    cards += figureCard(labels.itemsLentOut, figures.itemsLentOut, u"#28b463"_s);
    cards += figureCard(labels.overdueLendings, figures.overdueLendings, u"#cb4335"_s);
    cards += figureCard(labels.people, figures.people, u"#7d3c98"_s);

    // %1 is used twice and both take the escaped title. The multi-argument arg substitutes in one
    // pass, so a "%2" typed inside a title or company stays as text. The cards go in unescaped
    // because figureCard has already escaped their labels.
    return u"<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n"
           "<h1>%1</h1>\n<p class=\"company\">%3</p>\n<div class=\"cards\">\n%4</div>\n"
           "<p class=\"tried\">网页暂时无法打开：%5</p>\n</body>\n</html>\n"_s.arg(
               title.toHtmlEscaped(), pageStyle(), company.toHtmlEscaped(), cards,
               triedUrl.toDisplayString().toHtmlEscaped());
}

} // namespace platform
