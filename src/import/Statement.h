#pragma once
// A bank or card statement as the bank gives it for download: a CSV or TSV table, maybe with
// lines above its header and totals below it, read into dated, signed amounts.

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

enum class StatementEncoding { Auto, Utf8, Cp932 };

// Column numbers from 0; -1 where the statement has no such column. Either `amount` (signed,
// positive = money in) or one or both of `deposit` and `withdrawal`.
struct StatementColumns {
    int date = -1, text = -1, amount = -1, deposit = -1, withdrawal = -1, balance = -1, memo = -1;
    bool HasAmount() const { return amount >= 0 || deposit >= 0 || withdrawal >= 0; }
    bool Usable() const { return date >= 0 && HasAmount(); }
    bool operator==(const StatementColumns&) const = default;
};

// "date=1,text=2,out=3,in=4,balance=5" (columns counted from 1; also amount= and memo=) as
// columns; nullopt when the text is not such a list.
std::optional<StatementColumns> ParseColumnsOption(std::string_view text);
// The same form back, the roles in the order above.
std::string ColumnsOptionText(const StatementColumns& columns);

// The columns chosen for an account's statements, kept as lines "account<TAB>columns option" in
// the settings (Shift-JIS): the account's, or nullopt; the text with the account's replaced
// (nullopt: forgotten).
std::optional<StatementColumns> RememberedColumns(std::string_view text,
                                                  const std::string& account);
std::string RememberColumns(std::string_view text, const std::string& account,
                            const std::optional<StatementColumns>& columns);

// The era of a date written with a year of one or two digits and no era (8/4/1).
enum class ShortYearEra { Reiwa, Heisei };

struct StatementOptions {
    StatementEncoding encoding = StatementEncoding::Auto;
    std::optional<StatementColumns> columns; // else guessed from the header line
    ShortYearEra era = ShortYearEra::Reiwa;
    int yearOfMonthDay = 0; // the year of a date given as month/day only; 0: such a date fails
};

struct StatementEntry {
    int line = 0;          // line of the file, from 1
    bool readable = false; // false: `reason` says why, and the row is never stored
    std::string reason;    // Shift-JIS
    TDateTime date = 0;
    Currency amount; // positive: money into the account, negative: out of it
    std::optional<Currency> balance;
    std::string text; // the description, Shift-JIS
    std::string memo; // Shift-JIS
    std::string key;  // the description in TextKey form (UTF-8), for rules and memory
};

struct Statement {
    StatementEncoding encoding = StatementEncoding::Utf8; // as read (never Auto)
    char separator = ',';
    StatementColumns columns;
    bool columnsGuessed = false;
    int headerLine = 0;                   // line of the header, from 1; 0 when none was found
    std::vector<std::string> headerNames; // Shift-JIS
    std::vector<StatementEntry> rows;
    int skippedLines = 0; // above the table and below it
};

// A file that is not a statement's table: the message says why (Shift-JIS).
class EStatementError : public Exception {
    using Exception::Exception;
};

// The encoding of the bytes: UTF-8 with a BOM, or bytes that are valid UTF-8, else CP932.
StatementEncoding DetectEncoding(std::string_view bytes);

// Reads the table. The first line whose names give a date column and an amount column is the
// header (unless columns are given); the table runs from the line after it (or from the first
// dated line) to the last line whose date cell reads as a date, so lines above it and totals
// below it are skipped; a line inside it that cannot be read is a row with its reason. Throws
// EStatementError for a file that holds no such table.
Statement ReadStatement(std::string_view bytes, const StatementOptions& options = {});

// The cells of the file's lines (UTF-8 after decoding), quotes removed: for tests and the preview's
// column chooser.
std::vector<std::vector<std::string>> SplitTable(std::string_view utf8, char separator);

// A date cell (UTF-8): 2026/04/01, 2026-04-01, 2026.4.1, 20260401, 2026年4月1日, 令和8年4月1日,
// R8.4.1, 8/4/1 (a year of the chosen era), 4/1 (with a year given); full-width digits too.
std::optional<TDateTime> ReadStatementDate(std::string_view cell, ShortYearEra era,
                                           int yearOfMonthDay);
// An amount cell (UTF-8): separators, 円 and ¥ dropped, full-width digits, a leading △, ▲, −
// or -, or parentheses, for a negative. Empty: nullopt with `empty` set; unreadable: nullopt.
std::optional<Currency> ReadStatementAmount(std::string_view cell, bool& empty);

} // namespace zf
