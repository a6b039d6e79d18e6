#pragma once
// The command line's 消費税: the return's figures of the book's year as text or tab-separated
// rows on standard output, the lines whose class contradicts their subject on standard error.

#include <string>

namespace zf {

class TAccountBook;

// `method` and `kubun` as typed (empty: the book's settings). Answers the exit code: 2 for an
// unknown method or 事業区分 and for a return that cannot be computed, with the reason.
int PrintVat(const TAccountBook* book, const std::string& method, const std::string& kubun,
             bool tsv);

} // namespace zf
