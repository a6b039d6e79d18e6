// One QApplication for every widget test; dialogs are answered by ScriptedDialogs.
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    zf::InstallFontSubstitutions();
    zf::ScriptedDialogs::Unscripted = [](const QString& what) {
        ADD_FAILURE() << what.toStdString();
    };
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
