// zanflor-cli: headless creating, checking, re-saving, dumping and reporting of books.
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "model/Pool.h"
#include "platform/Era.h"
#include "platform/MappedFile.h"
#include "platform/Sjis.h"
#include "report/Statements.h"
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
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace {

using namespace zf;

const char* kUsage = "usage: zanflor-cli new FILE | check FILE | resave IN OUT | dump FILE | "
                     "balance FILE [--tsv]"
                     " | statements BOOK [--tsv] | pdf BOOK OUT.pdf"
                     "\n";

struct CliError {
    std::string utf8;
};

// Through the book files' save: a temporary file beside the target, flushed, renamed over it;
// a failed write leaves the old file intact, and a file another process holds is not written.
void Save(const char* path, const std::string& bytes) {
    BookFile::SaveTo(path, bytes);
}

// The file mapped, not copied: the reader views its bytes while it reads.
MappedFile Map(const char* path) {
    MappedFile file;
    if (!file.Open(path))
        throw CliError{
            std::string(errno == ENOENT || errno == EACCES ? "cannot open " : "cannot read ") +
            path};
    return file;
}

// A damaged file can warn for every record: the first kWarningsShown warnings of a read are
// printed, then how many more there were.
constexpr int kWarningsShown = 100;
int warningsOfRead = 0;

void PrintWarning(const std::string& sjisMessage) {
    if (++warningsOfRead > kWarningsShown)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "warning: %s\n", SjisToUtf8(sjisMessage).c_str());
}

struct WarningCount {
    WarningCount() { warningsOfRead = 0; }
    ~WarningCount() {
        if (warningsOfRead > kWarningsShown)
            std::fprintf(stderr, "warning: 表示しなかった警告が%d件あります\n",
                         warningsOfRead - kWarningsShown);
        warningsOfRead = 0;
    }
};

// A data file carries a resource header; a bare component stream is read as well. A damaged
// file or one that changed while it was read fails, so that nothing reports or keeps a book
// shorter than the file.
TAccountBook* ReadBook(const char* path) {
    MappedFile file = Map(path);
    TAccountBook* book = ReplaceCurrentBook();
    WarningCount count;
    ReadFileStream(file, path, *book, true);
    return book;
}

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

int Check(const char* path) {
    TAccountBook* book = ReadBook(path);
    int subjects = 0, notes = 0;
    CountTree(book, subjects, notes);
    TSlipFolder* folder = SlipFolder(book);
    std::printf("year %d, %d subjects, %d slips, %d allot notes\n", int(book->Year()), subjects,
                folder ? folder->SlipCount() : 0, notes);
    return 0;
}

std::string Number(double d) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

std::string Quoted(const std::string& sjis) {
    std::string out = "'";
    for (char c : SjisToUtf8(sjis))
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string ValueText(const Value& v) {
    switch (v.tag) {
    case ValueTag::Int8:
    case ValueTag::Int16:
    case ValueTag::Int32:
        return std::to_string(v.integer);
    case ValueTag::Extended:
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
    return "?";
}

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
    std::string_view data = file.Bytes();
    ValueReader r(data);
    if (!data.empty() && uint8_t(data[0]) == 0xFF) {
        ResourceHeader h = r.ReadResourceHeader();
        std::printf("resource %s, %u bytes\n", SjisToUtf8(h.name).c_str(), unsigned(h.length));
    }
    do {
        r.ReadSignature();
        ObjectRecord rec = ReadRecord(r);
        DumpRecord(rec, 0);
    } while (!r.AtEnd());
    if (!file.Intact())
        throw CliError{std::string("cannot read ") + path + ": the file changed while it was read"};
    return 0;
}

void BalanceRows(const TAcntSubject* s, int depth, bool tsv,
                 const std::unordered_map<const TAcntSubject*, SubjectFigures>& figures) {
    for (const TAcntSubject* c : s->Children()) {
        if (c->Is<TAllotNote>())
            continue;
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
            if (label.size() < 36)
                label.append(36 - label.size(), ' ');
            std::printf("%s %15s %15s %15s %15s\n", SjisToUtf8(label).c_str(), opening.c_str(),
                        debit.c_str(), credit.c_str(), balance.c_str());
        }
        BalanceRows(c, depth + 1, tsv, figures);
    }
}

int Balance(const char* path, bool tsv) {
    TAccountBook* book = ReadBook(path);
    TAcntLedger* ledger = Ledger(book);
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

// Shift-JIS bytes equal display columns: pads to `width` columns by the byte count.
std::string PadSjis(const std::string& sjis, size_t width, bool right = false) {
    std::string pad(sjis.size() < width ? width - sjis.size() : 0, ' ');
    return SjisToUtf8(right ? pad + sjis : sjis + pad);
}

std::string Trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

// The three statements of the book's year, from the report layer. A missing named subject
// leaves the profit and loss lines out, with its messages on standard error and exit code 1.
int Statements(const char* path, bool tsv) {
    TAccountBook* book = ReadBook(path);
    int rc = 0;
    const std::string title = SettleTitleText(book->Year());

    const BookFigures figures(book);
    PLStatement pl;
    std::vector<std::string> missing = pl.ComputeStatement(book, figures);
    for (const std::string& m : missing) {
        std::fflush(stdout);
        std::fprintf(stderr, "warning: %s\n", SjisToUtf8(m).c_str());
        rc = 1;
    }
    // Computed lines and placed grid rows, by line number.
    std::vector<std::pair<int, StatementRow>> plRows;
    if (missing.empty()) {
        for (const PLLine& l : pl.Lines()) {
            StatementRow r;
            r.caption = l.caption;
            r.amount = l.amount;
            plRows.push_back({l.line, r});
        }
        for (const PLGridInfo& g : PLGrids())
            for (const StatementRow& r : ListRows(FindStatementList(book, g.list), g.rows, figures))
                if (r.subject)
                    plRows.push_back({g.firstLine + r.row, r});
        std::stable_sort(plRows.begin(), plRows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    BalanceSheet bs = BuildBalanceSheet(book, figures);
    const BSTotals& t = bs.totals;
    const std::string leftLabel = BSTotalsLabel(t.OpeningDiffers());
    const std::string rightLabel = BSTotalsLabel(t.ClosingDiffers());
    const std::string incomeCaption = sj("青色申告特別控除前の所得金額");
    DeprecSchedule dp = BuildDeprecSchedule(book, figures);

    if (tsv) {
        std::printf("title\t%s\n", SjisToUtf8(title).c_str());
        for (const auto& [line, r] : plRows)
            std::printf("pl\t%d\t%s\t%s\n", line, SjisToUtf8(r.caption).c_str(),
                        FormatYenGrouped(r.amount).c_str());
        auto sheetRows = [](const char* side, const std::vector<StatementRow>& rows) {
            for (const StatementRow& r : rows)
                if (r.subject)
                    std::printf("bs-%s\t%d\t%s\t%s\t%s\n", side, r.row,
                                SjisToUtf8(r.caption).c_str(), FormatYenGrouped(r.opening).c_str(),
                                FormatYenGrouped(r.amount).c_str());
        };
        sheetRows("assets", bs.left);
        sheetRows("debts", bs.right);
        std::printf("bs-income\t\t%s\t---\t%s\n", SjisToUtf8(incomeCaption).c_str(),
                    FormatYenGrouped(t.income).c_str());
        std::printf("bs-total\tassets\t%s\t%s\t%s\n", SjisToUtf8(leftLabel).c_str(),
                    FormatYenGrouped(t.leftOpening).c_str(),
                    FormatYenGrouped(t.leftClosing).c_str());
        std::printf("bs-total\tdebts\t%s\t%s\t%s\n", SjisToUtf8(rightLabel).c_str(),
                    FormatYenGrouped(t.rightOpening).c_str(),
                    FormatYenGrouped(t.rightClosing).c_str());
        std::printf("bs-state\topening\t%s\n", t.OpeningDiffers() ? "differ" : "agree");
        std::printf("bs-state\tclosing\t%s\n", t.ClosingDiffers() ? "differ" : "agree");
        auto scheduleLine = [](const char* kind, const std::string& key,
                               const std::array<std::string, kDeprecColumns>& text) {
            std::printf("%s\t%s", kind, key.c_str());
            for (const std::string& cell : text)
                std::printf("\t%s", SjisToUtf8(Trimmed(cell)).c_str());
            std::printf("\n");
        };
        std::array<std::string, kDeprecColumns> captions;
        for (int col = 0; col < kDeprecColumns; ++col)
            captions[size_t(col)] = DeprecColumnCaption(col);
        scheduleLine("dp-columns", "", captions);
        for (const DeprecRow& r : dp.rows)
            if (r.subject)
                scheduleLine("dp", std::to_string(r.row), r.text);
        scheduleLine("dp-total", "", dp.totals);
        for (const DeprecRow& r : dp.rows)
            if (!r.error.empty())
                std::printf("dp-error\t%d\t%s\n", r.row, SjisToUtf8(r.error).c_str());
        return rc;
    }

    std::printf("%s\n\n%s\n", SjisToUtf8(title).c_str(), SjisToUtf8(sj("損益計算書")).c_str());
    for (const auto& [line, r] : plRows)
        std::printf("  %2d %s %s\n", line, PadSjis(r.caption, 30).c_str(),
                    FormatAmount(r.amount).c_str());

    std::printf("\n%s%s\n", SjisToUtf8(sj("貸借対照表")).c_str(),
                SjisToUtf8(YearEndText(book->Year())).c_str());
    auto sheetSide = [](const char* heading, const std::vector<StatementRow>& rows) {
        std::printf("%s %s %s\n", PadSjis(sj(heading), 35).c_str(),
                    PadSjis(sj("1月1日期首"), 11, true).c_str(),
                    PadSjis(sj("12月31日期末"), 11, true).c_str());
        for (const StatementRow& r : rows)
            if (r.subject)
                std::printf("  %2d %s %s %s\n", r.row, PadSjis(r.caption, 30).c_str(),
                            FormatAmount(r.opening).c_str(), FormatAmount(r.amount).c_str());
    };
    sheetSide("資産の部", bs.left);
    std::printf("     %s %s %s\n", PadSjis(leftLabel, 30).c_str(),
                FormatAmount(t.leftOpening).c_str(), FormatAmount(t.leftClosing).c_str());
    sheetSide("負債・資本の部", bs.right);
    std::printf("     %s %11s %s\n", PadSjis(incomeCaption, 30).c_str(), "---",
                FormatAmount(t.income).c_str());
    std::printf("     %s %s %s\n", PadSjis(rightLabel, 30).c_str(),
                FormatAmount(t.rightOpening).c_str(), FormatAmount(t.rightClosing).c_str());

    std::printf("\n%s\n", SjisToUtf8(sj("減価償却費の計算")).c_str());
    static const size_t widths[kDeprecColumns] = {20, 6,  6,  11, 11, 6,  3,  6,
                                                  5,  11, 11, 11, 4,  11, 11, 0};
    auto scheduleLine = [](const std::string& key,
                           const std::array<std::string, kDeprecColumns>& text) {
        std::string line = key;
        for (int col = 0; col < kDeprecColumns; ++col) {
            bool left = col == 0 || col == kDeprecColumns - 1;
            line += " " + PadSjis(text[size_t(col)], widths[col], !left);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::printf("%s\n", line.c_str());
    };
    for (const DeprecRow& r : dp.rows)
        if (r.subject)
            scheduleLine((r.row < 10 ? "   " : "  ") + std::to_string(r.row), r.text);
    scheduleLine("    ", dp.totals);
    for (const DeprecRow& r : dp.rows)
        if (!r.error.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "warning: row %d: %s\n", r.row, SjisToUtf8(r.error).c_str());
        }
    return rc;
}

#ifdef ZANFLOR_CLI_PDF_PROGRAM
// The pdf command is the sibling program's, which carries Qt: the same arguments, this process
// replaced by it.
int RunPdfProgram(char** argv) {
    std::string self(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    std::string program;
    if (n > 0 && size_t(n) < self.size()) {
        self.resize(size_t(n));
        program = self.substr(0, self.rfind('/') + 1) + ZANFLOR_CLI_PDF_PROGRAM;
        std::fflush(stdout);
        ::execv(program.c_str(), argv);
    }
    std::fprintf(stderr, "zanflor-cli: cannot start %s: %s\n",
                 program.empty() ? ZANFLOR_CLI_PDF_PROGRAM : program.c_str(), std::strerror(errno));
    return 2;
}
#endif

int Run(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "new" && argc == 3) {
        Save(argv[2], WriteResourceStream(*NewDefaultBook()));
        return 0;
    }
    if (cmd == "check" && argc == 3)
        return Check(argv[2]);
    if (cmd == "resave" && argc == 4) {
        TAccountBook* book = ReadBook(argv[2]);
        Save(argv[3], WriteResourceStream(*book));
        return 0;
    }
    if (cmd == "dump" && argc == 3)
        return Dump(argv[2]);
    if (cmd == "balance" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--tsv") == 0)))
        return Balance(argv[2], argc == 4);
    if (cmd == "statements" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--tsv") == 0)))
        return Statements(argv[2], argc == 4);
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
    InitModel();
    // Warnings of a read go to standard error as they occur.
    SetReadErrorPresenter(PrintWarning);
    int rc = 1;
    try {
        rc = Run(argc, argv);
    } catch (const CliError& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", e.utf8.c_str());
    } catch (const Exception& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", SjisToUtf8(e.Message()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", e.what());
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zanflor-cli: cannot write the output\n");
        rc = 1;
    }
#ifndef ZF_POOL_POISON
    // Everything is said: the book's memory goes with the process, not object by object (which
    // would take longer than the read). A sanitizer build tears down, so that the teardown is
    // checked too.
    std::fflush(stderr);
    std::_Exit(rc);
#endif
    SetReadErrorPresenter(nullptr);
    DoneModel();
    return rc;
}
