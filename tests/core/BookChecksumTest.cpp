/*
 * Checks the checksum file kept beside a book: its format, its renewal by a save, and the verdict
 * a read gives from it. The fixture names the three files involved, the book, its .sha256 and the
 * temporary the new checksum is written to first. Tests lay these files out directly to imitate a
 * save stopped halfway, then read the book through BookFile and look at the outcome and at what is
 * left on disk.
 */
#include "storage/BookChecksum.h"
#include "storage/BookFile.h"

#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace zf;
namespace fs = std::filesystem;

namespace {

const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

void Put(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The name in the line is fixed, so this fits only the fixture's own book.
std::string Line(const std::string& bytes) {
    return ChecksumLine(Sha256Hex(bytes), "Data1.dfm");
}

// The members are public because the case lambdas reach them through a reference to this class,
// which a derived test class may not do with protected ones.
class BookChecksumTest : public testing::Test {
public:
    // "(none)" keeps a file that is not there apart from one that is empty.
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
    // A name with a backslash or line break is escaped, and a backslash before the hash marks the
    // line as escaped. StatedHash has to skip that mark.
    EXPECT_EQ(ChecksumLine(kAbc, "a\\b\nc"), "\\" + kAbc + "  a\\\\b\\nc\n");
    EXPECT_EQ(StatedHash(kAbc + "  Data1.dfm\n"), kAbc);
    EXPECT_EQ(StatedHash("\\" + kAbc + "  a\\\\b\n"), kAbc);
    EXPECT_EQ(StatedHash(kAbc + " *Data1.dfm\n"), kAbc); // sha256sum's binary mode
    // Upper-case digits are accepted, but the hash comes back in lower case, so it can be compared
    // as text.
    std::string upper = kAbc;
    for (char& c : upper)
        c = char(std::toupper(c));
    EXPECT_EQ(StatedHash(upper + "  x"), kAbc);
    // In turn: nothing, a hash with no name after it, 63 digits, a first digit that is not
    // hexadecimal, and 65 digits.
    for (const std::string& bad :
         {std::string(), kAbc, kAbc.substr(1) + "  x", "g" + kAbc.substr(1) + "  x", kAbc + "0  x"})
        EXPECT_FALSE(StatedHash(bad)) << bad;
}

TEST_F(BookChecksumTest, ASaveWritesAChecksumThatSha256sumAccepts) {
    BookFile::SaveTo(path, "version 1");
    EXPECT_EQ(Sum(), Line("version 1"));
    BookFile f;
    f.OpenReadWrite(path);
    f.ReadInPlace();
    f.Save("version 2");
    EXPECT_EQ(Sum(), Line("version 2"));
    EXPECT_EQ(Temporary(), "(none)");
    // The line holds a bare file name, so the command must run in the book's folder. With --status
    // the exit code alone tells the result.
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
    // The killed cases follow a save's order: temporary checksum, book renamed, checksum renamed.
    // After the book's rename the old checksum no longer fits but the temporary does, so the read
    // still matches, and a reader with the lock puts the temporary in place. Before that rename
    // the temporary describes a book that never arrived; it must not count, and a locked reader
    // drops it.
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
             Put(t.sum, "not a checksum\n");
         },
         O::Mismatch, nullptr},
        {"killed before the book's rename",
         [](BookChecksumTest& t) {
             BookFile::SaveTo(t.path, "version 1");
             Put(t.tmp, Line("version 2"));
         },
         O::Matches, nullptr},
        {"killed after the book's rename",
         [](BookChecksumTest& t) {
             BookFile::SaveTo(t.path, "version 1");
             Put(t.path, "version 2");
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
            // Each case runs twice from an empty folder, since both the saves and a locked reader
            // leave files behind.
            fs::remove_all(dir);
            fs::create_directories(dir);
            c.lay(*this);
            // Taken before the book is opened, to compare with what the reader leaves.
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
    std::string big(5 << 20, '\0');
    // Varying bytes matter here: with one repeated byte, steps hashed in the wrong order would
    // still give the same hash.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 2654435761u >> 13);
    BookFile::SaveTo(path, big);
    BookFile f;
    f.OpenReadWrite(path);
    BookFile::View view = f.ReadInPlace();
    // Releases in steps of 256 KiB, 21 calls from 0 up to and including the full 5 MiB. The last
    // comparison shows that released bytes can still be read.
    for (size_t at = 0; at <= big.size(); at += 1 << 18)
        view.Release(at);
    EXPECT_EQ(view.Checksum(), ChecksumReader::Outcome::Matches);
    EXPECT_EQ(view.Bytes(), big);
}
