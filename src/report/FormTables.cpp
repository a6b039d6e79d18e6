/*
 * Works out the figures and cell texts behind the tables of a filer's statement: sales and
 * purchases by month, wages, bad debts, the deduction, and breakdowns such as rent. The monthly
 * figures come from the slips: a walk of the subject tree first gives subjects a bucket, then slip
 * notes are added to their bucket's month. The other builders total the rows from FormRows or take
 * balances from BookFigures and lines from a PLStatement, which the caller must have ready.
 * BuildFormPage2 gathers the monthly, wage, bad-debt and deduction tables. The cell functions turn
 * a row's fields into text and typed text back into fields through one shared column-to-field
 * mapping.
 */
#include "report/FormTables.h"
#include "report/HouseholdShare.h"

#include "model/BookText.h"
#include "model/Costs.h"
#include "platform/DateTime.h"
#include "platform/Era.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "report/Vat.h"

#include <algorithm>
#include <unordered_map>

namespace zf {

// The name is the key FindIncomeRowList searches the book with, so changing a text here cuts the
// row off from lists stored under the old one. The order must follow the values of IncomeRow.
const std::string& IncomeRowListName(IncomeRow row) {
    static const std::array<std::string, 2> names{sj("家事消費等リスト"), sj("雑収入リスト")};
    return names[size_t(row)];
}

TSubjectRefList* FindIncomeRowList(const TAccountBook* book, IncomeRow row) {
    return book ? FindRefList(book, IncomeRowListName(row)) : nullptr;
}

const std::string& DefaultIncomeRowSubject(IncomeRow row) {
    static const std::array<std::string, 2> names{sj("家事消費等"), sj("雑収入")};
    return names[size_t(row)];
}

// Refuses a subject already on either row, including the row being edited, because a subject's
// notes can count in one bucket only. A null subject or one that is not a TAcntProfit is refused
// first.
bool IncomeRowAccepts(const TAccountBook* book, const TAcntSubject* subject) {
    if (!subject || !subject->Is<TAcntProfit>())
        return false;
    for (IncomeRow row : {IncomeRow::Household, IncomeRow::Miscellaneous})
        if (IndexOfSubject(FindIncomeRowList(book, row), subject) >= 0)
            return false;
    return true;
}

// Household and miscellaneous are held as sums for the year, not by month, so they are added once
// beside the twelve months of sales.
Currency MonthlySales::SalesTotal() const {
    Currency sum = household + miscellaneous;
    for (Currency m : sales)
        sum += m;
    return sum;
}

Currency MonthlySales::PurchaseTotal() const {
    Currency sum;
    for (Currency m : purchases)
        sum += m;
    return sum;
}

namespace {

// The first four values index BucketWalk::carried and byMonth in ComputeMonthlySales; both arrays
// have four places, so a new bucket means widening them too.
enum Bucket : int8_t { kSales, kPurchases, kHousehold, kMiscellaneous, kNone };

// Records the bucket of each subject it visits and sums carried values on the way. Set placed and
// skipped before calling Walk. Walks of several trees share bucketOf, and a later walk overwrites
// the bucket of a subject met before.
struct BucketWalk {
    std::unordered_map<const TComponent*, int8_t> bucketOf;
    std::unordered_map<const TAcntSubject*, int8_t> placed;
    const TAcntSubject* skipped = nullptr; // 引当金準備金繰戻: line 1 leaves it out
    // Carried values by bucket, signed to the root's side.
    std::array<Currency, 4> carried{};

    // `countCarried`: whether the subtree's carried values belong to the figures (not for the
    // goods subject, whose carried value is the opening stock line 3 takes off).
    void Walk(const TAcntSubject* s, int8_t bucket, TDrCr rootSide, bool countCarried) {
        // Returning before the subject is recorded drops its whole subtree twice over: its carried
        // values are not summed, and its notes find no bucket in the slip loop.
        if (s == skipped)
            return;
        // A placed subject switches the bucket for itself and everything below it, until a deeper
        // placed subject switches it again.
        if (auto it = placed.find(s); it != placed.end())
            bucket = it->second;
        bucketOf[s] = bucket;
        // A subject on the opposite side from the root counts against it: under a credit-side
        // root, a debit-side subject carrying 500 adds -500.
        if (countCarried && !s->CarriedValue().IsZero())
            carried[size_t(bucket)] +=
                s->GetDrCr() == rootSide ? s->CarriedValue() : -s->CarriedValue();
        // When the children are all notes there is no subject to descend to, and comparing the
        // counts saves a pass over what may be a long list of entries.
        const auto& children = s->Children();
        if (children.size() == size_t(s->NoteCount()))
            return;
        for (const TAcntSubject* c : children)
            if (!c->AsNote())
                Walk(c, bucket, rootSide, countCarried);
    }
};

int MonthOf(TDateTime date) {
    int y = 0, m = 0, d = 0;
    try {
        DecodeDate(date, y, m, d);
    } catch (const Exception&) {
        return 12; // a date beyond the calendar: the year's last month keeps the sums whole
    }
    return m >= 1 && m <= 12 ? m : 12;
}

} // namespace

// Returns all zeros unless the revenue root, 売上原価 and 商品（製品） are all found. Carried values go into
// January, since they have no slip to take a month from.
MonthlySales ComputeMonthlySales(const TAccountBook* book) {
    MonthlySales out;
    const TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    const TAcntSubject* revenue = RevenueRoot(ledger);
    const TAcntSubject* cost = FindSubject(ledger, sj("売上原価"));
    const TAcntSubject* goods = FindSubject(ledger, sj("商品（製品）"));
    if (!revenue || !cost || !goods)
        return out;

    BucketWalk walk;
    walk.skipped = FindSubject(ledger, sj("引当金準備金繰戻"));
    for (auto [row, bucket] : {std::pair{IncomeRow::Household, kHousehold},
                               std::pair{IncomeRow::Miscellaneous, kMiscellaneous}}) {
        bool any = false;
        if (const TSubjectRefList* list = FindIncomeRowList(book, row))
            for (int i = 0, n = list->EntryCount(); i < n; ++i)
                if (const TAcntSubject* s = list->SubjectOf(i)) {
                    // emplace leaves an existing entry alone, so a subject on both lists stays
                    // with household, the row handled first. The row still counts as filled, and
                    // its default subject is not used.
                    walk.placed.emplace(s, int8_t(bucket)); // the first list keeps it
                    any = true;
                }
        // Until the user places subjects on the row, the revenue subject of its name fills it.
        if (!any)
            if (const TAcntSubject* s = FindSubject(revenue, DefaultIncomeRowSubject(row)))
                walk.placed.emplace(s, int8_t(bucket));
    }
    walk.bucketOf.reserve(256);
    walk.Walk(revenue, kSales, revenue->GetDrCr(), true);
    // The placements apply to the revenue tree alone. Left in place, a listed subject under cost
    // or goods would pull its purchases into an income row.
    walk.placed.clear();
    walk.Walk(cost, kPurchases, dcDebtor, true);
    walk.Walk(goods, kPurchases, dcDebtor, false);

    // Signed so that credits raise sales and debits raise purchases.
    std::array<std::array<Currency, 12>, 4> byMonth{};
    if (const TSlipFolder* folder = SlipFolder(book)) {
        for (int i = 0, n = folder->SlipCount(); i < n; ++i) {
            const TSlip* slip = folder->GetSlip(i);
            if (!slip)
                continue;
            // 0 means not decoded yet: the date is decoded at the first note that has a bucket,
            // once for the slip, and not at all for slips that touch none of these subjects.
            int month = 0;
            for (const TDataComponent* referrer : slip->Referrers()) {
                const auto* note = As<TAllotNote>(referrer);
                if (!note)
                    continue;
                // The other half of an entry, such as cash, belongs to no walked tree and is
                // passed over here.
                auto it = walk.bucketOf.find(note->Owner());
                if (it == walk.bucketOf.end())
                    continue;
                if (!month)
                    month = MonthOf(slip->Date());
                const bool debit = note->DrCr() == dcDebtor;
                // A credit of 1,000 to sales and a later debit of 200 in the same month leave 800;
                // for purchases the signs are reversed.
                const bool raises = it->second == kPurchases ? debit : !debit;
                Currency& cell = byMonth[size_t(it->second)][size_t(month - 1)];
                cell = raises ? cell + note->V() : cell - note->V();
            }
        }
    }
    out.sales = byMonth[kSales];
    out.purchases = byMonth[kPurchases];
    out.sales[0] += walk.carried[kSales];
    out.purchases[0] += walk.carried[kPurchases];
    for (auto [bucket, target] :
         {std::pair{kHousehold, &out.household}, std::pair{kMiscellaneous, &out.miscellaneous}}) {
        *target = walk.carried[size_t(bucket)];
        for (Currency m : byMonth[size_t(bucket)])
            *target += m;
    }
    return out;
}

// The totals come from the typed rows, while pageLine is the ledger balance of the matching
// subject. The two are kept apart and not reconciled here; pageLine keeps its initial value when
// the subject is not found.
WageTable BuildWageTable(const TAccountBook* book, FormTableKind kind, const BookFigures& figures) {
    WageTable t;
    t.kind = kind;
    t.rows = FormRows(book, kind);
    for (const FormRowValues& r : t.rows) {
        t.months += r.months;
        t.amount += r.amount;
        t.bonus += r.bonus;
        t.withholding += r.withholding;
    }
    const char* subject = kind == FormTableKind::FamilyWages ? "専従者給与" : "給料賃金";
    if (const TAcntSubject* s = FindSubject(book ? Ledger(book) : nullptr, sj(subject)))
        t.pageLine = figures.Balance(s);
    return t;
}

BadDebtTable BuildBadDebtTable(const TAccountBook* book, const BookFigures& figures) {
    BadDebtTable t;
    const TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    for (const char* name : {"受取手形", "売掛金", "貸付金"})
        if (const TAcntSubject* s = FindSubject(ledger, sj(name)))
            t.receivables += figures.Balance(s);
    // 5.5% of the receivables, the rate of a business other than finance; truncated to yen.
    const int64_t limitUnits = DivTrunc(CheckedMul(t.receivables.units, 55), 1000);
    // The first division drops what is below one currency unit, this one what is below one yen.
    // Receivables of 1,234,567 yen give 67,901.185, so the limit is 67,901.
    t.limit = Currency::FromUnits(DivTrunc(limitUnits, Currency::kScale) * Currency::kScale);
    if (const TAcntSubject* s = FindSubject(ledger, sj("貸倒引当金繰入")))
        t.lumpSum = figures.Balance(s);
    return t;
}

Currency BlueReturnDeductionCap(const TAccountBook* book) {
    return DeductionOf(book).cap;
}

DeductionTable BuildDeductionTable(const TAccountBook* book, const PLStatement& statement) {
    DeductionTable t;
    t.income = statement.Amount(43);
    const YearDeduction year = DeductionOf(book);
    t.cap = year.cap;
    t.label = year.label;
    t.deduction = statement.Amount(44);
    return t;
}

DetailTable BuildDetailTable(const TAccountBook* book, FormTableKind kind) {
    DetailTable t;
    t.kind = kind;
    t.rows = FormRows(book, kind);
    for (const FormRowValues& r : t.rows) {
        t.debt += r.debt;
        t.amount += r.amount;
        t.expense += r.expense;
        t.withholding += r.withholding;
    }
    return t;
}

std::optional<std::string> RentWarning(const TAccountBook* book, const BookFigures& figures) {
    const DetailTable rent = BuildDetailTable(book, FormTableKind::Rent);
    if (rent.rows.empty())
        return std::nullopt;
    // Line 23 is row 6 of the second expense grid (lines 17 to 31).
    const TSubjectRefList* list = FindStatementList(book, StatementList::Expense1);
    const TAcntSubject* line23 = list ? list->SubjectAt(0, 23 - 17) : nullptr;
    const Currency onPage1 = line23 ? figures.Balance(line23) : Currency();
    if (onPage1 != rent.expense)
        return sj("地代家賃の内訳の必要経費算入額の計 ") + FormatYenGrouped(rent.expense) +
               sj(" 円が 23 地代家賃の ") + FormatYenGrouped(onPage1) + sj(" 円と違います");
    // The books agree; a typed 必要経費算入額 may still differ from the subject's 家事按分.
    if (const std::optional<Currency> byShare = ProposedRentExpense(book, rent.amount);
        byShare && *byShare != rent.expense)
        return sj("地代家賃の内訳の必要経費算入額の計 ") + FormatYenGrouped(rent.expense) +
               sj(" 円が事業割合 ") + std::to_string(RentShare(book)) + sj("% による ") +
               FormatYenGrouped(*byShare) + sj(" 円と違います");
    return std::nullopt;
}

// The outer order must match the values of FormTableKind, which index it directly. The tables are
// built on first use and live as long as the program, so the returned reference stays valid.
const std::vector<FormColumnInfo>& FormTableColumns(FormTableKind kind) {
    using C = FormColumn;
    static const std::array<std::vector<FormColumnInfo>, kFormTableCount> tables{{
        {{C::Payee, sj("氏名")},
         {C::Age, sj("年齢")},
         {C::Months, sj("従事月数")},
         {C::Amount, sj("給料賃金")},
         {C::Bonus, sj("賞与")},
         {C::Total, sj("合計")},
         {C::Withholding, sj("源泉徴収税額")}},
        {{C::Payee, sj("氏名")},
         {C::Relation, sj("続柄")},
         {C::Age, sj("年齢")},
         {C::Months, sj("従事月数")},
         {C::Amount, sj("給料")},
         {C::Bonus, sj("賞与")},
         {C::Total, sj("合計")},
         {C::Withholding, sj("源泉徴収税額")}},
        {{C::Payee, sj("支払先の住所・氏名")},
         {C::Debt, sj("期末現在の借入金等の金額")},
         {C::Amount, sj("本年中の利子割引料")},
         {C::Expense, sj("左のうち必要経費算入額")}},
        {{C::Payee, sj("支払先の住所・氏名")},
         {C::Item, sj("賃借物件")},
         {C::Amount, sj("本年中の賃借料・権利金等")},
         {C::Expense, sj("左の賃借料のうち必要経費算入額")}},
        {{C::Payee, sj("支払先の住所・氏名")},
         {C::Amount, sj("本年中の報酬等の金額")},
         {C::Expense, sj("左のうち必要経費算入額")},
         {C::Withholding, sj("源泉徴収税額")}},
    }};
    return tables[size_t(kind)];
}

// Total belongs here although AmountField has no field for it: it shows an amount, but one
// calculated from two others.
bool IsAmountColumn(FormColumn c) {
    return c == FormColumn::Debt || c == FormColumn::Amount || c == FormColumn::Bonus ||
           c == FormColumn::Total || c == FormColumn::Expense || c == FormColumn::Withholding;
}

namespace {
// Points into r, so the result is good only while r lives. Null means the column is not a stored
// amount, and callers then try the next kind of field.
Currency* AmountField(FormColumn c, FormRowValues& r) {
    switch (c) {
    case FormColumn::Debt:
        return &r.debt;
    case FormColumn::Amount:
        return &r.amount;
    case FormColumn::Bonus:
        return &r.bonus;
    case FormColumn::Expense:
        return &r.expense;
    case FormColumn::Withholding:
        return &r.withholding;
    default:
        return nullptr;
    }
}
std::string* TextField(FormColumn c, FormRowValues& r) {
    switch (c) {
    case FormColumn::Payee:
        return &r.payee;
    case FormColumn::Relation:
        return &r.relation;
    case FormColumn::Item:
        return &r.item;
    default:
        return nullptr;
    }
}
} // namespace

// Zero amounts and zero counts show as empty cells. Total must be handled first, having no field:
// it would otherwise fall through to the last step, which reads months for every column but Age.
std::string FormCellText(FormColumn c, const FormRowValues& row) {
    // The field helpers take a row they may change, so a const row is copied to use them.
    FormRowValues r = row;
    if (c == FormColumn::Total) {
        const Currency t = r.amount + r.bonus;
        return t.IsZero() ? std::string() : FormatYenGrouped(t);
    }
    if (const Currency* v = AmountField(c, r))
        return v->IsZero() ? std::string() : FormatYenGrouped(*v);
    if (const std::string* t = TextField(c, r))
        return *t;
    const int32_t n = c == FormColumn::Age ? r.age : r.months;
    return n ? std::to_string(n) : std::string();
}

// Text columns take the text as typed, spaces included. In the other columns a cell of spaces or
// nothing becomes zero, which FormCellText shows as empty again. Total is ignored, being
// calculated from amount and bonus.
void SetFormCell(FormColumn c, FormRowValues& r, const std::string& text) {
    if (c == FormColumn::Total)
        return;
    if (std::string* t = TextField(c, r)) {
        *t = text;
        return;
    }
    const bool blank = text.find_first_not_of(" ") == std::string::npos;
    if (Currency* v = AmountField(c, r)) {
        *v = blank ? Currency() : AmountTextToCurr(text);
        return;
    }
    int32_t n = 0;
    if (!blank) {
        size_t used = 0;
        // Starting from -1 sends text that stoll cannot read, or a number too large for it, to the
        // same error as a value out of range. Trailing spaces pass, so "12 " gives 12 while "12x"
        // is refused. The row is written after this check, so a refused entry leaves it as it was.
        long long parsed = -1;
        try {
            parsed = std::stoll(text, &used);
        } catch (const std::exception&) {
        }
        if (parsed < 0 || parsed > 999 || text.find_first_not_of(' ', used) != std::string::npos)
            throw Exception(sj("年齢・月数は 0 から 999 までの整数です"));
        n = int32_t(parsed);
    }
    (c == FormColumn::Age ? r.age : r.months) = n;
}

std::string SubmitDateText(const TAccountBook* book) {
    if (!book || book->SubmitDate() == 0)
        return std::string();
    const std::string text = DayText(book->SubmitDate());
    // Strips leading spaces. For a text of spaces alone the search gives npos, and min turns that
    // into the text's length, so substr returns an empty string instead of throwing.
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

FormPage2 BuildFormPage2(const TAccountBook* book, const BookFigures& figures,
                         const PLStatement& statement) {
    FormPage2 p;
    p.monthly = ComputeMonthlySales(book);
    // Reduced-rate amounts are filled in for a taxable book only; hasReduced tells a reader of the
    // page whether those two fields were computed.
    if (book && book->Vat()->Status() == VatStatus::Taxable) {
        const ReducedRateAmounts reduced = ReducedRateFigures(book);
        p.monthly.hasReduced = true;
        p.monthly.reducedSales = reduced.sales;
        p.monthly.reducedPurchases = reduced.purchases;
    }
    p.wages = BuildWageTable(book, FormTableKind::Wages, figures);
    p.familyWages = BuildWageTable(book, FormTableKind::FamilyWages, figures);
    p.badDebt = BuildBadDebtTable(book, figures);
    p.deduction = BuildDeductionTable(book, statement);
    return p;
}

} // namespace zf
