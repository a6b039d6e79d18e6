/*
 * Pins the basic value types the program builds on: Shift-JIS text, GUID names, day serials and
 * fixed-point money, mostly through small tables of inputs and results. The tests are independent,
 * but two of them replace a process-wide source, for GUIDs and for today's date, and have to set
 * it back to null before they end.
 */
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Guid.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <climits>

namespace zf {
namespace {

TEST(Sjis, RoundTripAndCp932Specials) {
    // "～" and "－" are where CP932 and the strict Shift-JIS table disagree.
    for (const char* text : {"勘定科目", "ｺﾝﾎﾟｰﾈﾝﾄ", "～－①", "ABC 123"})
        EXPECT_EQ(SjisToUtf8(Utf8ToSjis(text)), text);
    EXPECT_EQ(sj("現金"), "\x8C\xBB\x8B\xE0");
    EXPECT_EQ(&sj("現金"), &sj("現金"));           // cached
    EXPECT_EQ(SjisToUtf8("\x81"), "\xEF\xBF\xBD"); // a cut double-byte character
}

TEST(Sjis, WhatCanBeEncoded) {
    // Both 〜− and ～－ must count as encodable; the round trip above covers just the second pair. A
    // plain question mark is valid text too, not a sign of a failed conversion.
    for (const char* text : {"", "勘定科目 ?", "〜−‖～－①㈱髙", "ｺﾝﾎﾟｰﾈﾝﾄ"})
        EXPECT_TRUE(SjisCanEncode(text)) << text;
    for (const char* text : {"Über", "€", "売上😀", "\xE3\x81"}) // the last: cut UTF-8
        EXPECT_FALSE(SjisCanEncode(text)) << text;
}

TEST(Guid, CanonicalTextForm) {
    Guid g{};
    // Gives the bytes 00, 11 up to FF (15 * 17 = 255), so a swapped byte would show in the text.
    for (int i = 0; i < 16; ++i)
        g[i] = uint8_t(i * 17);
    EXPECT_EQ(GuidToString(g), "00112233-4455-6677-8899-AABBCCDDEEFF");
    SetGuidSource([&](Guid& out) {
        out = g;
        return true;
    });
    EXPECT_EQ(NewGuidName(), "N00112233445566778899AABBCCDDEEFF");
    // The source refers to the local g, so it must be removed before the test returns.
    SetGuidSource(nullptr);
    EXPECT_NE(NewGuidName(), NewGuidName());
}

TEST(DateTime, SerialsSplitsAndValidity) {
    struct Case {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},  {1900, 3, 1, 61},        {1998, 1, 1, 35796},
        {2000, 2, 29, 36585}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        // For year 1 the argument is -693592.25. It has to be rounded down to -693593; cutting
        // toward zero would give 2 January.
        DecodeDate(c.serial + 0.75, y, m, d); // the time of day does not move the date
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    struct Bad {
        int y, m, d;
    } bad[] = {{1998, 2, 29}, {1900, 2, 29}, {1998, 13, 1}, {1998, 0, 1},
               {0, 1, 1},     {10000, 1, 1}, {1998, 4, 31}};
    for (const Bad& b : bad) {
        EXPECT_FALSE(IsValidDate(b.y, b.m, b.d));
        try {
            EncodeDate(b.y, b.m, b.d);
            ADD_FAILURE() << b.y << "-" << b.m << "-" << b.d;
        } catch (const EConvertError& e) {
            EXPECT_EQ(SjisToUtf8(e.Message()), "日付に変換できない値が渡されました");
        }
    }
    int y, m, d;
    // Just past the last serial, 2958465 for 9999-12-31.
    EXPECT_THROW(DecodeDate(3e6, y, m, d), EConvertError);
}

TEST(DateTime, InjectableToday) {
    SetTodayProvider([] { return EncodeDate(2001, 5, 6); });
    EXPECT_EQ(Today(), EncodeDate(2001, 5, 6));
    // Null brings back the real clock, so the next check relies on the machine's date.
    SetTodayProvider(nullptr);
    EXPECT_GT(Today(), EncodeDate(2020, 1, 1));
}

TEST(Currency, ExactSumsAndNoWrapAround) {
    Currency a = Currency::FromUnits(12345000); // 1,234.5 yen
    // 1,234.5 + 1,234.5 - 469 = 2,000: the half yen is kept through the sum.
    EXPECT_EQ((a + a - Currency::FromYen(469)).ToString(), "2000");
    EXPECT_EQ(Currency::FromUnits(-5).ToString(), "-0.0005");
    Currency max = Currency::FromUnits(INT64_MAX), min = Currency::FromUnits(INT64_MIN);
    EXPECT_THROW(max + Currency::FromUnits(1), EOverflow);
    EXPECT_THROW(min - Currency::FromUnits(1), EOverflow);
    EXPECT_THROW(-min, EOverflow);
    // A yen is 10,000 units, so this amount would need about ten times the range.
    EXPECT_THROW(Currency::FromYen(INT64_MAX / 1000), EOverflow);
}

TEST(Currency, RoundingRules) {
    struct Case {
        // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. In the last case adding half
        // the divisor first would overflow.
        int64_t a, b, halfEven;
    } cases[] = {{25, 10, 2},
                 {35, 10, 4},
                 {-25, 10, -2},
                 {-35, 10, -4},
                 {26, 10, 3},
                 {-24, 10, -2},
                 {INT64_MAX, 2, INT64_MAX / 2 + 1}};
    for (const Case& c : cases)
        EXPECT_EQ(DivRoundHalfEven(c.a, c.b), c.halfEven) << c.a << "/" << c.b;
    struct Fmt {
        int64_t units;
        const char* text;
    } formats[] = {{0, "0"},
                   {5000, "0"},
                   {15000, "2"},
                   {-15000, "-2"},
                   {12345670000, "1,234,567"},
                   {-9999990000, "-999,999"},
                   {10000000, "1,000"}};
    for (const Fmt& f : formats)
        EXPECT_EQ(FormatYenGrouped(Currency::FromUnits(f.units)), f.text) << f.units;
}

} // namespace
} // namespace zf
