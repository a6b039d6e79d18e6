/*
 * Lays out one subject's ledger, for a year or a month, as an opening row, child subjects, dated
 * entries, the change and the closing balance. BuildLedgerView carries a single running balance
 * through the rows in that order, so their order decides the figures in the last column. Entries
 * are kept only as a note and its running balance; LedgerRows makes their texts when a row is
 * first asked for and keeps them. That late step depends on the shown subject's list version still
 * being the one noted at build time. LedgerRowRank and TreeCommandsFor stand apart and give a
 * caption's rank and the commands a subject allows.
 */
#include "report/LedgerRows.h"

#include "model/Costs.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zf {

namespace {

std::string Dec(int64_t v) {
    return std::to_string(v);
}

// "mm/dd" of a day number.
std::string MonthDay(TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    char buf[8];
    // The remainders hold each number to two digits, so the text and its terminator fit the eight
    // bytes.
    std::snprintf(buf, sizeof buf, "%02d/%02d", m % 100, d % 100);
    return buf;
}

// The owners of the slip's notes on the other side, except the shown subject, joined by " /".
std::string OppositeSubjects(const TAllotNote* entry, const TSlip* slip,
                             const TAcntSubject* shown) {
    std::string out;
    for (int i = 0, n = slip->NoteCount(); i < n; ++i) {
        const TAllotNote* note = slip->GetNote(i);
        if (!note || note->DrCr() == entry->DrCr())
            continue;
        // Names are not merged: two opposite notes of the same owner list it twice.
        const TAcntSubject* owner = note->OwnerSubject();
        if (!owner || owner == shown)
            continue;
        if (!out.empty())
            out += " /";
        out += owner->SubjectName();
    }
    return out;
}

struct EntryKey {
    TAllotNote* note;
    int64_t day;
    Currency change; // the entry's effect on the shown subject's balance
    bool otherSide;  // false sorts first: the shown subject's side
};

} // namespace

// A note answers from its own totals and leaves children untouched. Without children one walk for
// the subject itself is enough; with them FiguresBelow is asked once and serves the subject and
// its child subjects. The figures are appended in the order of Children(), which BuildLedgerView
// relies on when it looks them up by index.
SubjectFigures FiguresOf(const TAcntSubject* s, std::vector<SubjectFigures>* children) {
    auto noteFigures = [](const TAllotNote* n) {
        return SubjectFigures{n->OpeningBalance(), n->DebitTotal(), n->CreditTotal(), n->Balance()};
    };
    if (const TAllotNote* n = s->AsNote())
        return noteFigures(n);
    if (!children)
        return s->WalkFigures(nullptr, nullptr);
    const auto figures = s->FiguresBelow();
    for (const TAcntSubject* c : s->Children())
        children->push_back(c->AsNote() ? noteFigures(c->AsNote()) : figures.at(c));
    return figures.at(s);
}

// The total rows' captions differ only in their trailing blanks, and these must match exactly. No
// blank is the opening row (0), one blank the change (20), two the closing balance (30). Captions
// not listed, such as an entry's "03/15", rank 10, between 子科目 and the closing totals.
int LedgerRowRank(std::string_view caption) {
    if (caption == sj("集計"))
        return 0;
    if (caption == sj("子科目"))
        return 8;
    if (caption == sj("集計 "))
        return 20;
    if (caption == sj("集計  "))
        return 30;
    if (caption == sj("集計   "))
        return 40;
    return 10;
}

// Without a shown subject the view stays empty. month matters only when monthly is set.
LedgerView BuildLedgerView(const TAccountBook* book, const TAcntSubject* shown, bool monthly,
                           int month) {
    LedgerView view;
    if (!shown)
        return view;
    const int32_t year = book ? book->Year() : 0;
    const TDrCr shownSide = shown->GetDrCr();
    TAcntSubject* shownObj = const_cast<TAcntSubject*>(shown);
    const auto& children = shown->Children();

    // The year's figures of the shown subject and of its children, in one walk.
    std::vector<SubjectFigures> childFigures;
    SubjectFigures shownFigures;
    if (!monthly)
        shownFigures = FiguresOf(shown, &childFigures);

    // Opening row.
    LedgerRow opening;
    opening.caption = sj("集計");
    opening.imageIndex = lpTotal;
    // January has no month before it, so it opens with the year's opening balance like the yearly
    // view, and only then does the row carry the subject as its object. Month 4 opens with the
    // balance at the end of month 3.
    if (monthly && month != 1) {
        opening.text[0] = Dec(month - 1) + sj("月の月末残高");
        view.start = shown->MonthEndBalance(month - 1);
    } else {
        opening.text[0] = sj("期首残高");
        view.start = monthly ? shown->OpeningBalance() : shownFigures.opening;
        opening.object = shownObj;
    }
    opening.text[4] = FormatYenGrouped(view.start);

    TDateTime first = 0, last = 0;
    if (monthly) {
        first = MonthFirstDay(month);
        last = MonthLastDay(month);
    }

    // Child subjects keep ownership order; entries are shown by date, then the shown subject's
    // side first, then ownership order. Dates are whole days, so ordering by the rounded date
    // equals ordering by the rounded difference of dates.
    std::vector<TAcntSubject*> subjects;
    // Points into childFigures, which must not grow or move once these are taken. It runs parallel
    // to subjects, not to children, since entries are left out.
    std::vector<const SubjectFigures*> subjectFigures; // yearly only
    std::vector<EntryKey> entries;
    entries.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        TAcntSubject* c = children[i];
        if (auto* note = As<TAllotNote>(c)) {
            TSlip* slip = note->Slip();
            // An entry without a slip, or whose slip has no owner, gets no row and does not enter
            // the running balance.
            if (!slip || !slip->Owner())
                continue;
            if (monthly && note->ChangeBetween(first, last).IsZero())
                continue;
            TDateTime date = note->EntryDate();
            Currency v = note->V();
            bool other = note->GetDrCr() != shownSide;
            // The amount is signed as seen from the shown subject: on a debit subject a credit
            // note of 300 becomes -300.
            entries.push_back({note, int64_t(std::nearbyint(date)), other ? -v : v, other});
        } else {
            subjects.push_back(c);
            if (!monthly)
                subjectFigures.push_back(&childFigures[i]);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const EntryKey& a, const EntryKey& b) {
        if (a.day != b.day)
            return a.day < b.day;
        return a.otherSide < b.otherSide;
    });

    LedgerRows& rows = view.rows;
    rows.shown_ = shown;
    // operator[] compares this with the subject's current version before it touches a note.
    rows.listVersion_ = shown->ListVersion();
    rows.head_.reserve(subjects.size() + 1);
    rows.head_.push_back(std::move(opening));
    Currency running = view.start;
    Currency debitSum, creditSum;

    for (size_t i = 0; i < subjects.size(); ++i) {
        TAcntSubject* c = subjects[i];
        LedgerRow row;
        row.caption = sj("子科目");
        row.imageIndex = lpSubject;
        row.object = c;
        row.text[0] = c->SubjectName();
        Currency change, debit, credit;
        if (monthly) {
            row.text[1] = sj("残高 : ") + FormatYenGrouped(c->MonthEndBalance(month));
            change = c->MonthChange(month);
            debit = c->MonthDebit(month);
            credit = c->MonthCredit(month);
        } else {
            const SubjectFigures& f = *subjectFigures[i];
            row.text[1] = sj("残高 :") + FormatYenGrouped(f.balance);
            change = f.balance - f.opening;
            debit = f.debit;
            credit = f.credit;
        }
        row.text[2] = FormatYenGrouped(debit);
        row.text[3] = FormatYenGrouped(credit);
        debitSum += debit;
        creditSum += credit;
        // A child's change is measured on the child's own side, so a child of the opposite side
        // counts against the balance. From 1,000 on a debit subject, a credit child that grew by
        // 300 leads to 700. The debit and credit sums take its figures unsigned.
        running = c->GetDrCr() == shownSide ? running + change : running - change;
        row.text[4] = FormatYenGrouped(running);
        rows.head_.push_back(std::move(row));
    }

    // Entries: the running balance now, the texts when the row is asked for.
    rows.entries_.reserve(entries.size());
    // The column sums need the note's own amount, so the sign given for the other side is undone
    // for them. A credit note of 300 on a debit subject adds 300 to creditSum while running falls
    // by 300.
    for (const EntryKey& e : entries) {
        // A note's own side is the shown subject's unless it stands on the other side.
        const bool credit = (shownSide == dcCreditor) != e.otherSide;
        (credit ? creditSum : debitSum) += e.otherSide ? -e.change : e.change;
        running += e.change;
        rows.entries_.push_back({e.note, running});
    }
    // One slot per entry; an empty slot means the row has not been made yet.
    rows.made_.resize(rows.entries_.size());
    entries.clear();
    // clear() alone would keep the memory of the sort keys.
    entries.shrink_to_fit();

    LedgerRow change;
    change.caption = sj("集計 ");
    change.imageIndex = lpTotal;
    change.text[0] = monthly ? Dec(month) + sj("月中の増減") : Dec(year) + sj("年中の増減");
    change.text[2] = FormatYenGrouped(debitSum);
    change.text[3] = FormatYenGrouped(creditSum);
    Currency delta = running - view.start;
    // Only a rise gets a plus sign; for zero or a fall the formatted amount stands alone.
    if (delta > Currency())
        change.text[4] = "+";
    change.text[4] += FormatYenGrouped(delta);
    rows.tail_.push_back(std::move(change));

    LedgerRow closing;
    closing.caption = sj("集計  ");
    closing.imageIndex = lpTotal;
    closing.text[0] = monthly ? Dec(month) + sj("月の月末残高") : sj("期末残高");
    closing.text[4] = FormatYenGrouped(running);
    rows.tail_.push_back(std::move(closing));

    view.running = running;
    view.debitSum = debitSum;
    view.creditSum = creditSum;

    view.status[0] = Dec(year) + sj("年度");
    if (shown->Is<TAcntLedger>()) {
        view.status[1] = sj("総勘定元帳");
        view.status[2] = sj("科目コード：なし");
    } else {
        view.status[1] = sj("科目：") + shown->SubjectName();
        view.status[2] = sj("科目コード：") + shown->Code();
    }
    // Counts all direct children, including entries a monthly view leaves out, so it can exceed
    // the rows shown.
    view.status[3] = sj("データ数：") + FormatGrouped(int64_t(children.size()));
    // The subject's Balance() is shown here in a monthly view too, not the month's closing figure.
    view.status[4] = sj("通年残高：") + FormatYenGrouped(shown->Balance());
    if (monthly)
        view.monthLabel = Dec(year) + "/" + Dec(month) + sj("月分");
    return view;
}

// The index runs through head, entries and tail, and must be below their total. With 3 head rows
// and 10 entries, 12 is the last entry and 13 the first tail row. Although const, the call fills
// the cache; each made row is its own object, so a returned reference survives the making of
// others.
const LedgerRow& LedgerRows::operator[](size_t i) const {
    if (i < head_.size())
        return head_[i];
    i -= head_.size();
    if (i >= entries_.size())
        return tail_[i - entries_.size()];
    if (!made_[i]) {
        // After a change of the list the stored note pointers can no longer be relied on, so a row
        // not yet made comes back blank. Rows made earlier keep their texts.
        if (shown_->ListVersion() != listVersion_) {
            static const LedgerRow stale;
            return stale;
        }
        made_[i] = std::make_unique<LedgerRow>(MakeEntryRow(entries_[i]));
    }
    return *made_[i];
}

// Only the running balance dates from the build; date, summary, partner and amount are read from
// the note and its slip now.
LedgerRow LedgerRows::MakeEntryRow(const Entry& e) const {
    TAllotNote* note = e.note;
    LedgerRow row;
    row.imageIndex = lpEntry;
    row.object = note;
    row.caption = MonthDay(note->EntryDate());
    if (const TSlip* slip = note->Slip()) { // none when the slip went since the view was made
        row.text[0] = slip->Summary();
        // The partner, when the slip has one, after the summary in the same column.
        if (!slip->Partner().empty())
            row.text[0] += sj("［") + slip->Partner() + sj("］");
        row.text[1] = OppositeSubjects(note, slip, shown_);
    }
    // An entry's figures are its own amount on its own side.
    row.text[note->DrCr() == dcCreditor ? 3 : 2] = FormatYenGrouped(note->V());
    row.text[4] = FormatYenGrouped(e.running);
    return row;
}

// The cases go from special to general and each returns early, so their order matters. No subject,
// or the ledger itself, leaves the default states; the five roots allow only a new child.
TreeCommandStates TreeCommandsFor(const TAccountBook* book, const TAcntSubject* shown) {
    TreeCommandStates s;
    TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    if (!shown || shown == ledger)
        return s;
    if (ledger && (shown == AssetRoot(ledger) || shown == LiabilityRoot(ledger) ||
                   shown == CapitalRoot(ledger) || shown == ExpenseRoot(ledger) ||
                   shown == RevenueRoot(ledger))) {
        s.makeChild = true;
        return s;
    }
    if (shown->Is<TAcntPrivateCapital>()) {
        s.makeCarry = s.setSbjCode = true;
        return s;
    }
    s.sendToL = s.sendToR = s.makeChild = s.delete1 = s.goTo1 = s.rename1 = s.setSbjCode = true;
    // Inventory is settled before the general rule below and also gets mkInvnt.
    if (shown->Is<TInventoryProperty>()) {
        s.makeCarry = s.mkInvnt = true;
        return s;
    }
    // Loss and profit subjects go without makeCarry; the other subjects that reach this line have
    // it.
    s.makeCarry = !(shown->Is<TAcntLoss>() || shown->Is<TAcntProfit>());
    s.regDeprec = shown->Is<TDeprecProperty>();
    return s;
}

} // namespace zf
