#pragma once
// The settlement of a book's year, computed once: the four pages of the 青色申告決算書 as data
// (the profit and loss lines and rows, page 2's tables, the depreciation schedule with page 3's
// breakdown tables, the balance sheet), the 青色申告特別控除 the book uses, and where the pages
// do not agree. The settlement window, the print and the PDF, `zanflor-cli statements`, the
// carry-forward and the e-Tax writer all take this one value, so they cannot tell different
// figures.
//
// The value holds pointers into the book (subjects, rows) and figures of the book as it was
// when computed: it holds until the book changes, and is computed again after. Texts are
// Shift-JIS; amounts are Currency (whole yen in every figure of the form).

#include "report/BookFigures.h"
#include "report/Deduction.h"
#include "report/FormTables.h"
#include "report/Statements.h"

#include <array>
#include <string>
#include <vector>

namespace zf {

// What a warning is about. Each kind has one fixed place on the form (SettlementWarning::page
// and line) beside which the window shows it.
enum class SettlementIssue {
    DoubleCount, // an amount placed twice on the profit and loss lists (page 1, line 32)
    Unplaced,    // an expense (繰戻額等, 繰入額等) subject's amount reaches no line (32)
    PastPrintedRows, // a subject placed past the rows a list prints (its grid's total line)
    DeprecExpense, // line 18 減価償却費 differs from the schedule's 必要経費算入額 total
    DeprecBookValue, // the schedule's 未償却残高 total differs from the balance sheet's assets
    ScheduleRow,     // a schedule row whose figures could not be computed (page 3)
    Wages,           // line 20 給料賃金 against 給料賃金の内訳 (page 2)
    FamilyWages,     // line 38 専従者給与 against 専従者給与の内訳 (page 2)
    BadDebtOverLimit, // ④ 本年分繰入額 above ③ 繰入限度額 (page 2)
    Rent,             // 地代家賃の内訳 against line 23 (page 3)
    BalanceSheet,     // the two sides of the balance sheet differ (page 4)
};

struct SettlementWarning {
    SettlementIssue issue;
    int page = 0; // the settlement window's page index: 0 損益計算書, 1 月別, 2 減価償却, 3 貸借
    int line = 0; // the form's line on page 1 the warning stands beside; 0 for none
    std::string text;
};

// An amount of an expense (or 繰戻額等/繰入額等) subject that no placed subject counts: the
// subject is on no row, nor any subject above it.
struct UnplacedAmount {
    const TAcntSubject* subject = nullptr;
    Currency amount; // the part of its balance no row takes
};

struct Settlement {
    explicit Settlement(const TAccountBook* book);

    const TAccountBook* book = nullptr;
    // The balances of every subject, read once (the windows paint their cells from them).
    BookFigures figures;

    // "<name> 科目が見つかりません" of each named subject the profit and loss statement needs
    // (売上原価, 商品（製品）, 引当金準備金繰戻, 引当金準備金繰入): with any, the statements
    // cannot be computed, nothing may be handed in, and the amounts below are 0.
    std::vector<std::string> missing;
    bool Computable() const { return missing.empty(); }

    // Page 1: the computed lines, and the rows of the four grids (PLGrids() order).
    PLStatement statement;
    std::array<std::vector<StatementRow>, 4> plRows;
    // The 提出日 the filer entered, as printed; empty while none is.
    std::string submitDate;
    // The deduction line 44 takes, and the note on it (empty for a year without a choice).
    YearDeduction deduction;
    std::string deductionNote;

    // Page 2: 月別売上(収入)金額及び仕入金額, the wage tables, 貸倒引当金, 青色申告特別控除.
    FormPage2 page2;
    // Page 3: the schedule and the breakdown tables (利子割引料, 地代家賃, 税理士等の報酬).
    DeprecSchedule schedule;
    DetailTable interest, rent, fees;
    // Page 4.
    BalanceSheet balanceSheet;

    std::vector<UnplacedAmount> unplaced;
    // Every disagreement, in the order of SettlementIssue. None stops a print; only `missing`
    // does.
    std::vector<SettlementWarning> warnings;
    std::vector<const SettlementWarning*> WarningsOfPage(int page) const;
    const DetailTable& Detail(FormTableKind kind) const;
};

// The first row a new subject under `parent` takes on the profit and loss lists: for an
// expense subject lines ㉕–㉚ (経費項目リスト1 rows 8–13), for one below 引当金準備金繰戻 or
// 引当金準備金繰入 its grid's rows; the list and row, or none (row -1) when the subject or a
// subject above it is placed, it belongs on no list, or no row is free.
struct FreeRow {
    StatementList list = StatementList::Expense1;
    int row = -1;
};
FreeRow FreeRowForNewSubject(const TAccountBook* book, const TAcntSubject* subject);

// The placement on a profit and loss list past the rows its grid prints: the refusal, naming
// the subject and the rows; empty when the row is printed or the list is no such list.
std::string PastPrintedRowsOf(const TAcntSubject* subject, StatementList list, int row);

} // namespace zf
