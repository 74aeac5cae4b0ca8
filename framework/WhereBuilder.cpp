#include "WhereBuilder.h"

#include "McxCheckBox.h"
#include "McxComboBox.h"
#include "McxControl.h"
#include "McxDateEdit.h"
#include "McxMemo.h"
#include "McxTextEdit.h"
#include "Mcxspinedit.h"
#include "platform/data/DateConv.h"
#include "platform/data/SqlQuote.h"

using namespace Qt::StringLiterals;

namespace framework {

namespace {

// The comparison a range end makes: "=", ">=" or, for a spin "To", "<=".
QString rangeOperator(const QString& fromTo, bool isDate) {
    if (fromTo == u"From")
        return u">="_s;
    if (fromTo == u"To")
        return isDate ? u"<"_s : u"<="_s;
    return u"="_s;
}

QString textPiece(const FilterDescriptor& filter) {
    const QString body = platform::sqlTextBody(filter.text);
    if (filter.equal)
        return u" and "_s + filter.field + u" = '"_s + body + u"'"_s;
    return u" and "_s + filter.field + u" like '%"_s + body + u"%'"_s;
}

QString datePiece(const FilterDescriptor& filter) {
    // The "To" end compares the column minus one day, so any hour of the last day matches.
    const QString column = filter.fromTo == u"To" ? filter.field + u" - 1"_s : filter.field;
    return u" and "_s + column + u' ' + rangeOperator(filter.fromTo, true) + u" #"_s + filter.text +
           u'#';
}

QString spinPiece(const FilterDescriptor& filter) {
    return u" and "_s + filter.field + u' ' + rangeOperator(filter.fromTo, false) + u' ' +
           filter.text;
}

// A date filter's date as yyyy-MM-dd however it was typed; text that is no date as it stands,
// which the statement's translation then refuses rather than dropping the condition.
QString dateText(const TMcxDateEdit& box) {
    if (!box.holdsDate())
        return box.text();
    return box.isEmpty() ? QString() : platform::formatDate(box.date());
}

} // namespace

QString filterPiece(const FilterDescriptor& filter) {
    // Blanks are text: only a text without any character is empty.
    if (filter.text.isEmpty())
        return {};
    switch (filter.kind) {
    case FilterKind::Text:
    case FilterKind::Combo:
        return textPiece(filter);
    case FilterKind::Date:
        return datePiece(filter);
    case FilterKind::Spin:
        // 0 is the empty spin box's value, so it sets no condition.
        return filter.text == u"0" ? QString() : spinPiece(filter);
    case FilterKind::Other:
        return {};
    }
    return {};
}

QString buildWhere(const QString& fixedWhere, const std::vector<FilterDescriptor>& filters,
                   const StatusFilter& status) {
    QString where = fixedWhere;
    for (const FilterDescriptor& filter : filters)
        where += filterPiece(filter);
    if (status.visible)
        where += status.ticked ? u" and status = 2"_s : u" and status = 1"_s;
    return where;
}

QString listStatement(const QString& top, const QString& viewName, const QString& whereText,
                      const QString& orderText) {
    return u"select top "_s + top + u" * from "_s + viewName + u" where 1=1"_s + whereText +
           orderText;
}

std::vector<FilterDescriptor>
filterDescriptors(const std::vector<platform::Component>& components) {
    std::vector<FilterDescriptor> filters;
    for (const platform::Component& component : components) {
        if (component.tag() != FilterTag)
            continue;
        if (const auto* edit = component.as<TMcxTextEdit>())
            filters.push_back({FilterKind::Text, edit->text(), edit->MFld, edit->MEqual, {}});
        else if (const auto* combo = component.as<TMcxComboBox>())
            filters.push_back({FilterKind::Combo, combo->text(), combo->MFld, combo->MEqual, {}});
        else if (const auto* date = component.as<TMcxDateEdit>())
            filters.push_back(
                {FilterKind::Date, dateText(*date), date->MFld, false, date->MFromTo});
        else if (const auto* spin = component.as<TMcxspinedit>())
            filters.push_back({FilterKind::Spin, spin->text(), spin->MFld, false, spin->MFromTo});
        else if (const auto* memo = component.as<TMcxMemo>())
            filters.push_back({FilterKind::Other, memo->text(), memo->MFld, false, {}});
        else if (const auto* check = component.as<TMcxCheckBox>())
            filters.push_back({FilterKind::Other, {}, check->MFld, check->MEqual, {}});
    }
    return filters;
}

} // namespace framework
