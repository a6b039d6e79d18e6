/*
 * Tests the SHA-256 file kept beside a book, from the text of its line to what a save writes and a
 * read concludes. A save writes the checksum under a temporary name, renames the book and then
 * renames the checksum, so a kill between these steps leaves files that disagree. The tests lay
 * such states by hand or make them by killing a forked child at a chosen step. A read compares the
 * book with the checksum file and a leftover temporary; a reader with the book's lock also settles
 * the leftover, renaming it into place if it states the book's hash and removing it otherwise.
 * Hooks set in the test process itself are cleared before the test goes on to its checks of the
 * files.
 */
#include "storage/BookChecksum.h"
#include "storage/BookFile.h"

#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zf;
namespace fs = std::filesystem;

namespace {

const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Writes the file directly, with no checksum, temporary or rename, so a case can lay a state that
// no finished save leaves.
void Put(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The checksum file expected for a book of these bytes. The name is fixed, so it fits only the
// fixture's book.
std::string Line(const std::string& bytes) {
    return ChecksumLine(Sha256Hex(bytes), "Data1.dfm");
}

// The paths are built from one another in declaration order: `scratch` must come before `dir`, and
// `dir` and `path` before the members that use them.
class BookChecksumTest : public testing::Test {
public:
    // "(none)" keeps an absent file apart from an empty one in the comparisons.
    std::string Sum() const { return FileExists(sum) ? ReadWholeFile(sum) : "(none)"; }
    std::string Temporary() const { return FileExists(tmp) ? ReadWholeFile(tmp) : "(none)"; }

    test::ScratchDir scratch{"zf-sum-"};
    const fs::path dir = scratch.Path();
    const std::string path = (dir / "Data1.dfm").string();
    const std::string sum = path + ".sha256";
    const std::string tmp = (dir / ".Data1.dfm.sha256.tmp").string();
};

} // namespace

TEST(BookChecksumFormat, LinesAsSha256sumWritesThemAndTheHashTheyState) {
    EXPECT_EQ(Sha256Hex("abc"), kAbc);
    EXPECT_EQ(ChecksumLine(kAbc, "Data1.dfm"), kAbc + "  Data1.dfm\n");
    // A backslash or line feed in the name is escaped, and a leading backslash on the line marks
    // that it was. The hash itself stays unchanged behind the mark.
    EXPECT_EQ(ChecksumLine(kAbc, "a\\b\nc"), "\\" + kAbc + "  a\\\\b\\nc\n");
    EXPECT_EQ(StatedHash(kAbc + "  Data1.dfm\n"), kAbc);
    EXPECT_EQ(StatedHash("\\" + kAbc + "  a\\\\b\n"), kAbc);
    EXPECT_EQ(StatedHash(kAbc + " *Data1.dfm\n"), kAbc); // sha256sum's binary mode
    // Upper-case digits are accepted, but the hash comes back in lower case, ready to compare with
    // Sha256Hex.
    std::string upper = kAbc;
    for (char& c : upper)
        c = char(std::toupper(c));
    EXPECT_EQ(StatedHash(upper + "  x"), kAbc);
    // In order: nothing at all, a hash with no name after it, 63 digits, 64 characters of which
    // one is no hex digit, and 65 digits.
    for (const std::string& bad :
         {std::string(), kAbc, kAbc.substr(1) + "  x", "g" + kAbc.substr(1) + "  x", kAbc + "0  x"})
        EXPECT_FALSE(StatedHash(bad)) << bad;
}

TEST_F(BookChecksumTest, ASaveWritesAChecksumThatSha256sumAccepts) {
    BookFile::SaveTo(path, "version 1");
    EXPECT_EQ(Sum(), Line("version 1"));
    // The second save goes through a file already open for writing, where the first named only a
    // path; both must renew the checksum.
    BookFile f;
    f.OpenReadWrite(path);
    f.ReadInPlace();
    f.Save("version 2");
    EXPECT_EQ(Sum(), Line("version 2"));
    EXPECT_EQ(Temporary(), "(none)");
    // The checksum line holds the bare file name, so sha256sum finds the book only when run in its
    // folder.
    const std::string cmd = "cd '" + dir.string() + "' && sha256sum --status -c Data1.dfm.sha256";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// What a read finds beside the book, and what a reader holding the book's lock leaves there.
TEST_F(BookChecksumTest, ReadsCompareTheBookAndSettleWhatAKilledSaveLeft) {
    using O = ChecksumReader::Outcome;
    struct Case {
        const char* what;
        std::function<void(BookChecksumTest&)> lay;
        O outcome;
        const char* sumAfter; // for a reader with the lock (null: as laid), which leaves no
                              // temporary
    };
    const Case cases[] = {
        {"no checksum", [](BookChecksumTest& t) { Put(t.path, "version 1"); }, O::NoChecksum,
         nullptr},
        {"as saved", [](BookChecksumTest& t) { BookFile::SaveTo(t.path, "version 1"); }, O::Matches,
         nullptr},
        {"changed after the save",
         [](BookChecksumTest& t) {
             BookFile::SaveTo(t.path, "version 1");
             Put(t.path, "version 1, changed");
         },
         O::Mismatch, nullptr},
        {"a checksum file stating nothing",
         [](BookChecksumTest& t) {
             Put(t.path, "version 1");
             // A checksum file without a readable hash counts as a mismatch; only a missing one
             // gives NoChecksum.
             Put(t.sum, "not a checksum\n");
         },
         O::Mismatch, nullptr},
        {"killed before the book's rename",
         [](BookChecksumTest& t) {
             BookFile::SaveTo(t.path, "version 1");
             // The temporary states a book that never arrived. The checksum file still fits
             // version 1, so the leftover is dropped and the sum stays as laid.
             Put(t.tmp, Line("version 2"));
         },
         O::Matches, nullptr},
        {"killed after the book's rename",
         [](BookChecksumTest& t) {
             BookFile::SaveTo(t.path, "version 1");
             Put(t.path, "version 2");
             // Here the checksum file is the stale one and the temporary fits the book, so the
             // read matches and a locked reader puts the version 2 line in place.
             Put(t.tmp, Line("version 2"));
         },
         O::Matches, "version 2"},
        {"killed before the first save's rename",
         [](BookChecksumTest& t) {
             Put(t.path, "version 1");
             Put(t.tmp, Line("version 2"));
         },
         O::NoChecksum, nullptr},
    };
    for (const Case& c : cases) {
        for (const bool locked : {false, true}) {
            // A locked reader alters the files, so each of the 14 runs (7 cases, without and with
            // the lock) is laid afresh.
            fs::remove_all(dir);
            fs::create_directories(dir);
            c.lay(*this);
            // Taken before the book is opened, since a locked read may already change both files.
            const std::string sumLaid = Sum(), tmpLaid = Temporary();
            BookFile f;
            if (locked)
                f.OpenReadWrite(path);
            else
                f.OpenReadOnly(path);
            BookFile::View view = f.ReadInPlace();
            view.Release(view.Bytes().size());
            EXPECT_EQ(view.Checksum(), c.outcome) << c.what << (locked ? ", locked" : "");
            if (!locked) {
                EXPECT_EQ(Sum(), sumLaid) << c.what; // a reader without the lock changes nothing
                EXPECT_EQ(Temporary(), tmpLaid) << c.what;
                continue;
            }
            EXPECT_EQ(Sum(), c.sumAfter ? Line(c.sumAfter) : sumLaid) << c.what;
            EXPECT_EQ(Temporary(), "(none)") << c.what;
        }
    }
}

TEST_F(BookChecksumTest, ABookLargerThanTheHashsStepsMatchesWhilePagesGo) {
    // 5 MiB of varied bytes: each is the low 8 bits of the product shifted right by 13, so index 0
    // gives 0 and index 1 gives 187.
    std::string big(5 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 2654435761u >> 13);
    BookFile::SaveTo(path, big);
    BookFile f;
    f.OpenReadWrite(path);
    BookFile::View view = f.ReadInPlace();
    // Steps of 256 KiB divide 5 MiB evenly, so `<=` makes the 21st and last call release exactly
    // up to the end.
    for (size_t at = 0; at <= big.size(); at += 1 << 18)
        view.Release(at);
    EXPECT_EQ(view.Checksum(), ChecksumReader::Outcome::Matches);
    EXPECT_EQ(view.Bytes(), big);
}

namespace {

// `save` run in a child process that is killed at that step of its save.
void KilledAt(BookFile::SaveStep at, const std::function<void()>& save) {
    // SIGKILL cannot be caught and runs no destructors, so the child's files stay just as that
    // step left them. The hook is set in the child alone and the parent's saves run without it.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        BookFile::SetSaveStepForTesting([at](BookFile::SaveStep step) {
            if (step == at)
                ::raise(SIGKILL);
        });
        // A child that gets past its save, by return or exception, must leave through _exit and
        // not run on into the remaining tests. Its normal exit then fails the WIFSIGNALED check
        // below.
        try {
            save();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

} // namespace

// What the file system holds beside the book, less the book and its checksum file.
class BookChecksumKillTest : public BookChecksumTest {
public:
    // Judges by the checksum file alone, as sha256sum knows nothing of temporaries. A missing
    // checksum file also gives false.
    bool Sha256sumAgrees() const {
        const std::string cmd =
            "cd '" + dir.string() + "' && sha256sum --status -c Data1.dfm.sha256 2>/dev/null";
        return std::system(cmd.c_str()) == 0;
    }
    // Counts by prefix, not by the one name in `tmp`, because a save can write its temporary under
    // another name. Subfolders are not searched.
    int Leftovers() const {
        int n = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            n += e.path().filename().string().starts_with(".Data1.dfm.sha256");
        return n;
    }
    // Opens without the lock, so it can be called between steps without disturbing the leftovers
    // under test.
    ChecksumReader::Outcome ReadUnlocked() const {
        BookFile f;
        f.OpenReadOnly(path);
        return f.ReadInPlace().Checksum();
    }
};

TEST_F(BookChecksumKillTest, KilledBetweenTheRenamesAndAgainInTheNextSaveLeavesNoFalseAlarm) {
    BookFile::SaveTo(path, "version 1");
    // Killed between the book's rename and the checksum's: the book is version 2, the checksum
    // file still states version 1, a temporary version 2.
    KilledAt(BookFile::SaveStep::BookRenamed, [&] { BookFile::SaveTo(path, "version 2"); });
    ASSERT_EQ(ReadWholeFile(path), "version 2");
    EXPECT_FALSE(Sha256sumAgrees());
    EXPECT_EQ(ReadUnlocked(), ChecksumReader::Outcome::Matches);
    // The next save killed once its checksum's temporary is written: it settled the leftover
    // first and wrote its own under another name.
    KilledAt(BookFile::SaveStep::ChecksumWritten, [&] { BookFile::SaveTo(path, "version 3"); });
    ASSERT_EQ(ReadWholeFile(path), "version 2");
    // Agreement returns although version 3 was never finished: settling the first leftover renamed
    // the version 2 line into place.
    EXPECT_TRUE(Sha256sumAgrees());
    EXPECT_EQ(ReadUnlocked(), ChecksumReader::Outcome::Matches);
    EXPECT_EQ(Sum(), Line("version 2"));
    // Only the version 3 temporary is left now; it does not fit the book, so the locked read
    // removes it.
    BookFile locked;
    locked.OpenReadWrite(path);
    EXPECT_EQ(locked.ReadInPlace().Checksum(), ChecksumReader::Outcome::Matches);
    EXPECT_EQ(Leftovers(), 0);
}

TEST_F(BookChecksumKillTest, AReadOfTheCommandLineSettlesALeftoverWhenTheLockIsFree) {
    BookFile::SaveTo(path, "version 1");
    KilledAt(BookFile::SaveStep::BookRenamed, [&] { BookFile::SaveTo(path, "version 2"); });
    // Reads as a program that does not keep the book open: the bytes are loaded first, and the
    // lock is tried only to settle a leftover. The book must exist, since its identity is
    // dereferenced.
    auto cliRead = [&] {
        const std::string bytes = ReadWholeFile(path);
        ChecksumReader reader(path, bytes, *IdentityOf(path));
        return reader.ResultSettlingWhenFree();
    };
    {
        BookFile program; // the program has the book open: its lock is not free
        program.OpenReadWrite(path);
        EXPECT_EQ(cliRead(), ChecksumReader::Outcome::Matches);
        EXPECT_FALSE(Sha256sumAgrees());
    }
    int flushes = 0;
    // Counts the folder flushes and still performs them. The lambda refers to the local counter,
    // so the hook must be cleared before the test returns.
    SetFolderSyncForTesting([&](int fd) {
        ++flushes;
        return ::fsync(fd);
    });
    EXPECT_EQ(cliRead(), ChecksumReader::Outcome::Matches);
    SetFolderSyncForTesting(nullptr);
    EXPECT_TRUE(Sha256sumAgrees());
    EXPECT_EQ(flushes, 1); // the settling rename reaches the disk
    EXPECT_EQ(Leftovers(), 0);
}

TEST_F(BookChecksumKillTest, TwoNewFilesOfOneNameAtOnceLeaveABookWithItsOwnChecksum) {
    // `ready` tells the parent that the child has written its temporaries; `go` lets the child
    // continue once the parent's book has taken the name.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Stopped with its book and checksum written under temporary names.
        BookFile::SetSaveStepForTesting([&](BookFile::SaveStep step) {
            if (step != BookFile::SaveStep::ChecksumWritten)
                return;
            char c = 0;
            (void)!::write(ready[1], "r", 1);
            (void)!::read(go[0], &c, 1);
            // The child's save starts over when it finds the name taken and may reach this step
            // again. With the hook still set it would wait for a second byte that never comes.
            BookFile::SetSaveStepForTesting(nullptr);
        });
        try {
            BookFile::SaveTo(path, "the child's");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    BookFile::SaveTo(path, "the parent's");
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    // The child found the name taken and replaced that book under its lock.
    EXPECT_EQ(ReadWholeFile(path), "the child's");
    EXPECT_EQ(Sum(), Line("the child's"));
    std::vector<std::string> backups;
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "backup"))
        if (e.path().extension() == ".dfm")
            backups.push_back(ReadWholeFile(e.path().string()));
    // Exactly one backup, holding the parent's bytes: the book that lost its place is kept, not
    // overwritten.
    EXPECT_EQ(backups, std::vector<std::string>{"the parent's"});
    EXPECT_EQ(Leftovers(), 0);
}

TEST_F(BookChecksumTest, AChecksumThatCannotBeWrittenIsSaid) {
    BookFile::SaveTo(path, "version 1");
    const std::string book(1000, 'x');
    // Room for the book, none for the checksum.
    SetFileWriteForTesting([](int fd, const void* data, size_t size) -> ssize_t {
        // The checksum line is 76 bytes (64 digits, 2 spaces, 9 for the name, 1 line feed) and
        // fails, while the book's 1000 bytes pass.
        if (size < 200) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    });
    const BookFile::SaveReport report = BookFile::SaveTo(path, book);
    SetFileWriteForTesting(nullptr);
    EXPECT_EQ(ReadWholeFile(path), book);
    EXPECT_EQ(Sum(), "(none)"); // not the old one's
    // The failure is reported, not thrown, because the book itself was saved. The text, in
    // Shift-JIS, names the checksum file and the system's reason and adds that the data was saved.
    EXPECT_EQ(report.checksumFailure, Utf8ToSjis(sum) + sj(" を書けません: ") +
                                          std::strerror(ENOSPC) + sj("．データは保存しました"));
}
