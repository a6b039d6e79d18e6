/*
 * Tests how BookFile keeps the file a save replaces, how those backups are named, pruned and
 * checksummed, and what a failed save leaves behind. The fixture gives a test its own folder with
 * a book holding "version 1" and a clock the test moves by hand, so the stamps in backup names are
 * known in advance. A save turns the current content into a backup stamped with that clock, so the
 * backup made while saving version n holds version n-1. The hooks for clock, link and write are
 * shared by the whole process and are taken out again after a fixture test.
 */
#include "storage/BookBackup.h"
#include "storage/BookChecksum.h"
#include "storage/BookFile.h"

#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <vector>

using namespace zf;
namespace fs = std::filesystem;

namespace {

constexpr std::time_t k093000 = 1798277400; // 2026-12-26 09:30:00 UTC (the tests run in UTC)

class BookBackupTest : public testing::Test {
protected:
    void SetUp() override {
        // Written directly and not through BookFile, so version 1 has no checksum file, and
        // neither does the backup made of it.
        path = (dir / "Data1.dfm").string();
        Put(path, "version 1");
        // The hook reads `now` afresh at each call, so a test moves the time by adding to the
        // member. It captures the fixture, so it must not outlive it.
        SetBackupClockForTesting([this] { return now; });
    }
    // Runs after a failed ASSERT as well, so a hook a test left set does not reach the next test.
    void TearDown() override {
        SetBackupClockForTesting(nullptr);
        SetBackupLinkForTesting(nullptr);
        SetFileWriteForTesting(nullptr);
    }
    static void Put(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Get(const fs::path& p) { return ReadWholeFile(p.string()); }
    // Returned as a sorted set, so a whole folder can be compared at once: an unexpected file
    // fails a test just as a missing one does.
    std::set<std::string> Names(const fs::path& folder) const {
        std::set<std::string> out;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            out.insert(e.path().filename().string());
        return out;
    }

    // The order of these members matters: `dir` copies the path out of `scratch`, so `scratch`
    // must be constructed first. It also removes the folder when the fixture goes.
    test::ScratchDir scratch{"zf-backup-"};
    const fs::path dir = scratch.Path();
    std::string path;
    std::time_t now = k093000;
};

} // namespace

TEST(BookBackupNames, StemStampSuffixAndWhatPruningTakesForOne) {
    auto key = [](std::string_view name) {
        const BackupKey k = BackupKeyOf(name);
        return k.stem + "|" + k.ext;
    };
    EXPECT_EQ(key("Data1.dfm"), "Data1|.dfm");
    EXPECT_EQ(key("Data1"), "Data1|"); // apart from Data1.dfm's
    EXPECT_EQ(key("notes.txt"), "notes|.txt");
    // A leading dot starts no extension, and neither does a dot before an ending as long as the
    // one below: the whole name is then the stem.
    EXPECT_EQ(key(".dfm"), ".dfm|");
    EXPECT_EQ(key("a.verylongext"), "a.verylongext|");
    const BackupKey data1 = BackupKeyOf("Data1.dfm");
    EXPECT_EQ(BackupName(data1, k093000), "Data1.20261226-093000.dfm");
    // The number goes between the stamp and the extension, so a numbered backup still ends in
    // .dfm.
    EXPECT_EQ(BackupName(data1, k093000, 3), "Data1.20261226-093000-3.dfm");
    EXPECT_EQ(BackupName(BackupKeyOf("Data1"), k093000, 3), "Data1.20261226-093000-3");
    EXPECT_EQ(BackupFolder("/a/b/Data1.dfm"), "/a/b/backup/");
    // A book directly in a folder named exactly "backup" uses that folder and gets no second one
    // inside it; "backups" below is an ordinary folder.
    EXPECT_EQ(BackupFolder("/a/backup/Data1.20261226-093000.dfm"), "/a/backup/");
    EXPECT_EQ(BackupFolder("/a/backups/Data1.dfm"), "/a/backups/backup/");

    struct Case {
        const char* name;
        bool isBackup;
    };
    // The pattern is strict because a name that passes may be deleted by pruning: near misses must
    // count as somebody else's file.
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
        {"Data1.20261226-093000", false}, // the book Data1's
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBackupName(c.name, data1), c.isBackup) << c.name;
    EXPECT_TRUE(ParseBackupName("Data1.20261226-093000", BackupKeyOf("Data1")));
    EXPECT_FALSE(ParseBackupName("Data1.20261226-093000.dfm", BackupKeyOf("Data1")));

    // What is opened read-only as a backup.
    for (const char* path :
         {"/a/backup/Data1.20261226-093000.dfm", "/a/backup/x.y.20261226-093000-2",
          "/a/backup/Data1.20261226-093000.20261226-100000.dfm"})
        EXPECT_TRUE(IsBackupPath(path)) << path;
    // Refused in turn: the right name in another folder, a name without a stamp, a number of 1, an
    // empty stem, and the checksum file of a backup.
    for (const char* path : {"/a/b/Data1.20261226-093000.dfm", "/a/backup/Data1.dfm",
                             "/a/backup/Data1.20261226-093000-1.dfm", "/a/backup/.20261226-093000",
                             "/a/backup/Data1.20261226-093000.dfm.sha256"})
        EXPECT_FALSE(IsBackupPath(path)) << path;
}

TEST_F(BookBackupTest, ASaveKeepsTheReplacedFileAndTheNewestTenOfThatBookStay) {
    BookFile f;
    f.OpenReadWrite(path);
    f.ReadInPlace();
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_TRUE(f.Save("version 2").backupFailure.empty());
    const fs::path backup = dir / "backup";
    EXPECT_EQ(Get(backup / "Data1.20261226-093000.dfm"), "version 1");
    struct stat kept {};
    ASSERT_EQ(::stat((backup / "Data1.20261226-093000.dfm").c_str(), &kept), 0);
    // The same inode shows that the backup is a second name for the old file. This works because a
    // save puts a new file at the path; writing into the old one would change the backup too.
    EXPECT_EQ(kept.st_ino, before.st_ino); // the replaced file itself, linked

    // Within the same second: another name, the first kept.
    f.Save("version 3");
    EXPECT_EQ(Get(backup / "Data1.20261226-093000.dfm"), "version 1");
    EXPECT_EQ(Get(backup / "Data1.20261226-093000-2.dfm"), "version 2");

    // What pruning leaves: names not of exactly the pattern, other books', and a folder.
    const std::set<std::string> foreign = {"Data1.20000101-000000.dfm.bak", "Data1.old.dfm",
                                           "Other.20000101-000000.dfm",
                                           "Data1.20000101-000000-01.dfm"};
    for (const std::string& name : foreign)
        Put((backup / name).string(), "not ours");
    // This name fits the pattern and is the oldest of them, so it stays just because it is a
    // folder.
    fs::create_directory(backup / "Data1.19990101-000000.dfm");
    // The first round replaces version 3 at 09:31 and the last version 14 at 09:42. With the two
    // from 09:30 that makes fourteen backups, of which the four oldest go: both from 09:30, and
    // those from 09:31 and 09:32.
    for (int i = 4; i <= 15; ++i) {
        now += 60;
        f.Save("version " + std::to_string(i));
    }
    std::set<std::string> expected = foreign;
    expected.insert("Data1.19990101-000000.dfm");
    for (int minute = 33; minute <= 42; ++minute) { // versions 5 to 14, replaced 09:33 to 09:42
        expected.insert("Data1.20261226-09" + std::to_string(minute) + "00.dfm");
        expected.insert("Data1.20261226-09" + std::to_string(minute) + "00.dfm.sha256");
    }
    EXPECT_EQ(Names(backup), expected);
    EXPECT_EQ(Get(backup / "Data1.20261226-094200.dfm"), "version 14");
    EXPECT_EQ(Get(path), "version 15");
}

TEST_F(BookBackupTest, WhereNoLinkCanBeMadeTheBackupIsACopy) {
    // Set explicitly so that the check at the end sees the book's own mode carried over to the
    // copy, not one a new file happens to get.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Fails the way a system call does, with -1 and errno, as on a file system without hard links.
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
    // Version 1 had no checksum file, version 2 one of its own save.
    EXPECT_EQ(Names(backup),
              (std::set<std::string>{"Data1.20261226-093000.dfm", "Data1.20261226-093000-2.dfm",
                                     "Data1.20261226-093000-2.dfm.sha256"}));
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
    // An hour on, the backup is stamped 10:30:00. The stamp already in the name is part of the
    // stem, so the new one is added after it.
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
    // Neither save had content to keep, so not even the folder is made.
    EXPECT_FALSE(fs::exists(dir / "backup"));

    // A plain file in the folder's place makes the backup fail with ENOTDIR. The save must still
    // go through, and the reason comes back in the report instead of as an exception.
    Put((dir / "backup").string(), "a file where the folder would be");
    const BookFile::SaveReport report = BookFile::SaveTo(path, "version 2");
    EXPECT_EQ(Get(path), "version 2");
    const std::string folder = (dir / "backup").string() + "/";
    EXPECT_EQ(report.backupFailure, Utf8ToSjis(folder) + sj(" にバックアップを作れません: ") +
                                        std::strerror(ENOTDIR) + sj("．データは保存しました"));
}

TEST_F(BookBackupTest, BackupsOfNamesThatDifferByTheExtensionStayApart) {
    const std::string bare = (dir / "Data1").string();
    BookFile::SaveTo(path, "book with the extension");
    BookFile::SaveTo(bare, "book without");
    // With the first save's backup of version 1, the .dfm book makes twelve backups and the bare
    // one eleven. Both are past the limit, so ten of each remain only if pruning counts the two
    // books separately.
    for (int i = 0; i < 11; ++i) {
        now += 60;
        BookFile::SaveTo(path, "with " + std::to_string(i));
        BookFile::SaveTo(bare, "without " + std::to_string(i));
    }
    int with = 0, without = 0;
    for (const std::string& name : Names(dir / "backup")) {
        // Adds 1 for a match. The checksum files lying in the same folder match neither key.
        with += ParseBackupName(name, BackupKeyOf("Data1.dfm"));
        without += ParseBackupName(name, BackupKeyOf("Data1"));
    }
    EXPECT_EQ(with, 10);
    EXPECT_EQ(without, 10);
    EXPECT_EQ(Get(dir / "backup" / "Data1.20261226-094100.dfm"), "with 9");
    EXPECT_EQ(Get(dir / "backup" / "Data1.20261226-094100"), "without 9");
}

TEST_F(BookBackupTest, ManySavesInOneSecondTakeTheNextNumberAndTheNewestStay) {
    BookFile f;
    f.OpenReadWrite(path);
    f.ReadInPlace();
    for (int i = 2; i <= 14; ++i) // thirteen saves in one second
        f.Save("version " + std::to_string(i));
    const fs::path backup = dir / "backup";
    // Backup n holds version n, the first one having no number. The numbers must be compared as
    // numbers: as text "-10" sorts before "-4", and the newest would be pruned.
    for (int n = 4; n <= 13; ++n) {
        const fs::path kept = backup / BackupName(BackupKeyOf("Data1.dfm"), now, n);
        ASSERT_TRUE(fs::exists(kept)) << kept;
        EXPECT_EQ(Get(kept), "version " + std::to_string(n));
    }
    // Its name became free while saves in this second went on; a later backup taking it would look
    // like the oldest, so numbering goes on upward.
    EXPECT_FALSE(fs::exists(backup / "Data1.20261226-093000.dfm")); // the oldest went
}

TEST_F(BookBackupTest, ABackupCarriesAChecksumOfItsOwnCheckedWhenItIsOpened) {
    // Starting without the file makes version 1 a save by BookFile, with a checksum that its
    // backup can carry.
    fs::remove(path);
    BookFile::SaveTo(path, "version 1");
    BookFile::SaveTo(path, "version 2");
    const fs::path backup = dir / "backup" / "Data1.20261226-093000.dfm";
    EXPECT_EQ(Get(backup.string() + ".sha256"),
              ChecksumLine(Sha256Hex("version 1"), "Data1.20261226-093000.dfm"));
    // The checksum line holds the bare name of the backup, not the book's, so the tool has to run
    // inside the folder. With --status the exit code alone tells the result.
    const std::string cmd = "cd '" + (dir / "backup").string() +
                            "' && sha256sum --status -c Data1.20261226-093000.dfm.sha256";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    auto opened = [&] {
        BookFile b;
        b.OpenShared(backup.string());
        BookFile::View view = b.ReadInPlace();
        return view.Checksum();
    };
    EXPECT_EQ(opened(), ChecksumReader::Outcome::Matches);
    // "1" and "0" differ in one bit and the length stays the same, so nothing but the checksum can
    // tell.
    Put(backup.string(), "version 0"); // a flipped bit
    EXPECT_EQ(opened(), ChecksumReader::Outcome::Mismatch);
}

TEST_F(BookBackupTest, PruningPassesByABackupOpenElsewhereOrChangedSinceTheBooksLastSave) {
    BookFile f;
    f.OpenReadWrite(path);
    f.ReadInPlace();
    for (int i = 2; i <= 11; ++i) { // ten backups: versions 1 to 10
        f.Save("version " + std::to_string(i));
        now += 60;
    }
    const fs::path backup = dir / "backup";
    const fs::path first = backup / "Data1.20261226-093000.dfm";
    const fs::path second = backup / "Data1.20261226-093100.dfm";
    BookFile open;
    open.OpenShared(first.string());
    // Written after the book's last save.
    const timespec later[2] = {{std::time(nullptr) + 3600, 0}, {std::time(nullptr) + 3600, 0}};
    // Real time is used here, not `now`, because file times come from the system and not from the
    // test's clock.
    ASSERT_EQ(::utimensat(AT_FDCWD, second.c_str(), later, 0), 0);
    for (int i = 12; i <= 14; ++i) {
        f.Save("version " + std::to_string(i));
        now += 60;
    }
    // The newest ten are versions 4 to 13; of the older ones only version 3 could go.
    EXPECT_EQ(Get(first), "version 1");
    EXPECT_EQ(Get(second), "version 2");
    EXPECT_FALSE(fs::exists(backup / "Data1.20261226-093200.dfm"));
    EXPECT_FALSE(fs::exists(backup / "Data1.20261226-093200.dfm.sha256"));
    EXPECT_EQ(Get(backup / "Data1.20261226-093300.dfm"), "version 4");
    open.Release();
    // This adds version 14's backup, so the newest ten are versions 5 to 14. Version 4 falls out,
    // version 1 can go now that it is released, and version 2 stays because of its later time.
    f.Save("version 15");
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(backup / "Data1.20261226-093300.dfm"));
    EXPECT_EQ(Get(second), "version 2");
}

// Names up to the longest the file system takes: the book is saved, and its checksum file and
// backups, under a shorter name where theirs would be too long, are found by the reader and
// the pruning.
TEST_F(BookBackupTest, LongNamesSaveWithTheirChecksumsAndBackups) {
    for (const bool japanese : {false, true}) {
        // The usual limit is 255 bytes for a name. A stamp adds 16 and ".sha256" 7, so a backup's
        // checksum is too long from the start (235 + 16 + 7 = 258), a backup from 240 and the
        // book's checksum from 249.
        for (size_t length = 235; length <= 255; ++length) {
            std::string name;
            while (japanese && name.size() + 3 + 4 <= length)
                name += "帳";
            // Pads with up to two letters after the three-byte characters, so that over the
            // lengths a shortened name would be cut at different places within a character.
            name += std::string(length - 4 - name.size(), 'a') + ".dfm";
            ASSERT_EQ(name.size(), length);
            const std::string what = (japanese ? "Japanese, " : "ASCII, ") + std::to_string(length);
            fs::remove_all(dir);
            fs::create_directories(dir);
            const std::string book = (dir / name).string();
            BookFile::SaveTo(book, "version 1");
            BookFile f;
            f.OpenReadWrite(book);
            {
                BookFile::View view = f.ReadInPlace();
                EXPECT_EQ(view.Checksum(), ChecksumReader::Outcome::Matches) << what;
            }
            for (int i = 2; i <= 3; ++i) {
                now += 60;
                const BookFile::SaveReport report = f.Save("version " + std::to_string(i));
                EXPECT_EQ(report.backupFailure, "") << what;
                EXPECT_EQ(report.checksumFailure, "") << what;
            }
            EXPECT_EQ(Get(book), "version 3") << what;
            // For the longest names this is not simply the name plus ".sha256", so the path is
            // asked for; the line inside still gives the book's full name.
            const std::string sum = ChecksumPath(book);
            EXPECT_EQ(Get(sum), ChecksumLine(Sha256Hex("version 3"), name)) << what;
            const std::string cmd =
                "cd '" + dir.string() + "' && sha256sum --status -c '" + BaseName(sum) + "'";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << what;
            std::vector<std::string> backups;
            for (const std::string& n : Names(dir / "backup"))
                if (ParseBackupName(n, BackupKeyOf(name)))
                    backups.push_back(n);
            ASSERT_EQ(backups.size(), 2u) << what;
            BookFile b;
            // The names come sorted and differ in their stamps, so the second is the newer backup,
            // of version 2. Version 2 was itself saved with a checksum.
            b.OpenShared((dir / "backup" / backups[1]).string());
            EXPECT_EQ(b.ReadInPlace().Checksum(), ChecksumReader::Outcome::Matches) << what;
            b.Release();
            // Keeping one of two removes one; the checksum file that goes with it is not counted.
            EXPECT_EQ(PruneBackups(book, 1), 1) << what;
            EXPECT_EQ(Names(dir / "backup").size(), 2u) << what; // the newest and its checksum
        }
    }
}

TEST_F(BookBackupTest, AFailedFirstSaveAfterSaveAsLeavesNoEmptyFileBound) {
    SetFileWriteForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    const std::string other = (dir / "other.dfm").string();
    BookFile f;
    // Bind creates the empty file without writing bytes, so the hook first takes effect in Save.
    // The failed save then has to remove that file and let go of the name.
    f.Bind(other);
    EXPECT_THROW(f.Save("version 2"), EFileError);
    SetFileWriteForTesting(nullptr);
    EXPECT_FALSE(fs::exists(other));
    EXPECT_FALSE(f.Bound());

    // An existing file bound stays, as it was.
    f.Bind(path);
    SetFileWriteForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_THROW(f.Save("version 2"), EFileError);
    SetFileWriteForTesting(nullptr);
    // The old content is intact after the failure, and the book stays bound, so saving can be
    // tried again.
    EXPECT_EQ(Get(path), "version 1");
    EXPECT_TRUE(f.Bound());
}
