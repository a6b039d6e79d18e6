#pragma once
// The settlement statements as data: the profit and loss lines, the balance sheet's rows and
// totals, the depreciation schedule's column texts, and the row lists they are placed by (placing
// a subject on a list is in edit/ListPlacement). Texts
// are Shift-JIS; amounts stay Currency until shown through FormatAmount ("%11.0n").

#include "model/Deprec.h"
#include "report/BookFigures.h"
#include "report/Deduction.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zf {

// ---------------------------------------------------------------------------------------------
// Row lists

enum class StatementList : int {
    Expense0,     // "経費項目リスト0"         profit and loss Grid1
    Expense1,     // "経費項目リスト1"         profit and loss Grid2
    Reversal,     // "引当金繰戻額リスト"      profit and loss Grid3
    Provision,    // "引当金繰入額リスト"      profit and loss Grid4
    DeprecAssets, // "減価償却資産リスト"      depreciation schedule
    Assets,       // "資産の部項目リスト"      balance sheet GridL
    DebtsCapital, // "負債資本の部項目リスト"  balance sheet GridR
    RawMaterial,  // "原材料費項目リスト"      balance sheet GridC (takes no drops)
};
inline constexpr int kStatementListCount = 8;

const std::string& StatementListName(StatementList list);
// The book's list of that CollectionName; none when missing.
TSubjectRefList* FindStatementList(const TAccountBook* book, StatementList list);

// Whether a subject may be dropped on the grid of a list: expense subjects (TAcntLoss) for
// Expense0, Expense1 and Provision; revenue subjects (TAcntProfit) for Reversal; depreciable
// assets (TDeprecProperty) for DeprecAssets; property, debt or capital subjects whose side is
// debit for Assets and credit for DebtsCapital; nothing for RawMaterial or a none subject.
bool ListAccepts(StatementList list, const TAcntSubject* subject);

// Each amount counted once: the profit and loss sums the lists Expense0, Expense1, Reversal and
// Provision, and a subject's balance holds its children's. The refusal of a placement of the
// subject on (list, row) that would count an amount twice there (the subject, a subject above it
// or one below it already on one of those lists, the reference on that row aside), naming the
// subject and the list that holds it; empty when the placement counts once or the list is none
// of those.
std::string DoubleCountOf(const TAccountBook* book, const TAcntSubject* subject, StatementList list,
                          int row);
// What a book already holds of such placements, one warning for each pair, in list order.
std::vector<std::string> DoubleCountWarnings(const TAccountBook* book);

// One grid row: the subject the list places at (column 0, row) and its figures.
struct StatementRow {
    int row = 0;
    const TAcntSubject* subject = nullptr; // none: an empty row
    std::string caption;                   // SubjectName; empty for an empty row
    Currency opening;                      // OpeningBalance
    Currency amount;                       // Balance
};
// Rows 0 to rowCount - 1; all empty for a none list.
std::vector<StatementRow> ListRows(const TSubjectRefList* list, int rowCount);
// The figures of one row, read from the model now (for painting one cell).
StatementRow ListRow(const TSubjectRefList* list, int row);
// The same from figures computed once for several rows.
StatementRow ListRow(const TSubjectRefList* list, int row, const BookFigures& figures);
std::vector<StatementRow> ListRows(const TSubjectRefList* list, int rowCount,
                                   const BookFigures& figures);

// ---------------------------------------------------------------------------------------------
// Profit and loss

// The computed lines, in form order: 1-7, 32, 33, 37, 42-45.
inline constexpr std::array<int, 14> kPLLines = {1, 2, 3, 4, 5, 6, 7, 32, 33, 37, 42, 43, 44, 45};

// The caption of a computed line ("売上(収入)金額", ..., "所得金額"); empty for another number.
const std::string& PLLineCaption(int line);

struct PLGridInfo {
    StatementList list;
    int rows;
    int firstLine; // form line of row 0
};
// Grid1 to Grid4: 9 rows from line 8, 15 from line 17, 3 from line 34, 4 from line 38.
const std::array<PLGridInfo, 4>& PLGrids();

struct PLLine {
    int line = 0;
    std::string caption;
    Currency amount;
};

// The amount store of the statement: fourteen amounts, 0 until the first complete run.
class PLStatement {
public:
    // The four subjects "売上原価", "商品（製品）", "引当金準備金繰戻" and "引当金準備金繰入" are
    // looked up in the book's ledger. When any is missing, answers the messages
    // "<name> 科目が見つかりません" of every missing one in that order and keeps the previous
    // amounts; otherwise replaces all fourteen and answers no message. A missing list counts 0;
    // a ledger without a revenue subject gives line 1 without the revenue root's part.
    std::vector<std::string> ComputeStatement(const TAccountBook* book);
    // The same from figures of the book computed once for several statements.
    std::vector<std::string> ComputeStatement(const TAccountBook* book, const BookFigures& figures);

    // The amount of a computed line; 0 for another number.
    Currency Amount(int line) const;
    // The fourteen lines in form order.
    std::vector<PLLine> Lines() const;
    // The deduction of the book's year that line 44 took at the last complete run.
    const YearDeduction& Deduction() const { return deduction_; }
    // The amounts the last complete run counted twice (DoubleCountWarnings).
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    std::array<Currency, 14> amounts_{};
    YearDeduction deduction_ = DeductionOf(nullptr);
    std::vector<std::string> warnings_;
};

// ---------------------------------------------------------------------------------------------
// Balance sheet

inline constexpr int kBSLeftRows = 25;  // GridL, rows 0-24 (row 0 lies under the header)
inline constexpr int kBSRightRows = 24; // GridR, rows 0-23

struct BSTotals {
    Currency leftOpening;  // OpeningTotal of "資産の部項目リスト"
    Currency leftClosing;  // BalanceTotal of "資産の部項目リスト"
    Currency rightOpening; // OpeningTotal of "負債資本の部項目リスト"
    Currency rightClosing; // BalanceTotal of "負債資本の部項目リスト" + income
    Currency income;       // Balance of the book's IncomeSubject; 0 for a book without one

    bool OpeningDiffers() const { return leftOpening != rightOpening; }
    bool ClosingDiffers() const { return leftClosing != rightClosing; }
    // The amount boxes by Tag: 11, 12 (left totals), 22 (income line), 31, 32 (right totals);
    // 0 for another tag.
    Currency BoxAmount(int tag) const;
    // Whether the box's text is red: 11 and 31 when the opening sides differ, 12 and 32 when
    // the closing sides differ; never 22.
    bool BoxDiffers(int tag) const;
};
// Read from the model now; a missing list counts 0.
BSTotals ComputeBSTotals(const TAccountBook* book);
BSTotals ComputeBSTotals(const TAccountBook* book, const BookFigures& figures);
// "合 計" (an ordinary blank) when the two sides of the column agree, else "貸借合計が違います".
// GoukeiLabel1 reports the opening column, GoukeiLabel2 the closing column.
const std::string& BSTotalsLabel(bool differs);

struct BalanceSheet {
    std::vector<StatementRow> left;  // kBSLeftRows rows
    std::vector<StatementRow> right; // kBSRightRows rows
    BSTotals totals;
};
BalanceSheet BuildBalanceSheet(const TAccountBook* book);
BalanceSheet BuildBalanceSheet(const TAccountBook* book, const BookFigures& figures);

// ---------------------------------------------------------------------------------------------
// Depreciation schedule

inline constexpr int kDeprecColumns = 16;
inline constexpr int kDeprecRows = 12;

enum class CellAlign { Left, Centre, Right };

const std::string& DeprecColumnCaption(int col);
CellAlign DeprecColumnAlign(int col);

struct DeprecRow {
    int row = 0;
    const TAcntSubject* subject = nullptr;  // none: an empty row
    const TDeprecProperty* asset = nullptr; // none when empty or not a depreciable asset
    std::array<std::string, kDeprecColumns> text{};
    // The money figures of columns 3, 4, 9, 10, 11, 13 and 14; none elsewhere and for a figure
    // that could not be computed.
    std::array<std::optional<Currency>, kDeprecColumns> amount{};
    // The message of the first figure that could not be computed (a life below 2, a date or a
    // figure out of range, a figure the rules refuse); its cell text is empty.
    std::string error;
    // The rules refuse the asset's figures: its amounts count nothing in the totals.
    bool refused = false;
    // What the figures want said beside them (a 少額減価償却資産 past the year's total).
    std::string notice;
    // 償却保証額 of a declining-balance asset of the law of 2007, printed under the 取得価額 as
    // "(79,090)" (no grouping pad); empty for the others.
    std::optional<Currency> guarantee;
    std::string guaranteeText;
};

// The sixteen texts of an asset: name, "#.#", AcquisitionText, amounts, DeprecModeLabels, life,
// "0.000", "%.1d/12", amounts, ratio, amounts, summary. The rate is the 改定償却率 once the
// declining balance has switched (the base its 改定取得価額); 普通償却費 and 割増償却費 are the
// parts of the 償却費合計 actually taken, so that each row adds up. A subject that is not a
// depreciable asset shows its name only.
DeprecRow DeprecRowOf(const TAcntSubject* subject, int row);
// The same with the asset's balances taken from figures computed once for the whole schedule.
DeprecRow DeprecRowOf(const TAcntSubject* subject, int row, const BookFigures& figures);
// Row `row` of the list (an empty row without a subject).
DeprecRow DeprecScheduleRow(const TSubjectRefList* list, int row);

// The totals row: "計", "---" in columns 1-8 and 12, the sums over the rows in columns 9, 10,
// 11, 13 and 14, empty in column 15. A column in which some row's figure could not be computed
// has an empty sum; a row whose figures the rules refuse counts nothing.
std::array<std::string, kDeprecColumns> DeprecTotalsTexts(const std::vector<DeprecRow>& rows);

// The schedule runs over pages of kDeprecRows rows: the first shows list rows 0 to 11, each
// continuation page the twelve rows of a later block that holds an asset (list rows 12k to
// 12k + 11, k > 0), in row order; blocks without one are left out, so a stray high row number
// costs one page, not thousands.
struct DeprecSchedule {
    std::vector<DeprecRow> rows; // kDeprecRows rows for each page, page by page
    std::vector<int> pageStarts; // the list row of each page's first row; 0 first
    // Over every asset of every page: the form's 計 on the first page.
    std::array<std::string, kDeprecColumns> totals{};
    // For each page, the running total through that page (the last page's equals `totals`).
    std::vector<std::array<std::string, kDeprecColumns>> runningTotals;
    int Pages() const { return int(pageStarts.size()); }
};
// The first list rows of the pages: 0, then 12k for every later block holding a reference in
// column 0.
std::vector<int> DeprecPageStarts(const TSubjectRefList* list);
DeprecSchedule BuildDeprecSchedule(const TAccountBook* book);
DeprecSchedule BuildDeprecSchedule(const TAccountBook* book, const BookFigures& figures);

// Number texts of the schedule.
std::string FormatVolume(double volume); // "#.#": 2.5 -> "2.5", 0.5 -> ".5", 3 -> "3", 0 -> ""
std::string FormatRate(Currency rate);   // "0.000": 0.2 -> "0.200"
std::string FormatTerm(int32_t months);  // "%.1d/12": 6 -> "6/12"
// 取得年月 in the Japanese era: 2026-09 -> "R8.9", 2007-04 -> "H19.4", 1985-02 -> "S60.2"; a
// date before the first era shows its year and month ("1850.3").
std::string AcquisitionText(TDateTime date);

} // namespace zf
