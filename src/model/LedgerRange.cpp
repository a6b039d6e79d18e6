/*
 * Works out what the ledger's figures would be after a planned change, without making it, and
 * throws if one would not fit in signed 64 bits. CheckLedgerChange gathers the affected subjects
 * with their parents, adds income subjects that depend on them, and sorts the list deepest first.
 * It then asks one Simulation for each subject's figures. The Simulation recurses through the
 * children in 128-bit arithmetic, applies the change on the way and remembers each result.
 */
#include "model/LedgerRange.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace zf {

namespace {

using Wide = __int128;

struct WideFigures {
    Wide opening = 0, debit = 0, credit = 0, balance = 0;
};

// The figures of the ledger as they will be once the change is made, for the subjects asked.
class Simulation {
public:
    // Indexes the change by subject so that Compute needs only look-ups. The object keeps a
    // reference to the change and pointers into its postings, so the change must outlive it and
    // stay unmodified.
    explicit Simulation(const LedgerChange& change) : change_(change) {
        for (const TAcntSubject* s : change.leaving)
            leaving_.insert(s);
        for (const auto& [target, moved] : change.arriving)
            arriving_[target].push_back(moved);
        for (const LedgerChange::Posting& p : change.postings)
            postings_[p.subject].push_back(&p);
    }

    // The reference stays valid while later calls add entries, since an unordered_map does not
    // move its elements when it grows. Results hold for this one change only.
    const WideFigures& Of(const TAcntSubject* s) {
        if (auto it = done_.find(s); it != done_.end())
            return it->second;
        WideFigures f = Compute(s);
        return done_[s] = f;
    }

private:
    // Turns an amount on a given side into its effect on the owner's balance: 100 on the debit
    // side is +100 for a debit subject and -100 for a credit subject.
    static Wide SignedBy(const TAcntSubject* owner, TDrCr side, Wide v) {
        return side == owner->GetDrCr() ? v : -v;
    }

    // Opening and balance change sign when the child's side differs from the owner's, but debit
    // and credit totals add up unsigned. A credit child with a balance of 30 lowers a debit
    // owner's balance by 30, while its totals still raise both of the owner's totals.
    void Add(const TAcntSubject* owner, const TAcntSubject* c, WideFigures& f) {
        if (const TAllotNote* n = c->AsNote()) {
            const Wide v = n->V().units;
            (n->DrCr() == dcDebtor ? f.debit : f.credit) += v;
            f.balance += SignedBy(owner, n->DrCr(), v);
            return;
        }
        const WideFigures& cf = Of(c);
        f.opening += SignedBy(owner, c->GetDrCr(), cf.opening);
        f.debit += cf.debit;
        f.credit += cf.credit;
        f.balance += SignedBy(owner, c->GetDrCr(), cf.balance);
    }

    WideFigures Compute(const TAcntSubject* s) {
        WideFigures f;
        // The planned carried value replaces the stored one rather than adding to it. It also
        // starts the balance: 100 carried and a debit note of 50 give a debit subject 150.
        const Wide carried =
            s == change_.carriedOf ? change_.carried.units : s->CarriedValue().units;
        f.opening = f.balance = carried;
        // A subject may hold a million notes: they are summed in place, without virtual calls.
        const TDrCr side = s->GetDrCr();
        for (const TAcntSubject* c : s->Children()) {
            // Skipping the child drops everything beneath it as well. The emptiness test spares a
            // hash look-up per note when nothing leaves.
            if (!leaving_.empty() && leaving_.count(c))
                continue;
            // Must give the same result as the note branch of Add, which handles arriving notes.
            if (const TAllotNote* n = c->AsNote()) {
                const Wide v = n->V().units;
                if (n->DrCr() == dcDebtor)
                    f.debit += v;
                else
                    f.credit += v;
                f.balance += n->DrCr() == side ? v : -v;
            } else {
                Add(s, c, f);
            }
        }
        // The leaving set is not consulted here, so a subject listed as both leaving and arriving
        // is dropped from its old owner and counted once under the new one.
        if (auto it = arriving_.find(s); it != arriving_.end())
            for (const TAcntSubject* moved : it->second)
                Add(s, moved, f);
        if (auto it = postings_.find(s); it != postings_.end())
            for (const LedgerChange::Posting* p : it->second) {
                const Wide v = p->amount.units;
                (p->side == dcDebtor ? f.debit : f.credit) += v;
                f.balance += SignedBy(s, p->side, v);
            }
        if (const auto* income = As<TAcntIncome>(s)) {
            // Its balance is the revenue's less the expenses' (a damaged book may place it
            // below them: then, as the model does, the plain sum).
            if (busy_.insert(s).second) {
                // Only the balance is replaced; the other three figures keep their sums. Revenue
                // of 500 and expenses of 300 give 200, and a missing source counts as 0. The busy_
                // entry stops endless recursion: if a source contains this income subject, the
                // inner call fails to insert it and keeps the plain sum.
                const TAcntSubject* revenue = income->RevenueSource();
                const TAcntSubject* expense = income->ExpenseSource();
                f.balance =
                    (revenue ? Of(revenue).balance : 0) - (expense ? Of(expense).balance : 0);
                busy_.erase(s);
            }
        }
        return f;
    }

    const LedgerChange& change_;
    std::unordered_set<const TAcntSubject*> leaving_, busy_;
    std::unordered_map<const TAcntSubject*, std::vector<const TAcntSubject*>> arriving_;
    std::unordered_map<const TAcntSubject*, std::vector<const LedgerChange::Posting*>> postings_;
    std::unordered_map<const TAcntSubject*, WideFigures> done_;
};

// Both limits are themselves allowed. Debits of 6e18 and 5e18 units sum exactly to 1.1e19 in Wide
// and fail here, where a 64-bit sum would already have overflowed.
bool InRange(Wide v) {
    return v >= INT64_MIN && v <= INT64_MAX;
}

// The subject and every subject above it, up to the ledger.
void AddWithParents(const TComponent* c, std::vector<const TAcntSubject*>& out,
                    std::unordered_set<const TAcntSubject*>& seen) {
    // A note is not listed itself, but the walk continues to its owners. The walk ends after the
    // ledger or at the first owner that is no subject; a null start adds nothing.
    for (; c; c = c->Owner()) {
        const auto* s = As<TAcntSubject>(c);
        if (!s)
            break;
        if (!s->AsNote() && seen.insert(s).second)
            out.push_back(s);
        if (s->Is<TAcntLedger>())
            break;
    }
}

} // namespace

void CheckLedgerChange(const TAcntLedger* ledger, const LedgerChange& change) {
    std::vector<const TAcntSubject*> checked;
    std::unordered_set<const TAcntSubject*> seen;
    for (const LedgerChange::Posting& p : change.postings)
        AddWithParents(p.subject, checked, seen);
    for (const TAcntSubject* s : change.touched)
        AddWithParents(s, checked, seen);
    for (const auto& [target, moved] : change.arriving)
        AddWithParents(target, checked, seen);
    AddWithParents(change.carriedOf, checked, seen);
    // What leaves is not checked itself; the owner losing it is, since removing a credit can push
    // a balance up.
    for (const TAcntSubject* s : change.leaving)
        if (s)
            AddWithParents(s->Owner(), checked, seen);
    if (checked.empty())
        return;
    // Without a given ledger, climbs from the first gathered subject. If none is found, the income
    // step below is skipped.
    for (const TComponent* c = checked.front(); c && !ledger; c = c->Owner())
        ledger = As<TAcntLedger>(c);
    // The income subjects of the ledger follow their sources.
    if (ledger) {
        // An income subject need not be a parent of its sources, so climbing the owners can miss
        // it; the whole ledger is searched with an explicit stack.
        std::vector<const TAcntSubject*> pending{ledger};
        while (!pending.empty()) {
            const TAcntSubject* s = pending.back();
            pending.pop_back();
            if (const auto* income = As<TAcntIncome>(s)) {
                const TAcntSubject* revenue = income->RevenueSource();
                const TAcntSubject* expense = income->ExpenseSource();
                if ((revenue && seen.count(revenue)) || (expense && seen.count(expense)))
                    AddWithParents(income, checked, seen);
            }
            // Avoids scanning a long note list for subjects it does not contain; a childless
            // subject also passes, as 0 equals 0.
            if (s->NoteCount() == int(s->Children().size()))
                continue; // notes only
            for (const TAcntSubject* c : s->Children())
                if (!c->AsNote())
                    pending.push_back(c);
        }
    }
    // The deepest first: the message names the subject nearest to the change.
    auto depth = [](const TAcntSubject* s) {
        // The ledger has depth 0 and a subject directly under it 1.
        int d = 0;
        for (const TComponent* c = s; c && !c->Is<TAcntLedger>(); c = c->Owner())
            ++d;
        return d;
    };
    // Stability keeps subjects of equal depth in gathering order, so the subject named in the
    // message is predictable.
    std::stable_sort(
        checked.begin(), checked.end(),
        [&](const TAcntSubject* a, const TAcntSubject* b) { return depth(a) > depth(b); });
    Simulation sim(change);
    for (const TAcntSubject* s : checked) {
        const WideFigures& f = sim.Of(s);
        // Tested in this order, so a subject with several figures out of range is reported by the
        // first of them; null means that all four fit.
        const char* figure = !InRange(f.opening)   ? "期首残高"
                             : !InRange(f.debit)   ? "借方合計"
                             : !InRange(f.credit)  ? "貸方合計"
                             : !InRange(f.balance) ? "残高"
                                                   : nullptr;
        if (figure) {
            // Falls back to the component name when the subject has no title, so that the message
            // still identifies it.
            std::string name = s->SubjectName().empty() ? std::string(s->Name()) : s->SubjectName();
            if (s->Is<TAcntLedger>())
                name = sj("総勘定元帳");
            throw EOverflow(sj("算術演算でオーバーフローしました（") + name + sj("の") +
                            sj(figure) + sj("が扱える金額を超えます）"));
        }
    }
}

} // namespace zf
