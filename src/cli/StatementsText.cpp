#include "StatementsText.h"

#include "model/AcntCls.h"
#include "platform/Era.h"
#include "platform/Sjis.h"
#include "report/Statements.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace zf {

namespace {

// Shift-JIS bytes equal display columns: pads to `width` columns by the byte count.
std::string PadSjis(const std::string& sjis, size_t width, bool right = false) {
    std::string pad(sjis.size() < width ? width - sjis.size() : 0, ' ');
    return SjisToUtf8(right ? pad + sjis : sjis + pad);
}

std::string Trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

} // namespace

int PrintStatements(const TAccountBook* book, bool tsv) {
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
    if (missing.empty())
        for (const std::string& w : pl.Warnings()) {
            std::fflush(stdout);
            std::fprintf(stderr, "warning: %s\n", SjisToUtf8(w).c_str());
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
    // The deduction's choice and a loss year, for the years whose law offers a choice.
    const YearDeduction& deduction = pl.Deduction();
    const std::string deductionNote = missing.empty() ? DeductionNote(deduction) : std::string();
    const bool lossYear = missing.empty() && pl.Amount(43) < Currency();

    if (tsv) {
        std::printf("title\t%s\n", SjisToUtf8(title).c_str());
        for (const auto& [line, r] : plRows)
            std::printf("pl\t%d\t%s\t%s\n", line, SjisToUtf8(r.caption).c_str(),
                        FormatYenGrouped(r.amount).c_str());
        if (!deductionNote.empty())
            std::printf("pl-deduction\t%s\t%s\t%s\t%s\t%s\n",
                        deduction.chosen ? "chosen" : "not-chosen",
                        FormatYenGrouped(deduction.cap).c_str(),
                        SjisToUtf8(deduction.label).c_str(), FormatYenGrouped(deduction.eTax).c_str(),
                        FormatYenGrouped(deduction.electronic).c_str());
        if (lossYear)
            std::printf("pl-loss\t%s\n", FormatYenGrouped(pl.Amount(45)).c_str());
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
        for (const DeprecRow& r : dp.rows)
            if (!r.notice.empty())
                std::printf("dp-note\t%d\t%s\n", r.row, SjisToUtf8(r.notice).c_str());
        return rc;
    }

    std::printf("%s\n\n%s\n", SjisToUtf8(title).c_str(), SjisToUtf8(sj("損益計算書")).c_str());
    for (const auto& [line, r] : plRows)
        std::printf("  %2d %s %s\n", line, PadSjis(r.caption, 30).c_str(),
                    FormatAmount(r.amount).c_str());
    if (!deductionNote.empty())
        std::printf("     %s\n", SjisToUtf8(deductionNote).c_str());
    if (lossYear)
        std::printf("     %s%s%s\n", SjisToUtf8(sj("損失の年：青色申告特別控除はなく，所得金額は ")).c_str(),
                    FormatYenGrouped(pl.Amount(45)).c_str(), SjisToUtf8(sj("円")).c_str());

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

} // namespace zf
