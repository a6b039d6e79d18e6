/*
 * Checks how a date becomes a Japanese era name and year, how titles and day texts are built from
 * them, and how money is set in a fixed-width column. The date texts under test come back in
 * Shift-JIS, so they pass through SjisToUtf8 before they meet the UTF-8 literals here. The tests
 * are driven by tables, and most of them stream the case into the failure message.
 */
#include "platform/Era.h"
#include "platform/Currency.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

struct EraCase {
    int y, m, d;
    const char* era;
    int eraYear;
};

TEST(EraTest, EraNameAndYearAroundEachBoundary) {
    // Most rows pair the last day of one era with the first day of the next. 1912 is therefore
    // both 明治 45 and 大正 1, split at July 30. Before 1868 the name is empty and the plain year is
    // kept.
    const EraCase cases[] = {
        {1867, 12, 31, "", 1867},  {1868, 1, 1, "明治", 1},    {1912, 7, 29, "明治", 45},
        {1912, 7, 30, "大正", 1},  {1926, 12, 24, "大正", 15}, {1926, 12, 25, "昭和", 1},
        {1989, 1, 7, "昭和", 64},  {1989, 1, 8, "平成", 1},    {1998, 3, 10, "平成", 10},
        {2019, 4, 30, "平成", 31}, {2019, 5, 1, "令和", 1},    {2026, 12, 22, "令和", 8},
    };
    for (const EraCase& c : cases) {
        EraYear e = EraOf(EncodeDate(c.y, c.m, c.d));
        EXPECT_EQ(SjisToUtf8(e.name), c.era) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(e.year, c.eraYear) << c.y << "-" << c.m << "-" << c.d;
    }
}

// The year's era is the one of its last day, and an era's first year is 元年.
TEST(EraTest, PicturesOfTheStatementTitles) {
    struct Case {
        int year;
        const char* title;
        const char* yearEnd;
    } cases[] = {
        {1998, " 平成 10(1998)年分所得税青色申告決算書(一般用)", " 平成10年12月31日現在"},
        {1989, " 平成 元(1989)年分所得税青色申告決算書(一般用)", " 平成元年12月31日現在"},
        {2019, " 令和 元(2019)年分所得税青色申告決算書(一般用)", " 令和元年12月31日現在"},
        {2020, " 令和 2(2020)年分所得税青色申告決算書(一般用)", " 令和2年12月31日現在"},
        {1926, " 昭和 元(1926)年分所得税青色申告決算書(一般用)", " 昭和元年12月31日現在"},
        {1868, " 明治 元(1868)年分所得税青色申告決算書(一般用)", " 明治元年12月31日現在"},
        {1997, " 平成 9(1997)年分所得税青色申告決算書(一般用)", " 平成9年12月31日現在"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SjisToUtf8(SettleTitleText(c.year)), c.title);
        EXPECT_EQ(SjisToUtf8(YearEndText(c.year)), c.yearEnd);
    }
    EXPECT_EQ(SjisToUtf8(DayText(EncodeDate(1998, 3, 10))), " 平成10年3月10日");
    EXPECT_EQ(SjisToUtf8(DayText(EncodeDate(2019, 5, 1))), " 令和元年5月1日");
    EXPECT_EQ(SjisToUtf8(DayText(EncodeDate(2019, 4, 30))), " 平成31年4月30日");
}

TEST(EraTest, YearWithoutADateFallsBackTo1998) {
    // 10000 is one past the last four-digit year; 0 and -5 lie below the first.
    for (int year : {0, -5, 10000}) {
        EXPECT_EQ(SjisToUtf8(SettleTitleText(year)),
                  " 平成 10(1998)年分所得税青色申告決算書(一般用)")
            << year;
        EXPECT_EQ(SjisToUtf8(YearEndText(year)), " 平成10年12月31日現在") << year;
    }
    // A real date passes through unchanged, leap day included. When the year is unusable, only the
    // year is replaced; month and day stay.
    EXPECT_EQ(DateOfYearOr1998(2000, 2, 29), EncodeDate(2000, 2, 29));
    EXPECT_EQ(DateOfYearOr1998(0, 12, 31), EncodeDate(1998, 12, 31));
}

TEST(EraTest, PictureLetters) {
    // A single y still gives two digits, while m and d are padded only when doubled. In the era
    // letters g is the first character and gg the whole name; e writes 元 for year one, but ee
    // writes 01.
    struct Case {
        const char* picture;
        int y, m, d;
        const char* text;
    } cases[] = {
        {"yy/m", 1998, 4, 15, "98/4"},
        {"y/m/d", 2005, 1, 9, "05/1/9"},
        {"yyyy-mm-dd", 2005, 1, 9, "2005-01-09"},
        {"g ee", 2020, 1, 1, "令 02"},
        {"gg'年'e", 1926, 12, 25, "昭和年元"},
        {"gg ee", 1926, 12, 25, "昭和 01"},
        {"e", 1, 1, 1, "1"}, // before the first era: the plain year
        {"\"yy\" yy", 2001, 2, 3, "yy 01"},
        {"年d日", 2001, 2, 3, "年3日"}, // Shift-JIS characters outside quotes are copied whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(SjisToUtf8(FormatDate(sj(c.picture), EncodeDate(c.y, c.m, c.d))), c.text)
            << c.picture;
    EXPECT_THROW(FormatDate("yy", 1e9), EConvertError);
}

TEST(FormatAmountTest, ElevenColumnsGroupedWholeYen) {
    // One yen is 10000 units, so 15000 is 1.5 yen and rounds to 2, while -25000 is -2.5 and rounds
    // to -2.
    struct Case {
        int64_t units;
        const char* text;
    } cases[] = {
        {0, "          0"},          {12345670000, "  1,234,567"},
        {-500000000, "    -50,000"}, {5000, "          0"}, // half a yen: to the even neighbour
        {15000, "          2"},      {-25000, "         -2"},
        {9999, "          1"},       {123456789010000, "12,345,678,901"}, // wider than 11: not cut
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmount(Currency::FromUnits(c.units)), c.text) << c.units;
}

} // namespace
} // namespace zf
