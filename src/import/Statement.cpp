/*
 * Reads a bank or card statement from the bytes of a delimited text file into rows with a date and
 * a signed amount. ReadStatement settles the encoding, decodes to UTF-8, guesses the separator,
 * splits the table, finds the header line and its columns, then reads the lines up to the last
 * dated one. A cell that cannot be read makes its row unreadable with a reason, while a file
 * without a usable table throws EStatementError. Columns can also come from an option text, which
 * is kept by account.
 */
#include "import/Statement.h"

#include "import/TextKey.h"
#include "platform/Sjis.h"

#include <array>
#include <charconv>

namespace zf {
namespace {

// Takes the number of following bytes from the lead byte and checks that each of them is there and
// has the form 10xxxxxx. Shift-JIS text mostly fails at its first Japanese character: 日 is 0x93
// 0xFA there, and 0x93 cannot lead a UTF-8 character.
bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80         ? 0
                          : (b >> 5) == 6  ? 1
                          : (b >> 4) == 14 ? 2
                          : (b >> 3) == 30 ? 3
                                           : -1;
        // 0xC0 and 0xC1 could only begin an overlong form of an ASCII character. The size test
        // catches a character cut off at the end of the text; for a single byte it cannot fail.
        if (extra < 0 || (extra == 1 && b < 0xC2) ||
            i + size_t(extra) >= s.size() + (extra ? 0 : 1))
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + size_t(k)]) & 0xC0) != 0x80)
                return false;
        i += size_t(extra) + 1;
    }
    return true;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The separator of the first lines: a tab when they hold more tabs than commas outside quotes.
char GuessSeparator(std::string_view s) {
    size_t commas = 0, tabs = 0;
    int lines = 0;
    bool quoted = false;
    // A doubled quote inside a quoted cell flips the flag twice and so changes nothing. The count
    // ends after 30 line ends outside quotes, and a tie, as in a text with neither mark, goes to
    // the comma.
    for (char c : s) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == '\t')
            ++tabs;
        else if (!quoted && c == '\n' && ++lines >= 30)
            break;
    }
    return tabs > commas ? '\t' : ',';
}

enum class Role { None, Ignore, Date, Text, Amount, Deposit, Withdrawal, Balance, Memo };

struct HeaderName {
    const char* name; // UTF-8; compared in TextKey form, as a part of the header cell
    Role role;
};
// The first name a cell contains decides; earlier names guard later ones (入出金 before 出金,
// 支払日 before 支払).
constexpr HeaderName kHeaderNames[] = {
    {"支払日", Role::Ignore},       {"支払区分", Role::Ignore},
    {"支払方法", Role::Ignore},     {"支払回数", Role::Ignore},
    {"入出金", Role::Amount},       {"残高", Role::Balance},
    {"お預入れ", Role::Deposit},    {"お預け入れ", Role::Deposit},
    {"お預り", Role::Deposit},      {"お預かり", Role::Deposit},
    {"預入", Role::Deposit},        {"入金", Role::Deposit},
    {"お引出し", Role::Withdrawal}, {"お引き出し", Role::Withdrawal},
    {"引出", Role::Withdrawal},     {"出金", Role::Withdrawal},
    {"支払", Role::Withdrawal},     {"利用金額", Role::Withdrawal},
    {"利用額", Role::Withdrawal},   {"日付", Role::Date},
    {"年月日", Role::Date},         {"取引日", Role::Date},
    {"利用日", Role::Date},         {"日時", Role::Date},
    {"DATE", Role::Date},           {"摘要", Role::Text},
    {"内容", Role::Text},           {"利用店", Role::Text},
    {"利用先", Role::Text},         {"店名", Role::Text},
    {"明細", Role::Text},           {"取引先", Role::Text},
    {"DESCRIPTION", Role::Text},    {"金額", Role::Amount},
    {"AMOUNT", Role::Amount},       {"メモ", Role::Memo},
    {"備考", Role::Memo},           {"MEMO", Role::Memo},
};

// A part of the cell is enough, so the order of the table decides: お支払金額 meets 支払 before 金額 and
// becomes a withdrawal, not a plain amount. Ignore fills no column, just like None, but it ends
// the search before a later and shorter name can match. The names' keys are worked out once, at
// the first call.
Role RoleOfHeader(const std::string& cell) {
    static const auto keys = [] {
        std::array<std::string, std::size(kHeaderNames)> k;
        for (size_t i = 0; i < k.size(); ++i)
            k[i] = TextKey(kHeaderNames[i].name);
        return k;
    }();
    const std::string key = TextKey(cell);
    if (key.empty())
        return Role::None;
    for (size_t i = 0; i < keys.size(); ++i)
        if (key.find(keys[i]) != std::string::npos)
            return kHeaderNames[i].role;
    return Role::None;
}

// The cells 利用日, 利用店名, 利用金額, 支払金額 give date 0, text 1 and withdrawal 2; the last cell is a second
// withdrawal and is passed over.
StatementColumns GuessColumns(const std::vector<std::string>& cells) {
    StatementColumns c;
    for (size_t i = 0; i < cells.size(); ++i) {
        int* slot = nullptr;
        switch (RoleOfHeader(cells[i])) {
        case Role::Date:
            slot = &c.date;
            break;
        case Role::Text:
            slot = &c.text;
            break;
        case Role::Amount:
            slot = &c.amount;
            break;
        case Role::Deposit:
            slot = &c.deposit;
            break;
        case Role::Withdrawal:
            slot = &c.withdrawal;
            break;
        case Role::Balance:
            slot = &c.balance;
            break;
        case Role::Memo:
            slot = &c.memo;
            break;
        default:
            break;
        }
        // The first column of a role keeps it; later ones with the same role are ignored.
        if (slot && *slot < 0)
            *slot = int(i);
    }
    // Separate columns of money in and out say more than a generic amount column beside them.
    if (c.deposit >= 0 || c.withdrawal >= 0)
        c.amount = -1;
    return c;
}

// A column that is not assigned (-1) or lies beyond a short line reads as an empty cell. The
// static string keeps the returned reference valid in that case.
const std::string& Cell(const std::vector<std::string>& cells, int column) {
    static const std::string none;
    return column >= 0 && size_t(column) < cells.size() ? cells[size_t(column)] : none;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// firstYear is year 1 of the era, so a year n of it is firstYear + n - 1: 令和8 is 2019 + 8 - 1 =
// 2026.
struct Era {
    const char* name;
    char letter;
    int firstYear;
};
constexpr Era kEras[] = {{"明治", 'M', 1868},
                         {"大正", 'T', 1912},
                         {"昭和", 'S', 1926},
                         {"平成", 'H', 1989},
                         {"令和", 'R', 2019}};

std::optional<TDateTime> Encode(int y, int m, int d) {
    TDateTime out = 0;
    if (!TryEncodeDate(y, m, d, out))
        return std::nullopt;
    return out;
}

// The message of a cell that cannot be read: the text, then what it is.
std::string CellReason(const char* before, const std::string& cellUtf8, const char* after) {
    return std::string(before) + cellUtf8 + after;
}

} // namespace

// Text in plain ASCII is valid UTF-8 and is reported as such; a byte order mark settles the matter
// without looking at the rest.
StatementEncoding DetectEncoding(std::string_view bytes) {
    if (StartsWith(bytes, kBom) || ValidUtf8(bytes))
        return StatementEncoding::Utf8;
    return StatementEncoding::Cp932;
}

// Reads a text such as "date=1,text=2,out=3". Columns count from 1 here and from 0 in
// StatementColumns. The whole option is refused for an unknown or repeated name, a number outside
// 1 to 1000, or an amount column beside one for money in or out.
std::optional<StatementColumns> ParseColumnsOption(std::string_view text) {
    StatementColumns c;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = item.substr(0, eq), number = item.substr(eq + 1);
        int n = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        // from_chars stops at the first character that is no digit, so the end is compared as
        // well: "3x" would otherwise pass as 3.
        if (ec != std::errc() || end != number.data() + number.size() || n < 1 || n > 1000)
            return std::nullopt;
        int* slot = name == "date"      ? &c.date
                    : name == "text"    ? &c.text
                    : name == "amount"  ? &c.amount
                    : name == "in"      ? &c.deposit
                    : name == "out"     ? &c.withdrawal
                    : name == "balance" ? &c.balance
                    : name == "memo"    ? &c.memo
                                        : nullptr;
        if (!slot || *slot >= 0)
            return std::nullopt;
        *slot = n - 1;
    }
    if (!c.Usable() || (c.amount >= 0 && (c.deposit >= 0 || c.withdrawal >= 0)))
        return std::nullopt;
    return c;
}

// Writes the form ParseColumnsOption reads: date 0, text 1 and withdrawal 2 become
// "date=1,text=2,out=3". Columns not assigned are left out.
std::string ColumnsOptionText(const StatementColumns& c) {
    std::string out;
    const std::pair<const char*, int> items[] = {
        {"date", c.date},  {"text", c.text},       {"amount", c.amount}, {"out", c.withdrawal},
        {"in", c.deposit}, {"balance", c.balance}, {"memo", c.memo}};
    for (const auto& [name, column] : items)
        if (column >= 0)
            out += (out.empty() ? "" : ",") + std::string(name) + "=" + std::to_string(column + 1);
    return out;
}

// The text holds one line per account: the account, a tab, the columns. The first line of the
// account decides, and when its columns cannot be parsed the answer is the same as for an unknown
// account.
std::optional<StatementColumns> RememberedColumns(std::string_view text,
                                                  const std::string& account) {
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        const size_t tab = line.find('\t');
        if (tab != std::string_view::npos && line.substr(0, tab) == account)
            return ParseColumnsOption(line.substr(tab + 1));
    }
    return std::nullopt;
}

// Drops the account's old line, keeps the others in their order and appends the new one. Without
// columns the account is simply forgotten.
std::string RememberColumns(std::string_view text, const std::string& account,
                            const std::optional<StatementColumns>& columns) {
    std::string out;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        const size_t tab = line.find('\t');
        if (line.empty() || (tab != std::string_view::npos && line.substr(0, tab) == account))
            continue;
        out += std::string(line) + "\n";
    }
    if (columns)
        out += account + "\t" + ColumnsOptionText(*columns) + "\n";
    return out;
}

// Splits the whole text in one pass, because a quoted cell may hold separators and line breaks:
// "1,200" in quotes is one cell, and a doubled quote stands for one quote character. A quote in
// the middle of an unquoted cell is an ordinary character.
std::vector<std::vector<std::string>> SplitTable(std::string_view s, char sep) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false, wasQuoted = false;
    auto endCell = [&] {
        // Blanks around a bare cell are dropped, those of a quoted cell are kept.
        cells.push_back(wasQuoted ? cell : std::string(Trim(cell)));
        cell.clear();
        wasQuoted = false;
    };
    auto endLine = [&] {
        endCell();
        lines.push_back(std::move(cells));
        cells.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < s.size() && s[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // No cell may hold a line break: ReadStatement joins the texts of its rows with
                // line feeds and takes them apart again, and one more would shift the texts of all
                // later rows.
                cell += c == '\r' || c == '\n' ? ' ' : c;
            }
        } else if (c == '"' && Trim(cell).empty()) {
            cell.clear();
            quoted = wasQuoted = true;
        } else if (c == sep) {
            endCell();
        } else if (c == '\n' || c == '\r') {
            // CRLF counts as one line end, so no empty line appears between two rows; a CR alone
            // ends a line too.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            endLine();
        } else {
            cell += c;
        }
    }
    // Takes in a last line without a line end. After a final line end there is nothing pending, so
    // no extra line is added.
    if (!cell.empty() || !cells.empty() || wasQuoted)
        endLine();
    return lines;
}

// Collects up to one era and a run of numbers, then decides by how many numbers there are and how
// many digits the first has. 2026年4月1日, 20260401 and R8.4.1 all give 1 April 2026. Any character
// that is neither a digit nor a single separator after a number makes the cell unreadable, as does
// a date the calendar lacks.
std::optional<TDateTime> ReadStatementDate(std::string_view cellIn, ShortYearEra era,
                                           int yearOfMonthDay) {
    std::string cell = NarrowDigits(cellIn);
    // A time after the date is left out: "2026/04/01 10:23" has become "2026/04/0110:23".
    const std::string original(Trim(cellIn));
    if (const size_t blank = original.find_first_of(" \t"); blank != std::string::npos)
        cell = NarrowDigits(original.substr(0, blank));
    std::string_view s = cell;
    const Era* named = nullptr;
    for (const Era& e : kEras) {
        if (StartsWith(s, e.name)) {
            s.remove_prefix(std::string_view(e.name).size());
            named = &e;
        } else if (!s.empty() && (s[0] == e.letter || s[0] == e.letter + 32)) {
            s.remove_prefix(1);
            named = &e;
        }
        if (named)
            break;
    }
    std::vector<int> numbers;
    std::vector<size_t> digits;
    while (!s.empty()) {
        // 元 stands for year 1 and counts only right after an era: 令和元年5月1日 is 1 May 2019.
        if (StartsWith(s, "元") && numbers.empty() && named) {
            numbers.push_back(1);
            digits.push_back(1);
            s.remove_prefix(std::string_view("元").size());
        } else if (s[0] >= '0' && s[0] <= '9') {
            size_t n = 0;
            int v = 0;
            // Nine digits at most, which an int can still hold; a tenth digit refuses the cell.
            while (n < s.size() && s[n] >= '0' && s[n] <= '9' && n < 9)
                v = v * 10 + (s[n++] - '0');
            if (n < s.size() && s[n] >= '0' && s[n] <= '9')
                return std::nullopt;
            numbers.push_back(v);
            digits.push_back(n);
            s.remove_prefix(n);
        } else {
            return std::nullopt;
        }
        // One separator between the numbers; 年, 月 and 日 after them.
        for (std::string_view sepText : {"/", "-", ".", "年", "月", "日"})
            if (StartsWith(s, sepText)) {
                s.remove_prefix(sepText.size());
                break;
            }
    }
    // Eight digits in a row are year, month and day: 20260401 is split into 2026, 4 and 1.
    if (numbers.size() == 1 && !named && digits[0] == 8)
        return Encode(numbers[0] / 10000, numbers[0] / 100 % 100, numbers[0] % 100);
    if (numbers.size() == 3) {
        if (named)
            return digits[0] <= 2 && numbers[0] >= 1
                       ? Encode(named->firstYear + numbers[0] - 1, numbers[1], numbers[2])
                       : std::nullopt;
        if (digits[0] == 4)
            return Encode(numbers[0], numbers[1], numbers[2]);
        // A year of one or two digits is a year of the era given by the caller: 8/4/1 is 2026
        // under Reiwa and 1989 + 8 - 1 = 1996 otherwise.
        if (digits[0] <= 2 && numbers[0] >= 1) {
            const int first = era == ShortYearEra::Reiwa ? 2019 : 1989;
            return Encode(first + numbers[0] - 1, numbers[1], numbers[2]);
        }
        return std::nullopt;
    }
    // Month and day alone need a year from the caller; with 0 the cell is unreadable.
    if (numbers.size() == 2 && !named && yearOfMonthDay > 0 && digits[0] <= 2)
        return Encode(yearOfMonthDay, numbers[0], numbers[1]);
    return std::nullopt;
}

// Tells a cell without a number from one that cannot be read: `empty` is true only when nothing is
// left after the marks are removed and there was no sign of a negative. The caller treats the
// first as no amount and the second as an error.
std::optional<Currency> ReadStatementAmount(std::string_view cellIn, bool& empty) {
    std::string s = NarrowDigits(cellIn);
    empty = false;
    bool negative = false;
    // Marks of a negative and characters around the number that say nothing of it.
    for (std::string_view drop : {",", "、", "円", "¥", "￥", "\\"}) {
        for (size_t at; (at = s.find(drop)) != std::string::npos;)
            s.erase(at, drop.size());
    }
    for (std::string_view minus : {"△", "▲", "ー", "-"}) {
        if (StartsWith(s, minus)) {
            s.erase(0, minus.size());
            negative = true;
            break;
        }
    }
    // Brackets around the whole number mean a negative, as in (500) for -500.
    if (!negative && s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        s = s.substr(1, s.size() - 2);
        negative = true;
    }
    if (!negative && !s.empty() && s[0] == '+')
        s.erase(0, 1);
    if (s.empty()) {
        empty = !negative;
        return std::nullopt;
    }
    int64_t units = 0;
    int decimals = -1;
    for (char c : s) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // A fifth decimal refuses the cell instead of being rounded away.
        if (c < '0' || c > '9' || decimals >= 4)
            return std::nullopt;
        if (units > (INT64_MAX / 10 - 9) / Currency::kScale)
            return std::nullopt;
        units = units * 10 + (c - '0');
        if (decimals >= 0)
            ++decimals;
    }
    // Pads to four decimals: 12.5 was gathered as 125 with one decimal and becomes 125000 units;
    // 12 without a point becomes 120000.
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d)
        units *= 10;
    return Currency::FromUnits(negative ? -units : units);
}

Statement ReadStatement(std::string_view bytes, const StatementOptions& options) {
    Statement st;
    st.encoding =
        options.encoding == StatementEncoding::Auto ? DetectEncoding(bytes) : options.encoding;
    // Text in UTF-16 ends here as well, since each of its ASCII characters has a zero byte.
    if (bytes.find('\0') != std::string_view::npos)
        throw EStatementError(
            sj("表（CSV）のファイルではありません（文字でないバイトがあります）"));
    std::string text;
    if (st.encoding == StatementEncoding::Utf8) {
        if (StartsWith(bytes, kBom))
            bytes.remove_prefix(kBom.size());
        text.assign(bytes);
    } else {
        text = SjisToUtf8(bytes);
    }
    st.separator = GuessSeparator(text);
    const auto lines = SplitTable(text, st.separator);
    bool table = false;
    // One line with two cells is enough; titles and notes above the table may have just one.
    for (const auto& cells : lines)
        table = table || cells.size() >= 2;
    if (!table)
        throw EStatementError(
            sj("表（CSV）のファイルではありません（区切りのある行がありません）"));

    auto dated = [&](const std::vector<std::string>& cells, const StatementColumns& c) {
        return ReadStatementDate(Cell(cells, c.date), options.era, options.yearOfMonthDay)
            .has_value();
    };
    size_t start = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const StatementColumns guess = GuessColumns(lines[i]);
        // A line that already has a date in its supposed date column is data, not a header. The
        // search runs even when the caller gives the columns, because the header still marks where
        // the rows start and supplies the names.
        if (guess.Usable() && !dated(lines[i], guess)) {
            st.headerLine = int(i) + 1;
            for (const std::string& name : lines[i])
                st.headerNames.push_back(Utf8ToSjis(name));
            if (!options.columns) {
                st.columns = guess;
                st.columnsGuessed = true;
            }
            start = i + 1;
            break;
        }
    }
    if (options.columns) {
        st.columns = *options.columns;
        if (st.headerLine == 0)
            for (start = 0; start < lines.size() && !dated(lines[start], st.columns);)
                ++start;
    } else if (st.headerLine == 0) {
        throw EStatementError(
            sj("見出しの行（日付と金額の列）が見つかりません．列の割り当てを指定して下さい"));
    }
    size_t end = start;
    // Everything after the last dated line, such as totals, is cut off. A line without a date
    // before that point stays and becomes an unreadable row, so that no gap goes unnoticed.
    for (size_t i = start; i < lines.size(); ++i)
        if (dated(lines[i], st.columns))
            end = i + 1;
    if (end == start)
        throw EStatementError(sj("日付の読める行がありません"));
    st.skippedLines = int(start) - (st.headerLine > 0 ? 1 : 0) + int(lines.size() - end);

    // Texts are gathered in UTF-8 and turned into Shift-JIS in one conversion.
    std::string texts;
    const StatementColumns& c = st.columns;
    for (size_t i = start; i < end; ++i) {
        const auto& cells = lines[i];
        bool blank = true;
        for (const std::string& cell : cells)
            blank = blank && cell.empty();
        if (blank) {
            ++st.skippedLines;
            continue;
        }
        StatementEntry row;
        row.line = int(i) + 1;
        std::string reason;
        // The line must reach the rightmost assigned column; a shorter one is refused rather than
        // read with cells missing.
        const int needed =
            std::max({c.date, c.text, c.amount, c.deposit, c.withdrawal, c.balance, c.memo}) + 1;
        const std::optional<TDateTime> date =
            ReadStatementDate(Cell(cells, c.date), options.era, options.yearOfMonthDay);
        auto amountOf = [&](int column, const char* what, std::optional<Currency>& out) {
            bool empty = false;
            out = ReadStatementAmount(Cell(cells, column), empty);
            // The first reason found is kept. An empty cell gives none here, so a row may lack its
            // balance, but a balance that is there and cannot be read spoils the row.
            if (!out && !empty && reason.empty())
                reason = CellReason(what, Cell(cells, column), "」が読めません");
        };
        if (int(cells.size()) < needed)
            reason = "列が足りません（" + std::to_string(cells.size()) + "列）";
        else if (!date)
            reason = CellReason("日付「", Cell(cells, c.date), "」が読めません");
        std::optional<Currency> amount, in, out, balance;
        if (c.amount >= 0)
            amountOf(c.amount, "金額「", amount);
        if (c.deposit >= 0)
            amountOf(c.deposit, "入金「", in);
        if (c.withdrawal >= 0)
            amountOf(c.withdrawal, "出金「", out);
        if (c.balance >= 0)
            amountOf(c.balance, "残高「", balance);
        if (reason.empty()) {
            // A zero in one of the two columns is accepted: 0 in and 1,200 out gives -1,200. Money
            // in is positive in the row whichever columns it came from; a single amount column is
            // taken with its own sign.
            if (c.amount < 0 && in && out && !in->IsZero() && !out->IsZero())
                reason = "入金と出金の両方に金額があります";
            else if (c.amount < 0 && (in || out))
                amount = (in ? *in : Currency()) - (out ? *out : Currency());
            if (reason.empty() && !amount)
                reason = "金額がありません";
            else if (reason.empty() && amount->IsZero())
                reason = "金額が0です";
        }
        // Date, amount and balance are set on readable rows only, so whoever uses them has to
        // check `readable` first.
        if (reason.empty()) {
            row.readable = true;
            row.date = *date;
            row.amount = *amount;
            row.balance = balance;
        }
        const std::string& description = Cell(cells, c.text);
        // The key is taken from the UTF-8 text, the same form as the keys of the rules and of the
        // import memory it is compared with.
        row.key = TextKey(description);
        texts += description;
        texts += '\n';
        texts += Cell(cells, c.memo);
        texts += '\n';
        texts += reason;
        texts += '\n';
        st.rows.push_back(std::move(row));
    }
    const std::string sjis = Utf8ToSjis(texts);
    size_t at = 0;
    auto next = [&] {
        const size_t nl = sjis.find('\n', at);
        std::string part = sjis.substr(at, nl - at);
        at = nl == std::string::npos ? sjis.size() : nl + 1;
        return part;
    };
    // Takes three parts per row, in the order the loop above wrote them: description, memo,
    // reason. A change there needs the same change here.
    for (StatementEntry& row : st.rows) {
        row.text = next();
        row.memo = next();
        row.reason = next();
    }
    return st;
}

} // namespace zf
