#pragma once
// Typed amount and date texts turned into values of the book.

#include "model/AcntCls.h"

#include <string>

namespace zf {

// An amount beyond the money range.
class EAmountTooLarge : public EConvertError {
    using EConvertError::EConvertError;
};
// A date whose typed year puts it outside the book's year.
class EDateOutsideBook : public EConvertError {
    using EConvertError::EConvertError;
};

// Only "+", "-", "." and "0".."9" of each text count; their full-width forms, "ー" and "ｰ" as
// "-", count as the half-width characters, every other character is dropped.
bool SameAmountText(const std::string& a, const std::string& b);
// The filtered text as an exact decimal, rounded to four decimals with halves to even. Throws
// EConvertError "'%s' は浮動小数点数ではありません" (the filtered text) for a text that is not a
// number, EAmountTooLarge for one beyond the money range.
Currency AmountTextToCurr(const std::string& text);
double AmountTextToFloat(const std::string& text);

// The same readings for an amount field, failing with a message that names the field and the
// text as typed (or that the field is empty), and says when the amount is too large.
Currency ReadAmountField(const std::string& field, const std::string& text);
double ReadFloatField(const std::string& field, const std::string& text);

// The short date parser: year/month/day or month/day (a day of `yearOfShortDate`, the book's
// year), separated by "/", "-" or ".". A year of one or two digits means 2000-2049 for 0-49 and
// 1950-1999 for 50-99; a longer year is taken as given. Throws EConvertError "'%s'
// は日付ではありません".
TDateTime TextToDate(const std::string& text, int yearOfShortDate);

// A typed date as a date of the book's period: a text without a year is a day of the period, a
// year the user typed must be the book's (EDateOutsideBook, naming the text and the year).
TDateTime ToBookDate(const TAccountBook* book, const std::string& text);

} // namespace zf
