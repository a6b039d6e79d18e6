#pragma once
// The 消費税 return of a sole proprietor keeping the books 税込: the lines of the year by class,
// the 申告書's and 付表's figures under the 2割特例, the 3割特例, 簡易課税 and 本則課税 (全額控除
// or 一括比例配分), the check of the classes, and the 8 % figures of the 決算書's page 2.
// Texts are Shift-JIS; figures whole yen after the law's truncations.

#include "model/TaxClass.h"

#include <optional>
#include <string>
#include <vector>

namespace zf {

// ---------------------------------------------------------------------------------------------
// The rules by date and year: a reform is a row of one of these tables.

// A rate pair from its first day on (yyyymmdd); rates in hundredths of a percent.
struct VatRateRow {
    int from;
    int standard, reduced;                 // 1000 = 10 %, 800 = 8 %
    int nationalStandard, nationalReduced; // 780 = 7.8 %, 624 = 6.24 %
    int localNumerator, localDenominator;  // 地方消費税 = 差引税額 × 22/78
};
const VatRateRow& VatRatesOn(int yyyymmdd);

// The share of its tax a 課税仕入 line without 適格請求書 counts, by the slip's date.
int NoInvoiceSharePercent(TDateTime date);

// The years a method may be used in; 0 for no bound.
struct VatMethodYears {
    VatMethod method;
    int firstYear, lastYear;
};
const VatMethodYears& YearsOfMethod(VatMethod method);
bool MethodAllowedInYear(VatMethod method, int year);
// "2割特例" ...; Shift-JIS.
const std::string& VatMethodName(VatMethod method);
// The command line's name of a method ("2wari", "3wari", "kani", "honsoku"); Unset for another.
VatMethod VatMethodOfOption(const std::string& text);

// みなし仕入率 of 事業区分 1 to 6, percent.
int DeemedPurchaseRate(int kubun);

// ---------------------------------------------------------------------------------------------
// The computation

// Overrides of the book's settings (a what-if): a method, a 事業区分 for every sales line.
struct VatOptions {
    VatMethod method = VatMethod::Unset;
    int kubun = 0;
};

// A book, year or setting the return cannot be computed for; the message says why.
class EVatRefused : public Exception {
    using Exception::Exception;
};

// Which lines a figure sums, as bits of these kinds (a 事業区分 narrows sales further).
enum VatTrace : uint32_t {
    vtSales10 = 1u << 0,
    vtSales8 = 1u << 1,
    vtReturn10 = 1u << 2,
    vtReturn8 = 1u << 3,
    vtExport = 1u << 4,
    vtExemptSales = 1u << 5,
    vtPurchase10 = 1u << 6,
    vtPurchase8 = 1u << 7,
    vtNoInvoice10 = 1u << 8,
    vtNoInvoice8 = 1u << 9,
    vtExemptPurchase = 1u << 10,
};

// One figure of a form: its number as printed, caption and value, by rate where the form has
// columns (A: 6.24 %, B: 7.8 %, C: 合計).
struct VatRow {
    std::string form;    // "第一表", "第二表", "付表6", ...
    std::string number;  // "①", "⑨", "①-1", ...
    std::string caption; // the form's caption
    std::optional<int64_t> a, b;
    int64_t c = 0;
    std::string text; // shown in place of c when set (a ratio)
    uint32_t trace = 0;
    int kubun = 0;
};

struct VatLine {
    const TAllotNote* note = nullptr;
    int32_t slipNo = 0;
    TDateTime date = 0;
    std::string subject; // SubjectName of the note's subject
    TaxClass cls = TaxClass::None;
    bool noInvoice = false;
    int kubun = 0;   // sales lines: the 事業区分 used
    Currency amount; // signed: sales and purchases positive, their returns negative
};

struct VatReport {
    int year = 0;
    VatMethod method = VatMethod::Unset;
    TDateTime from = 0, to = 0; // the lines counted
    // The figures the forms take; index 0: 8 % (6.24 %), 1: 10 % (7.8 %).
    Currency salesIncl[2], returnsIncl[2], purchasesIncl[2], noInvoiceIncl[2];
    Currency exportSales, exemptSales, exemptPurchases;
    int64_t salesExTax[2] = {}; // ①-1
    int64_t base[2] = {};       // ① 課税標準額 (1,000 yen)
    int64_t tax[2] = {};        // ② 消費税額
    int64_t returnTax[2] = {};  // ⑤ 返還等対価に係る税額
    int64_t deduction[2] = {};  // ④ 控除対象仕入税額
    int64_t baseTotal = 0, taxTotal = 0, returnTaxTotal = 0, deductionTotal = 0;
    int64_t deductionSubtotal = 0;  // ⑦
    int64_t shortfall = 0;          // ⑧ 控除不足還付税額
    int64_t netTax = 0;             // ⑨ 差引税額 (100 yen)
    int64_t interim = 0;            // ⑩
    int64_t payable = 0;            // ⑪
    int64_t interimRefund = 0;      // ⑫
    int64_t localRefund = 0;        // ⑲ 還付額
    int64_t localTax = 0;           // ⑳ 納税額 (100 yen)
    int64_t localInterim = 0;       // ㉑
    int64_t localPayable = 0;       // ㉒
    int64_t localInterimRefund = 0; // ㉓
    int64_t total = 0;              // ㉖ 合計税額: payment positive, refund negative
    // 本則: 課税売上割合 as a fraction (④ / ⑦ of 付表2-3), and whether all of ⑰ is deducted.
    int64_t ratioNumerator = 0, ratioDenominator = 0;
    bool fullDeduction = false;
    // 簡易: the formula taken.
    std::string kaniFormula;
    std::vector<VatRow> rows;
    std::vector<std::string> notices; // shown above the figures
};

// The return of the book's year. Refuses (EVatRefused) a year before 2020, a book of a 免税事業者,
// a book without settings when no method is given, a method the year does not allow, a
// 事業区分 outside 1 to 6.
VatReport ComputeVat(const TAccountBook* book, const VatOptions& options = {});

// The lines a figure sums (trace and kubun of its row), in ledger order.
std::vector<VatLine> VatTraceLines(const TAccountBook* book, const VatOptions& options,
                                   uint32_t trace, int kubun = 0);

// The methods the settings allow in the year, each with its 合計税額, and the text naming the
// lowest; the methods in the order 特例, 簡易, 本則.
struct VatMethodTotal {
    VatMethod method;
    int64_t total;
};
struct VatComparison {
    std::vector<VatMethodTotal> totals;
    std::string advice; // empty with fewer than two methods
};
VatComparison CompareVatMethods(const TAccountBook* book, const VatOptions& options = {});

// The return a 課税事業者's book asks for by its own settings, with the comparison's advice; none
// for a book without them (or one the return cannot be computed for): the statements' PDF adds
// its page only then.
struct BookVat {
    VatReport report;
    std::string advice;
};
std::optional<BookVat> VatOfBook(const TAccountBook* book);

// Lines whose class contradicts their subject: a sales class on an expense subject, a purchase
// class on a revenue subject, 対象外 on a sales subject. Never changed, only listed.
struct VatClassIssue {
    VatLine line;
    std::string message;
};
std::vector<VatClassIssue> VatClassCheck(const TAccountBook* book);

// 「うち軽減税率対象」 of the 決算書's page 2: the year's 8 % sales (less their returns) and
// 8 % purchases on the subjects of 仕入金額 (売上原価 and the goods' inventory), 税込.
struct ReducedRateAmounts {
    Currency sales, purchases;
};
ReducedRateAmounts ReducedRateFigures(const TAccountBook* book);

} // namespace zf
