#pragma once
// The Japanese calendar: era name and era year of a date, and dates formatted with a date picture
// such as ` gge"年"m"月"d"日"`. Texts are Shift-JIS.

#include "platform/DateTime.h"

#include <string>

namespace zf {

struct EraYear {
    std::string name; // "平成"; empty before the first era of the table
    int year = 0;     // year within the era, 1 for the era's first year; the Gregorian year when
                      // the date lies before the first era
};

// Eras begin on 明治 1868-01-01, 大正 1912-07-30, 昭和 1926-12-25, 平成 1989-01-08,
// 令和 2019-05-01. Fails like DecodeDate outside years 1 to 9999.
EraYear EraOf(TDateTime date);

// A date through a date picture (Shift-JIS bytes):
//   g / gg    the era's first character / its whole name
//   e / ee    the era year, 元 for an era's first year / the year with at least two digits
//   y / yy    two-digit year; yyy / yyyy four-digit year
//   m / mm    month without / with a leading zero (more letters read as mm)
//   d / dd    day without / with a leading zero (more letters read as dd)
//   "..." or '...'   literal text
// Any other byte (Shift-JIS characters whole) is copied. Fails like DecodeDate.
std::string FormatDate(const std::string& picture, TDateTime date);

// The pictures of the settlement titles.
const std::string& SettleTitlePicture(); // ` gg e"("yyyy")年分所得税青色申告決算書(一般用)"`
const std::string& DayPicture();         // ` gge"年"m"月"d"日"`
const std::string& YearEndPicture(); // ` gge"年"m"月"d"日現在"`

// month/day of `year`, or of 1998 when `year` gives no date (outside 1 to 9999).
TDateTime DateOfYearOr1998(int year, int month, int day);

// " 平成 10(1998)年分所得税青色申告決算書(一般用)" in the era of 31 December of the year (1998
// fallback): " 令和 元(2019)年分...", " 平成 元(1989)年分...".
std::string SettleTitleText(int year);
// " 平成10年3月10日" for a given day (the profit and loss statement's date line).
std::string DayText(TDateTime date);
// " 平成10年12月31日現在" for 31 December of the year (1998 fallback).
std::string YearEndText(int year);

} // namespace zf
