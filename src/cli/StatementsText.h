#pragma once
// The command line's statements: the three statements of the book's year as text, or as
// tab-separated rows, on standard output.

namespace zf {

class TAccountBook;

// A missing named subject leaves the profit and loss lines out, with its messages on standard
// error; answers the exit code (1 then, else 0).
int PrintStatements(const TAccountBook* book, bool tsv);

} // namespace zf
