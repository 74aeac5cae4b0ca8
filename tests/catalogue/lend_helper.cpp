// A second copy of the program for the tests of two programs on one database. It opens the
// database file (or the server given by its postgresql:// address) and either lends an item through
// the lend-out form ("lend FILE ITEM BORROWER"), or holds the write lock while it lends the item by
// hand and commits a moment later ("hold FILE ITEM BORROWER"), or works on for a while ("run FILE
// SECONDS SEED TAG KINDS": until killed when SECONDS is 0; KINDS "lr" lends and returns, "lre" also
// edits items). What it shows the user and how it ended are written to standard output.
//
// In a run every save carries a note unique to it (TAG and a number: rem1 of a lend, rem2 of a
// return, the remark of an edit), written out as "saved L|R|E NOTE ITEM" only once the form
// reports the save done, so the tests can find each completed save in the file.

#include "framework/DataModule.h"
#include "lending/BookEditU.h"
#include "lending/LendingRules.h"
#include "lending/LinU.h"
#include "lending/LoutU.h"
#include "platform/data/DateConv.h"
#include "platform/gui/Ui.h"
#include "platform/os/Clock.h"
#include "schema/DataFile.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// With QUILLET_HELPER_LOG set, every line also goes to that file, one write each, so what a
// killed copy said before it died is all there.
void say(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    // The log first: whoever reads a line on standard output finds it in the log already.
    static const int log = [] {
        const QByteArray path = qgetenv("QUILLET_HELPER_LOG");
        return path.isEmpty() ? -1 : ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    }();
    if (log >= 0 && ::write(log, bytes.constData(), size_t(bytes.size())) != bytes.size())
        std::abort();
    std::fputs(bytes.constData(), stdout);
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
    void showError(QWidget*, const QString& message) override {
        say(u"error "_s + QString(message).replace(u'\n', u' '));
    }
};

// The busy timeout the program itself uses.
constexpr int kProgramTimeoutSeconds = 3;

// One form's save, as the user does it: shown, filled, saved; true when it saved.
template <class Form> bool save(Form& form, const std::function<void(Form&)>& fill) {
    form.show();
    fill(form);
    form.btnSave->click();
    return form.result() == framework::SavedResult;
}

int run(framework::DataModule& data, int seconds, quint32 seed, const QString& tag,
        const QString& kinds) {
    QRandomGenerator random(seed);
    platform::Connection& db = data.ADOConnectionMain;
    QList<qint64> items;
    platform::Query list(&db);
    list.setSql(u"select oid from base_book where status = 1"_s);
    list.open();
    for (int row = 0; row < list.recordCount(); ++row)
        items.append(list.text(row, 0).toLongLong());
    const QStringList borrowers{u"张三"_s, u"李四"_s, u"O'Brien"_s};
    const QDeadlineTimer deadline =
        seconds > 0 ? QDeadlineTimer(seconds * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
    say(u"ready"_s);
    for (int n = 1; !deadline.hasExpired(); ++n) {
        const qint64 item = items.at(int(random.bounded(int(items.size()))));
        const QString key = QString::number(item);
        const QString note = tag + QString::number(n);
        const bool editing = kinds.contains(u'e') && random.bounded(4) == 0;
        bool saved = false;
        QChar kind;
        // A failed save shows its box (written out) and is simply not reported as saved.
        platform::guarded(nullptr, [&] {
            const lending::ItemState state = lending::readItemState(data.ADOQueryShare, key);
            if (editing) {
                kind = u'E';
                auto form = platform::createForm<TfrmBookEdit>(nullptr);
                form->RecordKey = key;
                saved =
                    save<TfrmBookEdit>(*form, [&](TfrmBookEdit& f) { f.remark->setText(note); });
            } else if (state.borrower.isEmpty()) {
                kind = u'L';
                auto form = platform::createForm<TfrmLout>(nullptr);
                form->bookid->setValue(item);
                form->LoanDays = 7;
                form->fromdt->setDate(platform::clock().today());
                form->RecordKey = u"0"_s;
                saved = save<TfrmLout>(*form, [&](TfrmLout& f) {
                    f.usr->setText(borrowers.at(int(random.bounded(int(borrowers.size())))));
                    f.rem1->setText(note);
                });
            } else if (!state.openLending.isEmpty()) {
                kind = u'R';
                auto form = platform::createForm<TfrmLin>(nullptr);
                form->bookid->setValue(item);
                form->RecordKey = state.openLending;
                saved = save<TfrmLin>(*form, [&](TfrmLin& f) { f.rem2->setText(note); });
            }
        });
        if (saved)
            say(u"saved %1 %2 %3"_s.arg(kind).arg(note).arg(item));
    }
    say(u"finished"_s);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (args.size() != (mode == u"run" ? 7 : 5)) {
        say(u"usage: lend_helper lend|hold FILE ITEM BORROWER | run FILE SECONDS SEED TAG KINDS"_s);
        return 2;
    }
    const QString& item = args[3];
    const QString& borrower = args[4];
    PrintedUi ui;
    platform::setUi(&ui);
    framework::DataModule data;
    data.ItemKind = u"图书"_s;
    // A file, or a server by its postgresql:// address.
    const bool server = args[2].startsWith(u"postgres"_s);
    data.ADOConnectionMain.setConnectionString(server ? args[2]
                                                      : schema::connectionString(args[2]));
    data.ADOConnectionMain.open();

    if (mode == u"run") {
        data.ADOConnectionMain.setTimeoutSeconds(kProgramTimeoutSeconds);
        return run(data, args[3].toInt(), args[4].toUInt(), args[5], args[6]);
    }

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
    // QUILLET_HELPER_GO_AT (milliseconds since the epoch): the save is pressed at that moment,
    // so two copies press it together.
    if (const qint64 goAt = qEnvironmentVariable("QUILLET_HELPER_GO_AT").toLongLong(); goAt > 0)
        while (QDateTime::currentMSecsSinceEpoch() < goAt)
            QThread::usleep(200);
    form->btnSave->click();
    say(u"result %1"_s.arg(form->result()));
    return form->result() == framework::SavedResult ? 0 : 1;
}
