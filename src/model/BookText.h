#pragma once
// Typed amount and date texts turned into values of the book.

#include "model/AcntCls.h"

#include <string>

namespace zf {

// Only the bytes "+", "-", "." and "0".."9" of each text count.
bool SameAmountText(const std::string& a, const std::string& b);
// The filtered text as an exact decimal, rounded to four decimals with halves to even. Throws
// EConvertError "'%s' は浮動小数点数ではありません" (the filtered text) for a text that is not a
// number or lies beyond the money range.
Currency AmountTextToCurr(const std::string& text);
double AmountTextToFloat(const std::string& text);

// The short date parser: year/month/day or month/day (the current year), separated by "/", "-"
// or ".". A year of one or two digits means 2000-2049 for 0-49 and 1950-1999 for 50-99; a
// longer year is taken as given. Throws EConvertError "'%s' は日付ではありません".
TDateTime TextToDate(const std::string& text);

// A typed date as a date of the book's period.
TDateTime ToBookDate(const TAccountBook* book, const std::string& text);

} // namespace zf
