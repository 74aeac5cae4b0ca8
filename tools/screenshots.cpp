// Pictures of the program's forms on a database, for the user guide and for a look by eye:
//   quillet-screenshots DATABASE OUTDIR
// Each form is shown as the program shows it (the modal ones without their modal loop) and
// saved as OUTDIR/<form>.png.
#include "app/MainU.h"
#include "app/SetU.h"
#include "framework/BaseU.h"
#include "framework/DataModule.h"
#include "platform/WebEngineSetup.h"
#include "platform/WebPage.h"
#include "schema/DataFile.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget& widget, const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name + u".png"_s;
    const bool saved = widget.grab().save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
                 qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char* argv[]) {
    platform::prepareWebEngine();
    QApplication application(argc, argv);
    application.setFont(framework::formFont());
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: quillet-screenshots DATABASE OUTDIR\n");
        return 2;
    }
    const QString folder = arguments.at(2);
    QDir().mkpath(folder);

    framework::DataModule dm;
    try {
        dm.ADOConnectionMain.setConnectionString(schema::connectionString(arguments.at(1)));
        dm.ADOConnectionMain.open();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot open the database: %s\n", error.what());
        return 1;
    }

    bool ok = true;
    auto main = platform::createForm<TfrmMain>(nullptr);
    main->btnLink->setEnabled(false); // no shortcut from here
    main->resize(1280, 760);
    QSignalSpy ready(main->WebBrowser1, &platform::WebPage::pageReady);
    main->show();
    ready.wait(30000);
    settle(1500);
    ok &= save(*main, folder, u"main"_s);

    auto settings = platform::createForm<TfrmSet>(main.get());
    settings->setWindowTitle(main->btnSet->text());
    settings->RecordKey = u"1"_s;
    settings->resize(900, 520);
    settings->show();
    settle(2500);
    ok &= save(*settings, folder, u"settings"_s);
    settings->close();

    main->close();
    return ok ? 0 : 1;
}
