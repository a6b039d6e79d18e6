/*
 * Computes a year's settlement pages in one constructor run and then cross-checks them against
 * each other. The balances are read first, the profit and loss statement and its rows are built
 * from them, and page 2, the depreciation schedule, the breakdown tables and the balance sheet
 * follow. The checks come last, because they compare finished pages, and each disagreement becomes
 * a warning tied to a page and line. The helpers above the constructor walk the subject tree to
 * tell which amounts the profit and loss lists take. The same placement test also serves the
 * search for a free row for a new subject.
 */
#include "report/Settlement.h"

#include "platform/Sjis.h"

#include <unordered_set>

namespace zf {

namespace {

std::string Yen(Currency c) {
    return FormatYenGrouped(c) + sj(" 円");
}

// The grid of a profit and loss list and the form line of its total.
struct PLGridOf {
    const PLGridInfo* grid = nullptr;
    int totalLine = 0;
};
// A list that is not among PLGrids() gives a null grid, which callers must test unless they pass a
// list known to have one.
PLGridOf GridOf(StatementList list) {
    for (const PLGridInfo& g : PLGrids())
        if (g.list == list)
            return {&g, list == StatementList::Reversal    ? 37
                        : list == StatementList::Provision ? 42
                                                           : 32};
    return {};
}

std::unordered_set<const TAcntSubject*> PLPlaced(const TAccountBook* book) {
    std::unordered_set<const TAcntSubject*> placed;
    for (const PLGridInfo& g : PLGrids())
        if (const TSubjectRefList* list = FindStatementList(book, g.list))
            for (int i = 0; i < list->EntryCount(); ++i)
                if (const TAcntSubject* s = list->SubjectOf(i))
                    placed.insert(s);
    return placed;
}

// Starts at the subject itself and climbs the owners; an owner that is not a subject is passed
// over, not treated as the top.
bool PlacedOrAbove(const TAcntSubject* s, const std::unordered_set<const TAcntSubject*>& placed) {
    for (const TComponent* c = s; c; c = c->Owner())
        if (const auto* subject = As<TAcntSubject>(c); subject && placed.count(subject))
            return true;
    return false;
}

bool AnyPlacedBelow(const TAcntSubject* s, const std::unordered_set<const TAcntSubject*>& placed) {
    for (const TAcntSubject* c : s->Children())
        if (!c->AsNote() && (placed.count(c) || AnyPlacedBelow(c, placed)))
            return true;
    return false;
}

// What of the subtree of `s` no placed subject counts: a subtree without a placement at all is
// one amount (its balance), otherwise each subject's own part apart from its children's.
// `counted` (売上原価, which line 3 takes) is left out.
void CollectUnplaced(const TAcntSubject* s, const std::unordered_set<const TAcntSubject*>& placed,
                     const TAcntSubject* counted, const BookFigures& f,
                     std::vector<UnplacedAmount>& out) {
    // A placed subject ends the descent, since its balance already holds everything below it.
    if (s == counted || placed.count(s))
        return;
    if (!AnyPlacedBelow(s, placed)) {
        if (const Currency b = f.Balance(s); !b.IsZero())
            out.push_back({s, b});
        return;
    }
    // Children on the parent's side are taken off and children on the other side added back. A
    // balance of 100 with a same-side child of 60 and an opposite child of 10 leaves 100 - 60 + 10
    // = 50. The child in `counted` is taken off here too, so its amount does not show up as the
    // parent's own.
    Currency own = f.Balance(s);
    for (const TAcntSubject* c : s->Children())
        if (!c->AsNote())
            own = own - (c->GetDrCr() == s->GetDrCr() ? f.Balance(c) : -f.Balance(c));
    if (!own.IsZero())
        out.push_back({s, own});
    for (const TAcntSubject* c : s->Children())
        if (!c->AsNote())
            CollectUnplaced(c, placed, counted, f, out);
}

Currency OwnBalance(const TAcntSubject* s, const BookFigures& f) {
    Currency own = f.Balance(s);
    for (const TAcntSubject* c : s->Children())
        if (!c->AsNote())
            own = own - (c->GetDrCr() == s->GetDrCr() ? f.Balance(c) : -f.Balance(c));
    return own;
}

// The year-end book value the balance sheet holds for depreciable assets, each asset's own part
// (a parent asset's balance holds its children's), leaving out the assets in `skipped`.
void AssetBookValue(const TAcntSubject* s, const BookFigures& f,
                    const std::unordered_set<const TAcntSubject*>& skipped, Currency& sum) {
    for (const TAcntSubject* c : s->Children()) {
        if (c->AsNote())
            continue;
        // A skipped asset loses only its own part; the walk still goes on to the assets below it.
        if (c->Is<TDeprecProperty>() && !skipped.count(c))
            sum += OwnBalance(c, f);
        AssetBookValue(c, f, skipped, sum);
    }
}

} // namespace

std::string PastPrintedRowsOf(const TAcntSubject* subject, StatementList list, int row) {
    const PLGridOf g = GridOf(list);
    // `row` counts from 0 while the text counts from 1, so row 14 reads as 15 行目. A negative row
    // is not a printed one either and gets the text.
    if (!g.grid || !subject || (row >= 0 && row < g.grid->rows))
        return std::string();
    return subject->SubjectName() + sj("は") + StatementListName(list) + sj("の ") +
           std::to_string(row + 1) + sj(" 行目にあり，印刷される ") + std::to_string(g.grid->rows) +
           sj(" 行の外です（") + std::to_string(g.totalLine) +
           sj(" 計に含まれますが行に載りません）");
}

FreeRow FreeRowForNewSubject(const TAccountBook* book, const TAcntSubject* subject) {
    FreeRow none;
    const TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    if (!ledger || !subject || PlacedOrAbove(subject, PLPlaced(book)))
        return none;
    const TAcntSubject* reversal = FindSubject(ledger, sj("引当金準備金繰戻"));
    const TAcntSubject* provision = FindSubject(ledger, sj("引当金準備金繰入"));
    const TAcntSubject* cost = FindSubject(ledger, sj("売上原価"));
    const TAcntSubject* expense = ExpenseRoot(ledger);
    // Starts at the owner, so a root is not below itself.
    auto below = [&](const TAcntSubject* above) {
        if (!above)
            return false;
        for (const TComponent* c = subject->Owner(); c; c = c->Owner())
            if (c == above)
                return true;
        return false;
    };
    FreeRow r;
    int first = 0, last = 0;
    // The two narrower roots are tried before the expense root, so a subject under one of them
    // gets that grid even if the root itself lies among the expenses. GridOf's result is used
    // untested: PLGrids() must hold both lists.
    if (below(reversal)) {
        r.list = StatementList::Reversal;
        last = GridOf(r.list).grid->rows - 1;
    } else if (below(provision)) {
        r.list = StatementList::Provision;
        last = GridOf(r.list).grid->rows - 1;
    } else if (subject != cost && !below(cost) && below(expense) && subject->Is<TAcntLoss>()) {
        r.list = StatementList::Expense1;
        first = 25 - 17; // lines ㉕–㉚ are the form's blank rows
        last = 30 - 17;
    } else {
        return none;
    }
    const TSubjectRefList* list = FindStatementList(book, r.list);
    // A book that has no such list yet counts as having all rows free, so the first one is
    // returned.
    for (int row = first; row <= last; ++row)
        if (!list || !list->SubjectAt(0, row)) {
            r.row = row;
            return r;
        }
    return none;
}

// `figures` is read in the initializer list, and ComputeStatement must run before the deduction
// and page 2, which both take their values from `statement`.
Settlement::Settlement(const TAccountBook* b) : book(b), figures(b) {
    const BookFigures& f = figures;
    missing = statement.ComputeStatement(book, f);
    for (size_t i = 0; i < PLGrids().size(); ++i)
        plRows[i] = ListRows(FindStatementList(book, PLGrids()[i].list), PLGrids()[i].rows, f);
    deduction = statement.Deduction();
    // When a needed subject is missing, the deduction is taken from the book instead of from the
    // statement that could not be computed.
    if (!Computable())
        deduction = DeductionOf(book);
    deductionNote = DeductionNote(deduction);
    submitDate = SubmitDateText(book);
    page2 = BuildFormPage2(book, f, statement);
    schedule = BuildDeprecSchedule(book, f);
    interest = BuildDetailTable(book, FormTableKind::Interest);
    rent = BuildDetailTable(book, FormTableKind::Rent);
    fees = BuildDetailTable(book, FormTableKind::Fees);
    balanceSheet = BuildBalanceSheet(book, f);

    // Nothing sorts the warnings afterwards: the blocks below must stay in the order of
    // SettlementIssue for the list to keep it.
    auto warn = [&](SettlementIssue issue, int page, int line, std::string text) {
        warnings.push_back({issue, page, line, std::move(text)});
    };
    if (Computable())
        for (const std::string& w : statement.Warnings())
            warn(SettlementIssue::DoubleCount, 0, 32, w);

    const std::unordered_set<const TAcntSubject*> placed = PLPlaced(book);
    // The subjects whose amounts the profit and loss takes from its lists: the expense root's
    // subtree but 売上原価 (line 3), and the subtree of 引当金準備金繰戻 (lines 34–36).
    if (const TAcntLedger* ledger = book ? Ledger(book) : nullptr) {
        const TAcntSubject* cost = FindSubject(ledger, sj("売上原価"));
        if (const TAcntSubject* expense = ExpenseRoot(ledger))
            CollectUnplaced(expense, placed, cost, f, unplaced);
        // No cost subject is passed here, so nothing in this subtree is left out on that ground.
        if (const TAcntSubject* reversal = FindSubject(ledger, sj("引当金準備金繰戻")))
            CollectUnplaced(reversal, placed, nullptr, f, unplaced);
    }
    for (const UnplacedAmount& u : unplaced) {
        std::string text = u.subject->SubjectName() + sj("の ") + Yen(u.amount) +
                           sj("が損益計算書のどの行にも載っていません（科目を行に置いてください）");
        warn(SettlementIssue::Unplaced, 0, 32, std::move(text));
    }

    for (const PLGridInfo& g : PLGrids())
        if (const TSubjectRefList* list = FindStatementList(book, g.list))
            for (int i = 0; i < list->EntryCount(); ++i)
                if (const TSubjectRefContainer* e = list->Entry(i); e && e->Subject())
                    if (std::string w = PastPrintedRowsOf(e->Subject(), g.list, e->Row());
                        !w.empty())
                        warn(SettlementIssue::PastPrintedRows, 0, GridOf(g.list).totalLine,
                             std::move(w));

    // The schedule against line 18 and against the balance sheet, where its totals are whole.
    bool scheduleWhole = true, anyAsset = false;
    Currency expensed, endValue;
    std::unordered_set<const TAcntSubject*> refused;
    for (const DeprecRow& r : schedule.rows) {
        if (!r.asset)
            continue;
        // A refused asset is kept out of both sides of the comparison: its row is not summed here,
        // and AssetBookValue skips it on the balance sheet side.
        if (r.refused) {
            refused.insert(r.asset);
            continue;
        }
        anyAsset = true;
        // Elements 13 and 14 are the 必要経費算入額 and the 未償却残高 compared below. One row lacking either
        // makes the totals partial, and both comparisons are then dropped, as they would report a
        // difference that only comes from the gap.
        if (r.amount[13] && r.amount[14]) {
            expensed += *r.amount[13];
            endValue += *r.amount[14];
        } else {
            scheduleWhole = false;
        }
    }
    const StatementRow& line18 = plRows[1][18 - 17];
    if (scheduleWhole && (anyAsset || !line18.amount.IsZero()) && line18.amount != expensed)
        warn(SettlementIssue::DeprecExpense, 0, 18,
             sj("18 ") + (line18.subject ? line18.caption : sj("減価償却費")) + sj(" ") +
                 Yen(line18.amount) + sj("が減価償却費の計算の必要経費算入額の計 ") +
                 Yen(expensed) +
                 sj("と違います（償却が記録されていないか，記録の後に変わっています）"));
    if (scheduleWhole) {
        Currency sheetValue;
        // Without a ledger the balance sheet side stays 0.
        if (const TAcntLedger* ledger = book ? Ledger(book) : nullptr)
            AssetBookValue(ledger, f, refused, sheetValue);
        if (sheetValue != endValue)
            warn(SettlementIssue::DeprecBookValue, 2, 0,
                 sj("減価償却費の計算の未償却残高の計 ") + Yen(endValue) +
                     sj("が貸借対照表の減価償却資産の期末残高 ") + Yen(sheetValue) +
                     sj("と違います（償却が記録されていないか，記録の後に変わっています）"));
    }
    // Rows with an error are reported one by one, whether or not the totals could be compared.
    for (const DeprecRow& r : schedule.rows)
        if (!r.error.empty())
            warn(SettlementIssue::ScheduleRow, 2, 0,
                 sj("減価償却費の計算 ") + std::to_string(r.row + 1) + sj(" 行目 ") +
                     (r.subject ? r.subject->SubjectName() : std::string()) + sj(": ") + r.error);

    for (const WageTable* w : {&page2.wages, &page2.familyWages})
        if (w->Differs()) {
            // The message has two shapes. An empty table opens a bracket that the last piece
            // closes after the line's amount; a filled one gives its total and ends in と違います. Both
            // ends test `rows.empty()` and must change together. `pageLine` is read untested, so
            // Differs() may be true only when it is set.
            const bool family = w->kind == FormTableKind::FamilyWages;
            const std::string table =
                w->rows.empty() ? FormTableCaption(w->kind) + sj("が空です（損益計算書の ")
                                : FormTableCaption(w->kind) + sj("の合計 ") + Yen(w->Total()) +
                                      sj("が損益計算書の ");
            warn(family ? SettlementIssue::FamilyWages : SettlementIssue::Wages, 1,
                 family ? 38 : 20,
                 table + sj(family ? "38 専従者給与 " : "20 給料賃金 ") + Yen(*w->pageLine) +
                     sj(w->rows.empty() ? "）" : "と違います"));
        }
    if (page2.badDebt.OverLimit())
        warn(SettlementIssue::BadDebtOverLimit, 1, 39,
             sj("貸倒引当金の繰入額 ") + Yen(page2.badDebt.lumpSum) + sj("が繰入限度額 ") +
                 Yen(page2.badDebt.limit) + sj("を超えています"));
    if (std::optional<std::string> w = RentWarning(book, f))
        warn(SettlementIssue::Rent, 2, 23, *w);

    // Opening and closing totals are tested apart, so a balance sheet can give two warnings, each
    // with the sums of both sides.
    const BSTotals& t = balanceSheet.totals;
    if (t.OpeningDiffers())
        warn(SettlementIssue::BalanceSheet, 3, 0,
             sj("貸借対照表の1月1日期首の合計が違います（資産の部 ") + Yen(t.leftOpening) +
                 sj("，負債・資本の部 ") + Yen(t.rightOpening) + sj("）"));
    if (t.ClosingDiffers())
        warn(SettlementIssue::BalanceSheet, 3, 0,
             sj("貸借対照表の12月31日期末の合計が違います（資産の部 ") + Yen(t.leftClosing) +
                 sj("，負債・資本の部 ") + Yen(t.rightClosing) + sj("）"));
}

// The pointers lead into `warnings` and hold only while this settlement lives and that vector is
// unchanged.
std::vector<const SettlementWarning*> Settlement::WarningsOfPage(int page) const {
    std::vector<const SettlementWarning*> out;
    for (const SettlementWarning& w : warnings)
        if (w.page == page)
            out.push_back(&w);
    return out;
}

const DetailTable& Settlement::Detail(FormTableKind kind) const {
    switch (kind) {
    case FormTableKind::Interest:
        return interest;
    case FormTableKind::Fees:
        return fees;
    // Any kind other than interest and fees gets the rent table, including the wage kinds, which
    // are kept in `page2`.
    default:
        return rent;
    }
}

} // namespace zf
