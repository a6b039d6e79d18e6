/*
 * Checks how typed amounts and dates become values of an account book, mostly by walking tables of
 * input and expected result. The amount tests cover comparison, exact conversion to currency units
 * or a double, and the error wording for bad input. The date tests run on a fixture that pins
 * today's date and supplies a replacement book, since a date without a year takes its year from
 * the book. Error cases compare whole messages, so a changed wording in the converters fails here.
 */
#include "model/BookText.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <climits>

namespace zf {
namespace {

// Exception text is held in Shift-JIS while the literals here are UTF-8, so it has to be converted
// before comparing.
std::string Msg(const Exception& e) {
    return SjisToUtf8(e.Message());
}

// Equality is textual, not numeric: "1000" and "1000.0" differ although their values match.
// Separators, currency marks and letters drop out and full-width forms fold to ASCII, so "abc"
// equals the empty text.
TEST(AmountText, SameAmountTextComparesTheFilteredBytes) {
    struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"1,000", "1000", true},
        {"1000", "1000.0", false},
        {"￥1000", "1000", true},
        {" 1000", "1000", true},
        {"1 000円", "1,000", true},
        {"１０００", "1000", true},
        {"１，０００", "1000", true},
        {"－", "-", true},
        {"ー", "-", true},
        {"ｰ", "-", true},
        {"＋", "+", true},
        {"１．５", "1.5", true},
        {"-5", "5", false},
        {"+5", "5", false},
        {"abc", "", true},
        {"1.5", "1,5", false},
        {"ｱ1", "1", true},
        // A double-byte character goes whole, its trail byte with it.
        {"ア", "", true},
        {"表", "", true},
    };
    for (auto c : cases)
        EXPECT_EQ(SameAmountText(sj(c.a), sj(c.b)), c.same) << c.a << " / " << c.b;
}

TEST(AmountText, ToCurrIsExactAndRoundsHalvesToEven) {
    struct {
        const char* text;
        int64_t units;
    } cases[] = {
        {"1,234.5", 12345000},
        {"￥ 1,000 円", 10000000},
        {"1.", 10000},
        {".5", 5000},
        {"+7", 70000},
        {"-0", 0},
        {"000000000000000000000001", 10000},
        {"0.00015", 2},
        {"0.00025", 2},
        {"0.000250001", 3},
        {"-0.00005", 0},
        {"-1.23456", -12346},
        {"0.12345000000000000000000000001", 1235},
        {"922337203685477.5807", INT64_MAX},
        {"922337203685477.58074999", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"-922337203685477.58085", INT64_MIN},
        {"0.1", 1000}, // not the nearest double of 0.1 times 10,000
        {"１２，３４５", 123450000},
        {"ー５００", -5000000},
        {"－１．５", -15000},
    };
    for (auto c : cases)
        EXPECT_EQ(AmountTextToCurr(sj(c.text)), Currency::FromUnits(c.units)) << c.text;
}

// The message quotes what is left after filtering, so "1,2.3.4" is reported as '12.3.4' and "円" as
// an empty pair of quotes.
TEST(AmountText, NotANumberNamesTheFilteredText) {
    struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"-", "-"},
        {"", ""},
        {"円", ""},
        {"+", "+"},
        {".", "."},
        {"1.2.3", "1.2.3"},
        {"1,2.3.4", "12.3.4"},
        {"1-2", "1-2"},
        {"--1", "--1"},
        {"+-1", "+-1"},
        {"1.5-", "1.5-"},
        {"－－", "--"},
    };
    for (auto c : cases) {
        try {
            AmountTextToCurr(sj(c.text));
            ADD_FAILURE() << c.text;
        } catch (const EAmountTooLarge&) {
            ADD_FAILURE() << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(Msg(e), std::string("'") + c.shown + "' は浮動小数点数ではありません");
        }
    }
    // Beyond the money range: its own error, never a wrapped value.
    for (const char* text : {"922337203685477.5808", "922337203685477.58075",
                             "-922337203685477.58086", "99,999,999,999,999,999,999"})
        EXPECT_THROW(AmountTextToCurr(sj(text)), EAmountTooLarge) << text;
    EXPECT_THROW(AmountTextToFloat(sj("-")), EConvertError);
    EXPECT_THROW(AmountTextToFloat(sj("1.2.3")), EConvertError);
    // 400 nines exceed what a double can hold, and the result must be an error, not infinity.
    EXPECT_THROW(AmountTextToFloat(std::string(400, '9')), EConvertError);
}

// Unlike the bare conversion, the field reader quotes the text as typed, commas included. Blank
// input gets its own "not entered" wording, while "abc" counts as unreadable although nothing of
// it survives filtering.
TEST(AmountText, FieldErrorsNameTheFieldAndTheText) {
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "3行目の金額が入力されていません"},
        {"  ", "3行目の金額が入力されていません"},
        {"abc", "3行目の金額「abc」は数値として読めません"},
        {"1.2.3", "3行目の金額「1.2.3」は数値として読めません"},
        {"922,337,203,685,478",
         "3行目の金額「922,337,203,685,478」は大きすぎます（扱える金額は ±922,337,203,685,477 "
         "円まで）"},
    };
    for (auto c : cases) {
        try {
            ReadAmountField(sj("3行目の金額"), sj(c.text));
            ADD_FAILURE() << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(Msg(e), c.message);
        }
    }
    // Thirty billion does not fit in 32 bits, so this catches a narrowing on the way to Currency.
    EXPECT_EQ(ReadAmountField(sj("取得価額"), sj("30,000,000,000")),
              Currency::FromYen(30'000'000'000));
    EXPECT_THROW(ReadFloatField(sj("数量"), sj("x")), EConvertError);
}

// Letters are dropped before parsing, so "1e5" reads as 15, not as an exponent.
TEST(AmountText, ToFloat) {
    struct {
        const char* text;
        double value;
    } cases[] = {{"1,234.5", 1234.5}, {"-.25", -0.25}, {"+3", 3.0},     {"1e5", 15.0},  {"2.", 2.0},
                 {"0.1", 0.1},        {"1.5ｍ", 1.5},  {"１．５", 1.5}, {"00012", 12.0}};
    for (auto c : cases)
        EXPECT_EQ(AmountTextToFloat(sj(c.text)), c.value) << c.text;
}

class BookDate : public ::testing::Test {
protected:
    void SetUp() override {
        SetToday(2026, 5, 10);
        book = ReplaceCurrentBook();
        book->SetYear(1998);
    }
    // The provider outlives a single test, so it is replaced with an empty one to keep the pinned
    // day from leaking into later tests.
    void TearDown() override { SetTodayProvider({}); }
    static void SetToday(int y, int m, int d) {
        TDateTime today = EncodeDate(y, m, d);
        // Captures by value because the local is gone by the time the provider is called.
        SetTodayProvider([today] { return today; });
    }
    // For text that is no date in itself. The text goes in unconverted and is expected back
    // verbatim in the message.
    void ExpectNotADate(const char* text) {
        try {
            ToBookDate(book, text);
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(Msg(e), std::string("'") + text + "' は日付ではありません");
        }
    }
    // For a month and day that can exist, but not in the year the book assigns to them.
    void ExpectInvalidDate(const char* text) {
        try {
            ToBookDate(book, text);
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(Msg(e), "日付に変換できない値が渡されました") << text;
        }
    }
    TAccountBook* book = nullptr;
};

TEST_F(BookDate, CalendarYearBookKeepsMonthAndDay) {
    struct {
        const char* text;
        int month, day;
    } cases[] = {{"3/15", 3, 15},    {"1998/3/15", 3, 15}, {"98/12/31", 12, 31}, {"98-4-5", 4, 5},
                 {"1998.1.1", 1, 1}, {" 3/15 ", 3, 15},    {"07/08", 7, 8},      {"2/28", 2, 28}};
    for (auto c : cases)
        EXPECT_EQ(ToBookDate(book, c.text), EncodeDate(1998, c.month, c.day)) << c.text;
    SetToday(1999, 1, 1); // whatever today's year is
    EXPECT_EQ(ToBookDate(book, "3/15"), EncodeDate(1998, 3, 15));
}

// Two-digit years are expanded before the check, so "97/12/31" is refused as 1997 and "03-4-5" as
// 2003. The message repeats the text as typed.
TEST_F(BookDate, TypedYearOutsideTheBookIsRefused) {
    for (const char* text : {"1999/3/17", "2001/3/15", "97/12/31", "03-4-5"}) {
        try {
            ToBookDate(book, text);
            ADD_FAILURE() << text;
        } catch (const EDateOutsideBook& e) {
            EXPECT_EQ(Msg(e),
                      std::string("日付 ") + text + " は帳簿の年度（1998年）の日付ではありません");
        }
    }
    book->SetPeriod(1);
    book->SetStartDate(EncodeDate(1998, 4, 1));
    book->SetEndDate(EncodeDate(1999, 3, 31));
    try {
        // One day past the end of the period; the message then adds the period's bounds to the
        // year.
        ToBookDate(book, "1999/4/1");
        ADD_FAILURE();
    } catch (const EDateOutsideBook& e) {
        EXPECT_EQ(Msg(e),
                  "日付 1999/4/1 は帳簿の年度（1998年：1998/4/1～1999/3/31）の日付ではありません");
    }
}

TEST_F(BookDate, TwentyNinthOfFebruary) {
    // A date of the text's own year that the book's year lacks: the invalid-date error.
    ExpectInvalidDate("2/29");
    // A real date in its own year, so the refusal is about the book's year. The next case fails
    // earlier, as 2023 has no such day.
    EXPECT_THROW(ToBookDate(book, "2024/2/29"), EDateOutsideBook);
    ExpectNotADate("2023/2/29");
    // Without a year the day is checked against the book's year, not today's.
    book->SetYear(2024);
    EXPECT_EQ(ToBookDate(book, "2/29"), EncodeDate(2024, 2, 29));
    // The reverse of the case above: today's year is a leap year and the book's is not, so the day
    // must still be refused.
    SetToday(2024, 3, 1);
    book->SetYear(2025);
    ExpectInvalidDate("2/29");
}

// Spaces around a date are accepted elsewhere, but not inside it as in "3 / 15". Day and year
// lengths are limited too: "3/015" and "12345/1/1" fail.
TEST_F(BookDate, TextsThatAreNotDates) {
    for (const char* text :
         {"", " ", "abc", "2/30", "4/31", "13/1", "0/1", "1/0", "3/", "/3", "3//15", "1/2/3/4",
          "12345/1/1", "3/015", "100/1", "3 / 15", "3/15x", "+3/15", "3,15"})
        ExpectNotADate(text);
    EXPECT_THROW(ToBookDate(book, sj("３/１５")), EConvertError);
}

// The second argument supplies the year when the text has none. One- and two-digit years up to 49
// land in the 2000s, and 50 to 99 in the 1900s. The number of digits decides, not the value:
// "0098" stays year 98.
TEST_F(BookDate, ShortDateParserYears) {
    struct {
        const char* text;
        int y, m, d;
    } cases[] = {{"3/15", 2026, 3, 15},      {"49/1/1", 2049, 1, 1}, {"50/1/1", 1950, 1, 1},
                 {"99/12/31", 1999, 12, 31}, {"0/6/1", 2000, 6, 1},  {"5/6/7", 2005, 6, 7},
                 {"0098/1/1", 98, 1, 1},     {"123/4/5", 123, 4, 5}, {"9999/12/31", 9999, 12, 31},
                 {"2024/2/29", 2024, 2, 29}};
    for (auto c : cases)
        EXPECT_EQ(TextToDate(c.text, 2026), EncodeDate(c.y, c.m, c.d)) << c.text;
    EXPECT_THROW(TextToDate("2/29", 2026), EConvertError); // 2026 is no leap year
    EXPECT_EQ(TextToDate("2/29", 2028), EncodeDate(2028, 2, 29));
    EXPECT_THROW(TextToDate("0000/1/1", 2026), EConvertError);
}

// Without a year, the month and day take whichever year puts them inside the period: "5/1" becomes
// 1998 and "2/10" becomes 1999. Both end days belong to the period.
TEST_F(BookDate, PeriodBookTakesDatesOfThePeriod) {
    book->SetPeriod(1);
    book->SetStartDate(EncodeDate(1998, 4, 1));
    book->SetEndDate(EncodeDate(1999, 3, 31));
    SetToday(2026, 6, 1); // a text without a year goes into the period whatever today is
    struct {
        const char* text;
        int y, m, d;
    } cases[] = {
        {"1998/5/1", 1998, 5, 1}, {"5/1", 1998, 5, 1},   {"2/10", 1999, 2, 10},
        {"4/1", 1998, 4, 1},      {"3/31", 1999, 3, 31}, {"1999/3/31", 1999, 3, 31},
    };
    for (auto c : cases)
        EXPECT_EQ(ToBookDate(book, c.text), EncodeDate(c.y, c.m, c.d)) << c.text;
    ExpectInvalidDate("2/29"); // 1999 has none
    ExpectNotADate("2/30");
    // One day before the start: the year matches the book's, but the period decides.
    EXPECT_THROW(ToBookDate(book, "1998/3/31"), EDateOutsideBook);
}

} // namespace
} // namespace zf
