/*
 * Checks that a save keeps the file it replaces in a folder named backup, under a name stamped
 * with the time of the save. The fixture lays a book holding "version 1" in a scratch folder and
 * makes the backup clock read its own field, so a test moves time by adding seconds. Saves then go
 * through BookFile, and the names and bytes left in the folders are compared. The clock and link
 * hooks outlive a single test, so TearDown must clear both.
 */
#include "storage/BookBackup.h"
#include "storage/BookFile.h"

#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

using namespace zf;
namespace fs = std::filesystem;

namespace {

constexpr std::time_t k093000 = 1798277400; // 2026-12-26 09:30:00 UTC (the tests run in UTC)

class BookBackupTest : public testing::Test {
protected:
    void SetUp() override {
        path = (dir / "Data1.dfm").string();
        Put(path, "version 1");
        // The lambda reads the field at each call, so changing it in mid-test shifts the next
        // stamp. It captures the fixture and must not stay set once the fixture is gone.
        SetBackupClockForTesting([this] { return now; });
    }
    void TearDown() override {
        SetBackupClockForTesting(nullptr);
        SetBackupLinkForTesting(nullptr);
    }
    static void Put(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Get(const fs::path& p) { return ReadWholeFile(p.string()); }
    std::set<std::string> Names(const fs::path& folder) const {
        std::set<std::string> out;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            out.insert(e.path().filename().string());
        return out;
    }

    // Declared before dir, which is initialised from it; swapping the two would read a folder not
    // yet constructed.
    test::ScratchDir scratch{"zf-backup-"};
    const fs::path dir = scratch.Path();
    std::string path;
    std::time_t now = k093000;
};

} // namespace

TEST(BookBackupNames, StemStampSuffixAndWhatPruningTakesForOne) {
    EXPECT_EQ(BackupStem("Data1.dfm"), "Data1");
    EXPECT_EQ(BackupStem("notes.txt"), "notes.txt");
    EXPECT_EQ(BackupStem(".dfm"), ".dfm");
    EXPECT_EQ(BackupName("Data1", k093000), "Data1.20261226-093000.dfm");
    EXPECT_EQ(BackupName("Data1", k093000, 3), "Data1.20261226-093000-3.dfm");
    // A book already lying in a folder called backup gets no second one below it. The whole folder
    // name has to match: "backups" is an ordinary folder.
    EXPECT_EQ(BackupFolder("/a/b/Data1.dfm"), "/a/b/backup/");
    EXPECT_EQ(BackupFolder("/a/backup/Data1.20261226-093000.dfm"), "/a/backup/");
    EXPECT_EQ(BackupFolder("/a/backups/Data1.dfm"), "/a/backups/backup/");

    struct Case {
        const char* name;
        bool isBackup;
    };
    // Each false entry breaks one part of the pattern: the counter's form, the digits or separator
    // of the stamp, the ending, or the stem. Taking any of them for a backup would let pruning
    // delete a file that is not one.
    const Case cases[] = {
        {"Data1.20261226-093000.dfm", true},
        {"Data1.20261226-093000-2.dfm", true},
        {"Data1.20261226-093000-12.dfm", true},
        {"Data1.20261226-093000-1.dfm", false}, // the first has no suffix
        {"Data1.20261226-093000-02.dfm", false},
        {"Data1.20261226-093000-.dfm", false},
        {"Data1.20261226-09300.dfm", false},
        {"Data1.2026122a-093000.dfm", false},
        {"Data1.20261226_093000.dfm", false},
        {"Data1.20261226-093000.dfm.bak", false},
        {"Data1.20261226-093000.DFM", false},
        {"Data12.20261226-093000.dfm", false},                // another book's
        {"Data1.20261226-093000.20261226-100000.dfm", false}, // a backup's backup
        {"Data1.dfm", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBackupName(c.name, "Data1"), c.isBackup) << c.name;
}

TEST_F(BookBackupTest, ASaveKeepsTheReplacedFileAndTheNewestTenOfThatBookStay) {
    BookFile f;
    f.OpenReadWrite(path);
    f.ReadInPlace();
    // The inode is noted before the save, as the path leads to a different file afterwards.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_TRUE(f.Save("version 2").backupFailure.empty());
    const fs::path backup = dir / "backup";
    EXPECT_EQ(Get(backup / "Data1.20261226-093000.dfm"), "version 1");
    struct stat kept {};
    ASSERT_EQ(::stat((backup / "Data1.20261226-093000.dfm").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, before.st_ino); // the replaced file itself, linked

    // Within the same second: another name, the first kept.
    f.Save("version 3");
    EXPECT_EQ(Get(backup / "Data1.20261226-093000.dfm"), "version 1");
    EXPECT_EQ(Get(backup / "Data1.20261226-093000-2.dfm"), "version 2");

    // What pruning leaves: names not of exactly the pattern, other books', and a folder.
    const std::set<std::string> foreign = {"Data1.20000101-000000.dfm.bak", "Data1.old.dfm",
                                           "Other.20000101-000000.dfm",
                                           "Data1.20000101-000000-01.dfm"};
    // Their stamps are older than those of the real backups, so pruning by age would take them
    // first if it counted them.
    for (const std::string& name : foreign)
        Put((backup / name).string(), "not ours");
    fs::create_directory(backup / "Data1.19990101-000000.dfm");
    // Save i sets version i-1 aside, one minute after the save before it: i = 4 puts version 3 at
    // 09:31, i = 15 puts version 14 at 09:42. With the two from 09:30 that makes 14 backups, of
    // which the oldest four, versions 1 to 4, must go.
    for (int i = 4; i <= 15; ++i) {
        now += 60;
        f.Save("version " + std::to_string(i));
    }
    std::set<std::string> expected = foreign;
    expected.insert("Data1.19990101-000000.dfm");
    for (int minute = 33; minute <= 42; ++minute) // versions 5 to 14, replaced 09:33 to 09:42
        expected.insert("Data1.20261226-09" + std::to_string(minute) + "00.dfm");
    EXPECT_EQ(Names(backup), expected);
    EXPECT_EQ(Get(backup / "Data1.20261226-094200.dfm"), "version 14");
    EXPECT_EQ(Get(path), "version 15");
}

// A copy is a new file, so unlike a link it does not share the old one's mode; 0640 is set
// beforehand to see that it is carried over. Two saves in the same second show that the counter
// works for copies too.
TEST_F(BookBackupTest, WhereNoLinkCanBeMadeTheBackupIsACopy) {
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Fails the way link() does on a file system without hard links: -1 with errno set.
    SetBackupLinkForTesting([](int, const char*, int, const char*) {
        errno = EPERM;
        return -1;
    });
    BookFile f;
    f.OpenReadWrite(path);
    f.ReadInPlace();
    f.Save("version 2");
    f.Save("version 3");
    const fs::path backup = dir / "backup";
    EXPECT_EQ(Names(backup),
              (std::set<std::string>{"Data1.20261226-093000.dfm", "Data1.20261226-093000-2.dfm"}));
    EXPECT_EQ(Get(backup / "Data1.20261226-093000.dfm"), "version 1");
    EXPECT_EQ(Get(backup / "Data1.20261226-093000-2.dfm"), "version 2");
    struct stat st {};
    ASSERT_EQ(::stat((backup / "Data1.20261226-093000.dfm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(BookBackupTest, ABookInABackupFolderKeepsItsBackupsThere) {
    const fs::path backup = dir / "backup";
    fs::create_directory(backup);
    const std::string restored = (backup / "Data1.20261226-093000.dfm").string();
    Put(restored, "old version");
    // An hour later, so the new stamp reads 103000. The stem is the restored file's whole name
    // without .dfm, which is why the backup's name carries two stamps.
    now += 3600;
    BookFile::SaveTo(restored, "restored and changed");
    EXPECT_EQ(Names(backup), (std::set<std::string>{"Data1.20261226-093000.dfm",
                                                    "Data1.20261226-093000.dfm.sha256",
                                                    "Data1.20261226-093000.20261226-103000.dfm"}));
    EXPECT_EQ(Get(backup / "Data1.20261226-093000.20261226-103000.dfm"), "old version");
}

TEST_F(BookBackupTest, NoBackupOfAFileNotThereOrEmptyAndASaveWithoutOneSaysWhy) {
    BookFile::SaveTo((dir / "fresh.dfm").string(), "new");
    BookFile f;
    f.Bind((dir / "made.dfm").string()); // save as makes the file empty to hold the name
    f.Save("made");
    // Must be checked before the next step, which puts a file of that very name there.
    EXPECT_FALSE(fs::exists(dir / "backup"));

    Put((dir / "backup").string(), "a file where the folder would be");
    // The backup fails but the save goes through: the failure comes back in the report, not as an
    // exception, and names the folder and the system's reason.
    const BookFile::SaveReport report = BookFile::SaveTo(path, "version 2");
    EXPECT_EQ(Get(path), "version 2");
    const std::string folder = (dir / "backup").string() + "/";
    EXPECT_EQ(report.backupFailure, Utf8ToSjis(folder) + sj(" にバックアップを作れません: ") +
                                        std::strerror(ENOTDIR) + sj("．データは保存しました"));
}
