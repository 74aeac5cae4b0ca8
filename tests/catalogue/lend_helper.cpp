// A second copy of the program for the tests of two programs on one file. It opens the database
// file and either lends an item through the lend-out form ("lend FILE ITEM BORROWER"), or holds
// the write lock while it lends the item by hand and commits a moment later ("hold FILE ITEM
// BORROWER"). What it shows the user and how it ended are written to standard output.

#include "framework/DataModule.h"
#include "lending/LoutU.h"
#include "platform/Clock.h"
#include "platform/DateConv.h"
#include "platform/Ui.h"
#include "schema/DataFile.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Answers every box by writing it out; forms are never shown modally here.
class PrintedUi final : public platform::UiServices {
public:
    int execModal(QDialog&) override { return platform::CancelResult; }
    void information(QWidget*, const QString& text) override { say(u"information "_s + text); }
    bool confirm(QWidget*, const QString& text) override {
        say(u"confirm "_s + text);
        return false;
    }
    int rawMessageBox(QWidget*, const QString& text, const QString&, int) override {
        say(u"raw "_s + text);
        return platform::RawBoxResultOk;
    }
    void showError(QWidget*, const QString& message) override { say(u"error "_s + message); }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        say(u"usage: lend_helper lend|hold FILE ITEM BORROWER"_s);
        return 2;
    }
    const QString& mode = args[1];
    const QString& item = args[3];
    const QString& borrower = args[4];
    PrintedUi ui;
    platform::setUi(&ui);
    framework::DataModule data;
    data.ItemKind = u"图书"_s;
    data.ADOConnectionMain.setConnectionString(schema::connectionString(args[2]));
    data.ADOConnectionMain.open();

    if (mode == u"hold") {
        platform::Connection& db = data.ADOConnectionMain;
        const QString today = QString::number(platform::toDayNumber(platform::clock().today()));
        db.beginImmediate();
        db.executeNative(u"update base_book set usr = '%1', fromdt = %2 where oid = %3"_s.arg(
            borrower, today, item));
        db.executeNative(u"insert into bill_lend (bookid, usr, fromdt) values (%1, '%2', %3)"_s.arg(
            item, borrower, today));
        say(u"locked"_s);
        QThread::msleep(300); // the other program's save starts meanwhile and waits
        db.commit();
        say(u"committed"_s);
        return 0;
    }

    auto form = platform::createForm<TfrmLout>(nullptr);
    form->bookid->setValue(item.toLongLong());
    form->LoanDays = 7;
    form->fromdt->setDate(platform::clock().today());
    form->RecordKey = u"0"_s;
    form->show();
    form->usr->setText(borrower);
    form->btnSave->click();
    say(u"result %1"_s.arg(form->result()));
    return form->result() == framework::SavedResult ? 0 : 1;
}
