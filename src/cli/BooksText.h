#pragma once
// zanflor-cli journal, ledger, trial and search: the books as text, TSV or CSV.

#include "report/Books.h"

#include <optional>
#include <string>
#include <vector>

namespace zf {

enum class BooksCommand { Journal, Ledger, Trial, Search };

struct BooksArgs {
    BooksCommand command = BooksCommand::Journal;
    std::string book;
    enum class Format { Text, Tsv, Csv } format = Format::Text;
    bool cp932 = false; // CSV in Shift-JIS (no BOM) instead of UTF-8 with a BOM
    std::optional<std::string> from, to, subject, minAmount, maxAmount;
    std::optional<int> month;
    std::string partner, text; // UTF-8 as typed
    // pdf-books: the output file and which book (journal, ledger, trial).
    std::string pdfOut;
};

// A refusal of the arguments: the message (UTF-8) and exit 2.
struct BooksUsageError {
    std::string utf8;
};

// argv[1] is the command; throws BooksUsageError for an unknown option or a malformed value.
BooksArgs ParseBooksArgs(int argc, char** argv);
bool IsBooksCommand(const std::string& command);

// Prints the report; answers the exit code (2 for a refused input, after saying why).
int PrintBooks(const TAccountBook* book, const BooksArgs& args);

// The pages of pdf-books, checked as PrintBooks checks them; throws EBooksInput.
BooksPrint BooksPrintOf(const TAccountBook* book, const BooksArgs& args);

} // namespace zf
