// The program entry: splash, application, setup module, message loop.
#include "AppWindows.h"
#include "DataFolder.h"
#include "Splash.h"
#include "explorer/SbjExpFm.h"
#include "model/AcntCls.h"
#include "platform/DateTime.h"
#include "platform/Pool.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Form.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string pinError;
    if (!zf::PinTodayFromEnvironment(pinError)) {
        std::fprintf(stderr, "zanflor: %s\n", pinError.c_str());
        return 2;
    }
    zf::ConfigureProcessHeap();
    zf::InitModel();
    zf::InstallReadErrorWarnings();
    // No display name: Qt would append it to every window title. Set before anything asks for
    // the data folder, which is named after it.
    QApplication::setApplicationName("Zanflor");
    const zf::ProgramFolderChoice where = zf::ChooseProgramFolder(
        zf::TakeDataDirArgument(argc, argv), zf::ProgramFolder(), zf::UserDataFolder());
    if (!where.askMove) {
        QDir().mkpath(QString::fromStdString(where.folder));
        zf::SetupModule = new zf::TSetupModule(where.folder, zf::ApplicationWindows());
        zf::SetupModule->BeginEarlyRead(); // while Qt starts
    }

    QApplication app(argc, argv);
    // Qt's own dialogs and buttons in Japanese whatever the locale; a missing file leaves them
    // in English.
    QTranslator qtJapanese;
    if (qtJapanese.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtJapanese);
    zf::InstallFontSubstitutions();

    QPointer<zf::TSplashWindow> splash = new zf::TSplashWindow;
    splash->ShowNow();

    if (where.askMove)
        zf::SetupModule = zf::StartAfterMoveQuestion(where, zf::ApplicationWindows());

    int rc = 0;
    zf::SetupModule->SetUp1Create();
    if (zf::FormState* main = zf::SetupModule->MainWindow()) {
        if (zf::SbjExplr)
            zf::Guarded([] { zf::SbjExplr->PrepareFirstShow(); });
        main->Widget()->show();
        main->Widget()->activateWindow();
        rc = QApplication::exec();
    }
    delete splash; // when it never lost activation
    zf::SetupModule->Free();
    zf::DoneModel();
    return rc;
}
