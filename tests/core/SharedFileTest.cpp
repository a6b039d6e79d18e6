/*
 * Runs saves on real files in a scratch folder. A book is opened with an exclusive lock and
 * replaced as a whole, and afterwards its bytes, lock, owner, mode and symbolic link are checked,
 * as are the temporaries left beside it. Child processes try the lock from outside, and hooks for
 * the write and the folder flush make a save fail at a chosen step. Saves through a held handle
 * and saves by path alone go through many of the same checks.
 */
#include "platform/SharedFile.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zf;
namespace fs = std::filesystem;

namespace {

class SharedFileTest : public testing::Test {
protected:
    void SetUp() override { path = (dir / "Data1.dfm").string(); }
    // A write hook may hold references to a test's locals, so it is cleared here even when a
    // failed assertion ends the test early.
    void TearDown() override { SetFileWriteForTesting(nullptr); }
    void Put(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // Counts direct entries of any kind, so a temporary left beside the book shows as one too
    // many.
    int FilesInDir() const { return int(std::distance(fs::directory_iterator(dir), {})); }

    // Declared before dir, whose initializer asks it for the path.
    test::ScratchDir scratch{"zf-shared-"};
    const fs::path dir = scratch.Path();
    std::string path;
};

// A child process trying the lock answers through its exit code: 0 locked, 1 refused.
int ChildTriesExclusive(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
            // _exit leaves at once, so the child runs neither the parent's exit handlers nor the
            // rest of the tests.
            _exit(0);
        } catch (const EFileError&) {
            // Each EFileError counts as refused, a missing file too, so callers pass a path that
            // can be opened.
            _exit(1);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
}

} // namespace

TEST_F(SharedFileTest, ExclusiveLockRefusesASecondHolderButNotAPlainReader) {
    Put("book");
    SharedFile first = SharedFile::Open(path, true, FileLock::Exclusive);
    EXPECT_EQ(ChildTriesExclusive(path), 1);
    try {
        // Tried in this process as well: the lock must belong to the one opening, not to the
        // process as a whole.
        SharedFile::Open(path, true, FileLock::Exclusive);
        ADD_FAILURE() << "second lock taken";
    } catch (const EFileError& e) {
        EXPECT_NE(e.Message().find(sj(" は他のプログラムが使用中です")), std::string::npos);
    }
    SharedFile reader = SharedFile::Open(path, false, FileLock::None);
    EXPECT_EQ(reader.ReadAll(), "book");
    first.Close();
    // The plain reader is still open here, so this also shows that it holds no lock.
    EXPECT_EQ(ChildTriesExclusive(path), 0);
}

TEST_F(SharedFileTest, ReplaceShrinksTheFileAndKeepsTheLockOnTheNewFile) {
    Put(std::string(10000, 'x'));
    SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
    f.Replace("short");
    // Going from 10000 bytes to 5 would show any tail of the old content left behind.
    EXPECT_EQ(ReadWholeFile(path), "short");
    EXPECT_EQ(f.ReadAll(), "short");
    // The child opens whatever file the path names now. Had the lock stayed on the replaced file,
    // the child would get its own and answer 0.
    EXPECT_EQ(ChildTriesExclusive(path), 1);
    EXPECT_EQ(FilesInDir(), 1);
    f.Close();
    EXPECT_EQ(ChildTriesExclusive(path), 0);
}

TEST_F(SharedFileTest, AWriteFailingHalfwayLeavesTheOldFileAndNoTemporary) {
    Put("old content");
    SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
    size_t budget = 4; // the device takes four bytes, then is full
    // Given all 29 bytes at once, the first call takes 4 and reports a short write; the next call,
    // for the other 25, fails with ENOSPC. The error therefore comes after part of the content is
    // already written.
    SetFileWriteForTesting([&](int fd, const void* data, size_t size) -> ssize_t {
        if (budget == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min(size, budget);
        budget -= n;
        return ::write(fd, data, n);
    });
    try {
        f.Replace("new content that does not fit");
        ADD_FAILURE() << "save reported success";
    } catch (const EFileError& e) {
        EXPECT_NE(e.Message().find(std::strerror(ENOSPC)), std::string::npos) << e.Message();
        // rfind from position 0 matches only at the start: the message begins with the path, in
        // Shift-JIS.
        EXPECT_EQ(e.Message().rfind(Utf8ToSjis(path), 0), 0u);
    }
    SetFileWriteForTesting(nullptr);
    EXPECT_EQ(ReadWholeFile(path), "old content");
    EXPECT_EQ(FilesInDir(), 1);
    EXPECT_EQ(ChildTriesExclusive(path), 1); // still held
    // With the real write back, the same handle must still be able to save after the failure.
    f.Replace("second try");
    EXPECT_EQ(ReadWholeFile(path), "second try");
}

TEST_F(SharedFileTest, ReadOnlyHandleRefusesToSave) {
    Put("kept");
    SharedFile f = SharedFile::Open(path, false, FileLock::None);
    // The file itself can be written, as Put has just done, so the refusal comes from how the
    // handle was opened.
    EXPECT_THROW(f.Replace("x"), EFileError);
    EXPECT_EQ(ReadWholeFile(path), "kept");
}

TEST_F(SharedFileTest, AtomicWriteCreatesReplacesAndKeepsTheMode) {
    WriteFileAtomically(path, "one");
    EXPECT_EQ(ReadWholeFile(path), "one");
    // Narrower than the mode a new file usually gets, so a save that fell back to the default
    // would show.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    WriteFileAtomically(path, "two");
    EXPECT_EQ(ReadWholeFile(path), "two");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A missing parent folder is an error; it is not created.
    EXPECT_THROW(WriteFileAtomically((dir / "missing" / "x").string(), "y"), EFileError);
    EXPECT_THROW(ReadWholeFile((dir / "none").string()), EFileError);
}

TEST_F(SharedFileTest, OpenOrCreateKeepsAnExistingFileUntilReplaced) {
    Put("previous");
    SharedFile f = SharedFile::OpenOrCreate(path, FileLock::Exclusive);
    EXPECT_EQ(ReadWholeFile(path), "previous");
    SharedFile g = SharedFile::OpenOrCreate((dir / "new.dfm").string(), FileLock::Exclusive);
    EXPECT_TRUE(FileExists((dir / "new.dfm").string()));
}

TEST(SharedFilePaths, ExpandAndProgramFolder) {
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(ExpandFileName("/a/./b/../c.dfm"), "/a/c.dfm");
    // A relative path is put after the current folder, and x/.. cancels out without the test ever
    // creating x.
    EXPECT_EQ(ExpandFileName("x/../Data1.dfm"), cwd + "/Data1.dfm");
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Looks for the test program itself, so the check depends on the name it is built under.
    EXPECT_TRUE(FileExists(folder + "zanflor_core_tests"));
}

namespace {

// Sets the file's owner, group and mode and answers them as a save must keep them.
struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Owner&) const = default;
};
// Reads the values and changes nothing. The mask drops the file type and keeps the permission,
// set-id and sticky bits: 0100640 becomes 0640. stat follows a symbolic link to its target.
Owner OwnerOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// A pid that no running process has: a child that has ended and been reaped.
long DeadPid() {
    // Waiting matters: until it is reaped, an ended child still occupies its pid and would look
    // alive to a check by signal.
    const pid_t pid = ::fork();
    if (pid == 0)
        _exit(0);
    ::waitpid(pid, nullptr, 0);
    return long(pid);
}

// No UTF-8 sequence is cut off (the name's characters are ASCII or three bytes long).
bool WholeCharacters(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // For 元 (E5 85 83) two continuation bytes must follow. Cut after E5 85 and followed by
        // ".tmp", the third byte is '.', which fails the test below.
        const size_t len = c < 0x80 ? 1 : 3;
        if (i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

} // namespace

TEST_F(SharedFileTest, SavesThroughASymbolicLinkReplaceItsTarget) {
    fs::create_directory(dir / "real");
    const std::string target = (dir / "real" / "book.dfm").string();
    std::ofstream(target) << "old";
    // The link's text is relative and so resolves from the link's own folder, not from the current
    // one.
    fs::create_symlink("real/book.dfm", path);

    SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
    f.Replace("via handle");
    // A rename onto the link's own path would have put a plain file in its place.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadWholeFile(target), "via handle");
    EXPECT_EQ(ChildTriesExclusive(target), 1); // the lock is on the new target
    f.Close();

    WriteFileAtomically(path, "atomically");
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadWholeFile(target), "atomically");

    // A link whose target is missing gets its target created.
    const std::string dangling = (dir / "dangling.dfm").string();
    fs::create_symlink(dir / "real" / "later.dfm", dangling);
    WriteFileAtomically(dangling, "new");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadWholeFile((dir / "real" / "later.dfm").string()), "new");
    // Just book.dfm and later.dfm: no temporary stays in the target's folder either.
    EXPECT_EQ(int(std::distance(fs::directory_iterator(dir / "real"), {})), 2);
}

TEST_F(SharedFileTest, ASaveKeepsOwnerGroupAndMode) {
    Put("old");
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root may give a file away. The ids are unlike root's own, so a new file left with
        // its creator's owner would be noticed.
        ASSERT_EQ(::chown(path.c_str(), 12345, 54321), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const Owner before = OwnerOf(path);
    EXPECT_EQ(before.mode, 0640u);

    SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
    f.Replace("new");
    EXPECT_EQ(OwnerOf(path), before);
    f.Close();
    WriteFileAtomically(path, "newer");
    EXPECT_EQ(OwnerOf(path), before);
    // Comes last, so the mode has been checked by now and earlier failures still count.
    if (!root)
        GTEST_SKIP() << "owner and group only checked as root";
}

TEST_F(SharedFileTest, TheTemporaryNameFitsWhereverTheNameFits) {
    const std::string kanji = "\xE5\x85\x83"; // 元, three bytes in UTF-8
    std::string threeByteName;
    // Stops at 83 characters, 249 bytes, since another would make 252; with the extension the name
    // has 253.
    while (threeByteName.size() + 3 <= 251)
        threeByteName += kanji;
    threeByteName += ".dfm";
    // Lengths of 9, 204, 240, 255 and 253 bytes, up to the 255 a file name may usually have on
    // Linux.
    const std::vector<std::string> names = {"Data1.dfm", std::string(200, 'a') + ".dfm",
                                            std::string(236, 'b') + ".dfm",
                                            std::string(251, 'c') + ".dfm", threeByteName};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        // Numbers of seven and ten digits make the added part long, leaving less room for the
        // book's name.
        const std::string tmp = TemporaryName(name, 4194304, 4294967295u);
        EXPECT_LE(tmp.size(), 255u);
        EXPECT_EQ(tmp.substr(tmp.size() - 4), ".tmp");
        EXPECT_TRUE(WholeCharacters(tmp)) << "cut inside a character";
        const std::string book = (dir / name).string();
        WriteFileAtomically(book, "one");
        SharedFile f = SharedFile::Open(book, true, FileLock::Exclusive);
        f.Replace("two");
        EXPECT_EQ(ReadWholeFile(book), "two");
        fs::remove(book);
    }
    // Two long names that differ only at their ends do not share temporary names.
    const std::string a = std::string(250, 'x') + "1.dfm", b = std::string(250, 'x') + "2.dfm";
    // The first 250 bytes are equal, so shortening by cutting alone could give both books the same
    // temporary and let one clear away the other's.
    EXPECT_NE(TemporaryName(a, 1, 0), TemporaryName(b, 1, 0));
    EXPECT_EQ(FilesInDir(), 0);
}

TEST_F(SharedFileTest, StaleTemporariesOfTheBookAreRemovedAtSave) {
    Put("book");
    const long dead = DeadPid();
    // 249 bytes leave only six for anything added, so its temporary needs a shortened name and
    // must still be recognised as this book's.
    const std::string longBook = (dir / (std::string(245, 'L') + ".dfm")).string();
    std::ofstream(longBook) << "long";
    auto temp = [&](const std::string& book, long pid, unsigned n) {
        const std::string p =
            (dir / TemporaryName(fs::path(book).filename().string(), pid, n)).string();
        std::ofstream(p) << "partial";
        return p;
    };
    const std::string staleA = temp(path, dead, 0);
    const std::string staleB = temp(path, long(::getpid()), 7); // this process is not saving
    const std::string staleLong = temp(longBook, dead, 3);
    // The parent process is surely running, so its temporary may belong to a save in progress.
    const std::string running = temp(path, long(::getppid()), 0);
    const std::string locked = temp(path, dead, 1);
    const std::string otherBook = temp((dir / "Other.dfm").string(), dead, 0);
    const std::string lookalike = (dir / ".Data1.dfm.12.tmp").string();
    std::ofstream(lookalike) << "not ours";
    // An flock belongs to this opening of the file, so it is seen as taken even from within the
    // same process.
    const int holder = ::open(locked.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0); // a save that is still writing it

    // The two are staleA and staleB; staleLong is just as dead but belongs to another book.
    EXPECT_EQ(RemoveStaleTemporaries(path), 2);
    EXPECT_FALSE(fs::exists(staleA));
    EXPECT_FALSE(fs::exists(staleB));
    for (const std::string& kept : {running, locked, otherBook, lookalike, staleLong})
        EXPECT_TRUE(fs::exists(kept)) << kept;

    // A save of the long-named book clears its own.
    SharedFile f = SharedFile::Open(longBook, true, FileLock::Exclusive);
    f.Replace("long 2");
    EXPECT_FALSE(fs::exists(staleLong));
    ::close(holder);
    // Closing the holder released its lock, so this save clears that temporary, while the one of
    // the running parent stays.
    WriteFileAtomically(path, "saved");
    EXPECT_FALSE(fs::exists(locked));
    EXPECT_TRUE(fs::exists(running));
}

TEST_F(SharedFileTest, AFailedFlushOfTheFolderIsReported) {
    Put("old");
    SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
    int syncs = 0;
    // Stands in for the folder flush and fails the way a system call does, with -1 and errno set.
    SetFolderSyncForTesting([&](int) {
        ++syncs;
        errno = EIO;
        return -1;
    });
    // Round 0 saves through the handle, round 1 by path to a new file.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        try {
            if (round == 0)
                f.Replace("new");
            else
                WriteFileAtomically((dir / "settings").string(), "s");
            ADD_FAILURE() << "save reported success";
        } catch (const EFileError& e) {
            EXPECT_NE(e.Message().find(sj(" の保存をディスクに確定できません: ")),
                      std::string::npos);
            EXPECT_NE(e.Message().find(std::strerror(EIO)), std::string::npos);
        }
    }
    // One flush for each save: a failed one is not tried again.
    EXPECT_EQ(syncs, 2);
    // The hook refers to the local syncs, and TearDown resets only the write hook, so it has to be
    // cleared here.
    SetFolderSyncForTesting(nullptr);
    // The rename was done: the handle holds the file the path names, lock included.
    EXPECT_EQ(f.ReadAll(), "new");
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(ChildTriesExclusive(path), 1);
}
