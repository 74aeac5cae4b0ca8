// Program entry: the data module, then the main window, then the message loop.
#include "MainU.h"
#include "dmU.h"
#include "framework/BaseU.h"
#include "platform/WebEngineSetup.h"

#include <QApplication>
#include <QScreen>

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
    return application.exec();
}
