// The one place where the e-Tax writer's figures come from the report layer. When the report
// layer keeps the settlement as one value, this is the function that takes it instead.
#include "filing/KessanInput.h"

#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "report/FormTables.h"
#include "report/Statements.h"

#include <algorithm>
#include <unordered_set>

namespace zf::filing {

namespace {

std::vector<PlacedRow> Placed(const TSubjectRefList* list, int rows, const BookFigures& figures) {
    std::vector<PlacedRow> out;
    for (const StatementRow& r : ListRows(list, rows, figures))
        if (r.subject)
            out.push_back({r.row, r.caption, r.opening, r.amount});
    return out;
}

// References of a list whose row no grid row shows: counted, but on no line of the form.
void Unplaced(const TSubjectRefList* list, int rows, const std::string& table,
              std::vector<std::string>& out) {
    if (!list)
        return;
    for (int i = 0; i < list->EntryCount(); ++i) {
        const TSubjectRefContainer* e = list->Entry(i);
        const TAcntSubject* s = list->SubjectOf(i);
        if (e && s && (e->Col() != 0 || e->Row() < 0 || e->Row() >= rows))
            out.push_back(table + sj("の") + s->SubjectName() +
                          sj("は表示されない行に置かれています（用紙に記入欄がありません）"));
    }
}

bool OnOrBelow(const TAcntSubject* s, const std::unordered_set<const TAcntSubject*>& set) {
    for (const TComponent* c = s; c; c = c->Owner())
        if (set.count(static_cast<const TAcntSubject*>(c)))
            return true;
    return false;
}

// Expense and revenue subjects whose own postings no line of page 1 counts: an expense that is
// neither on an expense or provision row (nor below one) nor 売上原価; a revenue outside the
// revenue root that line 1 takes, or below 引当金準備金繰戻 (which line 1 leaves out) without a
// reversal row.
void LeftOff(const TAccountBook* book, const BookFigures& figures, std::vector<std::string>& out) {
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        return;
    std::unordered_set<const TAcntSubject*> expenseRows, reversalRows, revenue, reversalRoot;
    for (StatementList l :
         {StatementList::Expense0, StatementList::Expense1, StatementList::Provision}) {
        if (const TSubjectRefList* list = FindStatementList(book, l))
            for (int i = 0; i < list->EntryCount(); ++i)
                if (const TAcntSubject* s = list->SubjectOf(i))
                    expenseRows.insert(s);
    }
    if (const TSubjectRefList* list = FindStatementList(book, StatementList::Reversal))
        for (int i = 0; i < list->EntryCount(); ++i)
            if (const TAcntSubject* s = list->SubjectOf(i))
                reversalRows.insert(s);
    if (const TAcntSubject* cost = FindSubject(ledger, sj("売上原価")))
        expenseRows.insert(cost);
    if (const TAcntSubject* root = RevenueRoot(ledger))
        revenue.insert(root);
    if (const TAcntSubject* r = FindSubject(ledger, sj("引当金準備金繰戻")))
        reversalRoot.insert(r);

    std::vector<const TAcntSubject*> stack{ledger};
    while (!stack.empty()) {
        const TAcntSubject* s = stack.back();
        stack.pop_back();
        Currency own = figures.Balance(s);
        for (const TAcntSubject* c : s->Children()) {
            if (c->AsNote())
                continue;
            own = own - (c->GetDrCr() == s->GetDrCr() ? figures.Balance(c) : -figures.Balance(c));
            stack.push_back(c);
        }
        if (own.IsZero() || s == ledger)
            continue;
        bool counted = true;
        if (s->Is<TAcntLoss>())
            counted = OnOrBelow(s, expenseRows);
        else if (s->Is<TAcntProfit>())
            counted = OnOrBelow(s, reversalRows) ||
                      (OnOrBelow(s, revenue) && !OnOrBelow(s, reversalRoot));
        if (!counted)
            out.push_back(s->SubjectName() + sj(" (") + FormatYenGrouped(own) +
                          sj(" 円) が損益計算書のどの行にも入っていません"));
    }
}

Currency Sum(const std::vector<DeprecRow>& rows, int col) {
    Currency sum;
    for (const DeprecRow& r : rows)
        if (r.asset && !r.refused && r.amount[size_t(col)])
            sum = sum + *r.amount[size_t(col)];
    return sum;
}

} // namespace

KessanInput KessanFromReport(const TAccountBook* book) {
    KessanInput in;
    in.year = book->Year();
    in.today = Today();
    for (int i = 0; i < kFilerFieldCount; ++i)
        in.filer.texts[size_t(i)] = book->Filer()->Text(FilerField(i));
    for (int i = 0; i < kFilerDatumCount; ++i)
        in.filer.data[size_t(i)] = book->Filer()->Datum(FilerDatum(i));
    std::vector<std::string>& blocking = in.warnings.blocking;
    std::vector<std::string>& notes = in.warnings.notes;

    const BookFigures figures(book);
    PLStatement statement;
    const std::vector<std::string> missing = statement.ComputeStatement(book, figures);
    blocking.insert(blocking.end(), missing.begin(), missing.end());
    PLFigures& pl = in.pl;
    pl.computed = missing.empty();
    if (pl.computed) {
        for (const PLLine& l : statement.Lines())
            pl.line[size_t(l.line)] = l.amount;
        for (const std::string& w : statement.Warnings())
            blocking.push_back(w);
        const YearDeduction& d = statement.Deduction();
        if (d.ChoicePending())
            notes.push_back(DeductionNote(d));
        else if (d.chosen && d.cap < d.eTax && pl.line[43] > d.cap)
            notes.push_back(
                sj("青色申告特別控除額は ") + d.label + sj(" の ") + FormatYenGrouped(d.cap) +
                sj("円で計算しています．e-Taxで提出するなら ") + FormatYenGrouped(d.eTax) +
                sj("円まで控除できます（「決算」→「青色申告特別控除...」）"));
    }
    std::vector<PlacedRow>* grids[] = {&pl.expenses0, &pl.expenses1, &pl.reversals, &pl.provisions};
    for (size_t g = 0; g < PLGrids().size(); ++g) {
        const PLGridInfo& info = PLGrids()[g];
        const TSubjectRefList* list = FindStatementList(book, info.list);
        *grids[g] = Placed(list, info.rows, figures);
        for (PlacedRow& r : *grids[g])
            pl.line[size_t(info.firstLine + r.row)] = r.amount;
        Unplaced(list, info.rows, sj("損益計算書"), pl.unplaced);
    }
    blocking.insert(blocking.end(), pl.unplaced.begin(), pl.unplaced.end());
    const size_t before = blocking.size();
    LeftOff(book, figures, blocking);
    // What the walk cannot name still shows in the sum: line 43 against the book's 所得.
    if (pl.computed && blocking.size() == before) {
        const Currency income = ComputeBSTotals(book, figures).income;
        if (income != pl.line[43])
            blocking.push_back(sj("青色申告特別控除前の所得 ") + FormatYenGrouped(pl.line[43]) +
                               sj(" が帳簿の所得 ") + FormatYenGrouped(income) +
                               sj(" と違います（損益計算書の項目に載っていない科目があります）"));
    }

    const FormPage2 p2 = BuildFormPage2(book, figures, statement);
    Page2Figures& q = in.page2;
    q.sales = p2.monthly.sales;
    q.purchases = p2.monthly.purchases;
    q.household = p2.monthly.household;
    q.miscellaneous = p2.monthly.miscellaneous;
    q.salesTotal = p2.monthly.SalesTotal();
    q.purchaseTotal = p2.monthly.PurchaseTotal();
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
    q.rent = BuildDetailTable(book, FormTableKind::Rent).rows;
    q.deductionIncome = p2.deduction.income;
    q.deductionCap = p2.deduction.cap;
    q.deduction = p2.deduction.deduction;
    for (const WageTable* w : {&p2.wages, &p2.familyWages}) {
        if (w->Differs())
            notes.push_back(FormTableName(w->kind) + sj("の合計 ") + FormatYenGrouped(w->Total()) +
                            sj(" 円が損益計算書の ") + FormatYenGrouped(*w->pageLine) +
                            sj(" 円と違います"));
        if (w->rows.empty() && w->pageLine && !w->pageLine->IsZero())
            notes.push_back(FormTableName(w->kind) + sj("に行がありません"));
    }
    if (p2.badDebt.OverLimit())
        notes.push_back(sj("貸倒引当金の繰入額 ") + FormatYenGrouped(p2.badDebt.lumpSum) +
                        sj(" 円が繰入限度額 ") + FormatYenGrouped(p2.badDebt.limit) +
                        sj(" 円を超えています"));
    if (std::optional<std::string> w = RentWarning(book, figures))
        notes.push_back(*w);

    const DeprecSchedule dp = BuildDeprecSchedule(book, figures);
    Page3Figures& p3 = in.page3;
    for (const DeprecRow& r : dp.rows) {
        if (!r.subject)
            continue;
        const std::string at = sj("減価償却費の計算 ") + r.text[0] + sj("：");
        if (!r.asset) {
            blocking.push_back(at + sj("減価償却資産ではありません"));
            continue;
        }
        if (!r.error.empty())
            blocking.push_back(at + r.error);
        else if (r.refused)
            blocking.push_back(at + sj("償却費を計算できません"));
        if (!r.notice.empty())
            notes.push_back(at + r.notice);
        const TDepreciation* d = r.asset->Deprec();
        ScheduleRow row;
        row.name = r.text[0];
        row.volume = r.text[1];
        row.acquisition = d->AcquisitionDate();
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
    p3.ordinary = Sum(dp.rows, 9);
    p3.special = Sum(dp.rows, 10);
    p3.total = Sum(dp.rows, 11);
    p3.expense = Sum(dp.rows, 13);
    p3.endValue = Sum(dp.rows, 14);
    p3.interest = BuildDetailTable(book, FormTableKind::Interest).rows;
    p3.fees = BuildDetailTable(book, FormTableKind::Fees).rows;
    if (pl.computed && p3.expense != pl.line[18])
        blocking.push_back(sj("減価償却費の計算の必要経費算入額の計 ") +
                           FormatYenGrouped(p3.expense) + sj(" 円が損益計算書の⑱ ") +
                           FormatYenGrouped(pl.line[18]) + sj(" 円と違います"));

    const BalanceSheet bs = BuildBalanceSheet(book, figures);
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
    Unplaced(FindStatementList(book, StatementList::Assets), kBSLeftRows, sj("資産の部"),
             p4.unplaced);
    Unplaced(FindStatementList(book, StatementList::DebtsCapital), kBSRightRows,
             sj("負債・資本の部"), p4.unplaced);
    blocking.insert(blocking.end(), p4.unplaced.begin(), p4.unplaced.end());
    if (bs.totals.OpeningDiffers())
        blocking.push_back(sj("貸借対照表の期首の貸借合計が違います（資産 ") +
                           FormatYenGrouped(p4.leftOpening) + sj(" 円，負債・資本 ") +
                           FormatYenGrouped(p4.rightOpening) + sj(" 円）"));
    if (bs.totals.ClosingDiffers())
        blocking.push_back(sj("貸借対照表の期末の貸借合計が違います（資産 ") +
                           FormatYenGrouped(p4.leftClosing) + sj(" 円，負債・資本 ") +
                           FormatYenGrouped(p4.rightClosing) + sj(" 円）"));
    return in;
}

} // namespace zf::filing
