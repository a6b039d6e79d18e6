#pragma once
// The built-in default book: the standard chart of accounts and the statement lists.

#include "model/AcntCls.h"

namespace zf {

// The year a new book is made for: the calendar year of the clock's today.
int NewBookYear();

// Fills a fresh, empty book with the default content (ledger, income subject, slip folder, eight
// reference lists) for `year`: the book's Year, and 1 January of it as the acquisition date of the
// depreciable assets. Subject names are checked for duplicates against the book being built:
// CurrentBook points at it for the duration of the call.
void BuildDefaultBook(TAccountBook* book, int year);

// ReplaceCurrentBook() followed by BuildDefaultBook(); answers the new CurrentBook.
TAccountBook* NewDefaultBook(int year);

} // namespace zf
