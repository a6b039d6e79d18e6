/*
 * Checks how BookFile binds to a book: who may open it for writing, when a change made by others
 * is noticed, and what a save leaves on disk. The tests act as several programs at once, through
 * further BookFile objects, direct writes to the path, or a forked child that tries to open the
 * book. The usual course is open, read, save, release; Bind moves the object to another path for
 * "save as". What was last read or saved is the state ChangedOnDisk compares with.
 */
#include "storage/BookFile.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zf;
namespace fs = std::filesystem;

namespace {

class BookFileTest : public testing::Test {
protected:
    void SetUp() override {
        path = (dir / "Data1.dfm").string();
        Put(path, "version 1");
    }
    static void Put(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }

    test::ScratchDir scratch{"zf-book-"};
    const fs::path dir = scratch.Path();
    std::string path;
};

// What another process gets when it tries to open the book for writing: 0 locked, 1 refused.
int OtherProcessOpens(const std::string& path) {
    // The child leaves by _exit on each path. Returning would run the rest of the test a second
    // time and remove the scratch folder under the parent. Code 2 keeps an unexpected error apart
    // from a refusal.
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            BookFile f;
            f.OpenReadWrite(path);
            _exit(0);
        } catch (const EFileInUse&) {
            _exit(1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
}

} // namespace

TEST_F(BookFileTest, TheNormalOpenHoldsTheBookAndASecondCopyFallsBackToReadOnly) {
    BookFile first;
    first.OpenReadWrite(path);
    EXPECT_EQ(first.Mode(), BookFile::Access::ReadWrite);
    EXPECT_EQ(first.Read(), "version 1");
    EXPECT_EQ(OtherProcessOpens(path), 1);

    BookFile second;
    // The refusal also holds between two objects in one process. The failed open leaves the object
    // unbound, so the same one can go on to open read-only.
    EXPECT_THROW(second.OpenReadWrite(path), EFileInUse);
    EXPECT_EQ(second.Mode(), BookFile::Access::Unbound);
    second.OpenReadOnly(path);
    EXPECT_EQ(second.Mode(), BookFile::Access::ReadOnly);
    EXPECT_EQ(second.Read(), "version 1");
    // The two refusals differ: a read-only object may not save at all, while SaveTo fails because
    // the first copy holds the book.
    EXPECT_THROW(second.Save("from the second copy"), EFileError);
    EXPECT_THROW(BookFile::SaveTo(path, "one-shot"), EFileInUse);
    EXPECT_EQ(ReadWholeFile(path), "version 1");

    // The save puts a new file under the name, so the hold has to pass to that file; one kept on
    // the old file would let others in.
    first.Save("version 2");
    EXPECT_EQ(ReadWholeFile(path), "version 2");
    EXPECT_EQ(OtherProcessOpens(path), 1); // held again after the save
    first.Release();
    EXPECT_EQ(OtherProcessOpens(path), 0);
}

// Read in place: the bytes of the file this copy holds, remembered as read; a file another
// program cuts short during the read fails the read instead of ending the process.
TEST_F(BookFileTest, ReadingInPlace) {
    BookFile f;
    EXPECT_THROW(f.ReadInPlace(), EFileError);
    // Three pages, so that cutting the file to 10 bytes leaves the last byte on a page wholly past
    // the end. Touching such a page of a mapped file normally raises SIGBUS.
    const std::string big(3 * size_t(::sysconf(_SC_PAGESIZE)), 'b');
    Put(path, big);
    f.OpenReadWrite(path);
    {
        BookFile::View view = f.ReadInPlace();
        EXPECT_EQ(view.Bytes(), big);
        EXPECT_FALSE(f.ChangedOnDisk());
        EXPECT_NO_THROW(view.CheckIntact());
        ASSERT_EQ(::truncate(path.c_str(), 10), 0);
        // The lost byte reads as zero instead of 'b', with no error at that moment. Code using a
        // view must therefore call CheckIntact after reading, before it relies on the bytes.
        EXPECT_EQ(view.Bytes()[big.size() - 1], '\0');
        EXPECT_THROW(view.CheckIntact(), EFileError);
    }
    EXPECT_TRUE(f.ChangedOnDisk());
    Put(path, "");
    // mmap refuses a length of zero, so an empty file is a case of its own; it gives an empty
    // view, not an error.
    EXPECT_EQ(f.ReadInPlace().Bytes(), "");
}

TEST_F(BookFileTest, SaveToRefusesABookAnotherProcessHoldsAndSaysSo) {
    BookFile holder;
    holder.OpenReadWrite(path);
    // Caught by hand because the message is compared too, and it is in Shift-JIS; reaching the
    // line after SaveTo is itself a failure.
    try {
        BookFile::SaveTo(path, "cli");
        ADD_FAILURE() << "written";
    } catch (const EFileInUse& e) {
        EXPECT_EQ(e.Message(),
                  Utf8ToSjis(path) + sj(" は他のプログラムが使用中のため保存できません"));
    }
    EXPECT_EQ(ReadWholeFile(path), "version 1");
    holder.Release();

    // The save replaces the file, so the owner-only mode has to be carried over to the new one.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    BookFile::SaveTo(path, "cli");
    EXPECT_EQ(ReadWholeFile(path), "cli");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string fresh = (dir / "fresh.dfm").string();
    BookFile::SaveTo(fresh, "new");
    EXPECT_EQ(ReadWholeFile(fresh), "new");
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    // Nothing half written left: the books, their checksums and the replaced one's backup.
    EXPECT_EQ(names, (std::set<std::string>{"backup", "Data1.dfm", "Data1.dfm.sha256", "fresh.dfm",
                                            "fresh.dfm.sha256"}));
}

TEST_F(BookFileTest, AFileChangedSinceItWasReadIsNoticed) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
    };
    // A removed book counts as unchanged, as no one's work would be overwritten. It stays so after
    // Bind, although Bind creates an empty file to hold the name.
    const std::vector<Case> cases = {
        {"untouched", [] {}, false},
        {"saved by another copy", [&] { WriteFileAtomically(path, "version 2"); }, true},
        {"rewritten in place, same size",
         [&] {
             // The text has the same nine bytes in length and goes into the same file, so only the
             // modification time can tell. It is set five seconds ahead, as a quick rewrite could
             // otherwise fall within the clock's resolution; the access time is left alone.
             Put(path, "version 9");
             const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 5, 0}};
             ::utimensat(AT_FDCWD, path.c_str(), later, 0);
         },
         true},
        {"grown in place", [&] { std::ofstream(path, std::ios::app) << "more"; }, true},
        {"removed", [&] { fs::remove(path); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(path, "version 1");
        BookFile f;
        f.OpenReadOnly(path);
        f.Read();
        EXPECT_FALSE(f.ChangedOnDisk());
        c.change();
        EXPECT_EQ(f.ChangedOnDisk(), c.changed);
        // Save as onto the file read keeps what was read, so the change is still seen.
        f.Bind(path);
        EXPECT_EQ(f.Mode(), BookFile::Access::Exclusive);
        EXPECT_EQ(f.ChangedOnDisk(), c.changed);
        // Saving is not refused after a change; asking ChangedOnDisk first is up to the caller.
        // What was saved then becomes the new state to compare with.
        f.Save("mine");
        EXPECT_FALSE(f.ChangedOnDisk());
        EXPECT_EQ(ReadWholeFile(path), "mine");
    }
}

TEST_F(BookFileTest, SaveAsOntoAnotherFileTakesItAsItIs) {
    const std::string other = (dir / "other.dfm").string();
    Put(other, "someone's");
    BookFile f;
    f.OpenReadWrite(path);
    f.Read();
    // Unlike a Bind onto the file that was read, this one has no earlier reading to compare with,
    // so the file's present state counts as unchanged.
    f.Bind(other);
    EXPECT_EQ(OtherProcessOpens(other), 1);
    EXPECT_EQ(OtherProcessOpens(path), 0);        // the first binding was released
    EXPECT_EQ(ReadWholeFile(other), "someone's"); // nothing written yet
    EXPECT_FALSE(f.ChangedOnDisk());
    f.Save("mine");
    EXPECT_EQ(ReadWholeFile(other), "mine");

    // A link to the book: the link stays, the target changes, and the change check follows it.
    const std::string link = (dir / "link.dfm").string();
    // The target is relative and resolves in the link's own folder.
    fs::create_symlink("Data1.dfm", link);
    BookFile g;
    g.OpenReadWrite(link);
    g.Read();
    g.Save("through the link");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(path), "through the link");
    EXPECT_FALSE(g.ChangedOnDisk());
    g.Release();
    // Written after the release, past the object. Binding to the link again must recognise the
    // book behind it as the one saved before, or this change would go unnoticed.
    WriteFileAtomically(path, "replaced");
    g.Bind(link);
    EXPECT_TRUE(g.ChangedOnDisk());
}

TEST_F(BookFileTest, OpeningTheBookClearsTemporariesOfKilledSaves) {
    // The temporary's name carries the process number of the save that wrote it. A child that has
    // ended and been waited for supplies a number that was real but no longer belongs to a running
    // process.
    const pid_t pid = ::fork();
    if (pid == 0)
        _exit(0);
    ::waitpid(pid, nullptr, 0);
    const fs::path stale = dir / TemporaryName("Data1.dfm", long(pid), 0);
    Put(stale.string(), "half a book");
    BookFile f;
    // Opening read-only is enough to clear it; no lock for writing is needed.
    f.OpenReadOnly(path);
    EXPECT_FALSE(fs::exists(stale));
}
