/*
 * Checks the reading of a whole number from text and the move of a whole book to another year.
 * ChangeBookYear must carry each slip to the same month and day of the new year, or refuse and
 * leave the book's year and its slips untouched.
 */
#include "model/BookYear.h"
#include "platform/Sjis.h"
#include "report/LedgerRows.h"

#include "TestBook.h"

#include <gtest/gtest.h>

#include <climits>

namespace zf {
namespace {

using test::TestBook;

TEST(BookYear, ReadWholeNumber) {
    struct Ok {
        const char* text;
        int32_t value;
    } oks[] = {{"1999", 1999}, {"  -5", -5}, {"+7", 7}, {"0042", 42}, {"-2147483648", INT32_MIN}};
    for (const Ok& c : oks)
        EXPECT_EQ(ReadWholeNumber(c.text), c.value) << c.text;
    // Leading spaces are accepted but a trailing one is not. 2147483648 is one more than the
    // largest 32-bit value.
    for (const char* bad : {"", " ", "19a", "1999 ", "1.5", "+", "2147483648", "99999999999999"}) {
        try {
            ReadWholeNumber(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(SjisToUtf8(e.Message()),
                      std::string("'") + bad + "' は有効な整数値ではありません");
        }
    }
}

TEST(BookYear, ChangeBookYearRedatesEverySlip) {
    TestBook b(1998);
    auto* s = b.Subject(b.ledger, "現金");
    auto* t = b.Subject(b.ledger, "売上");
    TSlip* may = b.Post(5, 3, s, t, 100);
    TSlip* dec = b.Post(12, 31, t, s, 50);
    ChangeBookYear(b.book, 1999);
    EXPECT_EQ(b.book->Year(), 1999);
    EXPECT_EQ(may->Date(), EncodeDate(1999, 5, 3));
    EXPECT_EQ(dec->Date(), EncodeDate(1999, 12, 31));
    EXPECT_EQ(SjisToUtf8(BuildLedgerView(b.book, s, false, 0).status[0]), "1999年度");
}

TEST(BookYear, ChangeBookYearRefusesBeforeChangingAnything) {
    TestBook b(2000);
    auto* s = b.Subject(b.ledger, "現金");
    auto* t = b.Subject(b.ledger, "売上");
    TSlip* jan = b.Post(1, 10, s, t, 100);
    TSlip* leap = b.Post(2, 29, s, t, 100);
    // 2001 and 1900 fail only because of the slip on 29 February; 1900 is divisible by 100 but not
    // by 400, so it is no leap year. The January slip comes before that one and would show a
    // change broken off halfway.
    for (int32_t year : {0, -1, 10000, 2001, 1900}) {
        EXPECT_THROW(ChangeBookYear(b.book, year), ERangeError) << year;
        EXPECT_EQ(b.book->Year(), 2000);
        EXPECT_EQ(jan->Date(), EncodeDate(2000, 1, 10));
        EXPECT_EQ(leap->Date(), EncodeDate(2000, 2, 29));
    }
    ChangeBookYear(b.book, 2004);
    EXPECT_EQ(leap->Date(), EncodeDate(2004, 2, 29));
    EXPECT_EQ(jan->Date(), EncodeDate(2004, 1, 10));
}

} // namespace
} // namespace zf
