#pragma once
// Changing the year of a book, and the whole-number text its editor takes.

#include "model/AcntCls.h"

#include <cstdint>
#include <string>

namespace zf {

// A whole number as the year editor reads it: optional blanks, sign, decimal digits, within the
// 32-bit range; anything else fails with EConvertError.
int32_t ReadWholeNumber(const std::string& text);

// Moves the book and every slip of its folder to `year`, keeping month and day. Checks first and
// changes nothing when it refuses: a year outside 1 to 9999, a slip whose date cannot be split,
// or a slip of 29 February when `year` is not a leap year.
void ChangeBookYear(TAccountBook* book, int32_t year);

} // namespace zf
