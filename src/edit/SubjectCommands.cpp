/*
 * Carries out the commands on subjects and their ledger rows: ordering, codes, names, deletion,
 * opening balances and drag and drop. The commands share one pattern: refuse first, then change
 * the tree or the value, then announce the change. Where slips are affected, a SlipWatch is told
 * of them before they change and makes the announcement at the end. Ownership in the component
 * tree is what places an entry or a subject under another, so a move is a change of owner.
 */
#include "edit/SubjectCommands.h"

#include "edit/BookNotice.h"
#include "model/BookText.h"
#include "model/LedgerRange.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <unordered_set>

namespace zf {

namespace {

// A subject cannot go below itself: it would leave the ledger tree together with its new owner.
void RefuseIntoItself(const TAcntSubject* moved, const TAcntSubject* target) {
    if (target->IsOwnedBy(moved))
        throw Exception(sj("科目をそれ自身またはその子科目の下へは移動できません"));
}

// Describes an opening balance that is about to be set, for CheckLedgerChange to judge; the
// subject itself is not touched.
LedgerChange CarriedChange(const TAcntSubject* s, Currency v) {
    LedgerChange change;
    change.carriedOf = s;
    change.carried = v;
    return change;
}

// Taken from the old owner first, so the object does not hang in two places. The callers make
// their checks before this, as nothing is refused here.
void MoveTo(TAcntSubject* object, TAcntSubject* target) {
    if (TComponent* owner = object->Owner())
        owner->RemoveComponent(object);
    target->InsertComponent(object);
}

} // namespace

// The book a component belongs to (its first owner that is one), or null.
TAccountBook* BookOf(const TComponent* c) {
    for (; c; c = c->Owner())
        if (auto* book = As<TAccountBook>(const_cast<TComponent*>(c)))
            return book;
    return nullptr;
}

// The shown subject's own row is its opening balance, so that test comes before the one by type.
// What is neither that nor a note is a subject below the shown one.
LedgerRowKind RowKindOf(const TAcntSubject* shown, const LedgerRow* row) {
    if (!row || !row->object)
        return LedgerRowKind::None;
    if (row->object == shown)
        return LedgerRowKind::Opening;
    if (As<TAllotNote>(row->object))
        return LedgerRowKind::Entry;
    return LedgerRowKind::Child;
}

// Child rows and an empty selection keep the default states. An opening row can be edited but has
// no note to delete.
ListCommandStates ListCommandsFor(const TAcntSubject* shown, const LedgerRow* firstSelected) {
    ListCommandStates s;
    switch (RowKindOf(shown, firstSelected)) {
    case LedgerRowKind::Entry:
        s.edit1 = s.deleteNote = true;
        break;
    case LedgerRowKind::Opening:
        s.edit1 = true;
        break;
    default:
        break;
    }
    return s;
}

// Positions count the owner's components of whatever type. A move up from the first place or down
// from the last changes nothing but is announced all the same, while a subject without an owner is
// left alone silently.
void MoveAmongSiblings(TAcntSubject* s, SiblingMove move) {
    TComponent* owner = s ? s->Owner() : nullptr;
    if (!owner)
        return;
    const int n = owner->ComponentCount();
    const int i = s->ComponentIndex();
    switch (move) {
    case SiblingMove::Top:
        s->SetComponentIndex(0);
        break;
    case SiblingMove::Up:
        if (i > 0)
            s->SetComponentIndex(i - 1);
        break;
    case SiblingMove::Down:
        if (i < n - 1)
            s->SetComponentIndex(i + 1);
        break;
    case SiblingMove::Bottom:
        s->SetComponentIndex(n - 1);
        break;
    }
    AnnounceBookChange(BookChange::Subjects);
}

void SetSubjectCode(const TAccountBook* book, TAcntSubject* s, const std::string& code) {
    if (!s)
        return;
    TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    // An empty code is not looked up, so several subjects may go without one. Finding the subject
    // itself is fine: its own code can be set again.
    TAcntSubject* holder = ledger && !code.empty() ? FindSubjectByCode(ledger, code) : nullptr;
    if (holder && holder != s)
        throw Exception(sj("コード") + code + sj(" は既に使われています"));
    s->SetCode(code);
    AnnounceBookChange(BookChange::Contents);
}

void RenameSubject(TAcntSubject* s, const std::string& name) {
    if (!s || name == s->SubjectName())
        return;
    // A copy, because the watch needs the old name after the subject has taken the new one.
    const std::string old = s->SubjectName();
    s->SetSubjectName(name); // a refused name throws, nothing changed
    SlipWatch watch(BookOf(s));
    // A subject that had no name cannot have been referred to by it, so there is nothing to pass
    // on.
    if (!old.empty())
        watch.Renamed(old, name);
    watch.Announce(BookChange::Contents);
}

void DeleteSubject(TAcntSubject* s) {
    if (!s)
        return;
    // The book is found through the owners and the slips are recorded while the subject still
    // exists; after Delete the pointer must not be used.
    SlipWatch watch(BookOf(s));
    watch.BeforeSlipsUnder(s);
    s->Delete();
    watch.Announce(BookChange::Subjects);
}

std::string CarriedValueText(const TAcntSubject* s) {
    // "0" for zero too: an empty editor confirmed with Enter would be no amount.
    return FormatYenGrouped(s->CarriedValue());
}

// Reads, checks, then sets: a text that is no amount or a balance the check refuses leaves the old
// value in place.
void SetCarriedValueText(TAcntSubject* s, const std::string& text) {
    const Currency v = ReadAmountField(sj("期首残高"), text);
    CheckLedgerChange(nullptr, CarriedChange(s, v));
    s->SetCarriedValue(v);
    AnnounceBookChange(BookChange::Contents);
}

// Finds the figure by trial: the capital is set to zero, the ledger's opening balance is read, and
// the old value is put back. If the capital carries 300 and the balance without it is 500, the
// answer is 500 and the capital reads 300 again. Nothing is announced, since nothing has changed
// on return.
Currency RecomputedPrivateCapital(const TAccountBook* book, TAcntPrivateCapital* capital) {
    TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    if (!capital || !ledger)
        return Currency();
    const Currency before = capital->CarriedValue();
    Currency v;
    try {
        // Its own old value must not count in the balance that is to replace it.
        capital->SetCarriedValue(Currency());
        v = ledger->OpeningBalance();
    } catch (...) {
        // Put back on failure too, or a mere question would leave the capital at zero.
        capital->SetCarriedValue(before);
        throw;
    }
    capital->SetCarriedValue(before);
    return v;
}

// Works out the figure without setting it, so the user can still decline.
std::string PrivateCapitalQuestion(const TAccountBook* book, TAcntPrivateCapital* capital) {
    return sj("元入金の金額を正しく計算し直します\n元入金を ") +
           FormatYenGrouped(RecomputedPrivateCapital(book, capital)) +
           sj(" 円にします（資産と負債の差）");
}

void RecomputePrivateCapital(const TAccountBook* book, TAcntPrivateCapital* capital) {
    TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    if (!capital || !ledger)
        return;
    // Calculated afresh instead of being taken from the question's text, so it fits the ledger as
    // it is now.
    const Currency v = RecomputedPrivateCapital(book, capital);
    CheckLedgerChange(ledger, CarriedChange(capital, v));
    capital->SetCarriedValue(v);
    AnnounceBookChange(BookChange::Contents);
}

// Answers the number of slips, not of rows: two entries of one slip and one of another give 2.
// Rows that are not notes are passed over.
int DeleteEntrySlips(const std::vector<TAcntSubject*>& objects) {
    // Slips first, each once: deleting one takes every entry of it along, in any subject.
    std::vector<TSlip*> slips;
    // The set finds repeats while the vector keeps the order of selection. Collecting ends before
    // the first deletion because deleting a slip also deletes notes that the list may still point
    // to.
    std::unordered_set<TSlip*> seen;
    for (TAcntSubject* o : objects)
        if (auto* note = As<TAllotNote>(o))
            if (TSlip* slip = note->Slip(); slip && seen.insert(slip).second)
                slips.push_back(slip);
    SlipWatch watch(slips.empty() ? nullptr : BookOf(slips.front()));
    for (TSlip* slip : slips) {
        watch.Before(slip);
        slip->Delete();
    }
    watch.Announce(BookChange::Contents);
    return int(slips.size());
}

void DropSubjectOnSubject(TAcntSubject* source, TAcntSubject* target) {
    if (!source || !target)
        return;
    RefuseIntoItself(source, target);
    // The source must be of the target's class or one derived from it, which keeps a subject
    // within its kind.
    if (!source->InheritsFrom(target->ClassType()))
        throw Exception(sj("受け側の科目と送り側の科目の種類が違います"));
    LedgerChange change;
    // The same subject is given as leaving and arriving, so the check sees the move as a whole,
    // before it is made.
    change.leaving = {source};
    change.arriving = {{target, source}};
    CheckLedgerChange(nullptr, change);
    MoveTo(source, target);
    // The dropped subject becomes the first child of its new owner.
    source->SetComponentIndex(0);
    AnnounceBookChange(BookChange::Subjects);
}

// Moves a mixed selection of entries and subjects. The list is checked in full before the first
// move, so one refused row keeps the others where they are. Null rows are skipped.
void DropRowsOnSubject(TAcntSubject* shown, TAcntSubject* target,
                       const std::vector<TAcntSubject*>& objects) {
    if (!shown || !target)
        return;
    if (target == shown)
        throw Exception(sj("受け側の科目と送り側の科目が同じです"));
    // Entries are exempt from the test of kind; a note may go under a subject of another sort.
    for (TAcntSubject* o : objects)
        if (o && !As<TAllotNote>(o)) {
            RefuseIntoItself(o, target);
            // As within the tree: a subject under one of another kind would count its balance
            // on the wrong side of the statements.
            if (!o->InheritsFrom(target->ClassType()))
                throw Exception(sj("受け側の科目と送り側の科目の種類が違います"));
        }
    LedgerChange change;
    for (TAcntSubject* o : objects)
        if (o) {
            change.leaving.push_back(o);
            change.arriving.emplace_back(target, o);
        }
    CheckLedgerChange(nullptr, change);
    SlipWatch watch(BookOf(target));
    // Moving an entry changes the subject its slip names, so the slips are recorded while the
    // notes still have their old owners.
    for (TAcntSubject* o : objects)
        if (const TAllotNote* note = o ? o->AsNote() : nullptr)
            watch.Before(note->Slip());
    for (TAcntSubject* o : objects)
        if (o)
            MoveTo(o, target);
    // An empty selection moves nothing and is not announced.
    if (!objects.empty())
        watch.Announce(BookChange::Subjects);
}

} // namespace zf
