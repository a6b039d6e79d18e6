// The program entry: splash, application, setup module, message loop.
#include "Setups.h"
#include "Splash.h"
#include "model/AcntCls.h"
#include "toolkit/Fonts.h"
#include "toolkit/Form.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zf::InitModel();
    zf::InstallFontSubstitutions();

    QPointer<zf::TSplashWindow> splash = new zf::TSplashWindow;
    splash->ShowNow();

    QApplication::setApplicationName("Zanflor");
    QApplication::setApplicationDisplayName("Zanflor");
    zf::InstallReadErrorWarnings();

    int rc = 0;
    zf::SetupModule = new zf::TSetupModule(zf::ProgramFolder(), zf::ApplicationWindows());
    zf::SetupModule->SetUp1Create();
    if (zf::FormState* main = zf::SetupModule->MainWindow()) {
        main->Widget()->show();
        main->Widget()->activateWindow();
        rc = QApplication::exec();
    }
    delete splash; // when it never lost activation
    zf::SetupModule->Free();
    zf::DoneModel();
    return rc;
}
