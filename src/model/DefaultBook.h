#pragma once
// The built-in default book: the standard chart of accounts and the statement lists.

#include "model/AcntCls.h"

namespace zf {

// Fills a fresh, empty book with the default content (Year 1998, ledger, income subject, slip
// folder, eight reference lists). Subject names are checked for duplicates against the book being
// built: CurrentBook points at it for the duration of the call.
void BuildDefaultBook(TAccountBook* book);

// ReplaceCurrentBook() followed by BuildDefaultBook(); answers the new CurrentBook.
TAccountBook* NewDefaultBook();

} // namespace zf
