#pragma once

#include "BaseU.h"
#include "MPanel.h"
#include "McxButton.h"
#include "StatusBar.h"
#include "platform/data/Database.h"

#include <QObject>
#include <QString>

class QHBoxLayout;
class QVBoxLayout;

namespace framework {

// The modal result with which an edit form reports that it posted its record.
inline constexpr int SavedResult = 9;

// Links a query to data-aware controls; the grid takes the query itself.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}
    platform::Query* DataSet = nullptr;
};

// Every working form: the menu panel along the top with the close button, the status bar
// along the bottom, the main query on the program's connection, and the six text fields.
// Subclasses add command buttons to the menu panel and lay out their panels in the client
// area between the two.
class TfrmBaseTool : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseTool(QWidget* owner = nullptr);
    ~TfrmBaseTool() override;

    TStatusBar* StatusBar1;
    TMPanel* pnlMenu;
    TMcxButton* btnClose; // "关闭", the cancel button: Esc presses it
    platform::Query ADOQueryMain;
    TDataSource* DataSourceMain;

    QString TableName; // the table the form writes
    QString ViewName;  // the table or view the form reads
    QString RecordKey; // the oid of an edit form's record as text; "0" for a new one
    QString SqlText;   // the list form's last select
    QString WhereText; // the list form's condition pieces, each beginning with " and "
    QString OrderText; // appended to the list form's select, e.g. " order by ono"

    // Closes the form: the dialog ends with the cancel result.
    virtual void btnCloseClick();

    // A command button in the menu panel, right of those added before, 75 x 39.
    TMcxButton* addMenuButton(const QString& name, const QString& caption);
    // A control at the right end of the menu panel, left of those placed there before.
    void addMenuRight(QWidget* widget);

    // Between the menu panel and the status bar; its layout stacks the subclasses' panels.
    QWidget* clientArea() const { return client_; }
    QVBoxLayout* clientLayout() const { return clientLayout_; }

    static constexpr int MenuButtonWidth = 75;
    static constexpr int MenuButtonHeight = 39;

private:
    QHBoxLayout* menuLeft_;
    QHBoxLayout* menuRight_;
    QWidget* client_;
    QVBoxLayout* clientLayout_;
};

} // namespace framework
