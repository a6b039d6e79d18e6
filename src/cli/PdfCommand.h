#pragma once
// zanflor-cli pdf: the four pages of the settlement form as a PDF, without a display.

namespace zf {

class TAccountBook;

// Writes the book's statements to `out`; answers the exit code. argc/argv are the program's
// own, for Qt's application object.
int WriteStatementsPdfFile(int argc, char** argv, const TAccountBook* book, const char* out);

} // namespace zf
