#pragma once
// Storing the year's choice of the 青色申告特別控除 in the book.

#include "report/Deduction.h"

namespace zf {

// Stores a choice the book's year offers; refuses another (and None) with ERangeError,
// leaving the book as it was.
void ChooseDeduction(TAccountBook* book, DeductionChoice choice);

} // namespace zf
