#include "model/BookText.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <climits>

namespace zf {
namespace {

std::string Msg(const Exception& e) {
    return SjisToUtf8(e.Message());
}

TEST(AmountText, SameAmountTextComparesTheFilteredBytes) {
    struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"1,000", "1000", true}, {"1000", "1000.0", false},  {"￥1000", "1000", true},
        {" 1000", "1000", true}, {"1 000円", "1,000", true}, {"１０００", "1000", false},
        {"１０００", "", true},  {"-5", "5", false},         {"+5", "5", false},
        {"abc", "", true},       {"1.5", "1,5", false},      {"ｱ1", "1", true},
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
    };
    for (auto c : cases)
        EXPECT_EQ(AmountTextToCurr(sj(c.text)), Currency::FromUnits(c.units)) << c.text;
}

TEST(AmountText, NotANumberNamesTheFilteredText) {
    struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"-", "-"},
        {"", ""},
        {"円", ""},
        {"１２３", ""},
        {"+", "+"},
        {".", "."},
        {"1.2.3", "1.2.3"},
        {"1,2.3.4", "12.3.4"},
        {"1-2", "1-2"},
        {"--1", "--1"},
        {"+-1", "+-1"},
        {"1.5-", "1.5-"},
        // Beyond the money range: the same error, never a wrapped value.
        {"922337203685477.5808", "922337203685477.5808"},
        {"922337203685477.58075", "922337203685477.58075"},
        {"-922337203685477.58086", "-922337203685477.58086"},
        {"99,999,999,999,999,999,999", "99999999999999999999"},
    };
    for (auto c : cases) {
        try {
            AmountTextToCurr(sj(c.text));
            ADD_FAILURE() << c.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(Msg(e), std::string("'") + c.shown + "' は浮動小数点数ではありません");
        }
    }
    EXPECT_THROW(AmountTextToFloat(sj("-")), EConvertError);
    EXPECT_THROW(AmountTextToFloat(sj("1.2.3")), EConvertError);
    EXPECT_THROW(AmountTextToFloat(std::string(400, '9')), EConvertError);
}

TEST(AmountText, ToFloat) {
    struct {
        const char* text;
        double value;
    } cases[] = {{"1,234.5", 1234.5}, {"-.25", -0.25}, {"+3", 3.0},      {"1e5", 15.0},
                 {"2.", 2.0},         {"0.1", 0.1},    {"1.5ｍ２", 1.5}, {"00012", 12.0}};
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
    void TearDown() override { SetTodayProvider({}); }
    static void SetToday(int y, int m, int d) {
        TDateTime today = EncodeDate(y, m, d);
        SetTodayProvider([today] { return today; });
    }
    void ExpectNotADate(const char* text) {
        try {
            ToBookDate(book, text);
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(Msg(e), std::string("'") + text + "' は日付ではありません");
        }
    }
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
    } cases[] = {{"3/15", 3, 15},  {"2001/3/15", 3, 15}, {"98/12/31", 12, 31},
                 {"03-4-5", 4, 5}, {"1998.1.1", 1, 1},   {" 3/15 ", 3, 15},
                 {"07/08", 7, 8},  {"2026-1-31", 1, 31}, {"2/28", 2, 28}};
    for (auto c : cases)
        EXPECT_EQ(ToBookDate(book, c.text), EncodeDate(1998, c.month, c.day)) << c.text;
    SetToday(1999, 1, 1); // whatever today's year is
    EXPECT_EQ(ToBookDate(book, "3/15"), EncodeDate(1998, 3, 15));
}

TEST_F(BookDate, TwentyNinthOfFebruary) {
    // A date of the text's own year that the book's year lacks: the invalid-date error.
    ExpectInvalidDate("2/29");
    ExpectInvalidDate("2024/2/29");
    ExpectNotADate("2023/2/29");
    // Without a year the day is checked against the book's year, not today's.
    book->SetYear(2024);
    EXPECT_EQ(ToBookDate(book, "2/29"), EncodeDate(2024, 2, 29));
    SetToday(2024, 3, 1);
    book->SetYear(2025);
    ExpectInvalidDate("2/29");
}

TEST_F(BookDate, TextsThatAreNotDates) {
    for (const char* text :
         {"", " ", "abc", "2/30", "4/31", "13/1", "0/1", "1/0", "3/", "/3", "3//15", "1/2/3/4",
          "12345/1/1", "3/015", "100/1", "3 / 15", "3/15x", "+3/15", "3,15"})
        ExpectNotADate(text);
    EXPECT_THROW(ToBookDate(book, sj("３/１５")), EConvertError);
}

TEST_F(BookDate, ShortDateParserYears) {
    struct {
        const char* text;
        int y, m, d;
    } cases[] = {{"3/15", 2026, 3, 15},      {"49/1/1", 2049, 1, 1}, {"50/1/1", 1950, 1, 1},
                 {"99/12/31", 1999, 12, 31}, {"0/6/1", 2000, 6, 1},  {"5/6/7", 2005, 6, 7},
                 {"0098/1/1", 98, 1, 1},     {"123/4/5", 123, 4, 5}, {"9999/12/31", 9999, 12, 31},
                 {"2024/2/29", 2024, 2, 29}};
    for (auto c : cases)
        EXPECT_EQ(TextToDate(c.text), EncodeDate(c.y, c.m, c.d)) << c.text;
    EXPECT_THROW(TextToDate("2/29"), EConvertError); // 2026 is no leap year
    EXPECT_THROW(TextToDate("0000/1/1"), EConvertError);
}

TEST_F(BookDate, PeriodBookMovesByTwelveMonths) {
    book->SetPeriod(1);
    book->SetStartDate(EncodeDate(1998, 4, 1));
    book->SetEndDate(EncodeDate(1999, 3, 31));
    SetToday(1998, 6, 1);
    struct {
        const char* text;
        int y, m, d;
    } cases[] = {
        {"1998/5/1", 1998, 5, 1},   {"1999/5/1", 1998, 5, 1}, {"1997/5/1", 1998, 5, 1},
        {"2/10", 1999, 2, 10},      {"1998/4/1", 1998, 4, 1}, {"1999/3/31", 1999, 3, 31},
        {"1998/3/31", 1999, 3, 31}, {"1999/4/1", 1998, 4, 1}, {"2005/1/1", 2004, 1, 1},
    };
    for (auto c : cases)
        EXPECT_EQ(ToBookDate(book, c.text), EncodeDate(c.y, c.m, c.d)) << c.text;

    // The day is clamped to the length of the target month.
    book->SetStartDate(EncodeDate(2000, 3, 1));
    book->SetEndDate(EncodeDate(2001, 2, 28));
    EXPECT_EQ(ToBookDate(book, "2000/2/29"), EncodeDate(2001, 2, 28));
    book->SetStartDate(EncodeDate(1999, 1, 1));
    book->SetEndDate(EncodeDate(2000, 2, 28));
    EXPECT_EQ(ToBookDate(book, "2000/2/29"), EncodeDate(1999, 2, 28));
    ExpectNotADate("2/30");
}

} // namespace
} // namespace zf
