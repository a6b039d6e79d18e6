/*
 * Prints the yearly statements of a book, either as aligned text for reading or as tab-separated
 * lines whose first field names the kind of line. PrintStatements computes one Settlement, stops
 * with exit code 1 if its figures are incomplete, and takes the statements from it in the order
 * profit and loss, balance sheet, depreciation and form tables. Texts are held in Shift-JIS, where
 * bytes equal columns, and become UTF-8 just before printing. Padding must therefore come before
 * conversion. Warnings go to standard error at the end and leave the exit code at 0.
 */
#include "StatementsText.h"

#include "model/AcntCls.h"
#include "platform/Era.h"
#include "platform/Sjis.h"
#include "report/Settlement.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace zf {

namespace {

// Shift-JIS bytes equal display columns: pads to `width` columns by the byte count.
std::string PadSjis(const std::string& sjis, size_t width, bool right = false) {
    // 現金 is 4 bytes, so a width of 6 adds 2 blanks. A text longer than the width is kept whole and
    // pushes the rest of its line to the right; the comparison also keeps the unsigned difference
    // from wrapping.
    std::string pad(sjis.size() < width ? width - sjis.size() : 0, ' ');
    return SjisToUtf8(right ? pad + sjis : sjis + pad);
}

// Takes off leading blanks only, so that the padding of a schedule cell does not get into a TSV
// field. A cell of nothing but blanks becomes empty.
std::string Trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

// A typed text on one line: its line breaks as " / ".
std::string OneLine(const std::string& text) {
    // A CR is dropped and an LF becomes the separator, so a CR LF pair gives one separator, not
    // two. Going byte by byte is fine in Shift-JIS, whose trail bytes are never CR or LF.
    std::string out;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += " / ";
        else
            out += c;
    }
    return out;
}

// Looked up by the number of the FilerField, so the order here must follow that enum.
const char* const kFilerCaptions[kFilerFieldCount] = {"住所",
                                                      "フリガナ・氏名",
                                                      "事業所所在地",
                                                      "電話番号",
                                                      "業種名",
                                                      "屋号",
                                                      "加入団体名",
                                                      "依頼税理士等 事務所所在地",
                                                      "依頼税理士等 氏名",
                                                      "依頼税理士等 電話番号"};

void PrintFiler(const TAccountBook* book, bool tsv) {
    for (int i = 0; i < kFilerFieldCount; ++i) {
        // Fields left empty get no line in either format, so a reader of the TSV must go by the
        // field's name and not by its position.
        const std::string& text = book->Filer()->Text(FilerField(i));
        if (text.empty())
            continue;
        // TSV names the field by its property, the text by its caption. The longest caption takes
        // 25 columns, which the width of 26 just holds.
        if (tsv)
            std::printf("filer\t%s\t%s\n", FilerFieldProperty(FilerField(i)),
                        SjisToUtf8(OneLine(text)).c_str());
        else
            std::printf("  %s %s\n", PadSjis(sj(kFilerCaptions[i]), 26).c_str(),
                        SjisToUtf8(OneLine(text)).c_str());
    }
}

// Zero stands for nothing entered and prints as blank. The ages in the wage tables go through here
// too.
std::string Months(int32_t m) {
    return m ? std::to_string(m) : std::string();
}

// Page 2's tables and page 3's typed breakdown tables.
void PrintFormTables(const Settlement& s, bool tsv) {
    const FormPage2& p2 = s.page2;
    const MonthlySales& m = p2.monthly;
    // Guards the tables taken from the computed figures: the monthly sales and the deduction. The
    // wage, bad-debt and detail tables print without it.
    const bool computed = s.Computable();
    const std::string household = sj("家事消費等"), misc = sj("雑収入"), total = sj("計");
    auto A = [](Currency c) { return FormatYenGrouped(c); };
    // Sets the order of the detail tables in both formats.
    static const FormTableKind kDetails[] = {FormTableKind::Interest, FormTableKind::Rent,
                                             FormTableKind::Fees};

    if (tsv) {
        // The arrays count months from 0, the output from 1: sales[0] is printed as month 1.
        for (int i = 0; computed && i < 12; ++i)
            std::printf("p2-month\t%d\t%s\t%s\n", i + 1, A(m.sales[size_t(i)]).c_str(),
                        A(m.purchases[size_t(i)]).c_str());
        if (computed) {
            std::printf("p2-row\t%s\t%s\n", SjisToUtf8(household).c_str(), A(m.household).c_str());
            std::printf("p2-row\t%s\t%s\n", SjisToUtf8(misc).c_str(), A(m.miscellaneous).c_str());
            // The empty second field stands where p2-month has its month, so both totals fall in
            // the same columns as the monthly figures.
            std::printf("p2-total\t\t%s\t%s\n", A(m.SalesTotal()).c_str(),
                        A(m.PurchaseTotal()).c_str());
        }
        // Both tables use the same kind of line; the caption in the second field tells them apart.
        for (const WageTable* w : {&p2.wages, &p2.familyWages}) {
            const std::string name = SjisToUtf8(FormTableCaption(w->kind));
            for (const FormRowValues& r : w->rows)
                std::printf("wage\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", name.c_str(),
                            SjisToUtf8(OneLine(r.payee)).c_str(),
                            SjisToUtf8(OneLine(r.relation)).c_str(), Months(r.age).c_str(),
                            Months(r.months).c_str(), A(r.amount).c_str(), A(r.bonus).c_str(),
                            A(r.amount + r.bonus).c_str(), A(r.withholding).c_str());
            // Printed even for a table without rows. The last field is empty when the table has no
            // pageLine, but its tab stays, so the number of fields does not change.
            std::printf("wage-total\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", name.c_str(),
                        Months(w->months).c_str(), A(w->amount).c_str(), A(w->bonus).c_str(),
                        A(w->Total()).c_str(), A(w->withholding).c_str(),
                        w->pageLine ? A(*w->pageLine).c_str() : "");
        }
        const BadDebtTable& b = p2.badDebt;
        std::printf("bad-debt\t%s\t%s\t%s\t%s\t%s\n", A(b.individual).c_str(),
                    A(b.receivables).c_str(), A(b.limit).c_str(), A(b.lumpSum).c_str(),
                    A(b.Total()).c_str());
        if (computed)
            std::printf("deduction\t%s\t%s\t%s\n", A(p2.deduction.income).c_str(),
                        A(p2.deduction.cap).c_str(), A(p2.deduction.deduction).c_str());
        for (FormTableKind kind : kDetails) {
            const DetailTable& t = s.Detail(kind);
            const std::string name = SjisToUtf8(FormTableCaption(kind));
            for (const FormRowValues& r : t.rows)
                std::printf("detail\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", name.c_str(),
                            SjisToUtf8(OneLine(r.payee)).c_str(),
                            SjisToUtf8(OneLine(r.item)).c_str(), A(r.debt).c_str(),
                            A(r.amount).c_str(), A(r.expense).c_str(), A(r.withholding).c_str());
            // The two empty fields stand for payee and item, which puts the sums under the columns
            // they add up. A table without rows gets no total, unlike the wage tables.
            if (!t.rows.empty())
                std::printf("detail-total\t%s\t\t\t%s\t%s\t%s\t%s\n", name.c_str(),
                            A(t.debt).c_str(), A(t.amount).c_str(), A(t.expense).c_str(),
                            A(t.withholding).c_str());
        }
    } else {
        if (computed) {
            std::printf("\n%s\n", SjisToUtf8(sj("月別売上(収入)金額及び仕入金額")).c_str());
            std::printf("  %s %s %s\n", PadSjis("", 10).c_str(),
                        PadSjis(sj("売上(収入)金額"), 15, true).c_str(),
                        PadSjis(sj("仕入金額"), 15, true).c_str());
            // Months 1 to 9 get a blank in front, so that their last digit lines up with that of
            // months 10 to 12.
            for (int i = 0; i < 12; ++i)
                std::printf(
                    "  %s %15s %15s\n",
                    PadSjis((i < 9 ? " " : "") + std::to_string(i + 1) + sj("月"), 10).c_str(),
                    A(m.sales[size_t(i)]).c_str(), A(m.purchases[size_t(i)]).c_str());
            std::printf("  %s %15s\n", PadSjis(household, 10).c_str(), A(m.household).c_str());
            std::printf("  %s %15s\n", PadSjis(misc, 10).c_str(), A(m.miscellaneous).c_str());
            std::printf("  %s %15s %15s\n", PadSjis(total, 10).c_str(), A(m.SalesTotal()).c_str(),
                        A(m.PurchaseTotal()).c_str());
        }
        for (const WageTable* w : {&p2.wages, &p2.familyWages}) {
            std::printf("\n%s\n", SjisToUtf8(FormTableCaption(w->kind)).c_str());
            for (const FormRowValues& r : w->rows) {
                // The relation is joined on before OneLine and the padding, so a line break in
                // either part is replaced and the 24 columns cover both.
                std::string who = r.payee;
                if (!r.relation.empty())
                    who += " (" + r.relation + ")";
                std::printf("  %s %3s %2s %12s %12s %12s %10s\n", PadSjis(OneLine(who), 24).c_str(),
                            Months(r.age).c_str(), Months(r.months).c_str(), A(r.amount).c_str(),
                            A(r.bonus).c_str(), A(r.amount + r.bonus).c_str(),
                            A(r.withholding).c_str());
            }
            // The five blanks after the name are the age column and the blanks around it (1 + 3 +
            // 1), left open because ages are not added up.
            std::printf("  %s     %2s %12s %12s %12s %10s\n", PadSjis(total, 24).c_str(),
                        Months(w->months).c_str(), A(w->amount).c_str(), A(w->bonus).c_str(),
                        A(w->Total()).c_str(), A(w->withholding).c_str());
            if (w->pageLine)
                std::printf("  %s %12s\n",
                            PadSjis(sj("損益計算書の ") + sj(w->kind == FormTableKind::FamilyWages
                                                                 ? "専従者給与"
                                                                 : "給料賃金"),
                                    56)
                                .c_str(),
                            A(*w->pageLine).c_str());
        }
        const BadDebtTable& b = p2.badDebt;
        std::printf("\n%s\n", SjisToUtf8(sj("貸倒引当金繰入額の計算")).c_str());
        // The number printed before a line is its place in this array plus one, so moving an entry
        // renumbers the table.
        const std::pair<const char*, Currency> badDebt[] = {
            {"個別評価による本年分繰入額", b.individual},
            {"一括評価の対象となる貸金の合計額", b.receivables},
            {"本年分繰入限度額", b.limit},
            {"本年分繰入額", b.lumpSum},
            {"本年分の貸倒引当金繰入額", b.Total()},
        };
        for (size_t i = 0; i < std::size(badDebt); ++i)
            std::printf("  %zu %s %15s\n", i + 1, PadSjis(sj(badDebt[i].first), 34).c_str(),
                        A(badDebt[i].second).c_str());
        if (computed) {
            std::printf("\n%s\n", SjisToUtf8(sj("青色申告特別控除額の計算")).c_str());
            // Four blanks take the place of the line number used in the table above, which keeps
            // captions and amounts of both tables in the same columns.
            std::printf("    %s %15s\n", PadSjis(sj("青色申告特別控除前の所得金額"), 34).c_str(),
                        A(p2.deduction.income).c_str());
            std::printf("    %s %15s\n", PadSjis(sj("控除の限度額"), 34).c_str(),
                        A(p2.deduction.cap).c_str());
            std::printf("    %s %15s\n", PadSjis(sj("青色申告特別控除額"), 34).c_str(),
                        A(p2.deduction.deduction).c_str());
        }
        for (FormTableKind kind : kDetails) {
            const DetailTable& t = s.Detail(kind);
            if (t.rows.empty())
                continue;
            std::printf("\n%s\n", SjisToUtf8(FormTableCaption(kind)).c_str());
            // Prints the rows and the total alike, so the two cannot drift apart. The kind decides
            // the columns: interest shows the debt, rent the item, and the remaining kind the
            // withheld tax.
            auto line = [&](const std::string& payee, const std::string& item,
                            const FormRowValues& v) {
                // Amounts are plain ASCII, so they are padded here without a conversion. One
                // longer than 12 characters is not cut.
                auto P = [&](Currency c) {
                    const std::string text = A(c);
                    return std::string(text.size() < 12 ? 12 - text.size() : 0, ' ') + text;
                };
                std::string cells;
                if (kind == FormTableKind::Interest)
                    cells = P(v.debt) + " " + P(v.amount) + " " + P(v.expense);
                else if (kind == FormTableKind::Rent)
                    cells = PadSjis(item, 12) + " " + P(v.amount) + " " + P(v.expense);
                else
                    cells = P(v.amount) + " " + P(v.expense) + " " + P(v.withholding);
                std::printf("  %s %s\n", PadSjis(OneLine(payee), 30).c_str(), cells.c_str());
            };
            for (const FormRowValues& r : t.rows)
                line(r.payee, OneLine(r.item), r);
            // The table's sums are put into a row of their own so that the same lambda can print
            // them under the columns.
            FormRowValues sums;
            sums.debt = t.debt;
            sums.amount = t.amount;
            sums.expense = t.expense;
            sums.withholding = t.withholding;
            line(total, "", sums);
        }
    }
}

// What the pages do not agree on, on standard error after the statements.
void PrintWarnings(const Settlement& s) {
    // Standard output is buffered when it goes to a file or pipe, and standard error is not.
    // Without the flush the warnings could appear ahead of the statements.
    std::fflush(stdout);
    for (const SettlementWarning& w : s.warnings)
        std::fprintf(stderr, "warning: %s\n", SjisToUtf8(w.text).c_str());
}

} // namespace

int PrintStatements(const TAccountBook* book, bool tsv) {
    const Settlement s(book);
    // Tested before anything is printed, so a failed run leaves standard output empty and names
    // each missing item on standard error.
    if (!s.Computable()) {
        for (const std::string& m : s.missing)
            std::fprintf(stderr, "zanflor-cli: %s%s\n",
                         SjisToUtf8(sj("決算書を計算できません: ")).c_str(), SjisToUtf8(m).c_str());
        return 1;
    }
    const std::string title = SettleTitleText(book->Year());
    const PLStatement& pl = s.statement;
    // Computed lines and placed grid rows, by line number.
    std::vector<std::pair<int, StatementRow>> plRows;
    for (const PLLine& l : pl.Lines()) {
        StatementRow r;
        r.caption = l.caption;
        r.amount = l.amount;
        plRows.push_back({l.line, r});
    }
    for (size_t i = 0; i < PLGrids().size(); ++i)
        for (const StatementRow& r : s.plRows[i])
            if (r.subject)
                plRows.push_back({PLGrids()[i].firstLine + r.row, r});
    // Brings computed lines and grid rows into the order of the form. The sort is stable, so where
    // two share a number the computed line, added first, stays in front.
    std::stable_sort(plRows.begin(), plRows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const BalanceSheet& bs = s.balanceSheet;
    const BSTotals& t = bs.totals;
    // The caption of the left total depends on the opening balances and that of the right one on
    // the closing balances.
    const std::string leftLabel = BSTotalsLabel(t.OpeningDiffers());
    const std::string rightLabel = BSTotalsLabel(t.ClosingDiffers());
    const std::string incomeCaption = sj("青色申告特別控除前の所得金額");
    const DeprecSchedule& dp = s.schedule;
    // The deduction's choice and a loss year, for the years whose law offers a choice.
    const YearDeduction& deduction = s.deduction;
    const std::string& deductionNote = s.deductionNote;
    const bool lossYear = pl.Amount(43) < Currency();

    if (tsv) {
        std::printf("title\t%s\n", SjisToUtf8(title).c_str());
        PrintFiler(book, true);
        for (const auto& [line, r] : plRows)
            std::printf("pl\t%d\t%s\t%s\n", line, SjisToUtf8(r.caption).c_str(),
                        FormatYenGrouped(r.amount).c_str());
        // The note is a sentence for the text output. Here it only tells whether the line is due,
        // and its parts go out as separate fields.
        if (!deductionNote.empty())
            std::printf(
                "pl-deduction\t%s\t%s\t%s\t%s\t%s\n", deduction.chosen ? "chosen" : "not-chosen",
                FormatYenGrouped(deduction.cap).c_str(), SjisToUtf8(deduction.label).c_str(),
                FormatYenGrouped(deduction.eTax).c_str(),
                FormatYenGrouped(deduction.electronic).c_str());
        if (lossYear)
            std::printf("pl-loss\t%s\n", FormatYenGrouped(pl.Amount(45)).c_str());
        // The side becomes part of the line's name, giving bs-assets and bs-debts. The row number
        // is the one on the form, so it may skip where a row has no subject.
        auto sheetRows = [](const char* side, const std::vector<StatementRow>& rows) {
            for (const StatementRow& r : rows)
                if (r.subject)
                    std::printf("bs-%s\t%d\t%s\t%s\t%s\n", side, r.row,
                                SjisToUtf8(r.caption).c_str(), FormatYenGrouped(r.opening).c_str(),
                                FormatYenGrouped(r.amount).c_str());
        };
        sheetRows("assets", bs.left);
        sheetRows("debts", bs.right);
        // There is one income figure and it belongs to the closing column; the dashes hold the
        // place of the opening one.
        std::printf("bs-income\t\t%s\t---\t%s\n", SjisToUtf8(incomeCaption).c_str(),
                    FormatYenGrouped(t.income).c_str());
        std::printf("bs-total\tassets\t%s\t%s\t%s\n", SjisToUtf8(leftLabel).c_str(),
                    FormatYenGrouped(t.leftOpening).c_str(),
                    FormatYenGrouped(t.leftClosing).c_str());
        std::printf("bs-total\tdebts\t%s\t%s\t%s\n", SjisToUtf8(rightLabel).c_str(),
                    FormatYenGrouped(t.rightOpening).c_str(),
                    FormatYenGrouped(t.rightClosing).c_str());
        // States outright whether the two sides match, so a reader need not compare the totals or
        // interpret their captions.
        std::printf("bs-state\topening\t%s\n", t.OpeningDiffers() ? "differ" : "agree");
        std::printf("bs-state\tclosing\t%s\n", t.ClosingDiffers() ? "differ" : "agree");
        // Every cell is written, empty or not, so the lines made here have the same number of
        // fields and can be matched with the captions in dp-columns.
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
        // Guarantees, errors and notes come as lines of their own, tied to their asset by the row
        // number, which leaves the dp lines with a fixed set of fields.
        for (const DeprecRow& r : dp.rows)
            if (r.guarantee)
                std::printf("dp-guarantee\t%d\t%s\n", r.row,
                            FormatYenGrouped(*r.guarantee).c_str());
        scheduleLine("dp-total", "", dp.totals);
        for (const DeprecRow& r : dp.rows)
            if (!r.error.empty())
                std::printf("dp-error\t%d\t%s\n", r.row, SjisToUtf8(r.error).c_str());
        for (const DeprecRow& r : dp.rows)
            if (!r.notice.empty())
                std::printf("dp-note\t%d\t%s\n", r.row, SjisToUtf8(r.notice).c_str());
        PrintFormTables(s, true);
        PrintWarnings(s);
        return 0;
    }

    std::printf("%s\n", SjisToUtf8(title).c_str());
    PrintFiler(book, false);
    std::printf("\n%s\n", SjisToUtf8(sj("損益計算書")).c_str());
    for (const auto& [line, r] : plRows)
        std::printf("  %2d %s %s\n", line, PadSjis(r.caption, 30).c_str(),
                    FormatAmount(r.amount).c_str());
    if (!deductionNote.empty())
        std::printf("     %s\n", SjisToUtf8(deductionNote).c_str());
    if (lossYear)
        std::printf("     %s%s%s\n",
                    SjisToUtf8(sj("損失の年：青色申告特別控除はなく，所得金額は ")).c_str(),
                    FormatYenGrouped(pl.Amount(45)).c_str(), SjisToUtf8(sj("円")).c_str());

    std::printf("\n%s%s\n", SjisToUtf8(sj("貸借対照表")).c_str(),
                SjisToUtf8(YearEndText(book->Year())).c_str());
    auto sheetSide = [](const char* heading, const std::vector<StatementRow>& rows) {
        // The 35 columns are the 5 taken by the row number and its blanks plus the 30 of the
        // caption, so the headings stand over the amounts.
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
    // The dashes are set to the 11 columns that the heading gives the opening amounts.
    std::printf("     %s %11s %s\n", PadSjis(incomeCaption, 30).c_str(), "---",
                FormatAmount(t.income).c_str());
    std::printf("     %s %s %s\n", PadSjis(rightLabel, 30).c_str(),
                FormatAmount(t.rightOpening).c_str(), FormatAmount(t.rightClosing).c_str());

    std::printf("\n%s\n", SjisToUtf8(sj("減価償却費の計算")).c_str());
    // One width per column of the schedule. The 0 at the end leaves the last column at its own
    // length, as nothing follows it.
    static const size_t widths[kDeprecColumns] = {20, 6,  6,  11, 11, 6,  3,  6,
                                                  5,  11, 11, 11, 4,  11, 11, 0};
    auto scheduleLine = [](const std::string& key,
                           const std::array<std::string, kDeprecColumns>& text) {
        std::string line = key;
        for (int col = 0; col < kDeprecColumns; ++col) {
            // The first and last columns hold text and start at the left; those between them are
            // set to the right.
            bool left = col == 0 || col == kDeprecColumns - 1;
            line += " " + PadSjis(text[size_t(col)], widths[col], !left);
        }
        // Padding of empty last cells is cut off. The line is already UTF-8 here, where no byte of
        // a longer character equals a blank.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::printf("%s\n", line.c_str());
    };
    for (const DeprecRow& r : dp.rows) {
        if (!r.subject)
            continue;
        // Makes the number four columns wide, 7 with three blanks and 12 with two, to match the
        // four blanks that begin the guarantee and total lines.
        scheduleLine((r.row < 10 ? "   " : "  ") + std::to_string(r.row), r.text);
        if (!r.guaranteeText.empty()) { // the 償却保証額 under the 取得価額, as the form has it
            std::array<std::string, kDeprecColumns> under{};
            // The other cells stay empty but are still padded, which carries the amount across to
            // its column.
            under[3] = r.guaranteeText;
            scheduleLine("    ", under);
        }
    }
    // The totals go through the same layout as the rows, so each sum stands under its column.
    scheduleLine("    ", dp.totals);
    PrintFormTables(s, false);
    PrintWarnings(s);
    return 0;
}

} // namespace zf
