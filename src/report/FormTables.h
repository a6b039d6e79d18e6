#pragma once
// Page 2 of the form (月別売上(収入)金額及び仕入金額, the wage tables, 貸倒引当金繰入額の計算,
// 青色申告特別控除額の計算) and page 3's typed breakdown tables, as data for the windows, the
// PDF and the command line. Texts are Shift-JIS.

#include "model/FormData.h"
#include "report/Deduction.h"
#include "report/Statements.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zf {

// The rows of the monthly table that take the subjects the user places on them.
enum class IncomeRow : int {
    Household,     // 家事消費等
    Miscellaneous, // 雑収入
};
// "家事消費等リスト", "雑収入リスト": created when the first subject is placed.
const std::string& IncomeRowListName(IncomeRow row);
TSubjectRefList* FindIncomeRowList(const TAccountBook* book, IncomeRow row);
// The revenue subject whose name fills the row while its list places none: "家事消費等",
// "雑収入".
const std::string& DefaultIncomeRowSubject(IncomeRow row);
// Revenue subjects (TAcntProfit) that neither row's list holds yet.
bool IncomeRowAccepts(const TAccountBook* book, const TAcntSubject* subject);

struct MonthlySales {
    // By the month of the slip's date. Sales are what the subjects of line 1 gained (credits
    // less debits), purchases what the goods subject 商品（製品） and 売上原価 gained (debits
    // less credits); an inventory count's slip moves between the two and adds nothing. The
    // carried values of 売上原価 and of line 1's subjects count in January.
    std::array<Currency, 12> sales{};
    std::array<Currency, 12> purchases{};
    // The part of line 1 posted to the subjects placed on these rows (and below them); the
    // months leave it out.
    Currency household;
    Currency miscellaneous;
    // 「うち軽減税率対象」: the 8 % lines of a 課税事業者's book (report/Vat); empty otherwise.
    bool hasReduced = false;
    Currency reducedSales, reducedPurchases;

    // Line 1 and line 3 of page 1.
    Currency SalesTotal() const;
    Currency PurchaseTotal() const;
};
// All zero when "売上原価", "商品（製品）" or the revenue subjects are missing.
MonthlySales ComputeMonthlySales(const TAccountBook* book);

// 給料賃金の内訳 and 専従者給与の内訳: the typed rows and their totals, held against the
// balance of the subject of the same name ("給料賃金", "専従者給与"), which page 1 shows.
struct WageTable {
    FormTableKind kind = FormTableKind::Wages;
    std::vector<FormRowValues> rows;
    int32_t months = 0; // 延べ従事月数
    Currency amount, bonus, withholding;
    Currency Total() const { return amount + bonus; }
    std::optional<Currency> pageLine; // none: the book has no such subject
    // The table's total is not page 1's (an empty table against a line that is not 0 too).
    bool Differs() const { return pageLine && *pageLine != Total(); }
};
WageTable BuildWageTable(const TAccountBook* book, FormTableKind kind, const BookFigures& figures);

// 貸倒引当金繰入額の計算.
struct BadDebtTable {
    Currency individual; // ① 個別評価による本年分繰入額: the books tell none
    Currency receivables; // ② the year-end balances of 受取手形, 売掛金 and 貸付金 (page 4)
    Currency limit;       // ③ 本年分繰入限度額: ② × 5.5%, whole yen truncated
    Currency lumpSum;     // ④ 本年分繰入額: the balance of 貸倒引当金繰入 (page 1)
    Currency Total() const { return individual + lumpSum; } // ⑤
    bool OverLimit() const { return lumpSum > limit; }
};
BadDebtTable BuildBadDebtTable(const TAccountBook* book, const BookFigures& figures);

// 青色申告特別控除額の計算.
struct DeductionTable {
    Currency income;    // 青色申告特別控除前の所得金額 (line 43)
    Currency cap;       // the deduction's limit for the book (its year and the filer's choice)
    std::string label;  // of the choice the limit belongs to
    Currency deduction; // 青色申告特別控除額 (line 44)
};
// The limit of the deduction that line 44 takes for the book.
Currency BlueReturnDeductionCap(const TAccountBook* book);
DeductionTable BuildDeductionTable(const TAccountBook* book, const PLStatement& statement);

// 利子割引料の内訳, 地代家賃の内訳, 税理士等の報酬・料金の内訳.
struct DetailTable {
    FormTableKind kind = FormTableKind::Rent;
    std::vector<FormRowValues> rows;
    Currency debt, amount, expense, withholding; // the columns' totals
};
DetailTable BuildDetailTable(const TAccountBook* book, FormTableKind kind);
// When the rent table has rows and the total of 左の賃借料のうち必要経費算入額 differs from line
// 23 地代家賃 (the subject placed on it): the warning; none otherwise.
std::optional<std::string> RentWarning(const TAccountBook* book, const BookFigures& figures);

// The columns of the typed tables, as the form has them.
enum class FormColumn : int {
    Payee,    // 氏名 / 支払先の住所・氏名
    Relation, // 続柄
    Item,     // 賃借物件
    Age,      // 年齢
    Months,   // 従事月数
    Debt,     // 期末現在の借入金等の金額
    Amount, // 給料賃金 / 本年中の利子割引料 / 本年中の賃借料・権利金等 / 本年中の報酬等の金額
    Bonus,  // 賞与
    Total,  // 合計 (Amount + Bonus; not typed)
    Expense,     // 左のうち必要経費算入額
    Withholding, // 源泉徴収税額
};
struct FormColumnInfo {
    FormColumn column;
    std::string caption;
};
const std::vector<FormColumnInfo>& FormTableColumns(FormTableKind kind);
bool IsAmountColumn(FormColumn column);
// The cell's text: amounts grouped ("960,000"), 0 and unset figures empty.
std::string FormCellText(FormColumn column, const FormRowValues& row);
// Stores a typed cell: numbers through AmountTextToCurr (its error for a text that is none; an
// empty text is 0), ages and months as whole numbers from 0 to 999 ("年齢・月数は 0 から 999
// までの整数です" otherwise). Total takes nothing.
void SetFormCell(FormColumn column, FormRowValues& row, const std::string& text);

// The 提出日 as the form shows it ("令和9年3月15日"); empty while the filer has entered none
// (the form is not dated by the day it is printed).
std::string SubmitDateText(const TAccountBook* book);

struct FormPage2 {
    MonthlySales monthly;
    WageTable wages;
    WageTable familyWages;
    BadDebtTable badDebt;
    DeductionTable deduction;
};
FormPage2 BuildFormPage2(const TAccountBook* book, const BookFigures& figures,
                         const PLStatement& statement);

} // namespace zf
