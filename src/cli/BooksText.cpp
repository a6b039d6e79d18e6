/*
 * Turns the arguments of the book reports into a BooksArgs, builds the report asked for and prints
 * its table as text, TSV or CSV. ParseBooksArgs checks the form of the arguments and which option
 * suits which command; dates, subjects and amounts stay as typed until PrintOf reads them against
 * the book. PrintOf answers a table, which PrintTable writes through Out, or the pages of a PDF.
 * Texts stay in Shift-JIS until Out converts them. Wrong arguments leave as BooksUsageError; input
 * the book refuses is an EBooksInput, which PrintBooks turns into exit code 2 and BooksPrintOf
 * passes on.
 */
#include "BooksText.h"

#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "report/Books.h"
#include "report/SlipSearch.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace zf {
namespace {

// A name added here needs its own case in ParseBooksArgs too, where a command it does not know
// becomes the journal.
const char* const kCommands[] = {"journal", "ledger", "trial", "search", "pdf-books"};

// These options take the next argument as their value. One added here also needs a branch in
// ParseBooksArgs, or its value is consumed without effect.
bool NeedsValue(const std::string& option) {
    for (const char* o : {"--from", "--to", "--subject", "--month", "--min", "--max", "--partner",
                          "--text", "--encoding"})
        if (option == o)
            return true;
    return false;
}

// Starts from the book's own span and replaces just the ends that were given. CheckSpan comes
// last, so a lone --from is checked against the end it will really be used with.
DateSpan SpanOf(const TAccountBook* book, const BooksArgs& a) {
    DateSpan span = BookSpan(book);
    if (a.from)
        span.from = ReadBooksDate(book, Utf8ToSjis(*a.from));
    if (a.to)
        span.to = ReadBooksDate(book, Utf8ToSjis(*a.to));
    CheckSpan(book, span);
    return span;
}

// The pages for pdf, else only the table (amounts grouped or plain).
BooksPrint PrintOf(const TAccountBook* book, const BooksArgs& a, bool pdf, bool grouped) {
    const TableStyle style{grouped};
    BooksPrint p;
    switch (a.command) {
    case BooksCommand::Journal: {
        const DateSpan span = SpanOf(book, a);
        Journal journal = BuildJournal(book, span);
        if (pdf)
            p = JournalPrint(std::move(journal), span);
        else
            p.table = JournalTable(std::move(journal), style);
        break;
    }
    case BooksCommand::Ledger: {
        const TAcntSubject* subject =
            a.subject ? ReadBooksSubject(book, Utf8ToSjis(*a.subject)) : nullptr;
        const DateSpan span = SpanOf(book, a);
        auto sections = BuildGeneralLedger(book, span, subject);
        if (pdf)
            p = LedgerPrint(std::move(sections), span);
        else
            p.table = LedgerTable(std::move(sections), style);
        break;
    }
    case BooksCommand::Trial: {
        // Without --month the trial balance is that of month 12.
        const TrialBalance trial = BuildTrialBalance(book, a.month.value_or(12));
        if (pdf)
            p = TrialPrint(trial);
        else
            p.table = TrialTable(trial, style);
        break;
    }
    case BooksCommand::Search: {
        // An option not given leaves its field as SlipQuery sets it. The dates do not go through
        // SpanOf: an open end stays open here and is not filled from the book's span.
        SlipQuery q;
        if (a.from)
            q.from = ReadBooksDate(book, Utf8ToSjis(*a.from));
        if (a.to)
            q.to = ReadBooksDate(book, Utf8ToSjis(*a.to));
        if (a.minAmount)
            q.minAmount = ReadYenAmount(Utf8ToSjis(*a.minAmount));
        if (a.maxAmount)
            q.maxAmount = ReadYenAmount(Utf8ToSjis(*a.maxAmount));
        q.partner = Utf8ToSjis(a.partner);
        q.text = Utf8ToSjis(a.text);
        if (a.subject)
            q.subject = ReadBooksSubject(book, Utf8ToSjis(*a.subject));
        CheckQuery(book, q);
        // A search has no pages, so pdf is not looked at. ParseBooksArgs cannot pair the two:
        // pdf-books chooses among journal, ledger and trial.
        p.title = sj("伝票の検索");
        p.table = SearchTable(SearchSlips(book, q), style);
        break;
    }
    }
    return p;
}

// The output is written in large pieces. A cell is converted to UTF-8 once for each distinct
// text (subject names, partners and summaries repeat; dates and amounts are ASCII and need
// none): one conversion per cell, or of the whole padded text, would cost more than the report.
class Out {
public:
    // With convert off the Shift-JIS bytes go out as they are, for CSV in cp932.
    explicit Out(bool convert) : convert_(convert) {}
    // Writes what is left in the buffer, so PrintTable can return from either layout without a
    // flush of its own.
    ~Out() { Flush(); }
    // A tab or line break inside a text would end its cell or line in TSV and text: a blank in
    // its place (Shift-JIS trail bytes are never these bytes).
    void Cell(const std::string& sjis) {
        // The search begins at the new cell, so the tabs already written between earlier cells are
        // kept.
        const size_t start = buf_.size();
        buf_ += Text(sjis);
        for (size_t i = buf_.find_first_of("\t\r\n", start); i != std::string::npos;
             i = buf_.find_first_of("\t\r\n", i + 1))
            buf_[i] = ' ';
    }
    // Separators, padding and line ends are written straight into the buffer. The reference stays
    // good across flushes because Flush clears the string and does not replace it.
    std::string& Buffer() { return buf_; }
    // Flushes from 1,048,576 bytes on, and at line ends: the text layout remembers where its line
    // began and trims blanks back to that point, which a flush in mid-line would upset.
    void LineDone() {
        if (buf_.size() >= (1u << 20))
            Flush();
    }
    void Flush() {
        std::fwrite(buf_.data(), 1, buf_.size(), stdout);
        buf_.clear();
    }
    // The answer refers either to the argument itself or to a cache entry, so it must be used
    // before the argument changes. Entries of an unordered_map keep their place when the map
    // grows.
    const std::string& Text(const std::string& sjis) {
        if (!convert_)
            return sjis;
        bool ascii = true;
        // The cast matters where char is signed. Lead bytes and half-width kana are both 0x80 or
        // above, so a Japanese character is noticed at its first byte.
        for (char c : sjis)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii)
            return sjis;
        auto it = cache_.find(sjis);
        if (it == cache_.end())
            it = cache_.emplace(sjis, SjisToUtf8(sjis)).first;
        return it->second;
    }

private:
    bool convert_;
    std::string buf_;
    std::unordered_map<std::string, std::string> cache_;
};

// A cell with a comma, quote or line break is put in quotes and its own quotes are doubled: 5"
// disk becomes "5"" disk". Line breaks survive here, unlike in Out::Cell. The test also holds for
// Shift-JIS, whose trail bytes start at 0x40, above these characters.
void CsvCell(std::string& out, const std::string& cell) {
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void PrintTable(const BooksTable& t, const BooksArgs& a) {
    const bool csv = a.format == BooksArgs::Format::Csv;
    // The byte order mark lets spreadsheet programs recognise UTF-8. It goes to the same stdout as
    // Out's writes and ahead of them, so it comes first.
    if (csv && !a.cp932)
        std::fputs("\xEF\xBB\xBF", stdout);
    Out out(!(csv && a.cp932));
    std::string& b = out.Buffer();
    std::vector<std::string> cells;
    if (a.format != BooksArgs::Format::Text) {
        const char sep = csv ? ',' : '\t';
        // TSV and CSV need no column widths, so a row is written as soon as it is made and no copy
        // of the table is kept.
        auto line = [&](const std::vector<std::string>& texts) {
            for (size_t i = 0; i < texts.size(); ++i) {
                if (i)
                    b += sep;
                if (csv)
                    CsvCell(b, out.Text(texts[i]));
                else
                    out.Cell(texts[i]);
            }
            b += csv ? "\r\n" : "\n";
            out.LineDone();
        };
        line(t.header);
        for (size_t i = 0; i < t.rowCount; ++i) {
            t.fill(i, cells);
            line(cells);
        }
        return;
    }
    // Shift-JIS bytes equal display columns: widths by byte count.
    std::vector<size_t> width(t.header.size(), 0);
    // Cells beyond the header's columns are left out of the measurement, and also out of the arena
    // below.
    auto measure = [&](const std::vector<std::string>& texts) {
        for (size_t i = 0; i < texts.size() && i < width.size(); ++i)
            width[i] = std::max(width[i], texts[i].size());
    };
    measure(t.header);
    // The rows are made once: their texts kept end to end while the widths are measured.
    std::string arena;
    // One end offset per cell, row after row; a cell begins where the one before it ended. The
    // cells AB, an empty one and C give 2, 2, 3 and are read back as bytes 0 to 2, nothing, and 2
    // to 3.
    std::vector<uint32_t> ends; // half the room of size_t: the texts of a book stay below 4 GB
    ends.reserve(t.rowCount * t.header.size());
    for (size_t i = 0; i < t.rowCount; ++i) {
        t.fill(i, cells);
        measure(cells);
        // A row with too few cells still gets one offset per header column. The second pass counts
        // on that to find where a row starts.
        for (size_t c = 0; c < t.header.size(); ++c) {
            if (c < cells.size())
                arena += cells[c];
            // Tested before the cast to 32 bits would wrap. Nothing of the table has been printed
            // yet, since the header waits for the widths.
            if (arena.size() > UINT32_MAX)
                throw std::runtime_error("the report is too large for text: use --tsv");
            ends.push_back(uint32_t(arena.size()));
        }
        // Reached only with 256 rows or more. If these hold 25,600 bytes, the average is 100, and
        // 100,000 rows reserve 11,250,000 bytes, an eighth more than estimated. A longer table
        // still grows as needed.
        if (i == 255) // room for the rest by the first rows, not by doubling as it grows
            arena.reserve(arena.size() / 256 * t.rowCount * 9 / 8);
    }
    auto line = [&](const std::vector<std::string>& texts) {
        const size_t start = b.size();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i)
                b += "  ";
            // The padding comes from the Shift-JIS length, not from the bytes added to the buffer:
            // in UTF-8 a kanji takes three bytes for its two columns. The min keeps the unsigned
            // subtraction from wrapping.
            const size_t pad = width[i] - std::min(width[i], texts[i].size());
            if (t.rightAligned[i])
                b.append(pad, ' ');
            out.Cell(texts[i]);
            if (!t.rightAligned[i])
                b.append(pad, ' ');
        }
        // No trailing blanks (UTF-8 continuation bytes are never blanks).
        while (b.size() > start && b.back() == ' ')
            b.pop_back();
        b += '\n';
        out.LineDone();
    };
    line(t.header);
    // Both run on across rows: at is the byte where the next cell starts, k the index of its end
    // offset.
    size_t at = 0, k = 0;
    // The last fill may have left another number of cells; the loop below assigns one for each
    // header column.
    cells.resize(t.header.size());
    for (size_t i = 0; i < t.rowCount; ++i) {
        for (size_t c = 0; c < t.header.size(); ++c, ++k) {
            cells[c].assign(arena, at, ends[k] - at);
            at = ends[k];
        }
        line(cells);
    }
}

} // namespace

bool IsBooksCommand(const std::string& command) {
    for (const char* c : kCommands)
        if (command == c)
            return true;
    return false;
}

BooksArgs ParseBooksArgs(int argc, char** argv) {
    BooksArgs a;
    const std::string cmd = argv[1];
    // pdf-books falls through to the journal as well, until --ledger or --trial chooses another
    // book. The last of these options wins.
    a.command = cmd == "ledger"   ? BooksCommand::Ledger
                : cmd == "trial"  ? BooksCommand::Trial
                : cmd == "search" ? BooksCommand::Search
                                  : BooksCommand::Journal;
    const bool pdf = cmd == "pdf-books";
    std::vector<std::string> positional;
    std::string encoding;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only a leading double hyphen makes an option; anything else, even with a single hyphen,
        // is a file name.
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        if (NeedsValue(arg)) {
            if (i + 1 >= argc)
                throw BooksUsageError{arg + " needs a value"};
            // The next argument is taken whatever it looks like, so a search text may itself begin
            // with hyphens.
            const std::string v = argv[++i];
            if (arg == "--from")
                a.from = v;
            else if (arg == "--to")
                a.to = v;
            else if (arg == "--subject")
                a.subject = v;
            else if (arg == "--min")
                a.minAmount = v;
            else if (arg == "--max")
                a.maxAmount = v;
            else if (arg == "--partner")
                a.partner = v;
            else if (arg == "--text")
                a.text = v;
            else if (arg == "--encoding")
                encoding = v;
            else if (arg == "--month") {
                int m = 0;
                auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), m);
                // The number must use up the whole value: 12a stops before the end and an empty
                // value does not parse, so both are refused just as 0 and 13 are.
                if (ec != std::errc() || ptr != v.data() + v.size() || m < 1 || m > 12)
                    throw BooksUsageError{"--month takes a month from 1 to 12: " + v};
                a.month = m;
            }
            continue;
        }
        // For pdf-books the table formats fail these tests and end as unknown options.
        if (arg == "--tsv" && !pdf)
            a.format = BooksArgs::Format::Tsv;
        else if (arg == "--csv" && !pdf)
            a.format = BooksArgs::Format::Csv;
        else if (pdf && arg == "--journal")
            a.command = BooksCommand::Journal;
        else if (pdf && arg == "--ledger")
            a.command = BooksCommand::Ledger;
        else if (pdf && arg == "--trial")
            a.command = BooksCommand::Trial;
        else
            throw BooksUsageError{"unknown option " + arg};
    }
    if (positional.size() != (pdf ? 2u : 1u))
        throw BooksUsageError{pdf ? "pdf-books takes BOOK and OUT.pdf" : cmd + " takes one BOOK"};
    a.book = positional[0];
    if (pdf)
        a.pdfOut = positional[1];
    // Which option belongs to which command.
    const bool search = a.command == BooksCommand::Search;
    // These checks wait until the arguments are all read, because options come in free order: in
    // pdf-books --subject may stand before the --ledger that permits it.
    if (a.subject && !(a.command == BooksCommand::Ledger || search))
        throw BooksUsageError{"--subject is for ledger and search"};
    if (a.month && a.command != BooksCommand::Trial)
        throw BooksUsageError{"--month is for trial"};
    if ((a.from || a.to) && a.command == BooksCommand::Trial)
        throw BooksUsageError{"trial takes --month, not --from/--to"};
    if ((a.minAmount || a.maxAmount || !a.partner.empty() || !a.text.empty()) && !search)
        throw BooksUsageError{"--min, --max, --partner and --text are for search"};
    // Checked after the loop so that --encoding may come before --csv. Utf-8 is accepted and
    // changes nothing, being the default.
    if (!encoding.empty()) {
        if (a.format != BooksArgs::Format::Csv)
            throw BooksUsageError{"--encoding is for --csv"};
        if (encoding == "cp932" || encoding == "CP932" || encoding == "shift_jis")
            a.cp932 = true;
        else if (encoding != "utf-8" && encoding != "UTF-8")
            throw BooksUsageError{"--encoding takes utf-8 or cp932: " + encoding};
    }
    return a;
}

int PrintBooks(const TAccountBook* book, const BooksArgs& args) {
    BooksPrint print;
    try {
        // The whole report is built before PrintTable writes, so a refused input leaves standard
        // output empty. Amounts are grouped for text; TSV and CSV get them plain.
        print = PrintOf(book, args, false, args.format == BooksArgs::Format::Text);
    } catch (const EBooksInput& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", SjisToUtf8(e.Message()).c_str());
        return 2;
    }
    PrintTable(print.table, args);
    return 0;
}

BooksPrint BooksPrintOf(const TAccountBook* book, const BooksArgs& args) {
    return PrintOf(book, args, true, true);
}

} // namespace zf
