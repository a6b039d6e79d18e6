// A stream ends exactly where its resource header says: a cut or zeroed book, bytes inside the
// stated length after the root, or a file that changes while it is mapped never load as a smaller
// book; bytes beyond the stated length load with a warning.
#include "storage/BookStream.h"

#include "../ScratchDir.h"
#include "TestBook.h"
#include "model/AcntCls.h"
#include "platform/MappedFile.h"
#include "platform/Sjis.h"
#include "storage/ValueStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace zf {
namespace {

using test::AnyLoading;

const size_t kPage = size_t(::sysconf(_SC_PAGESIZE));

// A data file of `slips` slips on a small chart.
std::string BookFileBytes(int slips) {
    test::TestBook b;
    TAcntSubject* cash = b.Subject(b.ledger, "現金");
    TAcntSubject* sales = b.Subject<TAcntProfit>(b.ledger, "売上");
    for (int i = 0; i < slips; ++i)
        b.Post(1 + i % 12, 1 + i % 28, cash, sales, 1000 + i, "売上入金");
    return WriteResourceStream(*b.book);
}

size_t HeaderSize(const std::string& file) {
    ValueReader r(file);
    r.ReadResourceHeader();
    return r.Position();
}

int SlipsOf(const TAccountBook* book) {
    const TSlipFolder* folder = SlipFolder(book);
    return folder ? folder->SlipCount() : 0;
}

class StreamEnd : public ::testing::Test {
protected:
    void SetUp() override {
        SetReadErrorPresenter([this](const std::string& m) { warnings.push_back(SjisToUtf8(m)); });
    }
    void TearDown() override {
        SetReadErrorPresenter(nullptr);
        ReplaceCurrentBook();
    }
    std::vector<std::string> warnings;
};

// Cuts and zeroed tails at every page boundary of a book of some sixteen pages, a byte before and
// after it, and inside the header: each fails at or after the place the bytes stop, leaves nothing
// loading and keeps no reference of the read waiting.
TEST_F(StreamEnd, ACutOrZeroedTailIsADamagedFile) {
    const std::string good = BookFileBytes(200);
    ASSERT_GT(good.size(), 14 * kPage);
    std::vector<size_t> places = {0, 5, HeaderSize(good), HeaderSize(good) + 3, good.size() - 1};
    for (size_t at = kPage; at < good.size(); at += kPage)
        for (size_t p : {at - 1, at, at + 1})
            places.push_back(p);
    for (size_t place : places) {
        for (bool zeroed : {false, true}) {
            SCOPED_TRACE((zeroed ? "zeroed from " : "cut at ") + std::to_string(place));
            std::string bytes = good.substr(0, place);
            if (zeroed)
                bytes.resize(good.size(), '\0');
            TAccountBook* book = ReplaceCurrentBook();
            try {
                ReadResourceStream(bytes, *book);
                // The last bytes are the ends of the root's lists: zeros in place of zeros.
                EXPECT_TRUE(zeroed && place == good.size() - 1);
                continue;
            } catch (const EStreamDamaged& e) {
                EXPECT_LE(e.Offset(), good.size());
                if (place >= HeaderSize(good)) {
                    EXPECT_GE(e.Offset(), place);
                }
            }
            if (place + 1 < good.size()) {
                EXPECT_LT(SlipsOf(book), 200);
            }
            EXPECT_FALSE(AnyLoading(book));
            EXPECT_EQ(PendingReferenceCount(), 0u);
        }
    }
}

// What follows the root: inside the stated length it is damage, beyond it a warning (the book
// loads whole and writes as it was); after a bare stream, where nothing states a length, damage.
TEST_F(StreamEnd, BytesAfterTheRoot) {
    const std::string good = BookFileBytes(3);
    const size_t lengthAt = HeaderSize(good) - 4;
    auto withLength = [&](std::string bytes, uint32_t length) {
        for (int i = 0; i < 4; ++i)
            bytes[lengthAt + size_t(i)] = char(uint8_t(length >> (8 * i)));
        return bytes;
    };
    const uint32_t length = uint32_t(good.size() - HeaderSize(good));
    struct Case {
        const char* what;
        std::string bytes;
        bool bare;
        size_t damagedAt; // 0: loads
        std::vector<std::string> warnings;
    };
    const std::string stream = good.substr(HeaderSize(good));
    const std::vector<Case> cases = {
        {"zeros inside the stated length",
         withLength(good + std::string(9, '\0'), length + 9),
         false,
         good.size(),
         {}},
        {"a record inside the stated length",
         withLength(good + stream, length + uint32_t(stream.size())),
         false,
         good.size(),
         {}},
        {"a stated length short of the root",
         withLength(good, length - 1),
         false,
         good.size() - 1,
         {}},
        {"bytes beyond the stated length",
         good + "junk",
         false,
         0,
         {"ストリームの後に余分なデータがあります（" + std::to_string(good.size() + 1) +
          " バイト目から 4 バイト）"}},
        {"bytes after a bare stream", stream + std::string(2, '\0'), true, stream.size(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        TAccountBook* book = ReplaceCurrentBook();
        try {
            if (c.bare)
                ReadComponentStream(c.bytes, *book);
            else
                ReadResourceStream(c.bytes, *book);
            EXPECT_EQ(c.damagedAt, 0u);
            EXPECT_EQ(SlipsOf(book), 3);
            EXPECT_EQ(WriteResourceStream(*book), good);
        } catch (const EStreamDamaged& e) {
            EXPECT_EQ(e.Offset(), c.damagedAt);
        }
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST_F(StreamEnd, TheMessageNamesTheFileAndThePlace) {
    const std::string good = BookFileBytes(3);
    try {
        ReadResourceStream(good.substr(0, 40), *ReplaceCurrentBook());
        FAIL() << "read";
    } catch (const EStreamDamaged& e) {
        EXPECT_EQ(SjisToUtf8(e.Message()), "ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
        EXPECT_EQ(SjisToUtf8(e.InFile("/tmp/帳簿.dfm").Message()),
                  "/tmp/帳簿.dfm は壊れています（41 バイト目）: ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
    }
    std::string zeroed = good;
    std::fill(zeroed.begin() + 200, zeroed.end(), '\0');
    try {
        ReadResourceStream(zeroed, *ReplaceCurrentBook());
        FAIL() << "read";
    } catch (const EStreamDamaged& e) {
        const std::string text = SjisToUtf8(e.InFile("Data1.dfm").Message());
        EXPECT_EQ(text.rfind("Data1.dfm は壊れています（", 0), 0u) << text;
        EXPECT_NE(text.find("記録された長さ（" + std::to_string(good.size() - HeaderSize(good))),
                  std::string::npos)
            << text;
    }
}

// Another program cuts the file while it is mapped and read (here from the reader's progress, a
// megabyte in): whether the cut lands behind the reader, ahead of it on a page boundary or inside
// the last page (whose tail then reads as zeros, without a fault), the read fails every time with
// the file named, even when only the zeros of the root's last list ends went.
TEST_F(StreamEnd, AFileCutWhileItIsReadFailsEveryTime) {
    const std::string good = BookFileBytes(5000);
    ASSERT_GT(good.size(), size_t(3) << 20 >> 1);
    test::ScratchDir dir("zf-stream-end-");
    const std::string path = (dir.Path() / "book.dfm").string();
    const size_t lastPage = (good.size() - 1) / kPage * kPage;
    for (size_t cut : {good.size() - 1, good.size() - 3, lastPage, lastPage + 17,
                       lastPage - 5 * kPage, size_t(1) << 19}) {
        SCOPED_TRACE(cut);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
        MappedFile file;
        ASSERT_TRUE(file.Open(path));
        bool cutDone = false;
        TAccountBook* book = ReplaceCurrentBook();
        try {
            ReadFileStream(file, path, *book, false, [&](size_t) {
                if (!cutDone) {
                    ASSERT_EQ(::truncate(path.c_str(), off_t(cut)), 0);
                }
                cutDone = true;
            });
            ADD_FAILURE() << "a book of " << SlipsOf(book) << " slips loaded";
        } catch (const EFileError& e) {
            EXPECT_EQ(SjisToUtf8(e.Message()),
                      path + " を読めません: 読み込み中にファイルが変更されました");
        }
        EXPECT_TRUE(cutDone);
        EXPECT_FALSE(AnyLoading(book));
    }
    // Untouched, the same file reads whole.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    MappedFile file;
    ASSERT_TRUE(file.Open(path));
    ReadFileStream(file, path, *ReplaceCurrentBook());
    EXPECT_EQ(SlipsOf(CurrentBook), 5000);
    EXPECT_TRUE(warnings.empty());
}

} // namespace
} // namespace zf
