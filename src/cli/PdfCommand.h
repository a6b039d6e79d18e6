#pragma once
// zanflor-cli pdf: the four pages of the settlement form as a PDF, without a display.

namespace zf {

class TAccountBook;
struct BooksArgs;

// Writes the book's statements to `out`; answers the exit code. argc/argv are the program's
// own, for Qt's application object.
int WriteStatementsPdfFile(int argc, char** argv, const TAccountBook* book, const char* out);

// pdf-books: the journal, the ledger or the trial balance as a PDF; exit 2 for a refused input.
int WriteBooksPdfFile(int argc, char** argv, const TAccountBook* book, const BooksArgs& args);

} // namespace zf
