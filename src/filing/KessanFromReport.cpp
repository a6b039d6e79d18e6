// The one place where the e-Tax writer's figures come from the report layer: the settlement
// value that the window, the PDF, `statements` and the carry take.
#include "filing/KessanInput.h"

#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "report/FormTables.h"
#include "report/Settlement.h"
#include "report/Statements.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace zf::filing {

namespace {

// References of a list whose row no grid row shows: counted, but on no line of the form.
void Unplaced(const TSubjectRefList* list, int rows, const std::string& table,
              std::vector<std::string>& out) {
    // A book without this list has nothing to report.
    if (!list)
        return;
    // A reference has a place on the form only in column 0 and in rows 0 to rows - 1. With 25
    // rows, row 24 is shown and row 25 is named in `out`. Entries without a subject are passed
    // over.
    for (int i = 0; i < list->EntryCount(); ++i) {
        const TSubjectRefContainer* e = list->Entry(i);
        const TAcntSubject* s = list->SubjectOf(i);
        if (e && s && (e->Col() != 0 || e->Row() < 0 || e->Row() >= rows))
            out.push_back(table + sj("の") + s->SubjectName() +
                          sj("は表示されない行に置かれています（用紙に記入欄がありません）"));
    }
}

// Climbs from the subject through its owners, so a subject counts as covered when it or an
// ancestor is in the set. Owners that are no subjects are stepped over, not taken as the end.
bool OnOrBelow(const TAcntSubject* s, const std::unordered_set<const TAcntSubject*>& set) {
    for (const TComponent* c = s; c; c = c->Owner())
        if (const auto* subject = As<TAcntSubject>(c); subject && set.count(subject))
            return true;
    return false;
}

// Revenue subjects whose own postings no line of page 1 counts: outside the revenue root that
// line 1 takes and on no reversal row (the settlement names the expenses and the reversals left
// off).
void LeftOff(const TAccountBook* book, const BookFigures& figures, std::vector<std::string>& out) {
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        return;
    // The subjects that already reach page 1: those on the reversal rows and the revenue root.
    // Their descendants need no entry, since OnOrBelow looks upwards.
    std::unordered_set<const TAcntSubject*> counted;
    if (const TSubjectRefList* list = FindStatementList(book, StatementList::Reversal))
        for (int i = 0; i < list->EntryCount(); ++i)
            if (const TAcntSubject* s = list->SubjectOf(i))
                counted.insert(s);
    if (const TAcntSubject* root = RevenueRoot(ledger))
        counted.insert(root);
    // Walks the whole subject tree with a stack of its own, starting at the ledger; the order of
    // the messages follows this walk.
    std::vector<const TAcntSubject*> stack{ledger};
    while (!stack.empty()) {
        const TAcntSubject* s = stack.back();
        stack.pop_back();
        // What was posted to the subject itself: its balance less its children's, where a child of
        // the opposite side counts negatively. A balance of 1,000 with a child of 700 on the same
        // side and one of 100 on the other leaves 1,000 - 700 + 100 = 400.
        Currency own = figures.Balance(s);
        for (const TAcntSubject* c : s->Children()) {
            // Notes are neither subtracted nor visited, so their amounts stay in the own balance
            // of the subject above them.
            if (c->AsNote())
                continue;
            own = own - (c->GetDrCr() == s->GetDrCr() ? figures.Balance(c) : -figures.Balance(c));
            stack.push_back(c);
        }
        // Only a profit subject with a remainder of its own is named; a parent whose balance comes
        // wholly from its children gives zero here, and the children are judged by themselves.
        if (!own.IsZero() && s->Is<TAcntProfit>() && !OnOrBelow(s, counted))
            out.push_back(s->SubjectName() + sj(" (") + FormatYenGrouped(own) +
                          sj(" 円) が損益計算書のどの行にも入っていません"));
    }
}

// Adds up one column of the schedule, by the index in DeprecRow::amount. Rows without an asset,
// refused rows and empty cells add nothing.
Currency Sum(const std::vector<DeprecRow>& rows, int col) {
    Currency sum;
    for (const DeprecRow& r : rows)
        if (r.asset && !r.refused && r.amount[size_t(col)])
            sum = sum + *r.amount[size_t(col)];
    return sum;
}

} // namespace

KessanInput KessanFromSettlement(const Settlement& s) {
    const TAccountBook* book = s.book;
    const BookFigures& figures = s.figures;
    KessanInput in;
    in.year = book->Year();
    in.today = Today();
    for (int i = 0; i < kFilerFieldCount; ++i)
        in.filer.texts[size_t(i)] = book->Filer()->Text(FilerField(i));
    for (int i = 0; i < kFilerDatumCount; ++i)
        in.filer.data[size_t(i)] = book->Filer()->Datum(FilerDatum(i));
    // A date of 0 means none was entered, and submitDate stays empty; otherwise it becomes text
    // such as "2027-02-20", the form that the writer parses again.
    if (book->SubmitDate() != 0) {
        int y = 0, m = 0, d = 0;
        DecodeDate(book->SubmitDate(), y, m, d);
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
        in.filer.submitDate = iso;
    }
    std::vector<std::string>& blocking = in.warnings.blocking;
    std::vector<std::string>& notes = in.warnings.notes;

    // What the settlement warns of: the disagreements that make a wrong 決算書 hold the file
    // back; the others are said beside it.
    blocking.insert(blocking.end(), s.missing.begin(), s.missing.end());
    // Remembers that the settlement has already named an unplaced subject, so that the income
    // check below does not report the same gap a second time.
    bool unplacedSaid = false;
    for (const SettlementWarning& w : s.warnings) {
        // There is no default: an issue kind added to the enum without a case here would reach
        // neither list, and the file would be written without a word about it.
        switch (w.issue) {
        case SettlementIssue::DoubleCount:
        case SettlementIssue::Unplaced:
        case SettlementIssue::PastPrintedRows:
        case SettlementIssue::DeprecExpense:
        case SettlementIssue::DeprecBookValue:
        case SettlementIssue::ScheduleRow:
        case SettlementIssue::BalanceSheet:
            blocking.push_back(w.text);
            unplacedSaid = unplacedSaid || w.issue == SettlementIssue::Unplaced;
            break;
        case SettlementIssue::Wages:
        case SettlementIssue::FamilyWages:
        case SettlementIssue::BadDebtOverLimit:
        case SettlementIssue::Rent:
            notes.push_back(w.text);
            break;
        }
    }

    PLFigures& pl = in.pl;
    pl.computed = s.Computable();
    if (pl.computed) {
        // l.line is used directly as the index and must lie within 0 to 45, the size of the array.
        for (const PLLine& l : s.statement.Lines())
            pl.line[size_t(l.line)] = l.amount;
        const YearDeduction& d = s.deduction;
        // Either the choice of deduction is still open, or the chosen cap is lower than the one
        // for e-Tax. The second is said only where it changes something: with caps of 550,000 and
        // 650,000, an income of 600,000 brings the note and one of 500,000 does not.
        if (d.ChoicePending())
            notes.push_back(s.deductionNote);
        else if (d.chosen && d.cap < d.eTax && pl.line[43] > d.cap)
            notes.push_back(
                sj("青色申告特別控除額は ") + d.label + sj(" の ") + FormatYenGrouped(d.cap) +
                sj("円で計算しています．e-Taxで提出するなら ") + FormatYenGrouped(d.eTax) +
                sj("円まで控除できます（「決算」→「青色申告特別控除...」）"));
    }
    // The order must match PLGrids() and s.plRows, because the one index g picks from all three.
    std::vector<PlacedRow>* grids[] = {&pl.expenses0, &pl.expenses1, &pl.reversals, &pl.provisions};
    for (size_t g = 0; g < PLGrids().size(); ++g) {
        for (const StatementRow& r : s.plRows[g])
            if (r.subject)
                grids[g]->push_back({r.row, r.caption, r.opening, r.amount});
        for (const PlacedRow& r : *grids[g])
            pl.line[size_t(PLGrids()[g].firstLine + r.row)] = r.amount;
    }
    // Revenue outside what line 1 takes (the settlement names the expenses), then the sum.
    const size_t before = blocking.size();
    LeftOff(book, figures, blocking);
    // The comparison of incomes is a last net: it speaks only when no unplaced subject was named
    // and LeftOff added nothing, so its message does not double a more exact one.
    if (pl.computed && !unplacedSaid && blocking.size() == before) {
        const Currency income = s.balanceSheet.totals.income;
        if (income != pl.line[43])
            blocking.push_back(sj("青色申告特別控除前の所得 ") + FormatYenGrouped(pl.line[43]) +
                               sj(" が帳簿の所得 ") + FormatYenGrouped(income) +
                               sj(" と違います（損益計算書の項目に載っていない科目があります）"));
    }

    const FormPage2& p2 = s.page2;
    Page2Figures& q = in.page2;
    q.sales = p2.monthly.sales;
    q.purchases = p2.monthly.purchases;
    q.household = p2.monthly.household;
    q.miscellaneous = p2.monthly.miscellaneous;
    q.salesTotal = p2.monthly.SalesTotal();
    q.purchaseTotal = p2.monthly.PurchaseTotal();
    q.hasReduced = p2.monthly.hasReduced;
    q.reducedSales = p2.monthly.reducedSales;
    q.reducedPurchases = p2.monthly.reducedPurchases;
    q.wages = p2.wages.rows;
    q.wageMonths = p2.wages.months;
    q.wageAmount = p2.wages.amount;
    q.wageBonus = p2.wages.bonus;
    q.wageWithholding = p2.wages.withholding;
    q.familyWages = p2.familyWages.rows;
    q.familyMonths = p2.familyWages.months;
    q.familyAmount = p2.familyWages.amount;
    q.familyBonus = p2.familyWages.bonus;
    q.familyWithholding = p2.familyWages.withholding;
    q.badDebtIndividual = p2.badDebt.individual;
    q.badDebtReceivables = p2.badDebt.receivables;
    q.badDebtLimit = p2.badDebt.limit;
    q.badDebtLumpSum = p2.badDebt.lumpSum;
    q.badDebtTotal = p2.badDebt.Total();
    // The rent rows come from the settlement's own rent table, not from page2 like the fields
    // around them.
    q.rent = s.rent.rows;
    q.deductionIncome = p2.deduction.income;
    q.deductionCap = p2.deduction.cap;
    q.deduction = p2.deduction.deduction;

    Page3Figures& p3 = in.page3;
    for (const DeprecRow& r : s.schedule.rows) {
        if (!r.subject)
            continue;
        const std::string at = sj("減価償却費の計算 ") + r.text[0] + sj("：");
        // Such a row has no depreciation data to read, so it is left out after the message; the
        // message keeps the file from being written.
        if (!r.asset) {
            blocking.push_back(at + sj("減価償却資産ではありません"));
            continue;
        }
        // Only a refused row without an error text gets this general message. The row is still
        // copied below, while Sum leaves its amounts out of the totals.
        if (r.error.empty() && r.refused)
            blocking.push_back(at + sj("償却費を計算できません"));
        if (!r.notice.empty())
            notes.push_back(at + r.notice);
        const TDepreciation* d = r.asset->Deprec();
        ScheduleRow row;
        row.name = r.text[0];
        row.volume = r.text[1];
        row.acquisition = d->AcquisitionDate();
        // An empty cell becomes zero. The numbers passed in are the schedule's column indexes, the
        // same ones Sum takes below.
        auto amount = [&](int col) { return r.amount[size_t(col)].value_or(Currency()); };
        row.acValue = amount(3);
        row.baseValue = amount(4);
        row.guarantee = r.guarantee;
        row.mode = r.text[5];
        row.durable = d->Durable();
        row.rate = r.text[7];
        row.term = d->DeprecTerm();
        row.ordinary = amount(9);
        row.special = amount(10);
        row.total = amount(11);
        row.occRatio = d->OccRatio();
        row.expense = amount(13);
        row.endValue = amount(14);
        row.summary = d->Summary();
        p3.schedule.push_back(row);
    }
    p3.ordinary = Sum(s.schedule.rows, 9);
    p3.special = Sum(s.schedule.rows, 10);
    p3.total = Sum(s.schedule.rows, 11);
    p3.expense = Sum(s.schedule.rows, 13);
    p3.endValue = Sum(s.schedule.rows, 14);
    p3.interest = s.interest.rows;
    p3.fees = s.fees.rows;

    const BalanceSheet& bs = s.balanceSheet;
    Page4Figures& p4 = in.page4;
    for (const StatementRow& r : bs.left)
        if (r.subject)
            p4.assets.push_back({r.row, r.caption, r.opening, r.amount});
    for (const StatementRow& r : bs.right)
        if (r.subject)
            p4.debts.push_back({r.row, r.caption, r.opening, r.amount});
    p4.leftOpening = bs.totals.leftOpening;
    p4.leftClosing = bs.totals.leftClosing;
    p4.rightOpening = bs.totals.rightOpening;
    p4.rightClosing = bs.totals.rightClosing;
    p4.income = bs.totals.income;
    // Both tables add to one list, and that list is then copied to the blocking messages: an
    // amount counted in the sheet's totals but shown on no row holds the file back.
    Unplaced(FindStatementList(book, StatementList::Assets), kBSLeftRows, sj("資産の部"),
             p4.unplaced);
    Unplaced(FindStatementList(book, StatementList::DebtsCapital), kBSRightRows,
             sj("負債・資本の部"), p4.unplaced);
    blocking.insert(blocking.end(), p4.unplaced.begin(), p4.unplaced.end());
    return in;
}

KessanInput KessanFromReport(const TAccountBook* book) {
    return KessanFromSettlement(Settlement(book));
}

} // namespace zf::filing
