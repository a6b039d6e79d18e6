#pragma once
// The carry-forward to the next year: a new book for Year + 1 built from this year's closing
// figures, written as a stream without becoming a book of this process (the model checks names
// and reads figures against the current book).

#include "model/AcntCls.h"
#include "platform/Errors.h"

#include <string>

namespace zf {

// This year's figures do not allow a carry-forward; the message says why.
class ECarryRefused : public Exception {
public:
    using Exception::Exception;
};

// The data file of the next year's book (resource header and stream) built from `book`, which
// must be CurrentBook; the book itself is not changed. The new book keeps the chart (classes,
// codes, order, statement lists, inventory settings), the assets' parameters with months in use
// reset to 12, the filer's texts, the deduction's choice, the subjects' 消費税 classes and the
// 消費税 settings without the year's own (中間納付, registration date, a method the next year
// does not allow), the 家事按分 shares and the 定型仕訳; it has no slips, no typed detail rows and
// no payers' 支払調書. Each balance-sheet subject opens with
// its own part of this year's closing balance (its carried value and its own notes); 元入金 takes
// in the year's income (line 43), 事業主借 and 事業主貸, which open at 0; revenue and expense
// subjects open at 0. Throws ECarryRefused when the closing balance sheet does not balance, a
// statement cannot be computed or counts an amount twice, line 43 differs from the income the books
// hold, an asset's balance is not its closing book value (depreciation not recorded), or the new
// book's opening columns would not balance.
std::string CarryForwardStream(const TAccountBook* book);

// "<stem>-<year + 1>.dfm" beside `bookPath` ("/d/Data1.dfm", 2026 -> "/d/Data1-2027.dfm"); a
// stem ending in the year has it replaced ("/d/honyaku2026.dfm" -> "/d/honyaku2027.dfm").
std::string NextYearFileName(const std::string& bookPath, int32_t year);

} // namespace zf
