// The setup module headless: start-up, binding, saving, settings and window-state files.
#include "AppWindows.h"
#include "Splash.h"
#include "entry/InvEdit.h"
#include "explorer/SbjExpFm.h"
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "model/Deprec.h"
#include "platform/DateTime.h"
#include "platform/SharedFile.h"
#include "platform/Sjis.h"
#include "settlement/StlForm.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Form.h"

#include <QAction>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace zf;
namespace fs = std::filesystem;

namespace {

// The module's texts word for word. Tests compare them whole, so new wording in the program has to
// be copied here.
const QString kAsk = Qs("データファイルが既にあれば指定して下さい");
const QString kNew = Qs("データを新規作成します");
const QString kReadOnly = Qs("読み出し専用で開きます");

// Each test gets its own scratch folder, which serves as the program's folder. Script installs the
// answers for the coming step, Start runs the module up to its message loop, and Stop frees it.
// The files stay on disk between runs, which is how a restart is tested.
class SetupTest : public testing::Test {
protected:
    // Data1.dfm is the name the module tries when no settings file names another. A test that puts
    // a book here starts without any question; one that leaves it out gets the first start's
    // questions.
    void SetUp() override { dataFile = (dir / "Data1.dfm").string(); }
    void TearDown() override {
        // The hook goes first because it may hold references to locals of a test that has already
        // returned. TearDown also runs after a failed ASSERT, so the next test finds real writes
        // again.
        SetFileWriteForTesting(nullptr);
        Stop();
    }

    // One run of the program up to its message loop.
    TSetupModule& Start(std::vector<WindowClass> windows = ApplicationWindows()) {
        // Freeing the previous module first makes a second Start a restart over the files left
        // behind. Stop does not call OrderlyEnd, so a test that needs settings or window states
        // written calls that itself beforehand.
        Stop();
        module = new TSetupModule(dir.string(), std::move(windows));
        SetupModule = module;
        module->SetUp1Create();
        return *module;
    }
    // What the first start (no settings file yet) says when it makes a new book.
    QString FirstStartNew() const {
        // The folder is given as an absolute path with a closing slash. Once a settings file
        // exists, even an unreadable one, the module says kNew alone; the tests with bad settings
        // files rely on that difference.
        return kNew + '\n' + Qs("帳簿と設定のファイルは次のフォルダに置かれます: ") +
               QString::fromStdString(ExpandFileName(dir.string())) + '/';
    }
    void Stop() {
        // Clearing the pointer makes a repeated Stop do nothing, so TearDown can follow a test
        // that has already stopped the module.
        if (module)
            module->Free();
        module = nullptr;
    }
    // A new scripted dialog service for the next step.
    ScriptedDialogs& Script() {
        // The scope refers to the service, so it ends before the old service is destroyed by the
        // assignment below. References returned by an earlier call dangle from here on; read their
        // logs before calling Script again.
        scope.reset();
        dialogs = std::make_unique<ScriptedDialogs>();
        scope = std::make_unique<DialogsScope>(*dialogs);
        return *dialogs;
    }

    static std::string Read(const std::string& path) { return ReadWholeFile(path); }
    // Writes past the program's own save: no checksum file, no backup and no lock come with it.
    // Tests use it both to lay out a start and to play another program changing the file.
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A saved default book whose year tells it apart.
    static std::string BookBytes(int year) {
        // The book is made from the 1998 defaults for each year and then renumbered. It contains
        // GUIDs that differ from one build to the next, so two calls for the same year need not
        // give equal bytes; a test that compares bytes keeps the string it wrote.
        TAccountBook* book = NewDefaultBook(1998);
        book->SetYear(year);
        return WriteResourceStream(*book);
    }
    // A book with `unknown` properties the reader does not know: as many warnings.
    static std::string WarningBook(int unknown) {
        // A plain book is read back into its record tree, properties are added to the root, and
        // the tree is written again in the same frame: resource header, signature, record. The
        // result is well formed, so the reader can warn about the additions and still take the
        // whole book.
        const std::string plain = BookBytes(1998);
        ValueReader r(plain);
        r.ReadResourceHeader();
        r.ReadSignature();
        ObjectRecord root = ReadRecord(r);
        for (int i = 0; i < unknown; ++i)
            root.props.emplace_back("Unknown" + std::to_string(i), Value::Integer(i));
        ValueWriter w;
        // The position returned here is handed to EndResourceHeader after the record is written,
        // so the two calls must enclose everything the header covers.
        const size_t at = w.BeginResourceHeader("TAccountBook");
        w.WriteSignature();
        WriteRecord(w, root);
        w.EndResourceHeader(at);
        return w.Bytes();
    }
    // Counts the direct entries of the folder, a subfolder as one. After a first successful save
    // of Data1.dfm that is 3: the book, its checksum and the backup folder, whatever the latter
    // holds.
    int FilesInDir() const { return int(std::distance(fs::directory_iterator(dir), {})); }

    // Declared before dir, which is initialised from it, and destroyed after the members below.
    test::ScratchDir scratch{"zf-setup-"};
    const fs::path dir = scratch.Path();
    std::string dataFile;
    // Owned by the fixture but released through Free in Stop, hence a plain pointer.
    TSetupModule* module = nullptr;
    // Declared before scope, so that on destruction the scope ends while the service it refers to
    // is still alive.
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<DialogsScope> scope;
};

// The order is kept as the registry has it, because the window-state file stores its streams in
// that same order.
std::vector<QString> ClassesOf(const TSetupModule& m) {
    std::vector<QString> out;
    for (FormState* w : m.WindowRegistry())
        out.push_back(w->FormClassName());
    return out;
}

// A device that is full from the first byte.
void FailEveryWrite() {
    // Behaves as write(2) does on failure: -1 with errno set, so the program's message can be
    // checked against strerror(ENOSPC). The lambda captures nothing and stays valid after this
    // function returns; TearDown takes it out.
    SetFileWriteForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
}

// Every subject of the book, as the tree keeps them (pointers compared, never followed).
std::set<const void*> SubjectsOf(const TComponent* c) {
    // The component itself is added if it is a subject, then the sets of its children are merged
    // in, to any depth. The argument is dereferenced, so callers that may have no book check for
    // null first.
    std::set<const void*> out;
    if (auto* s = dynamic_cast<const TAcntSubject*>(c))
        out.insert(s);
    for (int i = 0; i < c->ComponentCount(); ++i)
        out.merge(SubjectsOf(c->Components(i)));
    return out;
}

// Order of the registry and of the streams in the window-state file. A new window class has to be
// added here at its place, and the tests that split the state file into eight streams have to
// follow.
const std::vector<QString> kRegistryOrder = {"TSbjExplr",  "TBSPanelFm",      "TDPPanelFm",
                                             "TPLPanelFm", "TSubjectMakeDlg", "TSettleForm",
                                             "TSlipEdit",  "TInvEditFm"};

} // namespace

// Nothing reaches the disk before the first save, although DumDataFile already names Data1.dfm.
// The rest of the test covers saving a book that has no file.
TEST_F(SetupTest, FirstStartAsksThenMakesTheDefaultBookUnbound) {
    ScriptedDialogs& d = Script().AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
    TSetupModule& m = Start();
    EXPECT_EQ(d.shown, (std::vector<QString>{kAsk, FirstStartNew()}));
    EXPECT_EQ(d.confirmButtons.at(0), ConfirmButtons::YesNo);
    EXPECT_EQ(m.BookBinding(), BookFile::Access::Unbound);
    EXPECT_EQ(m.DumDataFile(), QString::fromStdString(dataFile));
    ASSERT_NE(CurrentBook, nullptr);
    // 1998 agrees with the clock of 10 May 1998 that ClockBack puts back in the next test.
    EXPECT_EQ(CurrentBook->Year(), 1998);
    EXPECT_NE(Ledger(CurrentBook), nullptr);
    EXPECT_EQ(ClassesOf(m), kRegistryOrder);
    EXPECT_EQ(m.MainWindow()->Widget()->objectName(), "SbjExplr");
    EXPECT_FALSE(FileExists(dataFile));

    // Unbound: every save asks; a cancelled dialog writes nothing.
    Script().AnswerSaveFile(std::nullopt);
    EXPECT_FALSE(m.SaveBook());
    const QString mine = QString::fromStdString((dir / "Mine").string());
    // Two answers for two saves: the first takes the name, the second cancels. Saving through the
    // dialog leaves the book unbound, so the second SaveBook asks again, and Done confirms that
    // both answers were used.
    ScriptedDialogs& s = Script().AnswerSaveFile(mine).AnswerSaveFile(std::nullopt);
    EXPECT_TRUE(m.SaveBook());
    // In the folder of the last data file, not in the process's working folder.
    EXPECT_EQ(s.fileDialogs.at(0).fileName, QString::fromStdString((dir / "Data1.dfm").string()));
    EXPECT_EQ(s.fileDialogs.at(0).defaultExt, ".dfm");
    EXPECT_EQ(s.fileDialogs.at(0).filter, Qs("Zanflorデータファイル|*.dfm|すべてのファイル|*.*"));
    // The answer had no extension; the module appends .dfm, and the new name becomes that of the
    // data file.
    EXPECT_EQ(m.DumDataFile(), mine + ".dfm");
    EXPECT_EQ(Read((dir / "Mine.dfm").string()), WriteResourceStream(*CurrentBook));
    // A name chosen in the save dialog is remembered but not held open. BindBookFile followed by
    // SaveBook, by contrast, ends with an exclusive binding.
    EXPECT_EQ(m.BookBinding(), BookFile::Access::Unbound);
    EXPECT_FALSE(m.SaveBook()); // asked again
    EXPECT_TRUE(s.Done());
}

// The first start and 新規作成 ask the year: this year, and from January to March the year just
// ended beside it; a year out of range is refused and the question stays; the freelancer's chart
// adds its expense subjects on free rows of the 損益計算書. A cancelled 新規作成 changes nothing, a
// cancelled first start leaves this year's standard book.
TEST_F(SetupTest, ANewBookIsOfTheYearAsked) {
    SetTodayProvider([] { return EncodeDate(2026, 3, 1); });
    // A destructor puts the clock back, so it also happens when an ASSERT leaves the test early;
    // otherwise later tests would run in 2026.
    struct ClockBack {
        ~ClockBack() {
            SetTodayProvider([] { return EncodeDate(1998, 5, 10); });
        }
    } clockBack;
    // The second field chooses the freelancer's chart. With it 支払手数料 exists in the ledger; the
    // standard book made in April below lacks it.
    ScriptedDialogs& d =
        Script().AnswerConfirm(DialogResult::No).AnswerNewBook(NewBookAnswer{2025, true});
    TSetupModule& m = Start();
    EXPECT_EQ(d.newBookYears.at(0), (std::vector<int>{2026, 2025}));
    EXPECT_EQ(CurrentBook->Year(), 2025);
    auto* tools = As<TDeprecProperty>(FindSubject(Ledger(CurrentBook), sj("工具器具備品")));
    ASSERT_NE(tools, nullptr);
    // The dates of the default book follow the year asked: the tools count as acquired on the
    // first day of 2025, not of the clock's 2026.
    EXPECT_EQ(tools->Deprec()->AcquisitionDate(), EncodeDate(2025, 1, 1));
    // The added expense subjects must also be placed on rows of the statement, here 8 and 12, and
    // not merely exist in the ledger.
    TSubjectRefList* rows = FindRefList(CurrentBook, sj("経費項目リスト1"));
    EXPECT_EQ(rows->SubjectAt(0, 8), FindSubject(Ledger(CurrentBook), sj("支払手数料")));
    EXPECT_EQ(rows->SubjectAt(0, 12), FindSubject(Ledger(CurrentBook), sj("車両費")));

    // The menu action is used because it is the way that asks for the year. An unchanged
    // CurrentBook pointer afterwards shows that the book was not replaced.
    QAction* newBook = m.MainWindow()->Widget()->findChild<QAction*>("New1");
    TAccountBook* kept = CurrentBook;
    Script().AnswerNewBook(std::nullopt);
    newBook->trigger();
    EXPECT_EQ(CurrentBook, kept);
    // 2101 is one past the last year accepted, so the refusal text is recorded and the book stays.
    ScriptedDialogs& refused = Script().AnswerNewBook(NewBookAnswer{2101, false});
    newBook->trigger();
    EXPECT_EQ(CurrentBook, kept);
    EXPECT_EQ(refused.newBookRefusals,
              (std::vector<QString>{Qs("年度は1998年から2100年までの西暦で指定して下さい")}));

    // The first day on which the year just ended is no longer offered: 1 March gave 2026 and 2025,
    // 1 April gives 2026 alone.
    SetTodayProvider([] { return EncodeDate(2026, 4, 1); });
    ScriptedDialogs& april = Script().AnswerNewBookDefault();
    newBook->trigger();
    EXPECT_EQ(april.newBookYears.at(0), (std::vector<int>{2026}));
    EXPECT_EQ(CurrentBook->Year(), 2026);
    EXPECT_EQ(FindSubject(Ledger(CurrentBook), sj("支払手数料")), nullptr);
    Stop();

    // With neither settings nor a data file the next start counts as a first start. Cancelling the
    // year question then cannot keep an old book, so a standard one for 2026 is made.
    fs::remove(dir / "Zanflorini.dfi");
    Script().AnswerConfirm(DialogResult::No).AnswerNewBook(std::nullopt);
    Start();
    EXPECT_EQ(CurrentBook->Year(), 2026);
}

// Yes leads to the open dialog. Cancelling it, or choosing a file that does not exist, falls back
// to a new book; only the existing file ends bound.
TEST_F(SetupTest, TheQuestionAnsweredYes) {
    const std::string other = (dir / "other.dfm").string();
    Put(other, BookBytes(2003));
    struct Case {
        const char* what;
        std::optional<std::string> chosen;
        std::vector<QString> shown;
        BookFile::Access binding;
        int year;
    };
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, {kAsk, FirstStartNew()}, BookFile::Access::Unbound, 1998},
        {"missing file",
         (dir / "none.dfm").string(),
         {kAsk, FirstStartNew()},
         BookFile::Access::Unbound,
         1998},
        {"existing file", other, {kAsk}, BookFile::Access::ReadWrite, 2003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must begin as a first start; with a settings file present the new-book message
        // would lack its line about the folder.
        fs::remove(dir / "Zanflorini.dfi");
        ScriptedDialogs& d =
            Script()
                .AnswerConfirm(DialogResult::Yes)
                .AnswerOpenFile(c.chosen ? std::optional<QString>(QString::fromStdString(*c.chosen))
                                         : std::nullopt);
        // The two cases that end unbound pass through the new-book question and need one more
        // answer. Done below fails if an answer is left over, so the existing file must not get
        // it.
        if (c.binding == BookFile::Access::Unbound)
            d.AnswerNewBookDefault();
        TSetupModule& m = Start();
        EXPECT_EQ(d.shown, c.shown);
        EXPECT_EQ(m.BookBinding(), c.binding);
        EXPECT_EQ(CurrentBook->Year(), c.year);
        // The chosen name is kept even when the file is missing, so none.dfm becomes the data
        // file's name though the book is new and unbound.
        if (c.chosen) {
            EXPECT_EQ(m.DumDataFile(), QString::fromStdString(*c.chosen));
        }
        EXPECT_TRUE(d.Done());
        Stop();
    }
}

// The first start has no settings file but finds Data1.dfm, so it does not ask. The second follows
// the settings written by OrderlyEnd, which name the book opened last.
TEST_F(SetupTest, TheNextStartOpensTheFileOfTheLastRunWithoutAsking) {
    Put(dataFile, BookBytes(2001));
    ScriptedDialogs& d = Script();
    TSetupModule& m = Start();
    EXPECT_TRUE(d.shown.empty());
    EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadWrite);
    const std::string second = (dir / "second.dfm").string();
    Put(second, BookBytes(2002));
    m.OpenBook(QString::fromStdString(second));
    // A property of the dialog component, not of the book: it travels through the settings file
    // and is checked after the restart.
    m.SaveDialog1()->SetFileName("last.dfm");
    m.OrderlyEnd();
    Stop();

    const std::string settings = Read((dir / "Zanflorini.dfi").string());
    // 3 lead bytes, 12 letters and the closing zero make 16. The length is passed explicitly
    // because the text contains zero bytes, at which a plain literal would end.
    EXPECT_EQ(settings.substr(0, 16), std::string("\xFF\x0A\x00TSETUPMODULE\x00", 16));
    ScriptedDialogs& again = Script();
    TSetupModule& n = Start();
    EXPECT_TRUE(again.shown.empty());
    EXPECT_EQ(n.DumDataFile(), QString::fromStdString(second));
    EXPECT_EQ(CurrentBook->Year(), 2002);
    EXPECT_EQ(n.SaveDialog1()->FileName(), "last.dfm");
    EXPECT_EQ(n.OpenDialog1()->Filter(), sj("Zanflorデータファイル|*.dfm|すべてのファイル|*.*"));
    EXPECT_EQ(n.Name(), "SetupModule");
}

TEST_F(SetupTest, ASecondCopyWorksReadOnlyAndCannotSaveInPlace) {
    const std::string bytes = BookBytes(2005);
    Put(dataFile, bytes);
    // A lock taken by this handle stands in for another running copy; it conflicts with the
    // module's own open although both are in one process.
    SharedFile firstCopy = SharedFile::Open(dataFile, true, FileLock::Exclusive);

    ScriptedDialogs& d = Script();
    TSetupModule& m = Start();
    EXPECT_EQ(d.shown, (std::vector<QString>{kReadOnly}));
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message).size(), 1u);
    EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadOnly);
    EXPECT_EQ(CurrentBook->Year(), 2005);
    EXPECT_EQ(m.DumDataFile(), QString::fromStdString(dataFile));

    CurrentBook->SetYear(2006);
    ScriptedDialogs& e = Script();
    // Guarded returns false when the command throws and shows the exception as an error, so a
    // failed command is checked by its result and by exactly one error dialog.
    EXPECT_FALSE(Guarded([&] { m.SaveBook(); }));
    ASSERT_EQ(e.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    EXPECT_TRUE(e.shown[0].startsWith(QString::fromStdString(dataFile)))
        << e.shown[0].toStdString();
    EXPECT_EQ(Read(dataFile), bytes);
    // The refused save left neither a temporary file nor a checksum nor a backup folder.
    EXPECT_EQ(FilesInDir(), 1);

    // Save as another name binds that file exclusively.
    const std::string other = (dir / "copy.dfm").string();
    // Binding only names the target; the save that follows writes it. The attempt to open the copy
    // exclusively fails afterwards, which proves that the module holds it.
    m.BindBookFile(QString::fromStdString(other));
    EXPECT_TRUE(m.SaveBook());
    EXPECT_EQ(m.BookBinding(), BookFile::Access::Exclusive);
    EXPECT_EQ(m.DumDataFile(), QString::fromStdString(other));
    EXPECT_EQ(Read(other), WriteResourceStream(*CurrentBook));
    EXPECT_THROW(SharedFile::Open(other, true, FileLock::Exclusive), EFileError);
    EXPECT_EQ(Read(dataFile), bytes);
}

// A failed open still replaces the current book with what could be read, but binds it to nothing
// and keeps the earlier file name. A later save therefore has to ask and cannot write a partial
// book over either file.
TEST_F(SetupTest, ADamagedDataFileLeavesTheBookUnboundAndTheOldName) {
    const std::string good = BookBytes(2004);
    Put(dataFile, good);
    Script();
    TSetupModule& m = Start();
    ASSERT_EQ(m.BookBinding(), BookFile::Access::ReadWrite);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string zeroed = good;
    // Keeps the first third and zeroes the rest, so the length is right and only the content is
    // damaged. The truncated cases test the opposite.
    std::fill(zeroed.begin() + std::ptrdiff_t(good.size() / 3), zeroed.end(), '\0');
    const std::vector<Case> cases = {
        {"not a stream", "garbage that is no book"},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut at a page", good.substr(0, 4096)},
        {"zeroed tail", zeroed},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to start from a bound book; the previous case ended unbound, and the
        // checks below would then prove nothing about the change.
        m.OpenBook(QString::fromStdString(dataFile)); // bound again to the good file
        ASSERT_EQ(m.BookBinding(), BookFile::Access::ReadWrite);
        const std::string bad = (dir / "bad.dfm").string();
        Put(bad, c.bytes);
        ScriptedDialogs& d = Script();
        m.OpenBook(QString::fromStdString(bad));
        // The damaged file is announced as read only before the error is shown, so one message and
        // one error are expected.
        EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message), (std::vector<QString>{kReadOnly}));
        // The file named with the place where it is damaged.
        const std::vector<QString> errors = d.ShownOf(ScriptedDialogs::Kind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].startsWith(QString::fromStdString(bad) + Qs(" を開けません\n") +
                                         QString::fromStdString(bad) + Qs(" は壊れています（")))
            << errors[0].toStdString();
        EXPECT_EQ(m.BookBinding(), BookFile::Access::Unbound);
        EXPECT_EQ(m.DumDataFile(), QString::fromStdString(dataFile));
        ASSERT_NE(CurrentBook, nullptr);
        EXPECT_NE(WriteResourceStream(*CurrentBook), good); // the new book as far as it was read
        // The open must not have touched the damaged file, which may be all the user has left.
        EXPECT_EQ(Read(bad), c.bytes);
    }
    // The good file is free again.
    EXPECT_NO_THROW(SharedFile::Open(dataFile, true, FileLock::Exclusive));
}

TEST_F(SetupTest, ASaveThatShrinksTheBookLeavesNoOldBytes) {
    Put(dataFile, BookBytes(1998));
    Script();
    TSetupModule& m = Start();
    // The code shrinks from 5000 characters to 1, so the second file should be 4999 bytes shorter.
    // The check below asks for more than 4000, which leaves room for small differences in
    // encoding.
    Ledger(CurrentBook)->SetCode(std::string(5000, '7'));
    ASSERT_TRUE(m.SaveBook());
    const size_t longSize = Read(dataFile).size();
    Ledger(CurrentBook)->SetCode("1");
    ASSERT_TRUE(m.SaveBook());
    const std::string now = Read(dataFile);
    EXPECT_LT(now.size() + 4000, longSize);
    EXPECT_EQ(now, WriteResourceStream(*CurrentBook));
    EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadWrite);
    // The lock must cover the file that now bears the name, also after two saves have replaced its
    // content.
    EXPECT_THROW(SharedFile::Open(dataFile, true, FileLock::Exclusive), EFileError); // still held
    // No temporary file left behind: the book, its checksum and the backups' folder.
    EXPECT_EQ(FilesInDir(), 3);
}

TEST_F(SetupTest, ABookIsSavedAsItIsUntilItDiffersFromItsFile) {
    Put(dataFile, BookBytes(2026));
    Script();
    TSetupModule& m = Start();
    // BookSavedAsIs depends on both sides: the book in memory and the bytes on disk. The test
    // changes one and then the other.
    EXPECT_TRUE(m.BookSavedAsIs()); // read, nothing changed, under the program's lock
    Ledger(CurrentBook)->SetCode("1");
    EXPECT_FALSE(m.BookSavedAsIs());
    ASSERT_TRUE(m.SaveBook());
    EXPECT_TRUE(m.BookSavedAsIs());
    // One added zero byte is enough. The book in memory is unchanged here, so the answer turns
    // false through the file alone.
    Put(dataFile, Read(dataFile) + '\0'); // another program's bytes
    EXPECT_FALSE(m.BookSavedAsIs());
    m.NewBook(); // no file
    EXPECT_FALSE(m.BookSavedAsIs());
}

// The book is written elsewhere first and replaces the file only when complete, so a device that
// fills up halfway leaves the old content, the binding and the folder as they were.
TEST_F(SetupTest, ASaveFailingHalfwayKeepsThePreviousFileAndSaysWhy) {
    const std::string before = BookBytes(2007);
    Put(dataFile, before);
    Script();
    TSetupModule& m = Start();
    CurrentBook->SetYear(2008);
    size_t budget = 30; // a device that is full after 30 bytes
    // Passes real writes on until the budget is used up. A block of 100 bytes is cut to 30 and
    // reported as a short write; the next call finds 0 left and fails with ENOSPC. The budget is
    // captured by reference, so setting it again rearms the same hook.
    SetFileWriteForTesting([&](int fd, const void* data, size_t size) -> ssize_t {
        if (budget == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min(size, budget);
        budget -= n;
        return ::write(fd, data, n);
    });
    ScriptedDialogs& d = Script();
    EXPECT_FALSE(Guarded([&] { m.SaveBook(); }));
    ASSERT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    EXPECT_TRUE(d.shown[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_EQ(Read(dataFile), before);
    EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadWrite);
    // One entry also means that no checksum or backup was made for a save that did not happen.
    EXPECT_EQ(FilesInDir(), 1); // no temporary file left behind

    // The same through the save dialog onto an existing file.
    budget = 10;
    m.NewBook();
    ScriptedDialogs& e =
        Script().AnswerSaveFile(QString::fromStdString(dataFile)).AnswerConfirm(DialogResult::Ok);
    EXPECT_FALSE(Guarded([&] { m.SaveBook(); }));
    EXPECT_EQ(e.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    EXPECT_EQ(Read(dataFile), before);

    // With real writes back, the file must open and save normally, which shows that the failures
    // left no lasting state in the module.
    SetFileWriteForTesting(nullptr);
    m.OpenBook(QString::fromStdString(dataFile));
    CurrentBook->SetYear(2009);
    EXPECT_TRUE(m.SaveBook());
    EXPECT_EQ(Read(dataFile), WriteResourceStream(*CurrentBook));
}

// A new book has no file, yet DumDataFile keeps the old name and the settings store it. The next
// start therefore opens the 2010 book, not the unsaved one.
TEST_F(SetupTest, AfterNewBookTheSettingsStillNameThePreviousFile) {
    Put(dataFile, BookBytes(2010));
    Script();
    TSetupModule& m = Start();
    m.NewBook();
    EXPECT_EQ(m.BookBinding(), BookFile::Access::Unbound);
    EXPECT_EQ(CurrentBook->Year(), 1998);
    EXPECT_EQ(m.DumDataFile(), QString::fromStdString(dataFile));
    m.OrderlyEnd();
    Stop();
    ScriptedDialogs& d = Script();
    Start();
    EXPECT_TRUE(d.shown.empty());
    EXPECT_EQ(CurrentBook->Year(), 2010);
}

TEST_F(SetupTest, TheWindowStateFileHoldsEightStreamsAndRestoresWhatIsKept) {
    Put(dataFile, BookBytes(1998));
    Script();
    TSetupModule& m = Start();
    EXPECT_FALSE(FileExists(m.StateFileName()));
    // These values differ from the ones a window starts with, so finding them after the restart
    // means they came from the file.
    SbjExplr->SetShowMonth(7);
    InvEditFm->move(33, 44);
    InvEditFm->resize(321, 234);
    InvEditFm->show();
    m.OrderlyEnd();
    EXPECT_FALSE(InvEditFm->isVisible()); // the entry windows are closed first

    const std::string state = Read(m.StateFileName());
    ValueReader r(state);
    std::vector<QString> classes;
    // The file is a plain sequence of streams, each with its own signature and no resource header
    // around it; ReadRecord stops at the end of one, where the next begins.
    while (!r.AtEnd()) {
        r.ReadSignature();
        classes.push_back(QString::fromStdString(ReadRecord(r).className));
    }
    EXPECT_EQ(classes, kRegistryOrder);
    // The name of the ledger is in every default book, encoded in Shift-JIS like the file, so its
    // absence shows that no subject names slipped into the window states.
    EXPECT_EQ(state.find(sj("総勘定元帳")), std::string::npos) << "book data in the state file";
    Stop();

    Script();
    Start();
    EXPECT_EQ(SbjExplr->ShowMonth(), 7);
    EXPECT_EQ(InvEditFm->pos(), QPoint(33, 44));
    EXPECT_EQ(InvEditFm->size(), QSize(321, 234));
}

// The state file is all or nothing: one bad stream, a wrong number of them or a wrong order
// discards it whole. The user is told nothing, unlike with a damaged settings file.
TEST_F(SetupTest, AStateFileThatCannotBeReadIsIgnored) {
    Put(dataFile, BookBytes(1998));
    Script();
    TSetupModule& m = Start();
    // Taken before the change of size below, as the value to expect when the file is ignored.
    const QSize design = InvEditFm->size();
    InvEditFm->resize(design + QSize(50, 50));
    SbjExplr->SetShowMonth(5);
    m.OrderlyEnd();
    const std::string good = Read(m.StateFileName());
    Stop();

    // The streams of windows 1 and 2 swapped: a file from another set of windows.
    ValueReader r(good);
    // Each stream is cut out by the reader's position before and after its record, so the pieces
    // can be put together again in other numbers and orders.
    std::vector<std::string> streams;
    while (!r.AtEnd()) {
        const size_t at = r.Position();
        r.ReadSignature();
        ReadRecord(r);
        streams.push_back(good.substr(at, r.Position() - at));
    }
    ASSERT_EQ(streams.size(), 8u);
    // Streams run 1, 0, 2 to 7 here: each is readable, but the first two no longer match the
    // registry. The string of seven holds 0 to 6.
    std::string swapped = streams[1] + streams[0];
    std::string seven;
    for (size_t i = 2; i < 8; ++i)
        swapped += streams[i];
    for (size_t i = 0; i < 7; ++i)
        seven += streams[i];

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string zeroed = good;
    std::fill(zeroed.end() - 100, zeroed.end(), '\0');
    const std::vector<Case> cases = {
        {"garbage", "not a window stream"},
        {"cut short", good.substr(0, good.size() - 3)},
        {"seven windows", seven},
        {"nine windows", good + streams[7]},
        {"another order", swapped},
        {"empty", ""},
        {"zeroed tail", zeroed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put((dir / "ZanflorFm.df1").string(), c.bytes);
        ScriptedDialogs& d = Script();
        TSetupModule& n = Start();
        EXPECT_TRUE(d.shown.empty());
        EXPECT_EQ(ClassesOf(n), kRegistryOrder);
        // The saved state had a window 50 pixels larger and month 5. Design size and month 0 show
        // that not even the streams before the damage were applied.
        EXPECT_EQ(InvEditFm->size(), design);
        EXPECT_EQ(SbjExplr->ShowMonth(), 0);
        Stop();
    }
}

TEST_F(SetupTest, ASettingsFileNamingABookInBytesThatAreNotShiftJisStillStarts) {
    Script().AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
    TSetupModule& m = Start();
    // The bytes FF FF belong to no Shift-JIS character, so the name cannot be converted to a path.
    // They are set raw, past the conversion that would refuse them.
    m.SetDumDataFileBytes(Utf8ToSjis((dir / "x").string()) + "\xFF\xFF.dfm");
    m.OrderlyEnd();
    Stop();
    ScriptedDialogs& d = Script().AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
    Start();
    // The start goes on as if no book were known. The settings file exists, so the folder line is
    // missing from the new-book message.
    EXPECT_EQ(d.shown, (std::vector<QString>{kAsk, kNew}));
    ASSERT_NE(SbjExplr, nullptr);
}

// The settings first name other.dfm, so that falling back to Data1.dfm can be told from a partly
// read file whose name was still taken.
TEST_F(SetupTest, ASettingsFileThatCannotBeReadIsReportedOnceAndDefaultsApply) {
    // Settings naming another book, the stream ending where its header says.
    Script().AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
    Start().SetDumDataFileBytes(Utf8ToSjis((dir / "other.dfm").string()));
    // OrderlyEnd writes the settings file whose bytes the cases below damage.
    module->OrderlyEnd();
    Stop();
    const std::string path = (dir / "Zanflorini.dfi").string();
    const std::string good = Read(path);
    std::string zeroed = good;
    std::fill(zeroed.begin() + std::ptrdiff_t(good.size() / 2), zeroed.end(), '\0');
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"bad signature", "\xFF\x0A\x00TSETUPMODULE\x00\x30\x10\x05\x00\x00\x00TPF1x"},
        {"zeroed tail", zeroed},
        {"cut short", good.substr(0, good.size() - 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(path, c.bytes);
        ScriptedDialogs& d = Script().AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
        TSetupModule& m = Start();
        // Three dialogs in this order: the error naming the settings file, the question for a data
        // file, and the new-book message.
        ASSERT_EQ(d.shown.size(), 3u);
        EXPECT_EQ(d.log[0].kind, ScriptedDialogs::Kind::Error);
        EXPECT_TRUE(d.shown[0].startsWith(QString::fromStdString(path) + Qs(" は壊れています（")))
            << d.shown[0].toStdString();
        EXPECT_EQ(std::vector<QString>(d.shown.begin() + 1, d.shown.end()),
                  (std::vector<QString>{kAsk, kNew}));
        EXPECT_EQ(m.DumDataFile(), QString::fromStdString(dataFile));
        // The two dialog components are part of the settings stream. After a failed read they must
        // exist with their defaults, or the first open or save would have nothing to work with.
        ASSERT_NE(m.OpenDialog1(), nullptr);
        ASSERT_NE(m.SaveDialog1(), nullptr);
        EXPECT_EQ(m.OpenDialog1()->FileName(), "Data1.dfm");
        EXPECT_EQ(m.SaveDialog1()->DefaultExt(), ".dfm");
        EXPECT_EQ(ClassesOf(m), kRegistryOrder);
        Stop();
    }
}

// Settings files written by earlier builds must read, and be written again, byte for byte.
TEST_F(SetupTest, TheSettingsFileKeepsItsBytes) {
    // The reference bytes live in the test data. A difference here means that files already on
    // users' disks would be read or written differently, so do not refresh them just to make the
    // test pass.
    const std::string golden = Read(ZANFLOR_TEST_DATA "/settings/Zanflorini.dfi");
    Script();
    // No windows and no SetUp1Create: the settings are tested alone. The path set below is only
    // text to be stored and need not exist.
    module = new TSetupModule(dir.string(), {});
    module->SetDumDataFileBytes(sj("/home/経理/帳簿.dfm"));
    module->OpenDialog1()->SetTitle(sj("データファイルを開く"));
    module->SaveDialog1()->SetFileName(sj("令和5年.dfm"));
    module->SaveSettings();
    const std::string written = Read(module->SettingsFileName());
    EXPECT_EQ(written, golden);
    Stop();

    // A second module reads what the first wrote, then writes it again. The file is removed in
    // between, so equal bytes can only come from the new save and show that reading lost nothing.
    module = new TSetupModule(dir.string(), {});
    module->LoadSettings();
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(module->DumDataFileBytes(), sj("/home/経理/帳簿.dfm"));
    EXPECT_EQ(module->OpenDialog1()->Title(), sj("データファイルを開く"));
    EXPECT_EQ(module->SaveDialog1()->FileName(), sj("令和5年.dfm"));
    EXPECT_EQ(module->SaveDialog1()->Filter(),
              sj("Zanflorデータファイル|*.dfm|すべてのファイル|*.*"));
    fs::remove(module->SettingsFileName());
    module->SaveSettings();
    EXPECT_EQ(Read(module->SettingsFileName()), golden);
}

TEST(SplashWindow, ReleasesItselfWhenAnotherWindowIsActivated) {
    // QPointer turns null when the widget is destroyed, which is how the test sees the splash
    // window free itself.
    QPointer<TSplashWindow> splash = new TSplashWindow;
    EXPECT_EQ(splash->windowTitle(), Qs("青色申告決算書作成会計システム"));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->testAttribute(Qt::WA_TransparentForMouseEvents));
    splash->ShowNow();
    EXPECT_TRUE(splash->isVisible());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // No event loop runs here, and a deferred deletion waits for one; sending the posted
    // DeferredDelete events carries it out at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    // Has no effect once the pointer is null; if the check above failed it frees the window.
    delete splash;
}

TEST_F(SetupTest, AfterAFailedOpenTheWindowsShowOnlyTheCurrentBook) {
    const std::string good = BookBytes(2004);
    Put(dataFile, good);
    Script();
    TSetupModule& m = Start();
    auto* tree = SbjExplr->findChild<QTreeWidget*>("TreeView1");
    ASSERT_NE(tree, nullptr);
    const std::string bad = (dir / "bad.dfm").string();
    // Two ways to fail: two thirds of a book, where subjects are read before the damage, and
    // garbage, where none are.
    for (const std::string& bytes : {good.substr(0, good.size() * 2 / 3), std::string("garbage")}) {
        SCOPED_TRACE(bytes.size());
        m.OpenBook(QString::fromStdString(dataFile));
        // A subject deep in the tree is shown when the open fails.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == Qs("現金"))
                tree->setCurrentItem(*it);
        // Makes sure that the explorer really shows a subject of the old book before that book is
        // discarded; without this the test could pass trivially.
        ASSERT_EQ(SbjExplr->StatusText(0).isEmpty(), false);
        Put(bad, bytes);
        ScriptedDialogs& d = Script();
        m.OpenBook(QString::fromStdString(bad));
        ASSERT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);

        const std::set<const void*> current = SubjectsOf(CurrentBook);
        // Either a subject of the present book or none is fine; a pointer outside the set would
        // belong to the discarded one.
        EXPECT_TRUE(current.count(SbjExplr->ShownSubject()) || !SbjExplr->ShownSubject());
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const void* s = (*it)->data(0, Qt::UserRole).value<void*>();
            // The membership is checked before the item is selected, since selecting makes the
            // explorer follow the pointer. An ASSERT is used so that a stale one ends the test
            // here.
            ASSERT_TRUE(current.count(s)) << (*it)->text(0).toStdString() << " of a discarded book";
            tree->setCurrentItem(*it); // the explorer follows the selection into the book
        }
        // Ledger rows may have no subject, so only those with an object are looked up.
        for (int row = 0; row < SbjExplr->LedgerModel()->rowCount(); ++row)
            if (const TAcntSubject* o = SbjExplr->LedgerModel()->Row(row)->object) {
                EXPECT_TRUE(current.count(o));
            }
    }
}

// While a read shows its warnings the old book is gone and the new one not whole: the windows
// point into neither and compute nothing until it is done.
TEST_F(SetupTest, WhileAReadWarnsTheWindowsShowNoBook) {
    Put(dataFile, BookBytes(2004));
    Script();
    TSetupModule& m = Start();
    SettleForm->show();
    ASSERT_TRUE(SettleForm->Figures());
    SbjExplr->FormActivate();
    auto* tree = SbjExplr->findChild<QTreeWidget*>("TreeView1");
    ASSERT_GT(tree->topLevelItemCount(), 0);

    // Runs a check from inside the read, at the moment a warning is up, and then records the
    // warning as the base class does.
    struct Looking : ScriptedDialogs {
        std::function<void()> onWarning;
        void Warning(const QString& text) override {
            onWarning();
            ScriptedDialogs::Warning(text);
        }
    } looking;
    // Takes over from the service installed by Script until the test ends. The object is declared
    // first, so it outlives the scope.
    DialogsScope lookingScope(looking);
    int warnings = 0;
    // Both windows are activated on purpose: that is when they would refresh from the book. They
    // must stay empty, without a subject or figures.
    looking.onWarning = [&] {
        ++warnings;
        SbjExplr->FormActivate(); // as when a message closes
        SettleForm->FormActivate();
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(SbjExplr->LedgerModel()->rowCount(), 0);
        EXPECT_FALSE(SbjExplr->ShownSubject());
        EXPECT_FALSE(SettleForm->Figures());
    };
    // The warnings come from the book's last part: its subjects are read by then.
    const std::string plain = BookBytes(2005);
    ValueReader r(plain);
    r.ReadResourceHeader();
    r.ReadSignature();
    ObjectRecord root = ReadRecord(r);
    ASSERT_FALSE(root.children.empty());
    // Two unknown properties on the last child give two warnings. WarningBook puts its properties
    // on the root instead, which would not place them after the subjects.
    for (int i = 0; i < 2; ++i)
        root.children.back().props.emplace_back("Unknown" + std::to_string(i), Value::Integer(i));
    ValueWriter w;
    const size_t at = w.BeginResourceHeader("TAccountBook");
    w.WriteSignature();
    WriteRecord(w, root);
    w.EndResourceHeader(at);
    const std::string warned = (dir / "warned.dfm").string();
    Put(warned, w.Bytes());
    m.OpenBook(QString::fromStdString(warned));
    // Without this count the checks in onWarning could have been skipped unnoticed.
    EXPECT_EQ(warnings, 2);
    // The windows fill again by themselves at the end of the read; the test does not activate
    // them.
    EXPECT_GT(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(SubjectsOf(CurrentBook).count(SbjExplr->ShownSubject()));
    EXPECT_TRUE(SettleForm->Figures());
    SettleForm->hide();
}

// The damaged book is unbound, and its own file is the likeliest name to be chosen in the dialog.
// Overwriting it must be confirmed, since it may still hold more than was read.
TEST_F(SetupTest, ABookWithoutAFileNeverReplacesOneUnasked) {
    fs::create_directory(dir / "books");
    const std::string good = (dir / "books" / "good.dfm").string();
    const std::string bad = (dir / "books" / "bad.dfm").string();
    const std::string goodBytes = BookBytes(2020);
    Put(good, goodBytes);
    Put(dataFile, goodBytes);
    Script();
    TSetupModule& m = Start();
    m.OpenBook(QString::fromStdString(good));
    const std::string damaged = goodBytes.substr(0, goodBytes.size() / 2);
    Put(bad, damaged);
    Script();
    m.OpenBook(QString::fromStdString(bad)); // read as far as it goes, bound to nothing
    ASSERT_EQ(m.BookBinding(), BookFile::Access::Unbound);

    const QString badName = QString::fromStdString(bad);
    const QString asked = badName + Qs(" は既に存在します．上書きしますか？");
    // AnswerConfirmDefault presses the default button, which is Cancel, so a careless Enter keeps
    // the file.
    ScriptedDialogs& no = Script().AnswerSaveFile(badName).AnswerConfirmDefault();
    EXPECT_FALSE(m.SaveBook());
    EXPECT_EQ(no.ShownOf(ScriptedDialogs::Kind::Confirm), (std::vector<QString>{asked}));
    EXPECT_EQ(no.confirmButtons.at(0), ConfirmButtons::OkCancel);
    EXPECT_EQ(no.confirmDefaults.at(0), DialogResult::Cancel);
    // The dialog starts in the folder of the last data file.
    EXPECT_EQ(no.fileDialogs.at(0).fileName,
              QString::fromStdString((dir / "books" / "Data1.dfm").string()));
    EXPECT_EQ(Read(bad), damaged);

    ScriptedDialogs& yes = Script().AnswerSaveFile(badName).AnswerConfirm(DialogResult::Ok);
    EXPECT_TRUE(m.SaveBook());
    EXPECT_TRUE(yes.Done());
    EXPECT_EQ(Read(bad), WriteResourceStream(*CurrentBook));

    // A name that is free is written without a question.
    const QString fresh = QString::fromStdString((dir / "books" / "fresh.dfm").string());
    ScriptedDialogs& free = Script().AnswerSaveFile(fresh);
    EXPECT_TRUE(m.SaveBook());
    EXPECT_TRUE(free.ShownOf(ScriptedDialogs::Kind::Confirm).empty());
}

TEST_F(SetupTest, ASaveOverAFileChangedSinceItWasReadAsksFirst) {
    Put(dataFile, BookBytes(2011));
    // Held by pointer so that the lock can be released in the middle of the test, as when the
    // other copy ends.
    auto firstCopy =
        std::make_unique<SharedFile>(SharedFile::Open(dataFile, true, FileLock::Exclusive));
    Script();
    TSetupModule& m = Start(); // read only beside the first copy
    ASSERT_EQ(m.BookBinding(), BookFile::Access::ReadOnly);
    const std::string newer = BookBytes(2012);
    firstCopy->Replace(newer); // the first copy saves and ends
    firstCopy.reset();

    CurrentBook->SetYear(2013);
    // Binding to the same name makes the read-only book writable once the first copy is gone. The
    // module still knows which content it read, 2011, and finds 2012 on disk.
    m.BindBookFile(QString::fromStdString(dataFile)); // save as under the same name
    const QString asked = QString::fromStdString(dataFile) +
                          Qs(" は読み込んだ後に変更されています．上書きしますか？");
    ScriptedDialogs& cancel = Script().AnswerConfirmDefault();
    EXPECT_FALSE(m.SaveBook());
    EXPECT_EQ(cancel.shown, (std::vector<QString>{asked}));
    EXPECT_EQ(cancel.confirmButtons.at(0), ConfirmButtons::OkCancel);
    EXPECT_EQ(cancel.confirmDefaults.at(0), DialogResult::Cancel);
    EXPECT_EQ(Read(dataFile), newer);

    // After Ok the file holds this copy's book, and that becomes the version later saves are
    // compared with.
    Script().AnswerConfirm(DialogResult::Ok);
    EXPECT_TRUE(m.SaveBook());
    const std::string mine = Read(dataFile);
    EXPECT_EQ(mine, WriteResourceStream(*CurrentBook));
    ScriptedDialogs& own = Script(); // its own version now: no question
    EXPECT_TRUE(m.SaveBook());
    EXPECT_TRUE(own.shown.empty());

    // Bound read-write, and another program replaces the file all the same.
    m.OpenBook(QString::fromStdString(dataFile));
    ASSERT_EQ(m.BookBinding(), BookFile::Access::ReadWrite);
    // Replaces the file although the module has it bound, so the lock alone cannot protect another
    // program's save; the comparison before writing has to.
    WriteFileAtomically(dataFile, newer);
    Script().AnswerConfirm(DialogResult::Cancel);
    EXPECT_FALSE(m.SaveBook());
    EXPECT_EQ(Read(dataFile), newer);
}

// Shift-JIS has no Ü, and the settings store the path in that encoding. Such a name must be
// refused before the book, binding or file name changes, or the next start could not find the
// book.
TEST_F(SetupTest, PathsThatShiftJisCannotHoldAreRefusedBeforeAnythingChanges) {
    Put(dataFile, BookBytes(2014));
    Script();
    TSetupModule& m = Start();
    // The literal is split because a hex escape runs on as long as hex digits follow: without the
    // break, b and e would be taken as part of the second one.
    const fs::path uber = dir / "\xC3\x9C"
                                "ber"; // Über
    fs::create_directory(uber);
    Put((uber / "book.dfm").string(), BookBytes(2015));
    const QString existing = QString::fromStdString((uber / "book.dfm").string());
    const QString fresh = QString::fromStdString((uber / "new.dfm").string());
    TAccountBook* const book = CurrentBook;

    struct Case {
        const char* what;
        std::function<void()> command;
    };
    const std::vector<Case> cases = {
        {"open", [&] { m.OpenBook(existing); }},
        {"save as", [&] { m.BindBookFile(fresh); }},
        {"save as over a file", [&] { m.BindBookFile(existing); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs& d = Script();
        // The pointer, binding and name checked below are those from before the command, and stay
        // the same through all three cases since each is refused.
        EXPECT_FALSE(Guarded(c.command));
        ASSERT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
        EXPECT_TRUE(d.shown[0].contains(Qs("シフトJIS"))) << d.shown[0].toStdString();
        EXPECT_EQ(CurrentBook, book);
        EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadWrite);
        EXPECT_EQ(m.DumDataFile(), QString::fromStdString(dataFile));
    }
    // The unbound book reaches the same refusal through the save dialog.
    m.NewBook();
    ScriptedDialogs& d = Script().AnswerSaveFile(fresh);
    EXPECT_FALSE(Guarded([&] { m.SaveBook(); }));
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    EXPECT_EQ(m.DumDataFile(), QString::fromStdString(dataFile));
    // Just book.dfm is left in the folder: neither new.dfm nor a temporary file was created.
    EXPECT_EQ(int(std::distance(fs::directory_iterator(uber), {})), 1);
}

// Warnings come in groups of five, each followed by the offer. No shows the next five, Yes hides
// the rest and leaves a final message with their number.
TEST_F(SetupTest, ManyReadWarningsOfferToShowNoMoreAndSayHowManyFollowed) {
    Put(dataFile, WarningBook(12));

    using K = ScriptedDialogs::Kind;
    // Of 12 warnings, 5 are shown before the No and 5 before the Yes, so 2 remain for the message.
    ScriptedDialogs& d = Script().AnswerConfirm(DialogResult::No).AnswerConfirm(DialogResult::Yes);
    TSetupModule& m = Start();
    std::vector<K> kinds;
    for (const auto& shown : d.log)
        kinds.push_back(shown.kind);
    std::vector<K> expected(5, K::Warning);
    expected.push_back(K::Confirm);
    expected.insert(expected.end(), 5, K::Warning);
    expected.push_back(K::Confirm);
    expected.push_back(K::Message);
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(d.ShownOf(K::Message), (std::vector<QString>{Qs("表示しなかった警告が2件あります")}));
    EXPECT_EQ(d.confirmButtons.at(0), ConfirmButtons::YesNo);
    // Unknown properties are warned about but do not take away the right to save.
    EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadWrite);

    // The next read starts counting again.
    ScriptedDialogs& again = Script().AnswerConfirm(DialogResult::Yes);
    m.OpenBook(QString::fromStdString(dataFile));
    EXPECT_EQ(again.ShownOf(K::Warning).size(), 5u);
    EXPECT_EQ(again.ShownOf(K::Message),
              (std::vector<QString>{Qs("表示しなかった警告が7件あります")}));
}

TEST_F(SetupTest, SettingsAndWindowStatesThatCannotBeWrittenAreToldAndTheEndGoesOn) {
    Put(dataFile, BookBytes(2016));
    Script();
    TSetupModule& m = Start();
    FailEveryWrite();
    ScriptedDialogs& once = Script();
    // SaveSettings shows the failure itself instead of throwing, so no Guarded is needed here.
    m.SaveSettings();
    ASSERT_EQ(once.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    EXPECT_TRUE(once.shown[0].startsWith(QString::fromStdString(m.SettingsFileName())));
    EXPECT_TRUE(once.shown[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));

    ScriptedDialogs& end = Script();
    // Two files fail at the end, but the user gets one dialog: a line for the settings, a line for
    // the window states and the notice that the program ends anyway.
    EXPECT_NO_THROW(m.OrderlyEnd());
    ASSERT_EQ(end.shown.size(), 1u);
    EXPECT_EQ(end.log[0].kind, ScriptedDialogs::Kind::Error);
    const QStringList lines = end.shown[0].split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QString::fromStdString(m.SettingsFileName())));
    EXPECT_TRUE(lines[1].startsWith(QString::fromStdString(m.StateFileName())));
    EXPECT_EQ(lines[2], Qs("このまま終了します"));
    EXPECT_EQ(FilesInDir(), 1); // the book only, nothing half written beside it
}

namespace {
// A window that logs when it is prepared and when its state is written.
class ProbeForm : public TForm {
public:
    ProbeForm(const char* name, std::vector<std::string>& log) : TForm(name), log_(log) {}
    void PrepareStateWrite() override { log_.push_back(std::string("prepare ") + Name()); }
    void SaveState(ObjectRecord& r) const override {
        // The base class fills the record first, so the stream stays that of an ordinary form.
        TForm::SaveState(r);
        log_.push_back(std::string("write ") + Name());
    }

private:
    std::string Name() const { return objectName().toStdString(); }
    std::vector<std::string>& log_;
};
} // namespace

// Saving the states moves the settlement panels back to their own windows, and these stand before
// TSettleForm in the registry. Preparing and writing window by window would record them while
// their panels are still away.
TEST_F(SetupTest, EveryWindowIsPreparedBeforeAnyStateIsWritten) {
    std::vector<std::string> log;
    auto probe = [&log](const char* name) {
        // The factory takes the log by reference and the name by value, since it runs later,
        // inside Start.
        return WindowClass{"TForm", name,
                           [&log, name]() -> FormState* { return new ProbeForm(name, log); },
                           nullptr};
    };
    ScriptedDialogs& d = Script().AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
    TSetupModule& m = Start({probe("First"), probe("Second")});
    EXPECT_EQ(d.shown, (std::vector<QString>{kAsk, FirstStartNew()}));
    ASSERT_EQ(m.WindowRegistry().size(), 2u);
    m.SaveWindowStates();
    EXPECT_EQ(log, (std::vector<std::string>{"prepare First", "prepare Second", "write First",
                                             "write Second"}));
}

TEST_F(SetupTest, ClosingWithYesButNotReplacingAFileKeepsTheProgramRunning) {
    Put(dataFile, BookBytes(2017));
    Script();
    TSetupModule& m = Start();
    SbjExplr->show();
    WriteFileAtomically(dataFile, BookBytes(2018)); // another program's save
    const std::string theirs = Read(dataFile);
    // Yes saves on closing, Cancel then refuses to overwrite the other program's file. The close
    // is called off, because ending now would lose the user's book.
    ScriptedDialogs& d =
        Script().AnswerConfirm(DialogResult::Yes).AnswerConfirm(DialogResult::Cancel);
    EXPECT_FALSE(SbjExplr->close());
    EXPECT_TRUE(d.Done());
    EXPECT_TRUE(SbjExplr->isVisible());
    EXPECT_TRUE(m.ReplaceDeclined());
    EXPECT_EQ(Read(dataFile), theirs);
    EXPECT_FALSE(FileExists(m.SettingsFileName())); // no orderly end either
}

// The program begins its reads before Qt starts; what the user is shown and what the start ends
// with must be those of the ordinary start, also when the early read has to give up.
TEST_F(SetupTest, AnEarlyReadEndsAsTheOrdinaryStart) {
    using K = ScriptedDialogs::Kind;
    const std::string settings = (dir / "Zanflorini.dfi").string();
    const std::string other = (dir / "other.dfm").string();
    // Writes a settings file through a module that is never set up and is freed at once, so
    // nothing is left open when the case starts.
    auto settingsNaming = [&](const std::string& book) {
        TSetupModule* writer = new TSetupModule(dir.string(), ApplicationWindows());
        writer->SetDumDataFileBytes(book);
        writer->SaveSettings();
        writer->Free();
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        // Answers to the yes-or-no questions, in the order asked; the new-book question is
        // scripted separately through asksNewBook.
        std::vector<DialogResult> answers;
        bool asksNewBook = false;
    };
    const std::vector<Case> cases = {
        {"a good book", [&] { Put(dataFile, BookBytes(2003)); }, {}},
        {"settings naming another book",
         [&] {
             Put(other, BookBytes(2007));
             settingsNaming(other);
         },
         {}},
        {"no book", [] {}, {DialogResult::No}, true},
        {"settings naming a missing book",
         [&] { settingsNaming(other); },
         {DialogResult::No},
         true},
        {"a damaged book", [&] { Put(dataFile, "garbage"); }, {}},
        {"a book that warns", [&] { Put(dataFile, WarningBook(7)); }, {DialogResult::Yes}},
        {"a book unlike its checksum",
         [&] {
             // One line as sha256sum writes it: digest, two spaces, file name. The digest is made
             // up, so it does not match the book.
             Put(dataFile, BookBytes(2003));
             Put(dataFile + ".sha256", std::string(64, '0') + "  Data1.dfm\n");
         },
         {DialogResult::No}},
        {"unreadable settings",
         [&] {
             Put(dataFile, BookBytes(2003));
             Put(settings, "\xFF\x0A\x00TSETUPMODULE\x00\x30\x10\x05\x00\x00\x00TPF1x");
         },
         {}},
    };
    // What a start leaves that a user could notice. Two starts count as alike when all of these
    // agree, including the order and texts of the dialogs.
    struct Seen {
        std::vector<std::pair<K, std::string>> dialogs;
        BookFile::Access binding;
        std::string file;
        std::pair<int, size_t> book; // year and subjects (GUIDs differ from one build to the next)
        std::vector<QString> windows;
        bool operator==(const Seen&) const = default;
    };
    auto start = [&](const Case& c, bool early) {
        ScriptedDialogs& d = Script();
        for (DialogResult r : c.answers)
            d.AnswerConfirm(r);
        if (c.asksNewBook)
            d.AnswerNewBookDefault();
        Stop();
        // Built by hand rather than with Start, because BeginEarlyRead has to come between the
        // constructor and SetUp1Create.
        module = new TSetupModule(dir.string(), ApplicationWindows());
        SetupModule = module;
        if (early)
            module->BeginEarlyRead();
        module->SetUp1Create();
        Seen seen{{},
                  module->BookBinding(),
                  module->DumDataFile().toStdString(),
                  {CurrentBook ? CurrentBook->Year() : 0,
                   CurrentBook ? SubjectsOf(CurrentBook).size() : 0},
                  ClassesOf(*module)};
        for (const ScriptedDialogs::Shown& s : d.log)
            seen.dialogs.emplace_back(s.kind, s.text.toStdString());
        EXPECT_TRUE(d.Done());
        Stop();
        return seen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder so that no settings, checksum or book of the previous case takes part
        // in the next.
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        c.prepare();
        // Both starts use the files of a single prepare. That works because neither saves nor
        // calls OrderlyEnd, so the first leaves the folder as it found it.
        const Seen ordinary = start(c, false);
        const Seen early = start(c, true);
        // Compared part by part, so a failure names what differs.
        EXPECT_EQ(early.dialogs, ordinary.dialogs);
        EXPECT_EQ(early.binding, ordinary.binding);
        EXPECT_EQ(early.file, ordinary.file);
        EXPECT_EQ(early.book, ordinary.book);
        EXPECT_EQ(early.windows, ordinary.windows);
    }
    // A second copy: the book is read only, as the ordinary start reads it.
    Put(dataFile, BookBytes(2005));
    // Held across both starts, so the early read meets the lock just as the ordinary one does.
    SharedFile firstCopy = SharedFile::Open(dataFile, true, FileLock::Exclusive);
    const Seen ordinary = start({"locked", [] {}, {}}, false);
    EXPECT_EQ(start({"locked", [] {}, {}}, true), ordinary);
    EXPECT_EQ(ordinary.binding, BookFile::Access::ReadOnly);
}

TEST_F(SetupTest, ABookUnlikeItsChecksumOpensReadOnlyUnlessTheUserGoesOn) {
    // SaveTo leaves the checksum beside the book; the Put below changes the book alone, so the two
    // disagree.
    BookFile::SaveTo(dataFile, BookBytes(2011));
    const std::string changed = BookBytes(2012);
    Put(dataFile, changed); // behind the program's back
    const QString asked =
        QString::fromStdString(dataFile) +
        Qs(" は最後の保存の後に変更されたか壊れています（チェックサムが一致しま"
           "せん）\n読み出し専用で開きます．このまま変更できるように開きますか？");
    // The default answer is No, which opens the changed content, year 2012, but read only.
    ScriptedDialogs& d = Script().AnswerConfirmDefault();
    TSetupModule& m = Start();
    EXPECT_EQ(d.shown, (std::vector<QString>{asked}));
    EXPECT_EQ(d.confirmDefaults.at(0), DialogResult::No);
    EXPECT_EQ(CurrentBook->Year(), 2012);
    EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadOnly);
    Script();
    // Called without Guarded to check the type of the exception; no dialog takes part.
    EXPECT_THROW(m.SaveBook(), EFileError);
    EXPECT_TRUE(Read(dataFile) == changed);
    // Another copy may take the book meanwhile.
    EXPECT_NO_THROW(SharedFile::Open(dataFile, true, FileLock::Exclusive));

    // Going on: the next save writes its checksum, and the start after it asks nothing.
    Script().AnswerConfirm(DialogResult::Yes);
    // Start frees the read-only module and reads again; the mismatch is still on disk, so the
    // question returns and is answered Yes this time.
    Start();
    ASSERT_EQ(module->BookBinding(), BookFile::Access::ReadWrite);
    EXPECT_TRUE(module->SaveBook());
    ScriptedDialogs& quiet = Script();
    Start();
    EXPECT_TRUE(quiet.shown.empty());
    EXPECT_EQ(module->BookBinding(), BookFile::Access::ReadWrite);
}

// A record of corrections that disagrees with the book (a byte of an entry changed): warned and
// read only, as for a checksum mismatch, unless the user goes on.
TEST_F(SetupTest, ABookUnlikeItsCorrectionRecordOpensReadOnly) {
    // A copy in the scratch folder keeps the test data untouched. No checksum file lies beside it,
    // so the single question comes from the correction record.
    Put(dataFile, Read(std::string(ZANFLOR_TEST_DATA) + "/cli/history-changed.dfm"));
    ScriptedDialogs& d = Script().AnswerConfirmDefault();
    TSetupModule& m = Start();
    ASSERT_EQ(d.shown.size(), 1u);
    EXPECT_TRUE(d.shown[0].startsWith(Qs("訂正削除履歴と帳簿が合いません")))
        << d.shown[0].toStdString();
    EXPECT_TRUE(d.shown[0].contains(Qs("1番目の記録が書き換えられています")));
    EXPECT_TRUE(
        d.shown[0].endsWith(Qs("読み出し専用で開きます．このまま変更できるように開きますか？")));
    EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadOnly);
}

TEST_F(SetupTest, ASaveThatCannotKeepABackupSaysSoAndSaves) {
    Put(dataFile, BookBytes(2011));
    Script();
    TSetupModule& m = Start();
    // A plain file under the folder's name makes it impossible to create the backup folder or
    // anything in it, without touching permissions.
    Put((dir / "backup").string(), "a file where the folder would be");
    CurrentBook->SetYear(2012);
    ScriptedDialogs& d = Script();
    // A missing backup is no reason to refuse the save: it returns true, the file is complete, and
    // one warning says what was not done.
    EXPECT_TRUE(m.SaveBook());
    EXPECT_TRUE(Read(dataFile) == WriteResourceStream(*CurrentBook));
    ASSERT_EQ(d.ShownOf(ScriptedDialogs::Kind::Warning).size(), 1u);
    EXPECT_TRUE(d.shown.at(0).endsWith(Qs("．データは保存しました")));
}

TEST_F(SetupTest, TheStartRemovesWhatKilledSavesOfTheProgramsFilesLeft) {
    // The child ends at once and is waited for, which yields a process number that no longer
    // belongs to a running process. _exit keeps it from running the test program's exit handlers
    // or flushing its buffers twice.
    const pid_t pid = ::fork();
    if (pid == 0)
        _exit(0);
    ::waitpid(pid, nullptr, 0);
    std::vector<fs::path> stale, live;
    for (const char* name : {"Zanflorini.dfi", "ZanflorFm.df1"}) {
        stale.push_back(dir / TemporaryName(name, long(pid), 0));
        // The parent of the test is certainly running, so a temporary file with its number counts
        // as a save in progress and has to stay.
        live.push_back(dir / TemporaryName(name, long(::getppid()), 0)); // a save going on
    }
    for (const fs::path& p : stale)
        Put(p.string(), "half written");
    for (const fs::path& p : live)
        Put(p.string(), "being written");
    Script().AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
    Start();
    for (const fs::path& p : stale)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : live)
        EXPECT_TRUE(fs::exists(p)) << p;
}

TEST_F(SetupTest, AnOpenedBackupIsReadOnlyAndItsSaveIsOfferedUnderAnotherName) {
    const std::string bytes = BookBytes(2005);
    Put(dataFile, bytes);
    Script();
    TSetupModule& m = Start();
    // The save leaves a copy in the backup folder, which the loop below finds by its extension;
    // the folder may hold other files.
    ASSERT_TRUE(m.SaveBook());
    std::string backup;
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "backup"))
        if (e.path().extension() == ".dfm")
            backup = e.path().string();
    ASSERT_FALSE(backup.empty());

    ScriptedDialogs& d = Script();
    m.OpenBook(QString::fromStdString(backup));
    ASSERT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message).size(), 1u);
    EXPECT_TRUE(d.shown[0].contains(Qs("はバックアップです．読み出し専用で開きます")))
        << d.shown[0].toStdString();
    EXPECT_EQ(m.BookBinding(), BookFile::Access::ReadOnly);
    EXPECT_EQ(CurrentBook->Year(), 2005);

    // 上書き保存 declined, then taken under another name.
    CurrentBook->SetYear(2006);
    // Saving a backup in place is answered with an offer to use another name. No ends the save
    // with ReplaceDeclined set, so a caller can tell it from a save that was made.
    Script().AnswerConfirm(DialogResult::No);
    EXPECT_FALSE(m.SaveBook());
    EXPECT_TRUE(m.ReplaceDeclined());
    const std::string restored = (dir / "restored.dfm").string();
    ScriptedDialogs& e = Script();
    // Yes leads to the save dialog, and unlike an unbound book's save the chosen file is then
    // bound exclusively.
    e.AnswerConfirm(DialogResult::Yes).AnswerSaveFile(QString::fromStdString(restored));
    EXPECT_TRUE(m.SaveBook());
    EXPECT_TRUE(e.Done());
    EXPECT_EQ(m.BookBinding(), BookFile::Access::Exclusive);
    EXPECT_EQ(m.DumDataFile(), QString::fromStdString(restored));
    EXPECT_EQ(Read(restored), WriteResourceStream(*CurrentBook));
    EXPECT_EQ(Read(backup), bytes);

    // Nor is a backup's name taken by a save as.
    ScriptedDialogs& f = Script();
    // The refusal comes at binding, before any save, so the module keeps restored.dfm as its file.
    EXPECT_FALSE(Guarded([&] { m.BindBookFile(QString::fromStdString(backup)); }));
    EXPECT_EQ(f.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    EXPECT_EQ(m.DumDataFile(), QString::fromStdString(restored));
    EXPECT_EQ(Read(backup), bytes);
}

TEST_F(SetupTest, AFailedSaveAsLeavesNoEmptyFileAndTheNameBefore) {
    Put(dataFile, BookBytes(2005));
    Script();
    TSetupModule& m = Start();
    const std::string other = (dir / "other.dfm").string();
    SetFileWriteForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    ScriptedDialogs& d = Script();
    // Binding to the new name succeeds; the failure comes with the first write.
    m.BindBookFile(QString::fromStdString(other));
    EXPECT_FALSE(Guarded([&] { m.SaveBook(); }));
    SetFileWriteForTesting(nullptr);
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    // The target did not exist before, so a failed save must not leave it behind empty: a later
    // start or open would find a damaged book there.
    EXPECT_FALSE(fs::exists(other));
    // The new binding is dropped and the old one is not taken up again, while the name goes back
    // to Data1.dfm. The book in memory is thus unbound, and the next save has to ask.
    EXPECT_EQ(m.BookBinding(), BookFile::Access::Unbound);
    EXPECT_EQ(m.DumDataFile(), QString::fromStdString(dataFile));
}
