/*
 * Writes an open and a save dialog under one plain owner to a component stream, then reads the
 * bytes into a second, empty owner. Both dialogs are looked up there by name, and the texts are
 * compared one by one. Writing the copy out again must then give the same bytes, which covers what
 * the single checks leave out.
 */
#include "storage/SettingsFile.h"

#include "platform/Sjis.h"
#include "storage/BookStream.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

// The dialogs are read back by their class names, each of its kind, with every text it had.
TEST(SettingsFileTest, TheDialogsReadBackByClassName) {
    RegisterSettingsClasses();
    ComponentPtr<TComponent> written(new TComponent(nullptr));
    auto* open = new TOpenDialog(written.get());
    open->SetName("OpenDialog1");
    open->SetDesignDefaults();
    open->SetTitle(sj("データファイルを開く"));
    auto* save = new TSaveDialog(written.get());
    save->SetName("SaveDialog1");
    save->SetDesignDefaults();
    save->SetFileName(sj("令和5年.dfm"));
    const std::string bytes = WriteComponentStream(*written);

    ComponentPtr<TComponent> read(new TComponent(nullptr));
    ReadComponentStream(bytes, *read);
    auto* open2 = As<TOpenDialog>(read->FindComponent("OpenDialog1"));
    auto* save2 = As<TSaveDialog>(read->FindComponent("SaveDialog1"));
    ASSERT_NE(open2, nullptr);
    ASSERT_NE(save2, nullptr);
    EXPECT_FALSE(open2->IsSave());
    EXPECT_TRUE(save2->IsSave());
    EXPECT_EQ(open2->Title(), sj("データファイルを開く"));
    // No line above sets this name: it comes with the dialog's defaults.
    EXPECT_EQ(open2->FileName(), "Data1.dfm");
    EXPECT_EQ(save2->FileName(), sj("令和5年.dfm"));
    EXPECT_EQ(save2->DefaultExt(), ".dfm");
    EXPECT_EQ(save2->Filter(), sj("Zanflorデータファイル|*.dfm|すべてのファイル|*.*"));
    EXPECT_EQ(WriteComponentStream(*read), bytes);
}

} // namespace
} // namespace zf
