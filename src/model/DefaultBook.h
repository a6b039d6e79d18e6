#pragma once
// The built-in default book: the standard chart of accounts and the statement lists.

#include "model/AcntCls.h"

#include <string>
#include <vector>

namespace zf {

// The year a new book is made for without a question: the calendar year of the clock's today.
int NewBookYear();

// The years a new book may be made for, and the years the question offers on `today`: this
// year first, and from January to March the year just ended beside it (its books are still
// being finished).
constexpr int kFirstBookYear = 1998;
constexpr int kLastBookYear = 2100;
std::vector<int> OfferedBookYears(TDateTime today);
// Empty for a year in range; else the refusal (Shift-JIS) naming the range.
std::string RefusedBookYear(int year);

// The standard chart, or a freelancer's: the standard one with the expense subjects a freelancer
// adds first, on free rows of the 損益計算書.
enum class ChartKind { Standard, Freelance };

// Fills a fresh, empty book with the default content (ledger, income subject, slip folder, eight
// reference lists) for `year`: the book's Year, and 1 January of it as the acquisition date of the
// depreciable assets. Subject names are checked for duplicates against the book being built:
// CurrentBook points at it for the duration of the call.
void BuildDefaultBook(TAccountBook* book, int year, ChartKind chart = ChartKind::Standard);

// ReplaceCurrentBook() followed by BuildDefaultBook(); answers the new CurrentBook.
TAccountBook* NewDefaultBook(int year, ChartKind chart = ChartKind::Standard);

} // namespace zf
