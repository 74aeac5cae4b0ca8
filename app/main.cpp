// Program entry: the data module, then the main window, then the message loop.
#include "MainU.h"
#include "dmU.h"
#include "framework/BaseU.h"
#include "platform/WebEngineSetup.h"

#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

int main(int argc, char* argv[]) {
    platform::prepareWebEngine();
    QApplication application(argc, argv);
    application.setFont(framework::formFont());

    Tdm dm(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    // The user has been told; there is nothing to work in without the database.
    if (!dm.DataModuleCreate())
        return 1;

    auto frmMain = platform::createForm<TfrmMain>(nullptr);
    // Maximised also where no window manager does it for us.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frmMain->setGeometry(screen->availableGeometry());
    frmMain->showMaximized();
    // The day's backup once the window is up, so a large file does not hold up the start; a
    // failure is only reported, the program works on.
    QTimer::singleShot(0, frmMain.get(), [&dm, main = frmMain.get()] {
        const QString problem = dm.MakeDailyBackup();
        if (!problem.isEmpty())
            main->StatusBar1->showMessage(problem);
    });
    return application.exec();
}
