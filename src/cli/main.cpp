// zanflor-cli: headless creating, checking, re-saving, dumping and reporting of books.
#include "BooksText.h"
#include "StatementsText.h"
#include "VatText.h"
#include "edit/CarryForward.h"
#include "filing/FilerData.h"
#include "filing/KessanFile.h"
#include "import/ImportPreview.h"
#include "model/AcntCls.h"
#include "model/BookText.h"
#include "model/CorrectionRecord.h"
#include "model/DefaultBook.h"
#include "platform/DateTime.h"
#include "platform/MappedFile.h"
#include "platform/Pool.h"
#include "platform/SharedFile.h"
#include "platform/Sjis.h"
#include "report/History.h"
#include "report/PartnerBalances.h"
#include "report/Withholding.h"
#include "storage/BookFile.h"
#include "storage/BookStream.h"
#include "storage/ValueStream.h"
#ifdef ZANFLOR_CLI_PDF
#include "PdfCommand.h"
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace {

using namespace zf;

// Adjacent literals joined into one string. Run prints it when no command fits both the name and
// the argument count, so a known command with the wrong number of words ends here too. It goes out
// through fputs, not as a printf format.
const char* kUsage =
    "usage: zanflor-cli new [--year N] [--freelance] FILE | check FILE | resave IN OUT | "
    "dump FILE | balance FILE [--tsv]"
    " | statements BOOK [--tsv] | pdf BOOK OUT.pdf | carry BOOK [NEXT.dfm]"
    " | vat BOOK [--method 2wari|3wari|kani|honsoku] [--kubun N] [--tsv]"
    "\n       journal BOOK [--from D] [--to D] | ledger BOOK [--subject NAME]"
    " [--from D] [--to D] | trial BOOK [--month N]  (each [--tsv | --csv"
    " [--encoding cp932]])"
    "\n       search BOOK [--from D] [--to D] [--min N] [--max N] [--partner TEXT]"
    " [--text TEXT] [--subject NAME] [--tsv | --csv]"
    "\n       history BOOK [--tsv]"
    "\n       pdf-books BOOK OUT.pdf [--journal | --ledger | --trial] [--from D]"
    " [--to D] [--subject NAME] [--month N]"
    "\n       import BOOK FILE.csv --account NAME [--rules RULES.tsv] [--encoding cp932|utf-8]"
    " [--columns date=1,text=2,out=3,in=4,balance=5] [--dry-run]"
    "\n       etax BOOK OUT.xtx [--filer FIELD=VALUE ...]"
    "\n       withholding BOOK [--tsv] | balance BOOK --by-partner [--at D] [--tsv]"
    "\n";

// Ends a command with a message that is already UTF-8. main prints it as it is and exits with 1,
// except that the import branch of Run catches it first and answers 2. The model's Exception
// differs: its message is Shift-JIS and needs converting.
struct CliError {
    std::string utf8;
};

// Through the book files' save: a temporary file beside the target, flushed, renamed over it;
// a failed write leaves the old file intact, and a file another process holds is not written.
// A replaced file that could not be kept as a backup, or a checksum file that could not be
// written, is said; the save goes on.
void Save(const char* path, const std::string& bytes) {
    // The two warnings are read from the report once the save is over. They do not touch the exit
    // code, since nothing is returned to the caller.
    const BookFile::SaveReport report = BookFile::SaveTo(path, bytes);
    for (const std::string* warning : {&report.backupFailure, &report.checksumFailure})
        if (!warning->empty())
            std::fprintf(stderr, "warning: %s\n", SjisToUtf8(*warning).c_str());
}

// The file mapped, not copied: the reader views its bytes while it reads.
MappedFile Map(const char* path) {
    MappedFile file;
    if (!file.Open(path))
        throw CliError{
            // errno is the one left by Open, so no other call may come between. A file that does
            // not exist or may not be read says "cannot open"; any other cause says "cannot read".
            std::string(errno == ENOENT || errno == EACCES ? "cannot open " : "cannot read ") +
            path};
    return file;
}

// A damaged file can warn for every record: the first kWarningsShown warnings of a read are
// printed, then how many more there were.
constexpr int kWarningsShown = 100;
// Kept outside the reader because PrintWarning is installed as a callback that receives nothing
// but the message. WarningCount sets it to zero around each book read.
int warningsOfRead = 0;

void PrintWarning(const std::string& sjisMessage) {
    // Counts before it compares, so suppressed warnings are counted as well and the closing line
    // can tell their number. Warning 100 is still printed, warning 101 is the first one held back.
    if (++warningsOfRead > kWarningsShown)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "warning: %s\n", SjisToUtf8(sjisMessage).c_str());
}

// Spans one read: the constructor starts the count, the destructor reports what was held back. As
// a destructor it also runs when the read throws, so a failed read still tells how much it hid.
// With 137 warnings, 100 were printed and the line says 37.
struct WarningCount {
    WarningCount() { warningsOfRead = 0; }
    ~WarningCount() {
        if (warningsOfRead > kWarningsShown)
            std::fprintf(stderr, "warning: 表示しなかった警告が%d件あります\n",
                         warningsOfRead - kWarningsShown);
        warningsOfRead = 0;
    }
};

// Set once a file read did not match its checksum file.
bool checksumMismatch = false;

// The file's hash, when it has a checksum file, on a thread of its own while it is parsed.
std::unique_ptr<ChecksumReader> StartChecksum(const char* path, const MappedFile& file) {
    // A file without an identity gets a null reader, which CompareChecksum and the release step of
    // ReadBook both take as "nothing to compare".
    const std::optional<FileIdentity> identity = IdentityOf(path);
    if (!identity)
        return nullptr;
    // The reader is given a view of the mapped bytes, not a copy. The mapping must therefore
    // outlive it: callers declare the MappedFile first, so that it is destroyed last.
    return std::make_unique<ChecksumReader>(FollowLinks(path), file.Bytes(), *identity);
}

void CompareChecksum(const char* path, ChecksumReader* checksum) {
    // A save's temporary left beside the book is settled when nobody holds the book's lock, so
    // that sha256sum agrees as soon as the book was read.
    if (checksum && checksum->ResultSettlingWhenFree() == ChecksumReader::Outcome::Mismatch) {
        // The flag is set here and in ReadBook and cleared nowhere, so it holds for the rest of
        // the process. An outcome other than Mismatch leaves it alone and prints nothing.
        checksumMismatch = true;
        std::fflush(stdout);
        std::fprintf(stderr, "warning: %s\n", SjisToUtf8(ChecksumMismatchMessage(path)).c_str());
    }
}

// A data file carries a resource header; a bare component stream is read as well. A damaged
// file or one that changed while it was read fails, so that nothing reports or keeps a book
// shorter than the file.
TAccountBook* ReadBook(const char* path) {
    // The order of the locals matters: the mapping comes before the checksum reader that views it.
    // The hash starts before parsing so that both run at once, and is compared after the parse. No
    // caller deletes the returned book.
    MappedFile file = Map(path);
    std::unique_ptr<ChecksumReader> checksum = StartChecksum(path, file);
    TAccountBook* book = ReplaceCurrentBook();
    WarningCount count;
    // What the reader has passed need not stay in memory beside the book it makes (nor the
    // hash).
    ReadFileStream(file, path, *book, true, [&file, &checksum](size_t position) {
        // The slower of the two passes decides what can go. With the parser at byte 8,000,000 and
        // the hash at 5,000,000, the first 5,000,000 bytes are released; without a checksum reader
        // the parser's position alone counts.
        file.Release(checksum ? std::min(position, checksum->HashedUpTo()) : position);
    });
    CompareChecksum(path, checksum.get());
    // A record that disagrees with the slips counts as a checksum mismatch: warned, not resaved.
    if (const RecordReading reading = ReadRecord(book); !reading.Sound()) {
        // Sharing the flag gives this the same effect as a checksum mismatch: check and history
        // exit with 1, while resave, carry and an import that is not a dry run refuse to write.
        // The other commands go on after the warning.
        checksumMismatch = true;
        std::fflush(stdout);
        std::fprintf(stderr, "warning: %s\n", SjisToUtf8(RecordMismatchMessage(reading)).c_str());
    }
    return book;
}

// 伝票の訂正・削除履歴: text columns, or TSV with a header row.
int History(const char* path, bool tsv) {
    // Prints the rows first and answers 1 afterwards if the read found a mismatch, so the history
    // stays readable even for a book whose checksum disagrees.
    const TAccountBook* book = ReadBook(path);
    if (tsv)
        std::fputs("日時\t種別\t伝票No\t伝票日付\t遅延\t前後\t内容\n", stdout);
    for (const HistoryRow& r : HistoryRows(book)) {
        // A slip number of 0 means there is none to show and gives an empty cell.
        const std::string no = r.slipNo ? std::to_string(r.slipNo) : std::string();
        const std::string late = r.late ? SjisToUtf8(sj("遅延")) : std::string();
        // The order is that of the header row: seven cells, from 日時 to 内容. Change both together,
        // or the TSV columns no longer match their captions.
        const std::string fields[] = {
            SjisToUtf8(r.madeAtText), SjisToUtf8(r.kind),   no, r.slipDate, late,
            SjisToUtf8(r.side),       SjisToUtf8(r.content)};
        std::string line;
        for (const std::string& f : fields) {
            // The address test catches an empty first cell. With the cells "" and "x" the line is
            // still empty at the second one, and a test of the line alone would drop the tab and
            // shift every later column left.
            if (!line.empty() || &f != &fields[0])
                line += tsv ? "\t" : "  ";
            line += f;
        }
        std::printf("%s\n", line.c_str());
    }
    return checksumMismatch ? 1 : 0;
}

// Walks the whole component tree depth first and adds to the caller's counters, which must start
// at zero. The component passed in is not counted itself. Notes are tested first, so a note never
// counts as a subject, and the ledger is left out although it passes the subject test. Children of
// every kind are descended into.
void CountTree(const TComponent* c, int& subjects, int& notes) {
    for (int i = 0; i < c->ComponentCount(); ++i) {
        const TComponent* child = c->Components(i);
        if (child->Is<TAllotNote>())
            ++notes;
        else if (child->Is<TAcntSubject>() && !child->Is<TAcntLedger>())
            ++subjects;
        CountTree(child, subjects, notes);
    }
}

// The year of `new --year N`: a calendar year of 1 to 9999, written in decimal digits.
int NewYearArgument(const char* text) {
    int year = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, year);
    // from_chars skips no blanks and takes no plus sign, so " 2024" and "+2024" fail. The ptr test
    // refuses trailing text such as "2024x", ec catches an empty text or a number too large for
    // int, and the range refuses "0" and "-5", which parse correctly.
    if (ec != std::errc() || ptr != end || ptr == text || year < 1 || year > 9999)
        throw CliError{std::string("the year must be a calendar year from 1 to 9999: ") + text};
    return year;
}

// Reads the book, which prints the warnings, then gives the counts as a sign that the tree was
// built. A book without a slip folder reports 0 slips. The exit code is 1 after a mismatch, even
// though the counts were printed.
int Check(const char* path) {
    TAccountBook* book = ReadBook(path);
    int subjects = 0, notes = 0;
    CountTree(book, subjects, notes);
    TSlipFolder* folder = SlipFolder(book);
    std::printf("year %d, %d subjects, %d slips, %d allot notes\n", int(book->Year()), subjects,
                folder ? folder->SlipCount() : 0, notes);
    return checksumMismatch ? 1 : 0;
}

// to_chars writes the shortest text that reads back as the same double, so 0.1 stays "0.1", and it
// ignores the locale. It adds no terminating zero: the string must be built up to res.ptr.
std::string Number(double d) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

// Doubles each quote inside the text: it's becomes 'it''s'. Working byte by byte is correct after
// the conversion, because no byte of a multi-byte UTF-8 character can equal the quote.
std::string Quoted(const std::string& sjis) {
    std::string out = "'";
    for (char c : SjisToUtf8(sjis))
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Gives one value as text, calling itself for the elements of lists and the properties of
// collection items, so nested values come out on one line. Strings are quoted while identifiers
// are not, which keeps the two apart in the dump.
std::string ValueText(const Value& v) {
    switch (v.tag) {
    case ValueTag::Int8:
    case ValueTag::Int16:
    case ValueTag::Int32:
        return std::to_string(v.integer);
    case ValueTag::Extended:
        // The value passes through a double, so digits beyond a double's precision are not shown.
        return Number(ExtendedToDouble(v.extended));
    case ValueTag::String:
    case ValueTag::LString:
        return Quoted(v.bytes);
    case ValueTag::Ident:
        return SjisToUtf8(v.bytes);
    case ValueTag::False:
        return "False";
    case ValueTag::True:
        return "True";
    case ValueTag::Nil:
        return "nil";
    case ValueTag::Binary:
        // Only the size is told; the content of binary data does not appear in a dump.
        return "{" + std::to_string(v.bytes.size()) + " bytes}";
    case ValueTag::Set: {
        std::string out = "[";
        for (size_t i = 0; i < v.set.size(); ++i)
            out += (i ? ", " : "") + SjisToUtf8(v.set[i]);
        return out + "]";
    }
    case ValueTag::List: {
        std::string out = "(";
        for (size_t i = 0; i < v.list.size(); ++i)
            out += (i ? " " : "") + ValueText(v.list[i]);
        return out + ")";
    }
    case ValueTag::Collection: {
        std::string out = "<";
        // Items are separated by a blank, and the index is written only where the item carries
        // one. Two items, the first with index 2, give <item[2](A = 1) item(A = 5)>.
        for (size_t i = 0; i < v.collection.size(); ++i) {
            const CollectionItem& item = v.collection[i];
            out += i ? " item" : "item";
            if (item.index)
                out += "[" + std::to_string(*item.index) + "]";
            out += "(";
            for (size_t k = 0; k < item.props.size(); ++k)
                out += (k ? " " : "") + SjisToUtf8(item.props[k].first) + " = " +
                       ValueText(item.props[k].second);
            out += ")";
        }
        return out + ">";
    }
    case ValueTag::Null:
        break;
    }
    // Reached by Null and by a tag outside the listed cases.
    return "?";
}

// Prints a record's properties, then its children one level deeper, then the closing "end" at its
// own level. Each level indents by two blanks, so a record at depth 2 starts after four and its
// properties after six.
void DumpRecord(const ObjectRecord& rec, int depth) {
    std::string indent(size_t(depth) * 2, ' ');
    std::printf("%sobject %s: %s\n", indent.c_str(), SjisToUtf8(rec.name).c_str(),
                SjisToUtf8(rec.className).c_str());
    for (const auto& [name, value] : rec.props)
        std::printf("%s  %s = %s\n", indent.c_str(), SjisToUtf8(name).c_str(),
                    ValueText(value).c_str());
    for (const ObjectRecord& child : rec.children)
        DumpRecord(child, depth + 1);
    std::printf("%send\n", indent.c_str());
}

// Any stream file: an optional resource header, then one or more streams back to back.
int Dump(const char* path) {
    MappedFile file = Map(path);
    std::unique_ptr<ChecksumReader> checksum = StartChecksum(path, file);
    std::string_view data = file.Bytes();
    // The reader works on the mapped bytes directly, so the mapping has to stay until the last
    // record is printed.
    ValueReader r(data);
    // The first byte decides whether a resource header is there. The cast is needed where char is
    // signed: without it the byte 0xFF would be -1 and never equal 0xFF. The empty test guards
    // data[0].
    if (!data.empty() && uint8_t(data[0]) == 0xFF) {
        ResourceHeader h = r.ReadResourceHeader();
        std::printf("resource %s, %u bytes\n", SjisToUtf8(h.name).c_str(), unsigned(h.length));
    }
    // The body runs at least once, so an empty file reaches ReadSignature instead of passing as a
    // dump of nothing. Each stream is read and printed before the next, so only one record tree is
    // held at a time.
    do {
        r.ReadSignature();
        ObjectRecord rec = ReadRecord(r);
        DumpRecord(rec, 0);
    } while (!r.AtEnd());
    // Tested after the last read, because the mapped bytes can change at any moment before it.
    // What was printed by then stays on standard output; the exception turns the exit code to 1.
    if (!file.Intact())
        throw CliError{std::string("cannot read ") + path + ": the file changed while it was read"};
    // A mismatch is only warned about here: the dump still answers 0, unlike check.
    CompareChecksum(path, checksum.get());
    return 0;
}

// Prints the children of s in tree order, each one before its own children. The figures were
// computed beforehand and are looked up by pointer, so the map must come from the same tree. The
// subject passed in gets no row itself, which leaves the ledger out and puts its direct children
// at depth 0.
void BalanceRows(const TAcntSubject* s, int depth, bool tsv,
                 const std::unordered_map<const TAcntSubject*, SubjectFigures>& figures) {
    for (const TAcntSubject* c : s->Children()) {
        if (c->Is<TAllotNote>())
            continue;
        // at() throws when a subject has no entry, which ends the command through main's last
        // handler instead of printing a row of zeros.
        const SubjectFigures& f = figures.at(c);
        std::string opening = FormatYenGrouped(f.opening);
        std::string debit = FormatYenGrouped(f.debit);
        std::string credit = FormatYenGrouped(f.credit);
        std::string balance = FormatYenGrouped(f.balance);
        if (tsv) {
            std::printf("%d\t%s\t%s\t%s\t%s\t%s\t%s\n", depth, SjisToUtf8(c->SubjectName()).c_str(),
                        SjisToUtf8(c->Code()).c_str(), opening.c_str(), debit.c_str(),
                        credit.c_str(), balance.c_str());
        } else {
            // Shift-JIS bytes equal display columns, so the name is padded by its byte count.
            std::string label = std::string(size_t(depth) * 2, ' ') + c->SubjectName();
            if (!c->Code().empty())
                label += " " + c->Code();
            // A longer label is not cut; it pushes the figures to the right. At depth 1 a name of
            // 4 bytes with the code "101" takes 2 + 4 + 1 + 3 = 10, so 26 blanks follow.
            if (label.size() < 36)
                label.append(36 - label.size(), ' ');
            // The conversion comes after the padding: in UTF-8 a kanji takes three bytes or more
            // for its two columns, and the byte count would no longer give the width.
            std::printf("%s %15s %15s %15s %15s\n", SjisToUtf8(label).c_str(), opening.c_str(),
                        debit.c_str(), credit.c_str(), balance.c_str());
        }
        BalanceRows(c, depth + 1, tsv, figures);
    }
}

// 支払者ごとの収入金額と源泉徴収税額: one row per payer, then the total.
int Withholding(const char* path, bool tsv) {
    TAccountBook* book = ReadBook(path);
    const WithholdingList list = BuildWithholdingList(book);
    // One printer for headings, payers and total. The text form reads cells 0 to 6, so every row
    // passed in must have at least seven; the TSV form takes any number.
    auto print = [tsv](const std::vector<std::string>& cells) {
        if (tsv) {
            std::string line;
            for (size_t i = 0; i < cells.size(); ++i)
                line += (i ? "\t" : "") + SjisToUtf8(cells[i]);
            std::printf("%s\n", line.c_str());
            return;
        }
        // Shift-JIS bytes equal display columns: the payer and the address padded by bytes.
        std::string payer = cells[0], address = cells[1];
        // Taking the larger of both sizes means resize can only add blanks, never cut a long name
        // in the middle of a double-byte character.
        payer.resize(std::max<size_t>(payer.size(), 24), ' ');
        address.resize(std::max<size_t>(address.size(), 24), ' ');
        std::printf("%s %s %15s %15s %15s %15s %s\n", SjisToUtf8(payer).c_str(),
                    SjisToUtf8(address).c_str(), SjisToUtf8(cells[2]).c_str(),
                    SjisToUtf8(cells[3]).c_str(), SjisToUtf8(cells[4]).c_str(),
                    SjisToUtf8(cells[5]).c_str(), SjisToUtf8(cells[6]).c_str());
    };
    // Headings appear in the TSV form only, while the total row is printed in both, so a program
    // reading the TSV has to expect it as the last line.
    if (tsv)
        print(WithholdingHeadings());
    for (const PayerRow& row : list.rows)
        print(WithholdingTexts(row));
    print(WithholdingTotalTexts(list));
    return 0;
}

// 売掛金, 買掛金, 未払金 by partner at a date (the book's last day by default): each partner's
// balance, then its unpaid entries.
int BalanceByPartner(const char* path, const char* at, bool tsv) {
    TAccountBook* book = ReadBook(path);
    // A book without an end date falls back to 31 December of its year. The value of --at, when
    // given, replaces either.
    TDateTime date = book->EndDate() > 0 ? book->EndDate() : EncodeDate(book->Year(), 12, 31);
    if (at) {
        try {
            // The argument arrives as UTF-8 and is converted before it is parsed. A date that
            // cannot be used is rethrown with the option and the typed text in front, so the
            // message shows what to correct.
            date = ToBookDate(book, Utf8ToSjis(at));
        } catch (const Exception& e) {
            throw CliError{std::string("--at ") + at + ": " + SjisToUtf8(e.Message())};
        }
    }
    // Entries without a partner are shown under a caption of their own instead of a blank name.
    auto name = [](const std::string& partner) {
        return SjisToUtf8(partner.empty() ? sj("（取引先なし）") : partner);
    };
    if (tsv)
        std::printf("subject\tpartner\tbalance\tdate\tslip\tsummary\tamount\topen\n");
    for (const SubjectPartners& s : BuildPartnerBalances(book, date)) {
        const std::string subject = SjisToUtf8(s.subject->SubjectName());
        if (!tsv)
            std::printf("%s %s\n", subject.c_str(), FormatYenGrouped(s.balance).c_str());
        for (const PartnerBalance& p : s.partners) {
            const std::string balance = FormatYenGrouped(p.balance);
            // Both kinds of TSV row fill the same eight columns. A partner's row has its balance
            // and then five empty cells; an open item's row leaves the balance empty and fills the
            // five from date to open. The balance column can thus be summed without counting the
            // items.
            if (tsv)
                std::printf("%s\t%s\t%s\t\t\t\t\t\n", subject.c_str(), name(p.partner).c_str(),
                            balance.c_str());
            else
                std::printf("  %s %s\n", name(p.partner).c_str(), balance.c_str());
            for (const OpenItem& item : p.unpaid) {
                int y = 0, m = 0, d = 0;
                DecodeDate(item.date, y, m, d);
                char dayText[16];
                std::snprintf(dayText, sizeof dayText, "%04d/%02d/%02d", y, m, d);
                // An item without a slip comes from the opening balance: it shows 期首 in place of
                // its date and leaves number and summary empty.
                const std::string day = item.slip ? dayText : SjisToUtf8(sj("期首"));
                const std::string no = item.slip ? std::to_string(item.slip->SlipNo()) : "";
                const std::string summary = item.slip ? SjisToUtf8(item.slip->Summary()) : "";
                const std::string amount = FormatYenGrouped(item.amount);
                const std::string open = FormatYenGrouped(item.open);
                // The two forms order the amounts differently: TSV has the amount and then what is
                // open, the text line has the open part first and the amount in parentheses.
                if (tsv)
                    std::printf("%s\t%s\t\t%s\t%s\t%s\t%s\t%s\n", subject.c_str(),
                                name(p.partner).c_str(), day.c_str(), no.c_str(), summary.c_str(),
                                amount.c_str(), open.c_str());
                else
                    std::printf("    %s %5s %s %s (%s)\n", day.c_str(), no.c_str(), summary.c_str(),
                                open.c_str(), amount.c_str());
            }
        }
    }
    return 0;
}

int Balance(const char* path, bool tsv) {
    TAccountBook* book = ReadBook(path);
    TAcntLedger* ledger = Ledger(book);
    // BalanceRows and FiguresBelow both need the ledger, so a book without one ends here, before
    // any heading is printed.
    if (!ledger)
        throw CliError{std::string("no ledger in ") + path};
    if (tsv)
        std::printf("depth\tname\tcode\topening\tdebit\tcredit\tbalance\n");
    else
        std::printf("%-36s %15s %15s %15s %15s\n", "subject", "opening", "debit", "credit",
                    "balance");
    // Every subject's figures in one walk of the notes, then the lines in tree order.
    BalanceRows(ledger, 0, tsv, ledger->FiguresBelow());
    return 0;
}

// The three statements of the book's year as text.
int Statements(const char* path, bool tsv) {
    return PrintStatements(ReadBook(path), tsv);
}

// vat BOOK [--method M] [--kubun N] [--tsv]: the options in any order, each once.
int Vat(int argc, char** argv) {
    // Scans from the fourth word; argv[2] is taken as the book whatever it looks like. A repeated
    // option, an unknown one or an option lacking its value falls to the usage text with exit 2,
    // before the book is read.
    std::string method, kubun;
    bool tsv = false, hasMethod = false, hasKubun = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tsv" && !tsv) {
            tsv = true;
        } else if (a == "--method" && i + 1 < argc && !hasMethod) {
            method = argv[++i];
            hasMethod = true;
        } else if (a == "--kubun" && i + 1 < argc && !hasKubun) {
            kubun = argv[++i];
            hasKubun = true;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // PrintVat takes an empty string as "use the book's settings", so an explicitly empty value,
    // as in --method "", is refused here. Otherwise it would be silently treated as if the option
    // were absent.
    if ((hasMethod && method.empty()) || (hasKubun && kubun.empty())) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Whether the two values are valid is decided in PrintVat, which means after the book has been
    // read.
    return PrintVat(ReadBook(argv[2]), method, kubun, tsv);
}

// The next year's book from this year's; NEXT must not exist (so it is never BOOK either).
// Without NEXT, the name the program offers: BOOK's stem with the next year.
int Carry(const char* path, const char* nextArg) {
    // Without NEXT the book is needed at once, because its year makes the file name. With NEXT the
    // read waits until the target has passed its checks, so a wrong target fails before a possibly
    // long read.
    TAccountBook* book = nextArg ? nullptr : ReadBook(path);
    const std::string nextName = nextArg ? nextArg : NextYearFileName(path, book->Year());
    const char* next = nextName.c_str();
    const std::optional<FileIdentity> bookId = IdentityOf(path);
    const std::optional<FileIdentity> nextId = IdentityOf(next);
    // Device and inode are compared, not the paths, so another spelling or a hard link of the book
    // is recognised. This precedes the test for an existing file, which would refuse it too but
    // with a less exact message.
    if (bookId && nextId && bookId->device == nextId->device && bookId->inode == nextId->inode)
        throw CliError{std::string(next) + " is the book itself"};
    if (FileExists(next) || nextId)
        throw CliError{std::string(next) + " exists already"};
    // Only the case with NEXT still lacks the book here; reading it twice would repeat its
    // warnings.
    if (!book)
        book = ReadBook(path);
    if (checksumMismatch)
        throw CliError{std::string(path) + " changed since its last save: nothing carried"};
    std::vector<std::string> leftOff;
    // The stream is complete before Save is entered, so an error while building it leaves no file
    // behind. The same call fills leftOff, which is reported once the file is written.
    Save(next, CarryForwardStream(book, &leftOff));
    std::printf("year %d carried to %s\n", int(book->Year()) + 1, next);
    for (const std::string& name : leftOff)
        std::printf("%s: expensed in full in %d, left off the %d depreciation schedule\n",
                    SjisToUtf8(name).c_str(), int(book->Year()), int(book->Year()) + 1);
    return 0;
}

void EtaxHelp() {
    std::printf("usage: zanflor-cli etax BOOK OUT.xtx [--filer FIELD=VALUE ...]\n"
                "Writes the e-Tax data (.xtx) of the book's 所得税青色申告決算書(一般用), to be "
                "read into e-Taxソフト(WEB版) with 「作成済みデータの利用」, signed and sent "
                "there.\n"
                "--filer gives or replaces the filer's data for this file; the book is not "
                "changed. Fields:\n");
    // The names are taken from the filing code's own table, so the help lists a field as soon as
    // it is added there.
    for (const filing::FilerFieldName& f : filing::FilerFieldNames())
        std::printf("  %s\t%s\n", f.name, f.help);
    std::printf("Exit 1 with the reasons when the book cannot be written as e-Tax data.\n");
}

// The book's 決算書 as e-Tax data; the filer's data of --filer for this file only.
int Etax(int argc, char** argv) {
    const char* path = argv[2];
    const char* out = argv[3];
    std::vector<std::pair<std::string, std::string>> fields;
    // All options are taken apart before the book is read, so a typing error is reported at once.
    // Whether a field exists is known only later, from SetFilerField.
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--filer") != 0 || i + 1 >= argc)
            throw CliError{std::string("etax: unknown option ") + argv[i] + " (see etax --help)"};
        const std::string pair = argv[++i];
        // Splits at the first equals sign, so the value may contain more of them: A=b=c gives the
        // field A and the value b=c. An empty value, as in A=, is passed on as such.
        const size_t eq = pair.find('=');
        if (eq == std::string::npos)
            throw CliError{"etax: --filer takes FIELD=VALUE: " + pair};
        fields.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    TAccountBook* book = ReadBook(path);
    // The options change this input only. Nothing on this path saves the book, so its stored filer
    // data stays as it was.
    filing::KessanInput input = filing::KessanFromReport(book);
    for (const auto& [field, value] : fields) {
        std::string error;
        if (!filing::SetFilerField(input.filer, field, value, error))
            throw CliError{error};
    }
    const filing::KessanXml written = filing::WriteKessanXml(input);
    // What was printed so far goes out before the notes, which take the unbuffered way through
    // standard error.
    std::fflush(stdout);
    for (const std::string& n : written.notes)
        std::fprintf(stderr, "note: %s\n", SjisToUtf8(n).c_str());
    // With refusals the reasons are listed and the output file is not touched.
    if (!written.Written()) {
        std::fprintf(stderr, "zanflor-cli: %s は書き出しません:\n", out);
        for (const std::string& r : written.refusals)
            std::fprintf(stderr, "  %s\n", SjisToUtf8(r).c_str());
        return 1;
    }
    // Success is an empty string; any other text is the reason and ends the command with 1, before
    // the file name is printed.
    const std::string error = filing::WriteTextFile(out, written.xml);
    if (!error.empty())
        throw CliError{error};
    std::printf("%s\n", out);
    for (const std::string& line : filing::KessanSummary(written, input))
        std::printf("%s\n", line.c_str());
    return 0;
}

#ifdef ZANFLOR_CLI_PDF_PROGRAM
// The pdf command is the sibling program's, which carries Qt: the same arguments, this process
// replaced by it.
int RunPdfProgram(char** argv) {
    // Looks for the sibling in the directory of the running executable, independent of the working
    // directory and the search path. On success this function does not return. The arguments go
    // over unchanged, so the sibling parses them and reads the book itself; callers must not read
    // it before.
    std::string self(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    std::string program;
    // readlink adds no terminating zero and cuts a long path without an error. A result that fills
    // the whole buffer may be cut and is therefore not used.
    if (n > 0 && size_t(n) < self.size()) {
        self.resize(size_t(n));
        // rfind('/') + 1 keeps the slash: from /usr/bin/zanflor-cli it takes /usr/bin/ and appends
        // the program's name.
        program = self.substr(0, self.rfind('/') + 1) + ZANFLOR_CLI_PDF_PROGRAM;
        // execv discards the stdio buffers of this process, so pending output has to be written
        // before it.
        std::fflush(stdout);
        ::execv(program.c_str(), argv);
    }
    std::fprintf(stderr, "zanflor-cli: cannot start %s: %s\n",
                 program.empty() ? ZANFLOR_CLI_PDF_PROGRAM : program.c_str(), std::strerror(errno));
    return 2;
}
#endif

// import's input that cannot be used (exit 2), unlike rows that cannot be stored (exit 1).
struct ImportInputError {
    std::string utf8;
};

std::string ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ImportInputError{std::string("cannot open ") + path};
    std::ostringstream bytes;
    // An empty file inserts nothing, which sets the fail bit of `bytes`. That state is not tested,
    // so an empty file gives an empty string and no error.
    bytes << in.rdbuf();
    if (in.bad())
        throw ImportInputError{std::string("cannot read ") + path};
    return bytes.str();
}

std::string SlashDate(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", y, m, day);
    return text;
}

// The arguments of import as parsed. A null pointer means "not given yet", which is also how the
// parser notices a repetition. The pointers refer to argv and are not owned.
struct ImportArgs {
    const char* book = nullptr;
    const char* file = nullptr;
    const char* account = nullptr;
    const char* rules = nullptr;
    StatementOptions options;
    bool dryRun = false;
};

std::optional<ImportArgs> ParseImportArgs(int argc, char** argv) {
    ImportArgs a;
    bool encoding = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that is the last word has no value, matches none of the valued branches and,
        // since it begins with a dash, ends in the refusal at the bottom.
        const bool valued = i + 1 < argc;
        if (arg == "--account" && valued && !a.account) {
            a.account = argv[++i];
        } else if (arg == "--rules" && valued && !a.rules) {
            a.rules = argv[++i];
        } else if (arg == "--encoding" && valued && !encoding) {
            const std::string e = argv[++i];
            if (e != "cp932" && e != "utf-8")
                return std::nullopt;
            a.options.encoding = e == "cp932" ? StatementEncoding::Cp932 : StatementEncoding::Utf8;
            encoding = true;
        } else if (arg == "--columns" && valued && !a.options.columns) {
            // The unreadable column list is refused at once; if it were left empty here, the
            // missing option and the wrong one would look the same to the import.
            a.options.columns = ParseColumnsOption(argv[++i]);
            if (!a.options.columns)
                return std::nullopt;
        } else if (arg == "--dry-run" && !a.dryRun) {
            a.dryRun = true;
        } else if (arg[0] != '-' && !a.book) {
            // Bare words are taken in order, the first as the book and the second as the
            // statement; a third is refused. Options may stand between them.
            a.book = argv[i];
        } else if (arg[0] != '-' && !a.file) {
            a.file = argv[i];
        } else {
            return std::nullopt;
        }
    }
    // The account has no default. Without it, or without either file, the caller falls through to
    // the usage text.
    if (!a.book || !a.file || !a.account)
        return std::nullopt;
    return a;
}

// `stored` tells whether this run has stored slips: the same New row reads "stored" after a real
// import and "new" after a dry run or a refused one.
const char* OutcomeText(RowState state, bool stored) {
    switch (state) {
    case RowState::New:
        return stored ? "stored" : "new";
    case RowState::Duplicate:
        return "duplicate";
    case RowState::NoSubject:
        return "no rule";
    case RowState::Unreadable:
        return "unreadable";
    }
    return "";
}

// A statement's rows into the book as slips on the account: each row's outcome, a summary line,
// and the book saved once every row not a duplicate can be stored.
int Import(const ImportArgs& a) {
    // The statement and the rules file are read before the book, so a wrong path or a faulty rule
    // is reported without waiting for the book.
    const std::string csv = ReadWholeFile(a.file);
    std::optional<std::vector<ImportRule>> rules;
    if (a.rules) {
        try {
            rules = ParseRules(RulesFileText(ReadWholeFile(a.rules)));
        } catch (const EImportRulesError& e) {
            throw ImportInputError{std::string(a.rules) + ": " + SjisToUtf8(e.Message())};
        }
    }
    TAccountBook* book = ReadBook(a.book);
    // A dry run goes on after a mismatch, since it writes nothing. A real import would save the
    // book again and give the changed content a fresh checksum.
    if (checksumMismatch && !a.dryRun)
        throw ImportInputError{std::string(a.book) +
                               " changed since its last save: nothing imported"};
    const TAcntLedger* ledger = Ledger(book);
    const std::string accountName = Utf8ToSjis(a.account);
    TAcntSubject* account = ledger ? FindSubject(ledger, accountName) : nullptr;
    // The name comes first; only when no subject has it is the argument tried as a code. A book
    // without a ledger leaves the account null and is refused below, as is an argument that finds
    // the ledger itself.
    if (!account && ledger)
        account = FindSubjectByCode(ledger, a.account);
    if (!account || account == ledger)
        throw ImportInputError{std::string("no subject ") + a.account + " in " + a.book};
    // A rules file replaces the book's own rules altogether; the two are not merged. Either set
    // must then pass the check against the book's subjects.
    if (!rules)
        rules = BookRules(book);
    if (const std::string refused = CheckRuleSubjects(book, *rules); !refused.empty())
        throw ImportInputError{SjisToUtf8(refused)};
    StatementOptions options = a.options;
    // The year is known only now that the book is read, so it goes into a copy; the parsed
    // arguments stay unchanged.
    options.yearOfMonthDay = book->Year();
    Statement statement;
    try {
        statement = ReadStatement(csv, options);
    } catch (const EStatementError& e) {
        throw ImportInputError{std::string(a.file) + ": " + SjisToUtf8(e.Message())};
    }
    // The rules are moved into the preview and must not be used after this line.
    const ImportPreview preview = BuildImportPreview(book, statement, account, std::move(*rules));

    std::vector<int> failed;
    for (const ImportRow& row : preview.rows)
        if (row.State() == RowState::NoSubject || row.State() == RowState::Unreadable)
            failed.push_back(row.source.line);
    StoredRows stored;
    // All or nothing: a single row without a rule, or one that cannot be read, keeps the others
    // out as well. Of ten rows with nine new and one failing, none is stored.
    if (failed.empty() && !a.dryRun) {
        stored = StoreImport(book, preview);
        // When every row is a duplicate nothing was stored, and the file is left as it is instead
        // of being rewritten with the same content.
        if (stored.count > 0)
            Save(a.book, WriteResourceStream(*book));
    }
    // The rows are reported after the save, so "stored" is printed only once the file is written.
    // If Save throws, no row claims to be stored.
    for (const ImportRow& row : preview.rows) {
        const RowState state = row.State();
        std::string line = std::to_string(row.source.line) + "\t";
        // A source row that could not be read gets an empty date and an empty amount, so the
        // outcome stays in the fourth column either way.
        if (row.source.readable)
            line += SlashDate(row.source.date) + "\t" + FormatYenGrouped(row.source.amount);
        else
            line += "\t";
        line += std::string("\t") + OutcomeText(state, stored.count > 0) + "\t";
        if (state == RowState::Unreadable)
            line += SjisToUtf8(row.problem.empty() ? row.source.reason : row.problem);
        else
            line += SjisToUtf8(row.subject + "\t" + row.summary);
        std::printf("%s\n", line.c_str());
    }
    std::printf("%zu rows: %d %s, %d duplicate, %d no rule, %d unreadable\n", preview.rows.size(),
                preview.Count(RowState::New), stored.count > 0 ? "stored" : "new",
                preview.Count(RowState::Duplicate), preview.Count(RowState::NoSubject),
                preview.Count(RowState::Unreadable));
    if (preview.balance)
        std::printf("balance on %s: statement %s, book %s, difference %s\n",
                    SlashDate(preview.balance->date).c_str(),
                    FormatYenGrouped(preview.balance->statement).c_str(),
                    FormatYenGrouped(preview.balance->book).c_str(),
                    FormatYenGrouped(preview.balance->Difference()).c_str());
    // Reached in a dry run too: it answers 1 for rows that could not be stored, so a script can
    // test a statement before importing it.
    if (!failed.empty()) {
        std::string lines;
        for (int n : failed)
            lines += (lines.empty() ? "" : ", ") + std::to_string(n);
        std::fflush(stdout);
        std::fprintf(stderr, "zanflor-cli: nothing written: %zu rows cannot be stored (lines %s)\n",
                     failed.size(), lines.c_str());
        return 1;
    }
    if (a.dryRun)
        std::printf("dry run: nothing written\n");
    else if (stored.count > 0)
        std::printf("import %d: %d slips stored in %s\n", int(stored.importNo), stored.count,
                    a.book);
    else
        std::printf("nothing to store\n");
    return 0;
}

// Tries the commands in turn, each by name and argument count. A branch that does not fit returns
// nothing, so control runs on to the usage text and exit 2 at the end. Other codes come from the
// command itself or, for exceptions not caught here, from main.
int Run(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "new") {
        // [--year N] [--freelance] FILE, options in any order; without --year, today's year.
        const char* file = nullptr;
        const char* year = nullptr;
        bool freelance = false, usable = true;
        for (int i = 2; i < argc && usable; ++i) {
            // A --year without a value or given twice matches no branch: it starts with a dash, so
            // it cannot be the file either, and the usage text follows.
            if (std::strcmp(argv[i], "--year") == 0 && i + 1 < argc && !year)
                year = argv[++i];
            else if (std::strcmp(argv[i], "--freelance") == 0 && !freelance)
                freelance = true;
            else if (!file && argv[i][0] != '-')
                file = argv[i];
            else
                usable = false;
        }
        if (usable && file) {
            const ChartKind chart = freelance ? ChartKind::Freelance : ChartKind::Standard;
            // A typed year is checked by NewYearArgument, which throws before anything is written.
            const int y = year ? NewYearArgument(year) : NewBookYear();
            Save(file, WriteResourceStream(*NewDefaultBook(y, chart)));
            return 0;
        }
    }
    if (cmd == "check" && argc == 3)
        return Check(argv[2]);
    if (cmd == "resave" && argc == 4) {
        TAccountBook* book = ReadBook(argv[2]);
        // Written again, a changed or damaged book would carry a fresh checksum and pass as saved.
        if (checksumMismatch)
            throw CliError{std::string(argv[3]) + " は書き込みません（" + argv[2] +
                           " がチェックサムと一致しません）"};
        Save(argv[3], WriteResourceStream(*book));
        return 0;
    }
    if (cmd == "dump" && argc == 3)
        return Dump(argv[2]);
    if (cmd == "withholding" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--tsv") == 0)))
        return Withholding(argv[2], argc == 4);
    if (cmd == "balance" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--tsv") == 0)))
        return Balance(argv[2], argc == 4);
    // Takes what the plain balance above did not. --by-partner is required here, so --at without
    // it leads to the usage text. Options may be repeated; the last --at counts.
    if (cmd == "balance" && argc >= 4) {
        bool byPartner = false, tsv = false, known = true;
        const char* at = nullptr;
        for (int i = 3; i < argc && known; ++i) {
            if (std::strcmp(argv[i], "--by-partner") == 0)
                byPartner = true;
            else if (std::strcmp(argv[i], "--tsv") == 0)
                tsv = true;
            else if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc)
                at = argv[++i];
            else
                known = false;
        }
        if (known && byPartner)
            return BalanceByPartner(argv[2], at, tsv);
    }
    if (cmd == "statements" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--tsv") == 0)))
        return Statements(argv[2], argc == 4);
    if (cmd == "history" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--tsv") == 0)))
        return History(argv[2], argc == 4);
    if (cmd == "import") {
        // Arguments that cannot be parsed give an empty result and fall through to the usage text.
        const std::optional<ImportArgs> args = ParseImportArgs(argc, argv);
        if (args) {
            try {
                return Import(*args);
            } catch (const ImportInputError& e) {
                std::fprintf(stderr, "zanflor-cli: %s\n", e.utf8.c_str());
                return 2;
            } catch (const CliError& e) { // the book cannot be read
                std::fprintf(stderr, "zanflor-cli: %s\n", e.utf8.c_str());
                return 2;
            }
        }
    }
    if (cmd == "carry" && (argc == 3 || argc == 4))
        return Carry(argv[2], argc == 4 ? argv[3] : nullptr);
    // The help has a single word after etax, so it must be recognised before the real command,
    // which needs at least BOOK and OUT.
    if (cmd == "etax" && argc == 3 &&
        (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
        EtaxHelp();
        return 0;
    }
    if (cmd == "etax" && argc >= 4)
        return Etax(argc, argv);
    if (IsBooksCommand(cmd)) {
        BooksArgs args;
        try {
            // Parsed before the book is read, so a usage error costs no read. It prints its own
            // message first and then the whole usage text.
            args = ParseBooksArgs(argc, argv);
        } catch (const BooksUsageError& e) {
            std::fprintf(stderr, "zanflor-cli: %s\n", e.utf8.c_str());
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (cmd == "pdf-books") {
#if defined(ZANFLOR_CLI_PDF)
            return WriteBooksPdfFile(argc, argv, ReadBook(args.book.c_str()), args);
#elif defined(ZANFLOR_CLI_PDF_PROGRAM)
            // The arguments parsed above serve only to refuse errors early in this build; the
            // sibling receives the words as typed.
            return RunPdfProgram(argv);
#else
            std::fputs("zanflor-cli: pdf-books needs the build with the windows (ZANFLOR_GUI=ON)\n",
                       stderr);
            return 2;
#endif
        }
        return PrintBooks(ReadBook(args.book.c_str()), args);
    }
    if (cmd == "vat" && argc >= 3)
        return Vat(argc, argv);
    if (cmd == "pdf" && argc == 4) {
#if defined(ZANFLOR_CLI_PDF)
        return WriteStatementsPdfFile(argc, argv, ReadBook(argv[2]), argv[3]);
#elif defined(ZANFLOR_CLI_PDF_PROGRAM)
        return RunPdfProgram(argv);
#else
        std::fputs("zanflor-cli: pdf needs the build with the windows (ZANFLOR_GUI=ON)\n", stderr);
        return 2;
#endif
    }
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string pinError;
    // Comes first, so that a bad setting is refused before the model is set up or any command can
    // ask for today's date.
    if (!PinTodayFromEnvironment(pinError)) {
        std::fprintf(stderr, "zanflor-cli: %s\n", pinError.c_str());
        return 2;
    }
    ConfigureProcessHeap();
    InitModel();
    // Warnings of a read go to standard error as they occur.
    SetReadErrorPresenter(PrintWarning);
    // Starts as a failure: each handler below only prints its message and leaves this value, so an
    // exception ends with 1.
    int rc = 1;
    try {
        rc = Run(argc, argv);
    } catch (const CliError& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", e.utf8.c_str());
    } catch (const Exception& e) {
        // The model's messages are Shift-JIS and are converted; the text of CliError above is
        // UTF-8 already.
        std::fprintf(stderr, "zanflor-cli: %s\n", SjisToUtf8(e.Message()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", e.what());
    }
    // Buffered output may fail only when it is flushed, for example on a full disk. Without this
    // test a cut report would still exit with 0. The failure replaces whatever code the command
    // gave.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zanflor-cli: cannot write the output\n");
        rc = 1;
    }
#ifndef ZF_POOL_POISON
    // Everything is said: the book's memory goes with the process, not object by object (which
    // would take longer than the read). A sanitizer build tears down, so that the teardown is
    // checked too.
    std::fflush(stderr);
    // _Exit runs no destructors and need not flush stdio, so both streams have to be flushed
    // before it.
    std::_Exit(rc);
#endif
    // The presenter is removed before the model is taken down, so the teardown cannot call into
    // it.
    SetReadErrorPresenter(nullptr);
    DoneModel();
    return rc;
}
