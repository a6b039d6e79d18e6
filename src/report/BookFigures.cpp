/*
 * Takes a snapshot of the figures of a ledger's subjects in the constructor and answers later
 * questions from it. Collect lists the subject tree in entries_, a hash table over the subject
 * pointers follows, the slip pass adds notes to the entries of their owners, and Sum rolls
 * children up into parents. That order is needed: the slip pass looks owners up in the table, and
 * Sum needs the direct amounts complete. A subject missing from the table is asked for its own
 * figure instead, or an income subject is worked out from its two sources.
 */
#include "report/BookFigures.h"

#include <cstdint>

namespace zf {
namespace {

// The table keeps only the low bits of the hash, and alignment leaves the lowest bits of a pointer
// alike, so higher bits are mixed down into them.
size_t HashPointer(const void* p) {
    uint64_t x = reinterpret_cast<uintptr_t>(p);
    x ^= x >> 29;
    x *= 0xbf58476d1ce4e5b9ull;
    return size_t(x ^ (x >> 32));
}

// A credit amount of 100 counts as -100 from the debit side.
Currency SignedFor(TDrCr side, TDrCr childSide, Currency v) {
    return childSide == side ? v : -v;
}

// sum += v on the side `side`, inline for the slip pass; an overflow goes through Currency's own
// checked arithmetic, which raises its error.
inline void AddSigned(Currency& sum, TDrCr side, TDrCr noteSide, Currency v) {
    int64_t r;
    bool overflow = noteSide == side ? __builtin_add_overflow(sum.units, v.units, &r)
                                     : __builtin_sub_overflow(sum.units, v.units, &r);
    if (overflow)
        sum = noteSide == side ? sum + v : sum - v;
    sum.units = r;
}

} // namespace

BookFigures::BookFigures(const TAccountBook* book) : book_(book) {
    const TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    if (!ledger)
        return;
    Collect(ledger);
    // A power of two lets mask_ replace a modulo, and at least four slots per subject leave empty
    // ones to end each probe: 5 subjects need 20, so 32 slots.
    size_t capacity = 16;
    while (capacity < entries_.size() * 4)
        capacity *= 2;
    slots_.assign(capacity, -1);
    mask_ = capacity - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        size_t h = HashPointer(entries_[i].subject) & mask_;
        while (slots_[h] >= 0)
            h = (h + 1) & mask_;
        slots_[h] = int32_t(i);
    }

    if (const TSlipFolder* folder = SlipFolder(book)) {
        const int n = folder->SlipCount();
        for (int i = 0; i < n; ++i) {
            // The pass waits on memory: ask for the slips, their note lists and the notes a
            // few slips ahead.
            if (i + 16 < n)
                __builtin_prefetch(folder->GetSlip(i + 16));
            if (i + 8 < n)
                if (const TSlip* ahead = folder->GetSlip(i + 8))
                    __builtin_prefetch(ahead->Referrers().data());
            if (i + 4 < n)
                if (const TSlip* ahead = folder->GetSlip(i + 4))
                    for (const TDataComponent* r : ahead->Referrers())
                        PrefetchNoteFigures(r);
            const TSlip* slip = folder->GetSlip(i);
            if (!slip)
                continue;
            const bool depreciation = slip->Is<TDeprecSlip>();
            for (const TDataComponent* referrer : slip->Referrers()) {
                if (!referrer->Is<TAllotNote>())
                    continue;
                const auto* note = static_cast<const TAllotNote*>(referrer);
                int idx = IndexOf(note->Owner());
                if (idx < 0)
                    continue;
                Entry& e = entries_[size_t(idx)];
                AddSigned(e.direct, e.side, note->DrCr(), note->V());
                if (depreciation)
                    AddSigned(e.deprecated, e.side, note->DrCr(), note->V());
                // Sum compares this with NoteCount to learn whether the slips brought all notes.
                ++e.notesSeen;
            }
        }
    }
    // Sum recurses from the root at index 0; the loop also covers subjects below an income
    // subject, where Sum returns early.
    for (size_t i = 0; i < entries_.size(); ++i)
        Sum(int(i));
}

void BookFigures::Collect(const TAcntSubject* s) {
    // An index, not a reference: the recursion below grows entries_ and may move it.
    const int32_t index = int32_t(entries_.size());
    entries_.push_back({s, s->GetDrCr(), 0, 0, 0, false, {}, {}, {}, {}});
    const auto& children = s->Children();
    // A subject that owns notes only needs no look at them here; the slips bring their amounts.
    if (children.size() == size_t(s->NoteCount()))
        return;
    std::vector<const TAcntSubject*> subjects;
    for (const TAcntSubject* c : children)
        if (!c->Is<TAllotNote>())
            subjects.push_back(c);
    std::vector<int32_t> mine;
    for (const TAcntSubject* c : subjects) {
        mine.push_back(int32_t(entries_.size()));
        Collect(c);
    }
    // The children's indexes go in only now so that they lie side by side. A root with children A
    // and B, where A has child A1, gives entries root, A, A1, B and children_ 2, 1, 3; the root's
    // run starts at 1.
    entries_[size_t(index)].firstChild = int32_t(children_.size());
    entries_[size_t(index)].childCount = int32_t(mine.size());
    children_.insert(children_.end(), mine.begin(), mine.end());
}

int BookFigures::IndexOf(const TComponent* c) const {
    if (slots_.empty() || !c)
        return -1;
    for (size_t h = HashPointer(c) & mask_;; h = (h + 1) & mask_) {
        int32_t idx = slots_[h];
        if (idx < 0)
            return -1;
        if (entries_[size_t(idx)].subject == c)
            return idx;
    }
}

void BookFigures::Sum(int index) {
    Entry& e = entries_[size_t(index)];
    if (e.summed)
        return;
    e.summed = true;
    if (e.subject->Is<TAcntIncome>()) {
        // Its balance is another category's; the subject computes it.
        e.balance = e.subject->Balance();
        e.opening = e.subject->OpeningBalance();
        return;
    }
    Currency direct = e.direct;
    if (e.notesSeen != e.subject->NoteCount()) {
        // Notes outside the folder's slips (a damaged book): walk this subject's own notes.
        direct = Currency();
        for (int k = 0, n = e.subject->NoteCount(); k < n; ++k)
            if (const TAllotNote* note = e.subject->GetNote(k))
                direct += SignedFor(e.side, note->DrCr(), note->V());
    }
    Currency balance = e.subject->CarriedValue() + direct;
    Currency opening = e.subject->CarriedValue();
    for (int32_t k = 0; k < e.childCount; ++k) {
        int32_t ci = children_[size_t(e.firstChild + k)];
        Sum(ci);
        const Entry& c = entries_[size_t(ci)];
        // A debit parent with a debit child of 500 and a credit child of 120 gains 380.
        balance += SignedFor(e.side, c.side, c.balance);
        opening += SignedFor(e.side, c.side, c.opening);
    }
    e.balance = balance;
    e.opening = opening;
}

Currency BookFigures::Balance(const TAcntSubject* subject) const {
    if (!subject)
        return Currency();
    int idx = IndexOf(subject);
    if (idx >= 0)
        return entries_[size_t(idx)].balance;
    if (const auto* income = As<TAcntIncome>(subject)) {
        // The income subject is revenue minus expense: both are in the snapshot.
        const TAcntSubject* revenue = income->RevenueSource();
        const TAcntSubject* expense = income->ExpenseSource();
        // A missing source counts as zero, but one outside the snapshot sends the whole question
        // to the subject.
        if ((!revenue || IndexOf(revenue) >= 0) && (!expense || IndexOf(expense) >= 0))
            return Balance(revenue) - Balance(expense);
    }
    return subject->Balance();
}

Currency BookFigures::OpeningBalance(const TAcntSubject* subject) const {
    if (!subject)
        return Currency();
    int idx = IndexOf(subject);
    return idx >= 0 ? entries_[size_t(idx)].opening : subject->OpeningBalance();
}

Currency BookFigures::PreDeprecValue(const TDeprecProperty* asset) const {
    if (!asset || !asset->Deprec())
        return Currency();
    int idx = IndexOf(asset);
    if (idx < 0)
        return asset->Deprec()->PreDeprecValue();
    const Entry& e = entries_[size_t(idx)];
    // When the counts differ, `deprecated` may lack notes that the balance has, so the asset
    // computes the value itself.
    if (e.notesSeen != asset->NoteCount() || e.subject->Is<TAcntIncome>())
        return asset->Deprec()->PreDeprecValue();
    // The balance includes children and this year's depreciation, and both come out. A debit asset
    // carried at 1000 with a depreciation credit of 300 has balance 700 and deprecated -300, so
    // 1000 again.
    return e.balance - e.deprecated - ChildAssetsBalance(asset);
}

Currency BookFigures::BalanceTotal(const TSubjectRefList* list) const {
    Currency sum;
    if (list)
        for (int i = 0, n = list->EntryCount(); i < n; ++i)
            sum += Balance(list->SubjectOf(i));
    return sum;
}

Currency BookFigures::OpeningTotal(const TSubjectRefList* list) const {
    Currency sum;
    if (list)
        for (int i = 0, n = list->EntryCount(); i < n; ++i)
            sum += OpeningBalance(list->SubjectOf(i));
    return sum;
}

} // namespace zf
