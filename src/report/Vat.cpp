/*
 * Computes the consumption tax of a book's year from its slip lines and lays the result out as
 * numbered form rows. Prepare checks the book and fixes period, method and business class, Walker
 * visits the lines with their tax class settled, Collect adds them up, and Finish turns the sums
 * into yen and rows. The sums do not depend on the method, so the comparison walks once and
 * finishes several times. The trace, the class check and the reduced-rate figures send their own
 * visitors through the same walk. Arrays of two hold 8 % at index 0 and 10 % at index 1.
 */
#include "report/Vat.h"

#include "model/Costs.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace zf {

namespace {

// Packs a date so that integer order is calendar order: 2026-10-01 becomes 20261001. The rate and
// share tables below are keyed this way and compared with a plain <=.
int Ymd(TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return y * 10000 + m * 100 + d;
}

// Truncation toward zero of a × n / d, exact for any money the stream holds.
int64_t MulDivTrunc(int64_t a, int64_t n, int64_t d) {
    // The product is formed in 128 bits because 64 would not hold it: 10^15 units (a hundred
    // thousand million yen) times 10000 is 10^19, above the 64-bit limit of about 9.2 × 10^18. The
    // quotient must fit 64 bits again, and d must not be zero.
    return int64_t(__int128(a) * n / d);
}

// Cuts toward zero, so a negative value moves up: 1,122,333 by 1000 gives 1,122,000, and -150 by
// 100 gives -100.
int64_t TruncTo(int64_t v, int64_t unit) {
    return v / unit * unit;
}

// Whole yen of a 税込 amount × n / d (money in ten-thousandths), truncated.
int64_t YenOf(Currency v, int64_t n, int64_t d) {
    // The money scale joins the divisor, so there is one division and one truncation. 1,100 yen is
    // 11,000,000 units; times 100 over 110 × 10000 gives 1,000. Cutting to yen first and dividing
    // afterwards could lose a further yen.
    return MulDivTrunc(v.units, n, d * Currency::kScale);
}

// The form's number: ① to ⑳ as printed; Shift-JIS has no circled numbers above 20, which are
// written "(21)".
std::string Circled(int n) {
    static const std::vector<std::string> texts = [] {
        // The blank at index 0 makes the index equal to the printed number. The texts are
        // converted once, at the first call.
        const char* utf8[] = {"",  "①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩",
                              "⑪", "⑫", "⑬", "⑭", "⑮", "⑯", "⑰", "⑱", "⑲", "⑳"};
        std::vector<std::string> t;
        for (const char* s : utf8)
            t.push_back(Utf8ToSjis(s));
        return t;
    }();
    // Zero and negative numbers take the bracketed form too, so the blank entry is not returned.
    if (n > 0 && size_t(n) < texts.size())
        return texts[size_t(n)];
    return "(" + std::to_string(n) + ")";
}

// What one walk of the year's lines adds up.
struct Sums {
    // All amounts include tax. Sales keep their debits apart in the returns arrays, while the
    // other totals are net of the opposite side. The second index of the kubun arrays is the
    // business class 1 to 6, and Finish does not read index 0. noInvoice is indexed by the
    // percentage itself; a share of 100 goes to purchases instead, so its last cell stays zero.
    Currency sales[2], returns[2]; // by rate: 0 = 8 %, 1 = 10 %
    Currency kubunSales[2][7], kubunReturns[2][7];
    Currency exportSales, exemptSales;
    Currency purchases[2];      // with 適格請求書, or before 2023-10 without
    Currency noInvoice[2][101]; // by the share counted, percent
    Currency exemptPurchases;
};

// What a line takes from its subject. The balance sheet flag and the expense and revenue flags are
// set at the top subject and handed down unchanged; the tax class is asked of each subject anew;
// kubun passes down until a subject has its own.
struct LineContext {
    const TAcntSubject* subject;
    TaxClass subjectClass;
    bool balanceSheet;
    int kubun;
    bool expense = false, revenue = false; // under the expense or the revenue root
};

// The walk over slips, with its filters. Both from and to are days that count. The class check and
// the reduced-rate figures fill this struct by position, so a new or moved field changes what
// their initialisers mean.
struct Walker {
    TDateTime from, to;
    int defaultKubun;
    int forcedKubun;
    bool outsideToo = false; // the 対象外 lines visited as well

    // Every subject of the ledger with what its lines take from it.
    static void Contexts(const TAcntSubject* s, const LineContext& ctx,
                         std::unordered_map<const TComponent*, LineContext>& out) {
        out.emplace(s, ctx);
        // Notes are children of their subject as well. When the children are all notes there is no
        // subject below, and returning here saves a scan of what may be a long list.
        const auto& children = s->Children();
        if (children.size() == size_t(s->NoteCount()))
            return;
        for (const TAcntSubject* c : children)
            if (!c->AsNote())
                Contexts(c,
                         {c, SubjectTaxClass(c), ctx.balanceSheet,
                          c->OwnKubun() ? c->OwnKubun() : ctx.kubun, ctx.expense, ctx.revenue},
                         out);
    }

    // The year's slips in folder order, each line of a ledger subject whose class is not 対象外:
    // a slip's notes lie beside it in memory, the subjects' figures in a small table.
    template <class F> void Run(const TAccountBook* book, F& visit) const {
        // Without a ledger or a slip folder nothing is visited, so the callers end with zero sums
        // or empty lists and no error.
        const TAcntLedger* ledger = Ledger(book);
        const TSlipFolder* folder = SlipFolder(book);
        if (!ledger || !folder)
            return;
        std::unordered_map<const TComponent*, LineContext> contexts;
        contexts.reserve(256);
        for (const TAcntSubject* top : ledger->Children())
            if (!top->AsNote())
                Contexts(top,
                         {top, SubjectTaxClass(top), IsBalanceSheetSubject(top), top->OwnKubun(),
                          top->Is<TAcntLoss>(), top->Is<TAcntProfit>()},
                         contexts);
        // A read book keeps the notes by subject, apart from their slips: the notes of a slip a
        // few ahead are asked for while this one is summed.
        constexpr int kAhead = 8;
        for (int i = 0, n = folder->SlipCount(); i < n; ++i) {
            if (i + kAhead < n)
                if (const TSlip* ahead = folder->GetSlip(i + kAhead))
                    for (const TDataComponent* r : ahead->Referrers())
                        PrefetchNoteFigures(r);
            const TSlip* slip = folder->GetSlip(i);
            if (!slip)
                continue;
            // Dates count in days with the time as a fraction, so the upper test is against to +
            // 1: a slip at 18:00 on the last day still belongs to the period, and one at midnight
            // of the next day does not.
            const TDateTime date = slip->Date();
            if (date < from || date >= to + 1)
                continue;
            const bool stockCount = slip->Is<TInventorySlip>();
            for (const TDataComponent* referrer : slip->Referrers()) {
                const auto* note = As<TAllotNote>(referrer);
                if (!note)
                    continue;
                // A note is tied to its subject through its owner. Notes whose owner is not in the
                // table, that is, not a subject under this ledger, are passed over.
                auto it = contexts.find(note->Owner());
                if (it == contexts.end())
                    continue;
                const LineContext& ctx = it->second;
                // LineTaxClass's rule, the slip's class asked once for all its lines.
                TaxClass cls = TaxClass(note->TaxClassByte());
                // A class set on the note itself wins, even on a stock-count slip. Otherwise stock
                // counts and credits to balance sheet subjects are outside the tax, so a debit to
                // an asset subject can count as a purchase while a credit to it does not lower the
                // purchases.
                if (cls == TaxClass::None)
                    cls = stockCount || (ctx.balanceSheet && note->DrCr() == dcCreditor)
                              ? TaxClass::Outside
                              : ctx.subjectClass;
                if (cls != TaxClass::Outside || outsideToo)
                    visit(note, slip, ctx, cls);
            }
        }
    }

    // The order of precedence is the option given for this run, then the class of the subject or
    // the nearest subject above it, then the book's default. A forced class therefore puts all
    // sales in one class.
    int KubunOf(const LineContext& ctx) const {
        if (forcedKubun)
            return forcedKubun;
        return ctx.kubun ? ctx.kubun : defaultKubun;
    }
};

// Answers 1 for whatever is not an 8 % class, including classes without a rate, so the result has
// a meaning only for the four taxable sales and purchase classes.
int RateIndex(TaxClass c) {
    return c == TaxClass::Sales8 || c == TaxClass::Purchase8 ? 0 : 1;
}

// Everything a computation needs before the walk: the period, the settings after the options.
struct Setup {
    // The method can still be Unset when Prepare was called without needMethod; Finish then builds
    // the common forms with no deduction for purchases. settings points into the book, which must
    // outlive this struct.
    VatMethod method = VatMethod::Unset;
    Walker walker{};
    const TVatSettings* settings = nullptr;
    bool kaniFiled = false;
};

// Throws EVatRefused with a Shift-JIS message for whatever cannot be computed, before any slip is
// read. needMethod is false for callers that can work without a chosen method, but a method that
// is set must still be allowed in the year.
Setup Prepare(const TAccountBook* book, const VatOptions& options, bool needMethod) {
    Setup s;
    if (!book)
        throw EVatRefused(sj("帳簿がありません"));
    const int year = book->Year();
    // Finish takes the rates of the period's first day for the whole period, and the rate table
    // begins on 2019-10-01, so an earlier year cannot be computed from it.
    if (year < 2020)
        throw EVatRefused(std::to_string(year) +
                          sj("年分の消費税は計算できません（2020年分から計算します）"));
    const TVatSettings* v = book->Vat();
    s.settings = v;
    if (v->Status() == VatStatus::Exempt)
        throw EVatRefused(sj("免税事業者の帳簿です：消費税の申告はありません（消費税の設定で課税"
                             "事業者にすると計算します）"));
    if (options.kubun < 0 || options.kubun > 6)
        throw EVatRefused(sj("事業区分は1から6までです：") + std::to_string(options.kubun));
    // A method in the options overrides the book's own; Unset in the options means the book
    // decides.
    s.method = options.method != VatMethod::Unset ? options.method : v->Method();
    if (needMethod && s.method == VatMethod::Unset)
        throw EVatRefused(sj("消費税の設定で計算方式を選んで下さい（課税事業者として計算します）"));
    if (s.method != VatMethod::Unset && !MethodAllowedInYear(s.method, year)) {
        // The message can always name a last year: the methods without one begin in 2020, and
        // earlier years were refused above, so they do not reach this point.
        const VatMethodYears& y = YearsOfMethod(s.method);
        throw EVatRefused(VatMethodName(s.method) + sj("は") + std::to_string(y.firstYear) +
                          sj("年分から") + std::to_string(y.lastYear) + sj("年分までに使えます（") +
                          std::to_string(year) + sj("年分には使えません）"));
    }
    s.kaniFiled = v->KaniFiled() != 0;
    s.walker.from = book->StartDate();
    s.walker.to = book->EndDate();
    // In 2023 a business may have become taxable during the year, so the period opens on the
    // registration day. With a registration on 2023-10-01, slips up to 2023-09-30 leave every sum.
    // A registration date in another year does not move the start.
    if (year == 2023 && v->Registered() > s.walker.from)
        s.walker.from = v->Registered();
    s.walker.defaultKubun = v->Kubun() ? v->Kubun() : 1;
    s.walker.forcedKubun = options.kubun;
    return s;
}

// Adds up the period's lines by class, rate and business class. Sales rise with credits, purchases
// with debits.
Sums Collect(const TAccountBook* book, const Walker& walker) {
    Sums sums;
    auto visit = [&](const TAllotNote* note, const TSlip* slip, const LineContext& ctx,
                     TaxClass cls) {
        const bool debit = note->DrCr() == dcDebtor;
        const Currency v = note->V();
        const int r = RateIndex(cls);
        switch (cls) {
        case TaxClass::Sales10:
        case TaxClass::Sales8: {
            // A debit on a sales class is a return and is kept apart with its sign positive: sales
            // of 110,000 and a return of 11,000 stay 110,000 and 11,000. The forms tax the full
            // sales and deduct the tax of the returns in a row of its own, which a netted figure
            // could not supply.
            const int k = walker.KubunOf(ctx);
            (debit ? sums.returns[r] : sums.sales[r]) += v;
            (debit ? sums.kubunReturns[r][k] : sums.kubunSales[r][k]) += v;
            break;
        }
        case TaxClass::ExportSales:
            sums.exportSales += debit ? -v : v;
            break;
        case TaxClass::ExemptSales:
            sums.exemptSales += debit ? -v : v;
            break;
        case TaxClass::Purchase10:
        case TaxClass::Purchase8: {
            // The share follows the slip's own date, so one year can fill several cells: 2026 has
            // 80 until September and 70 from October. A share of 0 is still recorded, because the
            // amount paid is reported although it gives no deduction.
            const int share = note->NoInvoice() ? NoInvoiceSharePercent(slip->Date()) : 100;
            Currency& cell = share == 100 ? sums.purchases[r] : sums.noInvoice[r][share];
            cell += debit ? v : -v;
            break;
        }
        case TaxClass::ExemptPurchase:
            sums.exemptPurchases += debit ? v : -v;
            break;
        default:
            break;
        }
    };
    walker.Run(book, visit);
    return sums;
}

// Appends rows to a vector it holds by reference, so that vector must outlive it. Captions come in
// as UTF-8 literals and are stored as Shift-JIS. Columns a and b stay empty unless given, which is
// different from a shown 0.
struct RowMaker {
    std::vector<VatRow>& rows;
    std::string form;
    void operator()(int number, const char* caption, int64_t c, uint32_t trace = 0,
                    std::optional<int64_t> a = {}, std::optional<int64_t> b = {},
                    const char* suffix = "") {
        VatRow row;
        row.form = form;
        row.number = Circled(number) + Utf8ToSjis(suffix);
        row.caption = Utf8ToSjis(caption);
        row.a = a;
        row.b = b;
        row.c = c;
        row.trace = trace;
        rows.push_back(std::move(row));
    }
    // The total column is the sum of the two rate columns, which are already cut to yen, so a row
    // always adds up across.
    void Cols(int number, const char* caption, const int64_t v[2], uint32_t trace = 0,
              const char* suffix = "") {
        (*this)(number, caption, v[0] + v[1], trace, v[0], v[1], suffix);
    }
};

// 2 of 3 gives 20000 / 3 = 6666 and so "66.66%"; the added zero keeps two decimals, as in
// "95.05%". Without any sales there is no ratio and a dash stands in its place.
std::string PercentText(int64_t num, int64_t den) {
    if (den <= 0)
        return "-";
    // Shown truncated to two decimals, as the form asks.
    const int64_t hundredths = MulDivTrunc(num, 10000, den);
    return std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
           std::to_string(hundredths % 100) + "%";
}

constexpr uint32_t kSalesTrace = vtSales10 | vtSales8;
constexpr uint32_t kReturnTrace = vtReturn10 | vtReturn8;

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables

const VatRateRow& VatRatesOn(int yyyymmdd) {
    // From 2019-10-01: 10 % (国 7.8 %) and 軽減 8 % (国 6.24 %); 地方 22/78 of the national tax.
    static const VatRateRow rows[] = {
        {20191001, 1000, 800, 780, 624, 22, 78},
    };
    // The last row that has begun by the day wins, so new rows must be added in date order. A day
    // before the first row gets the first row's rates.
    const VatRateRow* found = &rows[0];
    for (const VatRateRow& r : rows)
        if (r.from <= yyyymmdd)
            found = &r;
    return *found;
}

int NoInvoiceSharePercent(TDateTime date) {
    // The 経過措置 for purchases from suppliers without 適格請求書, by the day of the purchase.
    struct Row {
        int from, percent;
    };
    static const Row rows[] = {
        {0, 100}, {20231001, 80}, {20261001, 70}, {20281001, 50}, {20301001, 30}, {20311001, 0},
    };
    // The rows stand in date order and the last one begun by that day applies: 2026-09-30 gives 80
    // and 2026-10-01 gives 70.
    const int day = Ymd(date);
    int percent = 100;
    for (const Row& r : rows)
        if (r.from <= day)
            percent = r.percent;
    return percent;
}

const VatMethodYears& YearsOfMethod(VatMethod method) {
    // Indexed by the value of the method, so the rows must keep the order of the VatMethod
    // enumerators. A value outside the table falls back to the Unset row. A last year of 0 means
    // no end.
    static const VatMethodYears rows[] = {
        {VatMethod::Unset, 0, 0},         {VatMethod::Niwari, 2023, 2026},
        {VatMethod::Sanwari, 2027, 2028}, {VatMethod::Kani, 2020, 0},
        {VatMethod::Honsoku, 2020, 0},
    };
    return rows[size_t(method) < std::size(rows) ? size_t(method) : 0];
}

bool MethodAllowedInYear(VatMethod method, int year) {
    // Needed because the Unset row reads 0, 0, which the test below would take for a method open
    // to every year.
    if (method == VatMethod::Unset)
        return false;
    const VatMethodYears& y = YearsOfMethod(method);
    return year >= y.firstYear && (y.lastYear == 0 || year <= y.lastYear);
}

const std::string& VatMethodName(VatMethod method) {
    static const std::string names[] = {sj("未設定"), sj("2割特例"), sj("3割特例"), sj("簡易課税"),
                                        sj("本則課税")};
    return names[size_t(method) < std::size(names) ? size_t(method) : 0];
}

// The match is exact. Unknown text gives Unset just as no option does, and Prepare then takes the
// book's method, so a caller that wants to reject a wrong word must test for Unset itself.
VatMethod VatMethodOfOption(const std::string& text) {
    if (text == "2wari")
        return VatMethod::Niwari;
    if (text == "3wari")
        return VatMethod::Sanwari;
    if (text == "kani")
        return VatMethod::Kani;
    if (text == "honsoku")
        return VatMethod::Honsoku;
    return VatMethod::Unset;
}

int DeemedPurchaseRate(int kubun) {
    // Indexed by business class, with 0 as a filler. The rates fall as the class number rises, and
    // the two-class formula in Finish relies on that order.
    static const int rates[] = {0, 90, 80, 70, 60, 50, 40};
    return kubun >= 1 && kubun <= 6 ? rates[kubun] : 0;
}

// ---------------------------------------------------------------------------------------------
// The computation

namespace {
// The figures of the method of `setup` from the year's sums.
VatReport Finish(const TAccountBook* book, const Setup& setup, const Sums& sums) {
    const VatRateRow& rates = VatRatesOn(Ymd(setup.walker.from));
    // Table rates are in hundredths of a percent. The division makes whole percents, so a rate
    // with a fraction would be cut here. The national rates keep the finer unit, which is why the
    // divisors below carry an extra factor of 100.
    const int64_t gross[2] = {100 + rates.reduced / 100, 100 + rates.standard / 100}; // 108, 110
    const int64_t national[2] = {rates.nationalReduced, rates.nationalStandard};      // 624, 780

    VatReport rep;
    rep.year = book->Year();
    rep.method = setup.method;
    rep.from = setup.walker.from;
    rep.to = setup.walker.to;
    for (int r = 0; r < 2; ++r) {
        rep.salesIncl[r] = sums.sales[r];
        rep.returnsIncl[r] = sums.returns[r];
        rep.purchasesIncl[r] = sums.purchases[r];
        for (int s = 0; s < 100; ++s)
            rep.noInvoiceIncl[r] += sums.noInvoice[r][s];
        // 課税標準額: 税込 × 100/110 (100/108), the 1,000 yen truncated; its tax × 7.8 % (6.24 %).
        rep.salesExTax[r] = YenOf(sums.sales[r], 100, gross[r]);
        // Sales of 1,234,567 at 10 % are 1,122,333 before tax, 1,122,000 as the base, and
        // 1,122,000 × 780 / 10000 = 87,516 in tax. Each rate is cut on its own before the two are
        // added, so cutting the sum instead would give another result.
        rep.base[r] = TruncTo(rep.salesExTax[r], 1000);
        rep.tax[r] = MulDivTrunc(rep.base[r], national[r], 10000);
        // 返還等: 税込 × 7.8/110 (6.24/108), never netted from the 課税標準額.
        rep.returnTax[r] = YenOf(sums.returns[r], national[r], gross[r] * 100);
    }
    rep.exportSales = sums.exportSales;
    rep.exemptSales = sums.exemptSales;
    rep.exemptPurchases = sums.exemptPurchases;
    rep.baseTotal = rep.base[0] + rep.base[1];
    rep.taxTotal = rep.tax[0] + rep.tax[1];
    rep.returnTaxTotal = rep.returnTax[0] + rep.returnTax[1];

    const TVatSettings* v = setup.settings;
    std::vector<VatRow>& rows = rep.rows;
    // The base of the 特例 and of 簡易: 消費税額 − 返還等, by rate.
    int64_t baseTax[2] = {std::max<int64_t>(0, rep.tax[0] - rep.returnTax[0]),
                          std::max<int64_t>(0, rep.tax[1] - rep.returnTax[1])};
    // 課税売上割合: 課税資産の譲渡等の対価の額 (税抜, less returns) over all sales (第一表 ⑮, ⑯).
    for (int r = 0; r < 2; ++r)
        rep.ratioNumerator += YenOf(sums.sales[r] - sums.returns[r], 100, gross[r]);
    // Export sales count both above and below the line, exempt sales only below. Taxable sales of
    // 9,000,000, exports of 500,000 and exempt sales of 500,000 give 9,500,000 / 10,000,000, or 95
    // %.
    rep.ratioNumerator += sums.exportSales.TruncYen();
    rep.ratioDenominator = rep.ratioNumerator + sums.exemptSales.TruncYen();
    // Collected apart because the deduction must be known before the first two forms can be
    // written, yet those forms come first in the report.
    std::vector<VatRow> schedule;
    switch (setup.method) {
    case VatMethod::Niwari:
    case VatMethod::Sanwari: {
        // The share is taken for each rate and cut to yen: a base tax of 87,516 at 80 % gives
        // 70,012.
        const int percent = setup.method == VatMethod::Niwari ? 80 : 70;
        for (int r = 0; r < 2; ++r)
            rep.deduction[r] = MulDivTrunc(baseTax[r], percent, 100);
        RowMaker m{schedule, setup.method == VatMethod::Niwari
                                 ? sj("付表6")
                                 : sj("付表6の様式（3割特例：正式な様式の公表前）")};
        m.Cols(1, "課税標準額に対する消費税額", rep.tax, kSalesTrace);
        m(2, "貸倒回収に係る消費税額", 0, 0, 0, 0);
        m.Cols(3, "売上対価の返還等に係る消費税額", rep.returnTax, kReturnTrace);
        m.Cols(4, "控除対象仕入税額の計算の基礎となる消費税額（①＋②－③）", baseTax,
               kSalesTrace | kReturnTrace);
        m.Cols(5,
               setup.method == VatMethod::Niwari ? "特別控除税額（④×80%）"
                                                 : "特別控除税額（④×70%）",
               rep.deduction, kSalesTrace | kReturnTrace);
        m(6, "貸倒れに係る税額", 0, 0, 0, 0);
        break;
    }
    case VatMethod::Kani: {
        // 事業区分別の課税売上高 (税抜, less returns) and its tax, by rate.
        int64_t kubunNet[2][7] = {}, kubunTax[2][7] = {}, kubunTaxSum[2] = {};
        int64_t netC[7] = {}, netSum = 0;
        // Sales less returns are split by class and rate. A class can come out negative when its
        // returns exceed its sales, which is why the sums are tested for being above zero before
        // they serve as divisors.
        for (int r = 0; r < 2; ++r)
            for (int k = 1; k <= 6; ++k) {
                kubunNet[r][k] =
                    YenOf(sums.kubunSales[r][k] - sums.kubunReturns[r][k], 100, gross[r]);
                kubunTax[r][k] = MulDivTrunc(kubunNet[r][k], national[r], 10000);
                kubunTaxSum[r] += kubunTax[r][k];
                netC[k] += kubunNet[r][k];
                netSum += kubunNet[r][k];
            }
        // Counts the classes with sales left after returns. If there is exactly one, it replaces
        // the default; if there is none, the forced or default class stays, so that the
        // single-class formula still has a rate.
        int kinds = 0,
            only = setup.walker.forcedKubun ? setup.walker.forcedKubun : setup.walker.defaultKubun;
        for (int k = 1; k <= 6; ++k)
            if (netC[k] != 0) {
                ++kinds;
                only = k;
            }
        // Each candidate formula gives the two columns; the largest total is taken.
        struct Candidate {
            std::string name;
            int64_t col[2];
        };
        std::vector<Candidate> candidates;
        // Both columns are computed inside this call. The formulas capture loop variables by
        // reference, so putting their evaluation off until after the loop would read the wrong
        // classes.
        auto add = [&](std::string name, auto perColumn) {
            Candidate c{std::move(name), {perColumn(0), perColumn(1)}};
            candidates.push_back(std::move(c));
        };
        if (kinds <= 1) {
            add(sj("第") + std::to_string(only) + sj("種事業のみ：④×みなし仕入率"),
                [&](int r) { return MulDivTrunc(baseTax[r], DeemedPurchaseRate(only), 100); });
        } else {
            // The average of the deemed rates weighted by each class's tax. With 78,000 of tax
            // each in classes 1 (90 %) and 5 (50 %), weighted is 10,920,000 over 15,600,000, or 70
            // %, and a base tax of 156,000 gives 109,200. The multiplication comes first, so only
            // the final amount is cut.
            add(sj("原則計算"), [&](int r) {
                if (kubunTaxSum[r] <= 0)
                    return int64_t(0);
                int64_t weighted = 0;
                for (int k = 1; k <= 6; ++k)
                    weighted += kubunTax[r][k] * DeemedPurchaseRate(k);
                return MulDivTrunc(baseTax[r], weighted, kubunTaxSum[r] * 100);
            });
            // The test for three quarters is done in whole numbers: 7,500,000 of 10,000,000
            // compares 30,000,000 with 30,000,000 and passes, so exactly 75 % qualifies. Both
            // rates together decide, not each column by itself.
            for (int k = 1; k <= 6; ++k)
                if (netSum > 0 && netC[k] * 4 >= netSum * 3)
                    add(sj("特例計算：第") + std::to_string(k) + sj("種事業で75%以上"),
                        [&](int r) { return MulDivTrunc(baseTax[r], DeemedPurchaseRate(k), 100); });
            for (int k1 = 1; k1 <= 6; ++k1)
                for (int k2 = k1 + 1; k2 <= 6; ++k2)
                    if (netSum > 0 && netC[k1] != 0 && netC[k2] != 0 &&
                        (netC[k1] + netC[k2]) * 4 >= netSum * 3)
                        add(sj("特例計算：第") + std::to_string(k1) + sj("種及び第") +
                                std::to_string(k2) + sj("種事業で75%以上"),
                            [&](int r) {
                                if (kubunTaxSum[r] <= 0)
                                    return int64_t(0);
                                // k1 is the smaller number and so has the higher rate; all the
                                // rest, third classes included, takes the rate of k2. With taxes
                                // of 50,000, 30,000 and 20,000 in classes 1, 2 and 5, the pair 1
                                // and 2 gives 50,000 × 90 + 50,000 × 80, or 85 %, against 79 % by
                                // the weighted average.
                                const int64_t weighted =
                                    kubunTax[r][k1] * DeemedPurchaseRate(k1) +
                                    (kubunTaxSum[r] - kubunTax[r][k1]) * DeemedPurchaseRate(k2);
                                return MulDivTrunc(baseTax[r], weighted, kubunTaxSum[r] * 100);
                            });
        }
        // Both branches above add at least one candidate, so the first exists. The comparison is
        // strict, so on a tie the earlier one stays, which puts the general calculation before the
        // special ones. The pointer holds because nothing is added after this.
        const Candidate* best = &candidates[0];
        for (const Candidate& c : candidates)
            if (c.col[0] + c.col[1] > best->col[0] + best->col[1])
                best = &c;
        rep.deduction[0] = best->col[0];
        rep.deduction[1] = best->col[1];
        rep.kaniFormula = best->name;

        RowMaker m{schedule, sj("付表5-3")};
        m.Cols(1, "課税標準額に対する消費税額", rep.tax, kSalesTrace);
        m(2, "貸倒回収に係る消費税額", 0, 0, 0, 0);
        m.Cols(3, "売上対価の返還等に係る消費税額", rep.returnTax, kReturnTrace);
        m.Cols(4, "控除対象仕入税額の計算の基礎となる消費税額", baseTax,
               kSalesTrace | kReturnTrace);
        const char* kubunCaptions[] = {"",
                                       "第一種事業（卸売業）",
                                       "第二種事業（小売業等）",
                                       "第三種事業（製造業等）",
                                       "第四種事業（その他）",
                                       "第五種事業（サービス業等）",
                                       "第六種事業（不動産業）"};
        if (kinds <= 1) {
            m.Cols(5, "④×みなし仕入率", rep.deduction, kSalesTrace | kReturnTrace);
        } else {
            int64_t sumCols[2] = {kubunNet[0][1] + kubunNet[0][2] + kubunNet[0][3] +
                                      kubunNet[0][4] + kubunNet[0][5] + kubunNet[0][6],
                                  kubunNet[1][1] + kubunNet[1][2] + kubunNet[1][3] +
                                      kubunNet[1][4] + kubunNet[1][5] + kubunNet[1][6]};
            m.Cols(6, "事業区分別の課税売上高（税抜き）の合計額", sumCols,
                   kSalesTrace | kReturnTrace);
            for (int k = 1; k <= 6; ++k) {
                int64_t cols[2] = {kubunNet[0][k], kubunNet[1][k]};
                m.Cols(6 + k, kubunCaptions[k], cols, kSalesTrace | kReturnTrace);
                // Marks the row just added with its class, so that a trace of the row can be
                // narrowed to the same class in VatTraceLines.
                schedule.back().kubun = k;
            }
            m.Cols(13, "事業区分別の課税売上高に係る消費税額の合計額", kubunTaxSum,
                   kSalesTrace | kReturnTrace);
            for (int k = 1; k <= 6; ++k) {
                int64_t cols[2] = {kubunTax[0][k], kubunTax[1][k]};
                m.Cols(13 + k, kubunCaptions[k], cols, kSalesTrace | kReturnTrace);
                schedule.back().kubun = k;
            }
            m.Cols(37, "選択可能な計算式区分の内から選択した金額", rep.deduction,
                   kSalesTrace | kReturnTrace);
            schedule.back().caption += sj("（") + best->name + sj("）");
        }
        break;
    }
    case VatMethod::Honsoku: {
        // 付表2-3.
        const int64_t exportYen = sums.exportSales.TruncYen();
        // The 95 % test multiplies instead of dividing, so exactly 95 % passes, as does exactly
        // 500,000,000 yen. Both figures are net of returns and before tax, and the taxable one
        // includes exports.
        const int64_t taxableAll = rep.ratioNumerator, allSales = rep.ratioDenominator;
        // 全額控除: 課税売上割合 95 % or more and 課税売上高 (a year's) 5億円 or less.
        rep.fullDeduction =
            allSales > 0 && taxableAll * 100 >= allSales * 95 && taxableAll <= 500'000'000;
        int64_t paid[2] = {}, paidTax[2] = {}, noInvPaid[2] = {}, noInvTax[2] = {}, total[2] = {};
        for (int r = 0; r < 2; ++r) {
            paid[r] = sums.purchases[r].TruncYen();
            // 割戻し計算: 税込 × 7.8/110 (6.24/108).
            paidTax[r] = YenOf(sums.purchases[r], national[r], gross[r] * 100);
            for (int s = 0; s < 100; ++s) {
                if (sums.noInvoice[r][s].IsZero())
                    continue;
                noInvPaid[r] += sums.noInvoice[r][s].TruncYen();
                // The rate in hundredths of a percent and the share in percent together need the
                // factor 10000. 110,000 yen at 10 % with a share of 80 gives 110,000 × 780 × 80 /
                // (110 × 10000) = 6,240. The amounts are summed by share first, so the cut falls
                // once for each share and not on every line.
                noInvTax[r] += YenOf(sums.noInvoice[r][s], national[r] * s, gross[r] * 10000);
            }
            // Below the full deduction the tax is prorated by the sales ratio: 500,000 with
            // 8,000,000 of 10,000,000 gives 400,000. Without sales there is no ratio and the
            // deduction is 0. The floor at 0 covers a year whose purchase credits exceed its
            // debits.
            total[r] = paidTax[r] + noInvTax[r];
            rep.deduction[r] =
                rep.fullDeduction
                    ? total[r]
                    : (allSales > 0 ? MulDivTrunc(total[r], taxableAll, allSales) : 0);
            rep.deduction[r] = std::max<int64_t>(0, rep.deduction[r]);
        }
        RowMaker m{schedule, sj("付表2-3")};
        int64_t net[2] = {YenOf(sums.sales[0] - sums.returns[0], 100, gross[0]),
                          YenOf(sums.sales[1] - sums.returns[1], 100, gross[1])};
        m.Cols(1, "課税売上額（税抜き）", net, kSalesTrace | kReturnTrace);
        m(2, "免税売上額", exportYen, vtExport);
        m(3, "非課税資産の輸出等の金額、海外支店等へ移送した資産の価額", 0);
        m(4, "課税資産の譲渡等の対価の額（①＋②＋③）", taxableAll,
          kSalesTrace | kReturnTrace | vtExport);
        m(5, "課税資産の譲渡等の対価の額（④の金額）", taxableAll,
          kSalesTrace | kReturnTrace | vtExport);
        m(6, "非課税売上額", sums.exemptSales.TruncYen(), vtExemptSales);
        m(7, "資産の譲渡等の対価の額（⑤＋⑥）", allSales,
          kSalesTrace | kReturnTrace | vtExport | vtExemptSales);
        m(8, "課税売上割合（④／⑦）", 0, kSalesTrace | kReturnTrace | vtExport | vtExemptSales);
        // The ratio is not an amount, so the row's figure is 0 and the percentage goes into the
        // text of the row just added.
        schedule.back().text = PercentText(taxableAll, allSales);
        m.Cols(9, "課税仕入れに係る支払対価の額（税込み）", paid, vtPurchase10 | vtPurchase8);
        m.Cols(10, "課税仕入れに係る消費税額", paidTax, vtPurchase10 | vtPurchase8);
        m.Cols(11,
               "適格請求書発行事業者以外の者から行った課税仕入れに係る経過措置の適用を受ける"
               "課税仕入れに係る支払対価の額（税込み）",
               noInvPaid, vtNoInvoice10 | vtNoInvoice8);
        m.Cols(12,
               "適格請求書発行事業者以外の者から行った課税仕入れに係る経過措置により課税仕入れ"
               "等の税額とみなされる額",
               noInvTax, vtNoInvoice10 | vtNoInvoice8);
        constexpr uint32_t kPurchaseTrace =
            vtPurchase10 | vtPurchase8 | vtNoInvoice10 | vtNoInvoice8;
        m.Cols(17, "課税仕入れ等の税額の合計額", total, kPurchaseTrace);
        if (rep.fullDeduction) {
            m.Cols(18, "課税売上高が5億円以下、かつ、課税売上割合が95%以上の場合（⑰の金額）", total,
                   kPurchaseTrace);
        } else {
            m.Cols(22, "一括比例配分方式により控除する課税仕入れ等の税額（⑰×④／⑦）", rep.deduction,
                   kPurchaseTrace);
        }
        m.Cols(26, "控除対象仕入税額", rep.deduction, kPurchaseTrace);
        if (!rep.fullDeduction)
            rep.notices.push_back(sj("課税売上割合が95%未満です：一括比例配分方式で計算しています"
                                     "（個別対応方式は計算しません）"));
        break;
    }
    case VatMethod::Unset:
        break;
    }
    rep.deductionTotal = rep.deduction[0] + rep.deduction[1];

    // 第一表.
    rep.deductionSubtotal = rep.deductionTotal + rep.returnTaxTotal; // ④＋⑤＋⑥
    // At most one of the next two figures is above zero. With tax of 87,516 and deductions of
    // 70,012 the 17,504 owed is cut to 17,500; a shortfall keeps its last yen.
    const int64_t owed = rep.taxTotal - rep.deductionSubtotal;       // ②＋③－⑦
    rep.shortfall = owed < 0 ? -owed : 0;                            // not cut
    rep.netTax = owed > 0 ? TruncTo(owed, 100) : 0;
    rep.interim = v->Interim().TruncYen();
    // A prepayment larger than the tax becomes a refund instead of a negative payment, so again at
    // most one of the pair is above zero. The local tax below follows the same pattern.
    rep.payable = std::max<int64_t>(0, rep.netTax - rep.interim);
    rep.interimRefund = std::max<int64_t>(0, rep.interim - rep.netTax);
    rep.localRefund = MulDivTrunc(rep.shortfall, rates.localNumerator, rates.localDenominator);
    // The local tax starts from the national tax already cut to 100 yen, then is cut again: 17,500
    // × 22 / 78 is 4,935, which becomes 4,900.
    rep.localTax =
        TruncTo(MulDivTrunc(rep.netTax, rates.localNumerator, rates.localDenominator), 100);
    rep.localInterim = v->InterimLocal().TruncYen();
    rep.localPayable = std::max<int64_t>(0, rep.localTax - rep.localInterim);
    rep.localInterimRefund = std::max<int64_t>(0, rep.localInterim - rep.localTax);
    // Positive means to pay, negative to be refunded. With national tax of 17,500, a prepayment of
    // 20,000 and local tax of 4,900, the refund of 2,500 is set against the 4,900 and 2,400
    // remains.
    rep.total = (rep.payable + rep.localPayable) -
                (rep.shortfall + rep.interimRefund + rep.localRefund + rep.localInterimRefund);

    const bool kani = setup.method == VatMethod::Kani;
    RowMaker first{rows, sj("第一表")};
    first(1, "課税標準額", rep.baseTotal, kSalesTrace);
    first(2, "消費税額", rep.taxTotal, kSalesTrace);
    first(3, kani ? "貸倒回収に係る消費税額" : "控除過大調整税額", 0);
    first(4, "控除対象仕入税額", rep.deductionTotal,
          setup.method == VatMethod::Honsoku
              ? vtPurchase10 | vtPurchase8 | vtNoInvoice10 | vtNoInvoice8
              : kSalesTrace | kReturnTrace);
    first(5, "返還等対価に係る税額", rep.returnTaxTotal, kReturnTrace);
    first(6, "貸倒れに係る税額", 0);
    first(7, "控除税額小計（④＋⑤＋⑥）", rep.deductionSubtotal);
    first(8, "控除不足還付税額（⑦－②－③）", rep.shortfall);
    first(9, "差引税額（②＋③－⑦）", rep.netTax);
    first(10, "中間納付税額", rep.interim);
    first(11, "納付税額（⑨－⑩）", rep.payable);
    first(12, "中間納付還付税額（⑩－⑨）", rep.interimRefund);
    if (kani) {
        // 税抜, less returns, 免税売上 included.
        first(15, "この課税期間の課税売上高", rep.ratioNumerator,
              kSalesTrace | kReturnTrace | vtExport);
    } else {
        first(15, "課税資産の譲渡等の対価の額", rep.ratioNumerator,
              kSalesTrace | kReturnTrace | vtExport);
        first(16, "資産の譲渡等の対価の額", rep.ratioDenominator,
              kSalesTrace | kReturnTrace | vtExport | vtExemptSales);
    }
    first(17, "地方消費税の課税標準となる消費税額：控除不足還付税額", rep.shortfall);
    first(18, "地方消費税の課税標準となる消費税額：差引税額", rep.netTax);
    first(19, "譲渡割額：還付額", rep.localRefund);
    first(20, "譲渡割額：納税額", rep.localTax);
    first(21, "中間納付譲渡割額", rep.localInterim);
    first(22, "納付譲渡割額（⑳－(21)）", rep.localPayable);
    first(23, "中間納付還付譲渡割額（(21)－⑳）", rep.localInterimRefund);
    first(26, "消費税及び地方消費税の合計（納付又は還付）税額", rep.total);

    // 第二表.
    RowMaker second{rows, sj("第二表")};
    second(1, "課税標準額", rep.baseTotal, kSalesTrace);
    second(5, "課税資産の譲渡等の対価の額 6.24%適用分", rep.salesExTax[0], vtSales8);
    second(6, "課税資産の譲渡等の対価の額 7.8%適用分", rep.salesExTax[1], vtSales10);
    second(7, "課税資産の譲渡等の対価の額の合計額", rep.salesExTax[0] + rep.salesExTax[1],
           kSalesTrace);
    second(11, "消費税額", rep.taxTotal, kSalesTrace);
    second(15, "消費税額 6.24%適用分", rep.tax[0], vtSales8);
    second(16, "消費税額 7.8%適用分", rep.tax[1], vtSales10);
    second(17, "返還等対価に係る税額", rep.returnTaxTotal, kReturnTrace);
    second(18, "売上げの返還等対価に係る税額", rep.returnTaxTotal, kReturnTrace);
    // One of the two is zero, so the difference carries both cases in a single signed figure,
    // negative for a refund.
    second(20, "地方消費税の課税標準となる消費税額", rep.netTax - rep.shortfall);
    second(23, "地方消費税の課税標準となる消費税額 6.24%及び7.8%適用分",
           rep.netTax - rep.shortfall);

    // The schedule of the method, then the 税率別 schedule (付表1-3 or 4-3).
    rows.insert(rows.end(), schedule.begin(), schedule.end());
    if (setup.method == VatMethod::Honsoku || kani) {
        RowMaker t{rows, kani ? sj("付表4-3") : sj("付表1-3")};
        t.Cols(1, "課税標準額", rep.base, kSalesTrace);
        t.Cols(1, "課税資産の譲渡等の対価の額", rep.salesExTax, kSalesTrace, "-1");
        t.Cols(2, "消費税額", rep.tax, kSalesTrace);
        t.Cols(4, "控除対象仕入税額", rep.deduction,
               kani ? kSalesTrace | kReturnTrace
                    : vtPurchase10 | vtPurchase8 | vtNoInvoice10 | vtNoInvoice8);
        t.Cols(5, "返還等対価に係る税額", rep.returnTax, kReturnTrace);
        t(7, "控除税額小計", rep.deductionSubtotal);
        t(8, "控除不足還付税額", rep.shortfall);
        t(9, "差引税額", rep.netTax);
        t(14, "譲渡割額：還付額", rep.localRefund);
        t(15, "譲渡割額：納税額", rep.localTax);
    }
    if (setup.method == VatMethod::Sanwari)
        rep.notices.push_back(sj("3割特例の付表は正式な様式の公表前です：付表6の体裁で70%を"
                                 "示します"));
    // A missing filing does not stop the calculation; the report is complete and carries this
    // notice.
    if (setup.method == VatMethod::Kani && !setup.kaniFiled)
        rep.notices.push_back(sj("簡易課税制度選択届出書の提出が設定されていません"));
    // The same condition under which Prepare moved the start of the period; the two must change
    // together.
    if (rep.year == 2023 && v->Registered() > book->StartDate())
        rep.notices.push_back(sj("登録日より前の売上げと仕入れは含めていません"));
    return rep;
}

} // namespace

// Requires a method, from the options or the book. EVatRefused passes through to the caller.
VatReport ComputeVat(const TAccountBook* book, const VatOptions& options) {
    const Setup setup = Prepare(book, options, true);
    return Finish(book, setup, Collect(book, setup.walker));
}

// Lists the lines behind a report row: trace is the row's mask of line kinds, and kubun narrows it
// to one business class, with 0 for no narrowing. It uses the same Prepare and walk as the report,
// so both see the same period and classes.
std::vector<VatLine> VatTraceLines(const TAccountBook* book, const VatOptions& options,
                                   uint32_t trace, int kubun) {
    const Setup setup = Prepare(book, options, false);
    std::vector<VatLine> lines;
    auto visit = [&](const TAllotNote* note, const TSlip* slip, const LineContext& ctx,
                     TaxClass cls) {
        const bool debit = note->DrCr() == dcDebtor;
        const bool sales = IsSalesClass(cls);
        uint32_t kind = 0;
        switch (cls) {
        case TaxClass::Sales10:
            kind = debit ? vtReturn10 : vtSales10;
            break;
        case TaxClass::Sales8:
            kind = debit ? vtReturn8 : vtSales8;
            break;
        case TaxClass::ExportSales:
            kind = vtExport;
            break;
        case TaxClass::ExemptSales:
            kind = vtExemptSales;
            break;
        case TaxClass::Purchase10:
            // The same rule as in Collect: a purchase without an invoice that still counts in full
            // belongs with the ordinary purchases. If the two rules differed, the listed lines
            // would not add up to their row.
            kind = note->NoInvoice() && NoInvoiceSharePercent(slip->Date()) < 100 ? vtNoInvoice10
                                                                                  : vtPurchase10;
            break;
        case TaxClass::Purchase8:
            kind = note->NoInvoice() && NoInvoiceSharePercent(slip->Date()) < 100 ? vtNoInvoice8
                                                                                  : vtPurchase8;
            break;
        case TaxClass::ExemptPurchase:
            kind = vtExemptPurchase;
            break;
        default:
            break;
        }
        if (!(kind & trace))
            return;
        const int lineKubun = sales ? setup.walker.KubunOf(ctx) : 0;
        // Purchases carry class 0, so asking for a business class leaves sales lines alone.
        if (kubun && lineKubun != kubun)
            return;
        VatLine l;
        l.note = note;
        l.slipNo = slip->SlipNo();
        l.date = slip->Date();
        l.subject = ctx.subject->SubjectName();
        l.cls = cls;
        l.noInvoice = note->NoInvoice() != 0;
        l.kubun = lineKubun;
        // Amounts are signed by their effect on the class, so a sales return is listed as negative
        // while the report's returns figure is positive.
        const bool positive = sales ? !debit : debit;
        l.amount = positive ? note->V() : -note->V();
        lines.push_back(std::move(l));
    };
    setup.walker.Run(book, visit);
    return lines;
}

// No method need be chosen in the book. The period and business class come from Prepare once and
// hold for all the methods compared.
VatComparison CompareVatMethods(const TAccountBook* book, const VatOptions& options) {
    VatComparison out;
    const Setup setup = Prepare(book, options, false);
    const int year = book->Year();
    std::vector<VatMethod> methods;
    // The years of these two do not overlap, so at most one is added and the comparison has one or
    // two entries.
    for (VatMethod m : {VatMethod::Niwari, VatMethod::Sanwari})
        if (MethodAllowedInYear(m, year))
            methods.push_back(m);
    // With the 届出書 簡易課税 binds the year; without it 本則 does (the 特例 aside).
    const bool kani = setup.kaniFiled || setup.method == VatMethod::Kani;
    methods.push_back(kani ? VatMethod::Kani : VatMethod::Honsoku);
    // One walk of the lines for all of them: the sums do not depend on the method.
    const Sums sums = Collect(book, setup.walker);
    for (VatMethod m : methods) {
        Setup with = setup;
        with.method = m;
        out.totals.push_back({m, Finish(book, with, sums).total});
    }
    // With a single method there is nothing to weigh, so the total is returned and advice stays
    // empty.
    if (out.totals.size() < 2)
        return out;
    // Totals are signed, so the larger refund counts as the lower tax. On a tie the first entry
    // stays, which is the special rule.
    const VatMethodTotal* best = &out.totals[0];
    for (const VatMethodTotal& t : out.totals)
        if (t.total < best->total)
            best = &t;
    std::string text;
    for (const VatMethodTotal& t : out.totals) {
        if (!text.empty())
            text += sj("、");
        text += VatMethodName(t.method) + " " + FormatGrouped(t.total) + sj("円");
    }
    out.advice = text + sj("：") + VatMethodName(best->method) + sj("の税額が最も少なくなります");
    return out;
}

// Answers none for a missing book, one that is not taxable or has no method, and one whose
// calculation is refused. Other exceptions are let through. The slips are walked twice, once for
// the report and once for the advice.
std::optional<BookVat> VatOfBook(const TAccountBook* book) {
    if (!book || book->Vat()->Status() != VatStatus::Taxable ||
        book->Vat()->Method() == VatMethod::Unset)
        return std::nullopt;
    try {
        BookVat out{ComputeVat(book), CompareVatMethods(book).advice};
        return out;
    } catch (const EVatRefused&) {
        return std::nullopt;
    }
}

std::vector<VatClassIssue> VatClassCheck(const TAccountBook* book) {
    std::vector<VatClassIssue> issues;
    if (!book)
        return issues;
    // Every slip of the folder, whatever its date.
    Walker w{-1e9, 1e9, 1, 0, true};
    auto visit = [&](const TAllotNote* note, const TSlip* slip, const LineContext& ctx,
                     TaxClass cls) {
        // The first matching reason is the one reported, so a line yields at most one issue. The
        // last case needs the lines outside the tax, which the walk leaves out unless outsideToo
        // is set, as it is above.
        const char* why = nullptr;
        if (ctx.expense && IsSalesClass(cls))
            why = "経費の科目に売上の区分";
        else if (ctx.revenue && IsPurchaseClass(cls))
            why = "収入の科目に仕入の区分";
        else if (IsSalesClass(ctx.subjectClass) && cls == TaxClass::Outside)
            why = "売上の科目に対象外";
        if (!why)
            return;
        VatClassIssue issue;
        issue.line.note = note;
        issue.line.slipNo = slip->SlipNo();
        issue.line.date = slip->Date();
        issue.line.subject = ctx.subject->SubjectName();
        issue.line.cls = cls;
        issue.line.noInvoice = note->NoInvoice() != 0;
        // Debit is positive here whatever the class, unlike the amounts of VatTraceLines.
        issue.line.amount = note->DrCr() == dcDebtor ? note->V() : -note->V();
        issue.message = Utf8ToSjis(why);
        issues.push_back(std::move(issue));
    };
    w.Run(book, visit);
    // The walk goes in folder order, so the issues are put in slip number order afterwards; the
    // stable sort keeps the lines of one slip as they were met.
    std::stable_sort(issues.begin(), issues.end(),
                     [](const auto& a, const auto& b) { return a.line.slipNo < b.line.slipNo; });
    return issues;
}

// Does not go through Prepare, so it works whatever the book's tax status, method or year, and it
// covers the whole book period even when registration came later. A missing book or ledger gives
// zeros.
ReducedRateAmounts ReducedRateFigures(const TAccountBook* book) {
    ReducedRateAmounts out;
    const TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    if (!ledger)
        return out;
    const TAcntSubject* cost = FindSubject(ledger, sj("売上原価"));
    const TAcntSubject* goods = FindSubject(ledger, sj("商品（製品）"));
    // Climbs the owners from the subject itself, so the root and everything below it match. A root
    // that was not found matches nothing, and its purchases are then not counted.
    auto within = [](const TAcntSubject* s, const TAcntSubject* root) {
        for (const TComponent* p = s; p && root; p = p->Owner())
            if (p == root)
                return true;
        return false;
    };
    Walker w{book->StartDate(), book->EndDate(), 1, 0};
    auto visit = [&](const TAllotNote* note, const TSlip*, const LineContext& ctx, TaxClass cls) {
        // Amounts include tax and are net of returns. Purchases count in full whether or not an
        // invoice is held, since no share is applied here.
        const bool debit = note->DrCr() == dcDebtor;
        if (cls == TaxClass::Sales8 && ctx.subject->Is<TAcntProfit>())
            out.sales += debit ? -note->V() : note->V();
        else if (cls == TaxClass::Purchase8 &&
                 (within(ctx.subject, cost) || within(ctx.subject, goods)))
            out.purchases += debit ? note->V() : -note->V();
    };
    w.Run(book, visit);
    return out;
}

} // namespace zf
