// Where the program keeps its files: the choice of folder, the move of files beside the
// program, and the answers to the question about it.
#include "DataFolder.h"
#include "AppWindows.h"
#include "Setups.h"
#include "platform/Sjis.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <filesystem>
#include <fstream>

using namespace zf;
namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

class DataFolderTest : public testing::Test {
protected:
    test::ScratchDir scratch{"zf-datafolder-"};
    std::string program = (scratch.Path() / "bin").string() + "/";
    std::string data = (scratch.Path() / "data").string() + "/";
    void SetUp() override { fs::create_directories(program); }
};

TEST_F(DataFolderTest, TheFolderChosen) {
    // Nothing beside the program: the data folder, no question.
    ProgramFolderChoice c = ChooseProgramFolder(std::nullopt, program, data);
    EXPECT_EQ(c.folder, data);
    EXPECT_FALSE(c.askMove);
    // --data-dir wins over everything.
    Touch(program + "Data1.dfm");
    c = ChooseProgramFolder(std::string("/elsewhere/"), program, data);
    EXPECT_EQ(c.folder, "/elsewhere/");
    EXPECT_FALSE(c.askMove);
    // Files beside the program: asked, the program's folder kept as the other choice.
    c = ChooseProgramFolder(std::nullopt, program, data);
    EXPECT_TRUE(c.askMove);
    EXPECT_EQ(c.folder, data);
    EXPECT_EQ(c.programFolder, program);
    // The program installed in the data folder itself: nothing to move.
    c = ChooseProgramFolder(std::nullopt, program, program);
    EXPECT_FALSE(c.askMove);
}

TEST_F(DataFolderTest, TheDataDirArgumentIsTakenOut) {
    std::string a0 = "zanflor", a1 = "-platform", a2 = "xcb", a3 = "--data-dir", a4 = "/d";
    std::vector<char*> argv = {a0.data(), a1.data(), a3.data(), a4.data(), a2.data(), nullptr};
    int argc = 5;
    EXPECT_EQ(TakeDataDirArgument(argc, argv.data()), std::optional<std::string>("/d/"));
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[1], "-platform");
    EXPECT_STREQ(argv[2], "xcb");
    std::string b1 = "--data-dir=/e";
    std::vector<char*> other = {a0.data(), b1.data(), nullptr};
    argc = 2;
    EXPECT_EQ(TakeDataDirArgument(argc, other.data()), std::optional<std::string>("/e/"));
    EXPECT_EQ(argc, 1);
}

TEST_F(DataFolderTest, MovesTheLayoutOrNothingWhenANameIsTaken) {
    for (const char* f : {"Data1.dfm", "Data1.dfm.sha256", "帳簿.dfm", "Zanflorini.dfi",
                          "ZanflorFm.df1", "backup/Data1.1.dfm"})
        Touch(program + f);
    Touch(program + "zanflor"); // the program stays
    Touch(data + "帳簿.dfm", "mine");
    EXPECT_EQ(MoveProgramFiles(program, data), (std::vector<std::string>{data + "帳簿.dfm"}));
    EXPECT_TRUE(fs::exists(program + "Data1.dfm"));
    fs::remove(data + "帳簿.dfm");
    EXPECT_TRUE(MoveProgramFiles(program, data).empty());
    for (const char* f : {"Data1.dfm", "Data1.dfm.sha256", "帳簿.dfm", "Zanflorini.dfi",
                          "ZanflorFm.df1", "backup/Data1.1.dfm"}) {
        EXPECT_TRUE(fs::exists(data + f)) << f;
        EXPECT_FALSE(fs::exists(program + f)) << f;
    }
    EXPECT_TRUE(fs::exists(program + "zanflor"));
}

TEST_F(DataFolderTest, TheAnswersToTheQuestion) {
    // A run beside the program first: its settings name its own book.
    Touch(program + "Data1.dfm");
    {
        ScriptedDialogs d;
        DialogsScope scope(d);
        // Keep them there; then no book to open there any more.
        d.AnswerConfirm(DialogResult::No).AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
        TSetupModule* m = StartAfterMoveQuestion({data, true, program}, {});
        SetupModule = m;
        fs::remove(program + "Data1.dfm");
        m->SetUp1Create();
        m->SaveSettings();
        EXPECT_EQ(m->Folder(), program);
        m->Free();
        SetupModule = nullptr;
    }
    EXPECT_TRUE(StaysInFolder(program));
    EXPECT_FALSE(ChooseProgramFolder(std::nullopt, program, data).askMove);

    // Moved on a yes: the settings' book is looked for in the data folder.
    {
        ScriptedDialogs d;
        DialogsScope scope(d);
        TSetupModule* m = new TSetupModule(program, {});
        SetupModule = m;
        m->SetDumDataFileBytes(Utf8ToSjis(program + "帳簿.dfm"));
        m->SaveSettings();
        m->Free();
        Touch(program + "帳簿.dfm");
        d.AnswerConfirm(DialogResult::Yes);
        m = StartAfterMoveQuestion({data, true, program}, {});
        SetupModule = m;
        m->SetUp1Create();
        EXPECT_EQ(m->Folder(), data);
        EXPECT_EQ(m->DumDataFile(), QString::fromStdString(data + "帳簿.dfm"));
        EXPECT_TRUE(fs::exists(data + "Zanflorini.dfi"));
        m->Free();
        SetupModule = nullptr;
    }
}

} // namespace
