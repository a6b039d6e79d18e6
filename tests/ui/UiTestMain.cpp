// One QApplication for every widget test; dialogs are answered by ScriptedDialogs.
#include "Setups.h"
#include "model/AcntCls.h"
#include "platform/DateTime.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// The model's globals live for the whole test run, as they do for the program.
class ModelEnvironment : public testing::Environment {
public:
    void SetUp() override {
        zf::InitModel();
        zf::InstallReadErrorWarnings();
        // A new book is of the clock's year: the windows' tests run on a book of 1998.
        zf::SetTodayProvider([] { return zf::EncodeDate(1998, 5, 10); });
    }
    void TearDown() override { zf::DoneModel(); }
};
} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    zf::InstallFontSubstitutions();
    zf::ScriptedDialogs::Unscripted = [](const QString& what) {
        ADD_FAILURE() << what.toStdString();
    };
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ModelEnvironment);
    return RUN_ALL_TESTS();
}
