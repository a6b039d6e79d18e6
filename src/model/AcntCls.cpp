/*
 * Keeps double-entry books in memory: a book holds a ledger tree of subjects, and slips whose
 * amounts hang as notes below the subjects they are posted to. A note is reached both as a child
 * of its subject and as a referrer of its slip, so deletion from either side has to deal with
 * both. Balances are summed from carried values and notes when asked for, over child lists cached
 * against ListVersion(). Names and codes also go into two program-wide indexes. InitModel must run
 * first, as it makes the class registry and CurrentBook, which supplies the year for dates and the
 * ledger for name checks.
 */
#include "model/AcntCls.h"
#include "model/FormData.h"
#include "model/HouseholdShare.h"
#include "model/SlipTemplate.h"
#include "model/TaxClass.h"
#include "model/Withholding.h"

#include "platform/Sjis.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <unordered_map>

namespace zf {

// The book that dates, name checks and new slips refer to. InitModel and ReplaceCurrentBook set
// it, and it is null while an old book is being deleted, so its readers here test it first.
TAccountBook* CurrentBook = nullptr;
// Allocated by InitModel and freed by DoneModel. RegisterSubjectClass uses it without a test, so
// registrations belong between the two.
std::vector<const ClassInfo*>* SubjectClassRegistry = nullptr;

// Registrations of the inventory and depreciation classes (their own units).
void InitDeprecModel();
void InitCostsModel();

const EnumInfo& DrCrEnum() {
    static const EnumInfo info{{"dcDebtor", "dcCreditor"}};
    return info;
}

namespace {

template <class T> TComponent* Create(TComponent* owner) {
    return new T(owner);
}

// Keeps the address of parent, which therefore has to outlive the result; the static objects
// behind StaticClass() do. A drcr of -1 means that the class has no side of its own and ClassDrCr
// looks further up.
ClassInfo SubjectClass(const char* name, const ClassInfo& parent,
                       TComponent* (*create)(TComponent*), const char* description, int drcr) {
    ClassInfo c{name, &parent};
    c.create = create;
    c.description = description;
    c.drcr = drcr;
    return c;
}

// Subjects by SubjectName and by Code, so that the name check and the look-ups need not walk a
// tree of many thousand notes. Candidates are then filtered by ownership.
struct SubjectIndex {
    // One key can lead to several subjects, for instance the same code used twice, so the value is
    // a list. Its order is that in which the keys were set, not the order of the tree.
    std::unordered_map<std::string, std::vector<TAcntSubject*>> map;
    void Add(const std::string& key, TAcntSubject* s) {
        // Subjects without a name or code stay out, otherwise the nameless notes would all pile up
        // under the empty key.
        if (!key.empty())
            map[key].push_back(s);
    }
    void Remove(const std::string& key, TAcntSubject* s) {
        if (key.empty())
            return;
        auto it = map.find(key);
        if (it == map.end())
            return;
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), s), v.end());
        if (v.empty())
            map.erase(it);
    }
    const std::vector<TAcntSubject*>* Find(const std::string& key) const {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }
};
// Both indexes are shared by every tree in the program, which is why IndexedSearch has to check
// the owner of what it finds. Being local statics, they are made on first use.
SubjectIndex& NameIndex() {
    static SubjectIndex index;
    return index;
}
SubjectIndex& CodeIndex() {
    static SubjectIndex index;
    return index;
}

// Looks at the subject itself, then at each child's whole subtree in order, so the topmost and
// earliest match wins. Its cost grows with the notes in the tree, and IndexedSearch calls it only
// as a last resort.
TAcntSubject* SearchTree(const TAcntSubject* s, const std::string& key, bool byCode) {
    if ((byCode ? s->Code() : s->SubjectName()) == key)
        return const_cast<TAcntSubject*>(s);
    for (TAcntSubject* c : s->Children())
        if (TAcntSubject* found = SearchTree(c, key, byCode))
            return found;
    return nullptr;
}

TAcntSubject* IndexedSearch(const TAcntSubject* root, const std::string& key, bool byCode) {
    if (!root || key.empty())
        return nullptr;
    const auto* candidates = (byCode ? CodeIndex() : NameIndex()).Find(key);
    if (!candidates)
        return nullptr;
    TAcntSubject* only = nullptr;
    int inTree = 0;
    for (TAcntSubject* c : *candidates)
        if (c->IsOwnedBy(root)) {
            only = c;
            ++inTree;
        }
    // With one match the index alone answers, and with none the result is still null. Only
    // duplicates within this tree need the slow walk, as the index order says nothing about their
    // place.
    if (inTree <= 1)
        return only;
    return SearchTree(root, key, byCode); // several in the tree: pre-order decides
}

TDateTime CachedToday() {
    // The system clock is read once a second at most: slips are made by the hundred thousand.
    static std::time_t lastSecond = 0;
    static unsigned lastGeneration = ~0u;
    static TDateTime lastToday = 0;
    std::time_t now = std::time(nullptr);
    // A change of the provider's generation refreshes the value even within the same second.
    // Without that test, a newly set date would go unseen until the clock moved on.
    if (now != lastSecond || lastGeneration != TodayProviderGeneration()) {
        lastSecond = now;
        lastGeneration = TodayProviderGeneration();
        lastToday = Today();
    }
    return lastToday;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TAcntSubject

const ClassInfo& TAcntSubject::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TAcntSubject", &TCollectionModule::StaticClass()};
        c.create = &Create<TAcntSubject>;
        PropInfo kubun = MakeProp<&TAcntSubject::OwnKubun, &TAcntSubject::SetOwnKubun>(
            "Kubun", PropKind::Integer);
        kubun.skipWhenZero = true; // a book without 事業区分 keeps its bytes
        c.ownProps = {
            MakeProp<&TAcntSubject::CarriedValue, &TAcntSubject::SetCarriedValue>("CarriedValue",
                                                                                  PropKind::Money),
            MakeProp<&TAcntSubject::SubjectName, &TAcntSubject::SetSubjectName>("SubjectName",
                                                                                PropKind::String),
            MakeProp<&TAcntSubject::Code, &TAcntSubject::SetCode>("Code", PropKind::String),
            MakeProp<&TAcntSubject::TaxClassName, &TAcntSubject::SetTaxClassName>("TaxClass",
                                                                                  PropKind::String),
            kubun,
        };
        return c;
    }();
    return info;
}

// A note keeps the tax class in itself, any other subject in its Extra block. Without that block
// the answer is 0.
uint8_t TAcntSubject::OwnTaxClass() const {
    if (const TAllotNote* n = AsNote())
        return n->TaxClassByte();
    return extra_ ? extra_->taxClass : 0;
}

void TAcntSubject::SetOwnTaxClass(uint8_t c) {
    if (TAllotNote* n = const_cast<TAllotNote*>(AsNote()))
        n->SetTaxClassByte(c);
    else if (c || extra_)
        X().taxClass = c;
}

const std::string& TAcntSubject::TaxClassName() const {
    return TaxClassText(TaxClass(OwnTaxClass()));
}

void TAcntSubject::SetTaxClassName(const std::string& sjis) {
    SetOwnTaxClass(uint8_t(ParseTaxClass(sjis)));
}

void TAcntSubject::SetOwnKubun(int32_t k) {
    // 0 passes too: it is the unset value, which skipWhenZero leaves out of the saved book. The
    // range is tested before the note is, so a value such as 7 throws for a note as well.
    if (k < 0 || k > 6)
        throw ERangeError(sj("事業区分は1から6までです：") + std::to_string(k));
    if (AsNote())
        return; // a line takes its subject's
    if (k || extra_)
        X().kubun = uint8_t(k);
}

// Defines StaticClass() for a subject class that adds no properties of its own. #T makes the C++
// class name the registered name, so renaming a class here also changes the name it is registered
// under.
#define ZF_SUBJECT_CLASS(T, Parent, Desc, Side)                                                    \
    const ClassInfo& T::StaticClass() {                                                            \
        static const ClassInfo info =                                                              \
            SubjectClass(#T, Parent::StaticClass(), &Create<T>, Desc, Side);                       \
        return info;                                                                               \
    }

ZF_SUBJECT_CLASS(TAcntProperty, TAcntSubject, "資産に属する科目", dcDebtor)
// Expense subjects carry the 家事按分 share; notes and the other subjects never write it.
const ClassInfo& TAcntLoss::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c = SubjectClass("TAcntLoss", TAcntSubject::StaticClass(), &Create<TAcntLoss>,
                                   "経費に属する科目", dcDebtor);
        PropInfo share = MakeProp<&TAcntSubject::BusinessShare, &TAcntSubject::SetBusinessShare>(
            "BusinessShare", PropKind::Integer);
        share.skipWhenNegative = true; // a subject without a share keeps its bytes
        c.ownProps.push_back(share);
        return c;
    }();
    return info;
}
ZF_SUBJECT_CLASS(TAcntDebt, TAcntSubject, "負債に属する科目", dcCreditor)
ZF_SUBJECT_CLASS(TAcntCapital, TAcntSubject, "資本に属する科目", dcCreditor)
ZF_SUBJECT_CLASS(TAcntProfit, TAcntSubject, "収入（収益）に属する科目", dcCreditor)
ZF_SUBJECT_CLASS(TAcntIncome, TAcntCapital, "所得（利益）", dcCreditor)
ZF_SUBJECT_CLASS(TAcntPrivateCapital, TAcntCapital, "元入金", dcCreditor)
ZF_SUBJECT_CLASS(TAcntLedger, TAcntSubject, "総勘定元帳（科目として作成することはできない）",
                 dcDebtor)

TAcntSubject::TAcntSubject(TComponent* owner) : TCollectionModule(owner) {}

const std::string& TAcntSubject::NoText() {
    static const std::string empty;
    return empty;
}

// The subject has to leave both indexes while its name and code can still be read. Otherwise they
// would keep a dangling pointer that a later search would follow.
void TAcntSubject::BeforeDestruction() {
    NameIndex().Remove(SubjectName(), this);
    CodeIndex().Remove(Code(), this);
    TCollectionModule::BeforeDestruction();
}

const std::string& TAcntSubject::ClassDescription(const ClassInfo& cls) {
    static const std::string none;
    return cls.description ? sj(cls.description) : none;
}

// Takes the side of the nearest class, from cls upwards, that states one. TAcntLoss states
// dcDebtor itself; a class made with -1, such as TAllotNote, is passed over in favour of its
// ancestors.
TDrCr TAcntSubject::ClassDrCr(const ClassInfo& cls) {
    for (const ClassInfo* c = &cls; c; c = c->parent)
        if (c->drcr >= 0)
            return TDrCr(c->drcr);
    return dcDebtor; // the abstract base has no side; never instantiated by the program
}

TDrCr TAcntSubject::GetDrCr() const {
    return ClassDrCr(ClassType());
}

const std::string& TAcntSubject::Description() const {
    return ClassDescription(ClassType());
}

// Collects the components that are subjects or notes, in component order, and leaves out any
// others. The version is noted last, so a rebuild broken off by an exception is done again at the
// next call.
void TAcntSubject::RebuildCache() const {
    Extra& cache = X();
    const int n = ComponentCount();
    cache.children.clear();
    cache.children.reserve(size_t(n));
    size_t notes = 0;
    for (int i = 0; i < n; ++i) {
        TComponent* c = Components(i);
        if (c->Is<TAllotNote>()) {
            cache.children.push_back(static_cast<TAllotNote*>(c));
            ++notes;
        } else if (auto* s = As<TAcntSubject>(c)) {
            cache.children.push_back(s);
        }
    }
    // A subject holding only notes (most of them) answers its notes from the children.
    cache.allNotes = notes == cache.children.size();
    // The separate note list is filled only for a subject with mixed children. In the other case
    // its memory is given back, since GetNote then reads the children directly.
    cache.notes.clear();
    if (cache.allNotes) {
        cache.notes.shrink_to_fit();
    } else {
        cache.notes.reserve(notes);
        for (TAcntSubject* c : cache.children)
            if (const TAllotNote* note = c->AsNote())
                cache.notes.push_back(const_cast<TAllotNote*>(note));
    }
    cache.version = ListVersion();
}

// The reference holds only until the next rebuild, so a loop over it must not add or remove
// components and then ask again. A leaf without Extra gets the shared empty list and allocates
// nothing. Whenever the result is not empty, extra_ exists, on which NoteCount and GetNote rely.
const std::vector<TAcntSubject*>& TAcntSubject::Children() const {
    static const std::vector<TAcntSubject*> none;
    if (ComponentCount() == 0 && !extra_)
        return none;
    if (!extra_ || extra_->version != ListVersion())
        RebuildCache();
    return extra_->children;
}

// Codes may repeat, so there is no check as there is for names. The old code must leave the index
// before the field changes, because Remove finds the entry by it.
void TAcntSubject::SetCode(const std::string& c) {
    if (c.empty() && !extra_)
        return;
    CodeIndex().Remove(Code(), this);
    X().code = c;
    CodeIndex().Add(c, this);
}

// A name has to be unique within the current book's ledger; without a book or a ledger nothing is
// compared. The check comes before any change, so after a throw both the old name and its index
// entry still stand.
void TAcntSubject::SetSubjectName(const std::string& name) {
    if (!name.empty() && CurrentBook) {
        if (TAcntLedger* ledger = Ledger(CurrentBook); ledger && FindSubject(ledger, name))
            throw EComponentError(sj("科目名：") + name + sj("は既に使われています"));
    }
    if (name.empty() && !extra_)
        return;
    NameIndex().Remove(SubjectName(), this);
    X().subjectName = name;
    NameIndex().Add(name, this);
}

// Any negative value means no share and is stored as -1, while 0 is a real share of nothing.
// Clearing a share that was never set returns early and so makes no Extra block.
void TAcntSubject::SetBusinessShare(int32_t percent) {
    if (percent < 0 && !extra_)
        return;
    X().businessShare = percent < 0 ? -1 : percent;
}

void TAcntSubject::SetCarriedValue(Currency v) {
    if (v.IsZero() && !extra_)
        return;
    X().carriedValue = v;
}

// The sums below take a note's figures in place, without virtual calls: a subject may hold a
// million notes.

Currency TAcntSubject::Balance() const {
    // Starts from the carried value, then adds notes on the subject's own side and subtracts those
    // on the other. An expense subject (debit side) with 200 carried, a debit note of 1000 and a
    // credit note of 300 comes to 900.
    Currency sum = CarriedValue();
    const TDrCr side = GetDrCr();
    for (const TAcntSubject* c : Children()) {
        if (const TAllotNote* n = c->AsNote())
            sum += n->DrCr() == side ? n->V() : -n->V();
        else
            sum += Signed(c, c->Balance());
    }
    return sum;
}

// Adds up what was posted on the debit side anywhere below, whatever side the subjects have. The
// carried value is not a posting and stays out; CreditTotal works likewise.
Currency TAcntSubject::DebitTotal() const {
    Currency sum;
    for (const TAcntSubject* c : Children()) {
        if (const TAllotNote* n = c->AsNote())
            sum += n->DebitTotal();
        else
            sum += c->DebitTotal();
    }
    return sum;
}

Currency TAcntSubject::CreditTotal() const {
    Currency sum;
    for (const TAcntSubject* c : Children()) {
        if (const TAllotNote* n = c->AsNote())
            sum += n->CreditTotal();
        else
            sum += c->CreditTotal();
    }
    return sum;
}

// Works out four figures in one pass instead of four walks over the same notes. Subjects below
// come before the subject itself, so visit meets a parent after its children; notes are not
// visited. The visitor may be null.
SubjectFigures TAcntSubject::WalkFigures(FiguresVisit visit, void* context) const {
    SubjectFigures f;
    // When PlainFigures() is false, the figures come from the subject's own methods and not from
    // its children. The children are walked all the same, with their results dropped, so that the
    // visitor still meets them.
    if (!PlainFigures()) {
        for (const TAcntSubject* c : Children())
            if (!c->AsNote())
                c->WalkFigures(visit, context);
        f = {OpeningBalance(), DebitTotal(), CreditTotal(), Balance()};
    } else {
        f.opening = f.balance = CarriedValue();
        const TDrCr side = GetDrCr();
        for (const TAcntSubject* c : Children()) {
            if (const TAllotNote* n = c->AsNote()) {
                f.debit += n->DebitTotal();
                f.credit += n->CreditTotal();
                f.balance += n->DrCr() == side ? n->V() : -n->V();
            } else {
                SubjectFigures cf = c->WalkFigures(visit, context);
                // Opening and balance are turned to this subject's side through Signed, but debit
                // and credit are added as they are, since they mean the same in every subject.
                // Notes add nothing to the opening figure.
                f.opening += Signed(c, cf.opening);
                f.debit += cf.debit;
                f.credit += cf.credit;
                f.balance += Signed(c, cf.balance);
            }
        }
    }
    if (visit)
        visit(context, this, f);
    return f;
}

// The result has an entry for this subject and for each subject below it, but none for notes. The
// keys are bare pointers, good only as long as those subjects live.
std::unordered_map<const TAcntSubject*, SubjectFigures> TAcntSubject::FiguresBelow() const {
    std::unordered_map<const TAcntSubject*, SubjectFigures> figures;
    // The lambda captures nothing, so it can be passed as a plain callback; the map reaches it
    // through the context pointer.
    WalkFigures(
        [](void* map, const TAcntSubject* subject, const SubjectFigures& f) {
            (*static_cast<std::unordered_map<const TAcntSubject*, SubjectFigures>*>(map))[subject] =
                f;
        },
        &figures);
    return figures;
}

int TAcntSubject::NoteCount() const {
    // The call to Children() does two jobs: it brings the cache up to date, and a result that is
    // not empty guarantees that extra_ can be read below.
    if (Children().empty())
        return 0;
    return int(extra_->allNotes ? extra_->children.size() : extra_->notes.size());
}

TAllotNote* TAcntSubject::GetNote(int i) const {
    if (Children().empty())
        return nullptr;
    // allNotes is what makes the static_cast right: it is true only when each cached child is a
    // note. An index out of range gives nullptr in both branches.
    if (extra_->allNotes) {
        const auto& children = extra_->children;
        return i >= 0 && i < int(children.size()) ? static_cast<TAllotNote*>(children[size_t(i)])
                                                  : nullptr;
    }
    const auto& notes = extra_->notes;
    return i >= 0 && i < int(notes.size()) ? notes[size_t(i)] : nullptr;
}

// Finds the earliest slip by date in one pass. The comparison is strict, so of several slips on
// the same day the first in note order wins. Notes without a slip are passed over, and a slip
// dated 3000-01-01 or later is not found.
TSlip* TAcntSubject::FirstSlip() const {
    TDateTime bound = EncodeDate(3000, 1, 1);
    TSlip* first = nullptr;
    for (int i = 0, n = NoteCount(); i < n; ++i) {
        TSlip* slip = GetNote(i)->Slip();
        if (slip && slip->Date() < bound) {
            first = slip;
            bound = slip->Date();
        }
    }
    return first;
}

// A subject counts as present from 1 January of the book's year, whereas a note overrides this
// with the date of its slip.
TDateTime TAcntSubject::EntryDate() const {
    return CurrentBook ? EncodeDate(CurrentBook->Year(), 1, 1) : 0;
}

Currency TAcntSubject::OpeningBalance() const {
    Currency sum = CarriedValue();
    for (const TAcntSubject* c : Children())
        if (!c->AsNote()) // a note's is 0
            sum += Signed(c, c->OpeningBalance());
    return sum;
}

// Month 0 stands for the opening of the year. Unlike BalanceAt, child subjects are taken without a
// look at their entry date, as the last day of a month in the book's year cannot lie before 1
// January.
Currency TAcntSubject::MonthEndBalance(int month) const {
    if (month < 1)
        return OpeningBalance();
    TDateTime last = MonthLastDay(month);
    Currency sum = CarriedValue();
    for (const TAcntSubject* c : Children())
        sum += Signed(c, c->BalanceAt(last));
    return sum;
}

// Month 0 gives the opening balance, so that changes can be added up from there. For notes dated
// within the year, an opening of 500, 200 in January and -50 in February make 650, which is
// MonthEndBalance(2).
Currency TAcntSubject::MonthChange(int month) const {
    if (month < 1)
        return OpeningBalance();
    return ChangeBetween(MonthFirstDay(month), MonthLastDay(month));
}

// Month 0 is zero here and in MonthCredit: the opening is a carried value and not a posting on
// either side.
Currency TAcntSubject::MonthDebit(int month) const {
    if (month < 1)
        return Currency();
    return DebitBetween(MonthFirstDay(month), MonthLastDay(month));
}

Currency TAcntSubject::MonthCredit(int month) const {
    if (month < 1)
        return Currency();
    return CreditBetween(MonthFirstDay(month), MonthLastDay(month));
}

// The carried value counts whatever d is. Child subjects count only from their entry date: in a
// book of 2026, asking for 2025-12-31 leaves them out, with their carried values, while notes
// directly below still follow their slips' dates.
Currency TAcntSubject::BalanceAt(TDateTime d) const {
    Currency sum = CarriedValue();
    const auto& children = Children();
    if (children.empty())
        return sum;
    TDateTime subjectEntry = EntryDate(); // every child subject enters on the same day
    for (const TAcntSubject* c : children) {
        if (As<TAllotNote>(c)) {
            sum += Signed(c, c->BalanceAt(d));
        } else if (subjectEntry <= d) {
            sum += Signed(c, c->BalanceAt(d));
        }
    }
    return sum;
}

// Both ends of the range are included, as the notes compare with <= on either side. Carried values
// are no movement and do not appear.
Currency TAcntSubject::ChangeBetween(TDateTime from, TDateTime to) const {
    Currency sum;
    for (const TAcntSubject* c : Children())
        sum += Signed(c, c->ChangeBetween(from, to));
    return sum;
}

Currency TAcntSubject::DebitBetween(TDateTime from, TDateTime to) const {
    Currency sum;
    for (const TAcntSubject* c : Children())
        sum += c->DebitBetween(from, to);
    return sum;
}

Currency TAcntSubject::CreditBetween(TDateTime from, TDateTime to) const {
    Currency sum;
    for (const TAcntSubject* c : Children())
        sum += c->CreditBetween(from, to);
    return sum;
}

void TAcntSubject::Delete() {
    // The count and the last component are read anew in each turn, because deleting one slip
    // deletes its notes everywhere, and several of them may belong to this subject. An index kept
    // from the turn before could point past the end.
    while (ComponentCount() > 0) {
        int count = ComponentCount();
        TComponent* last = Components(count - 1);
        if (auto* note = As<TAllotNote>(last)) {
            if (TSlip* slip = note->Slip())
                slip->Delete();
            // A note that its slip did not take along (no slip, or not listed) goes by itself.
            if (ComponentCount() == count && Components(count - 1) == last)
                note->Delete();
        } else if (auto* data = As<TDataComponent>(last)) {
            data->Delete();
        } else {
            last->Free();
        }
    }
    TDataComponent::Delete();
}

// ---------------------------------------------------------------------------------------------
// TAcntIncome

Currency TAcntIncome::Balance() const {
    // A damaged book could place the income subject below a category it sums: no recursion then.
    static bool busy = false;
    // The flag is static and so shared by all income subjects: a call reached from inside another
    // falls back to the plain sum over children.
    if (busy)
        return TAcntSubject::Balance();
    busy = true;
    Currency result;
    try {
        // The result is revenue less expense, with a missing category counted as 0: revenue of
        // 5000 and expense of 3200 give 1800. Both are read from the current book's ledger, not
        // from this subject's own children.
        TAcntSubject* revenue = RevenueSource();
        TAcntSubject* expense = ExpenseSource();
        result = (revenue ? revenue->Balance() : Currency()) -
                 (expense ? expense->Balance() : Currency());
    } catch (...) {
        // Without this reset, one failed sum would leave the flag up and each later call would
        // take the plain sum.
        busy = false;
        throw;
    }
    busy = false;
    return result;
}

TAcntSubject* TAcntIncome::RevenueSource() const {
    return CurrentBook ? RevenueRoot(Ledger(CurrentBook)) : nullptr;
}

TAcntSubject* TAcntIncome::ExpenseSource() const {
    return CurrentBook ? ExpenseRoot(Ledger(CurrentBook)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TAllotNote

const ClassInfo& TAllotNote::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c = SubjectClass("TAllotNote", TAcntSubject::StaticClass(), &Create<TAllotNote>,
                                   "仕訳データ（科目ではありません）", -1);
        c.mayOwn = false;
        PropInfo noInvoice = MakeProp<&TAllotNote::NoInvoice, &TAllotNote::SetNoInvoice>(
            "NoInvoice", PropKind::Integer);
        noInvoice.skipWhenZero = true;
        c.ownProps = {
            MakeProp<&TAllotNote::V, &TAllotNote::SetV>("V", PropKind::Money),
            MakeProp<&TAllotNote::GetDrCr, &TAllotNote::SetDrCr>("DrCr", PropKind::Enum, nullptr,
                                                                 &DrCrEnum()),
            MakeProp<&TAllotNote::Slip, &TAllotNote::SetSlip>("Slip", PropKind::Reference,
                                                              &ClassOf<TSlip>),
            noInvoice,
        };
        return c;
    }();
    return info;
}

TAllotNote::TAllotNote(TComponent* owner) : TAcntSubject(owner) {
    AddKind(kAllotNoteKind);
    // Notes stay nameless. Loaded() clears the name once more, so that one read from a saved book
    // does not stay either.
    SetName("");
}

TSlip* TAllotNote::Slip() const {
    return static_cast<TSlip*>(slip_);
}

// The link has to go through SetReference and not be assigned to slip_, because the slip finds its
// notes as its referrers.
void TAllotNote::SetSlip(TSlip* slip) {
    SetReference(slip_, slip);
}

TAcntSubject* TAllotNote::OwnerSubject() const {
    return As<TAcntSubject>(Owner());
}

// Copies side, amount, tax class and the NoInvoice value, but neither slip nor owner. The caller
// chooses the owner in the constructor and attaches the slip afterwards, as TSlip::CopyFrom does.
void TAllotNote::CopyFrom(const TPersistent& source) {
    if (auto* src = As<TAllotNote>(&source)) {
        SetDrCr(src->DrCr());
        v_ = src->v_;
        SetTaxClassByte(src->TaxClassByte());
        SetNoInvoice(src->NoInvoice());
    }
}

// A note without a slip has date 0 and therefore counts as posted before any later day: BalanceAt
// includes it, while a month's change does not.
TDateTime TAllotNote::EntryDate() const {
    return slip_ ? Slip()->Date() : 0;
}

// Returns the amount without regard to the note's side; the subject above applies the sign through
// Signed. Adding it straight into a balance would count credits as debits.
Currency TAllotNote::BalanceAt(TDateTime d) const {
    return EntryDate() <= d ? v_ : Currency();
}

Currency TAllotNote::ChangeBetween(TDateTime from, TDateTime to) const {
    TDateTime date = EntryDate();
    return from <= date && date <= to ? v_ : Currency();
}

Currency TAllotNote::DebitBetween(TDateTime from, TDateTime to) const {
    TDateTime date = EntryDate();
    return from <= date && date <= to ? DebitTotal() : Currency();
}

Currency TAllotNote::CreditBetween(TDateTime from, TDateTime to) const {
    TDateTime date = EntryDate();
    return from <= date && date <= to ? CreditTotal() : Currency();
}

void TAllotNote::Loaded() {
    TAcntSubject::Loaded();
    SetName("");
}

// ---------------------------------------------------------------------------------------------
// TSlip

const ClassInfo& TSlip::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TSlip", &TDataComponent::StaticClass()};
        c.create = &Create<TSlip>;
        c.mayOwn = false;
        PropInfo importNo =
            MakeProp<&TSlip::ImportNo, &TSlip::SetImportNo>("ImportNo", PropKind::Integer);
        importNo.skipWhenZero = true; // a slip typed in keeps its bytes
        PropInfo entered =
            MakeProp<&TSlip::Entered, &TSlip::SetEntered>("Entered", PropKind::Integer);
        entered.skipWhenZero = true; // a slip of an older version keeps its bytes
        c.ownProps = {
            MakeProp<&TSlip::Summary, &TSlip::SetSummary>("Summary", PropKind::String),
            MakeProp<&TSlip::Date, &TSlip::SetDate>("Date", PropKind::Date),
            MakeProp<&TSlip::SlipNo, &TSlip::SetSlipNo>("SlipNo", PropKind::Integer),
            MakeProp<&TSlip::Partner, &TSlip::SetPartner>("Partner", PropKind::String),
            importNo,
            entered,
        };
        return c;
    }();
    return info;
}

TSlip::TSlip(TComponent* owner) : TDataComponent(owner) {
    // Made by the hundred thousand while a book is read: the clock is cached, and so is the
    // period of a book without a fiscal-year change (its dates are worked out once per year).
    const TDateTime today = CachedToday();
    static int32_t cachedYear = 0;
    static TDateTime cachedStart = 0, cachedEnd = 0;
    if (!CurrentBook) {
        date_ = today;
        return;
    }
    // A book with its own period goes round the cache, whose only key is the year: such a period's
    // dates could change while the year stays the same.
    if (CurrentBook->Period() != 0) {
        date_ = DefaultDateIn(CurrentBook, today);
        return;
    }
    // An end of 0 means not yet worked out, or a year that gives no valid date, so it is tried
    // again for the next slip.
    if (CurrentBook->Year() != cachedYear || cachedEnd == 0) {
        cachedYear = CurrentBook->Year();
        cachedStart = CurrentBook->StartDate();
        cachedEnd = CurrentBook->EndDate();
    }
    // Today is brought into the book's year: for a book of 2024, a slip made in 2026 gets
    // 2024-12-31, and one made in 2023 gets 2024-01-01.
    date_ = cachedEnd == 0 ? today : std::clamp(today, cachedStart, cachedEnd);
}

const std::string& TSlip::NoPartner() {
    static const std::string none;
    return none;
}

// An empty partner is kept as a null pointer, so a slip without one costs no string. A string
// already there is reused.
void TSlip::SetPartner(const std::string& p) {
    if (p.empty())
        partner_.reset();
    else if (partner_)
        *partner_ = p;
    else
        partner_ = std::make_unique<std::string>(p);
}

// Null comes back for an index out of range and also for a referrer that is not a note, so loops
// up to NoteCount() still have to test the result.
TAllotNote* TSlip::GetNote(int i) const {
    const auto& refs = Referrers();
    return i >= 0 && i < int(refs.size()) ? As<TAllotNote>(refs[size_t(i)]) : nullptr;
}

void TSlip::DeleteNotes() {
    while (ReferrerCount() > 0) {
        TDataComponent* last = Referrers().back();
        // Each turn has to shorten the referrer list or the loop would not end, hence the
        // comparison of the count before and after.
        int before = ReferrerCount();
        last->Delete();
        if (ReferrerCount() == before) // not a note after all: let go of it
            RemoveReferrer(last);
    }
}

// Debit less credit, so a balanced slip gives 0: 1000 debit against 700 and 300 credit. A positive
// result means that credit is short by that much.
Currency TSlip::SignedTotal() const {
    Currency sum;
    for (int i = 0, n = NoteCount(); i < n; ++i)
        if (TAllotNote* note = GetNote(i))
            sum += note->DrCr() == dcDebtor ? note->V() : -note->V();
    return sum;
}

void TSlip::CopyFrom(const TPersistent& source) {
    auto* src = As<TSlip>(&source);
    // Copying a slip onto itself must stop here, since DeleteNotes below would destroy the notes
    // that are about to be copied.
    if (!src || src == this)
        return;
    date_ = src->date_;
    summary_ = src->summary_;
    SetPartner(src->Partner()); // the entry time stays: it is this slip's
    DeleteNotes();
    for (int i = 0, n = src->NoteCount(); i < n; ++i) {
        TAllotNote* from = src->GetNote(i);
        if (!from || !from->OwnerSubject())
            continue;
        // The copy hangs below the same subject as the original, so that subject's balance changes
        // at once. Source notes without an owning subject are skipped above, as there is nowhere
        // to post their copies.
        auto* note = new TAllotNote(from->OwnerSubject());
        note->CopyFrom(*from);
        note->SetSlip(this);
    }
}

void TSlip::Delete() {
    // The notes have to go first: InitModel registers their Slip reference with ckRestrict. It
    // also keeps amounts from staying behind in the subjects after their slip is gone.
    DeleteNotes();
    TDataComponent::Delete();
}

// ---------------------------------------------------------------------------------------------
// TSlipFolder

const ClassInfo& TSlipFolder::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TSlipFolder", &TCollectionModule::StaticClass()};
        c.create = &Create<TSlipFolder>;
        c.ownProps = {MakeProp<&TSlipFolder::LastSlipNo, &TSlipFolder::SetLastSlipNo>(
            "LastSlipNo", PropKind::Integer)};
        return c;
    }();
    return info;
}

void TSlipFolder::InsertSlip(TSlip* slip) {
    // Tested before the increment, because overflow of a signed integer is undefined. At this
    // point neither the counter nor the slip has changed.
    if (lastSlipNo_ == INT32_MAX)
        throw EOverflow(sj("算術演算でオーバーフローしました"));
    ++lastSlipNo_;
    // Overwrites whatever number the slip had, including the one NewSlip put there without moving
    // the counter. With lastSlipNo_ at 41 the slip becomes 42.
    slip->SetSlipNo(lastSlipNo_);
    InsertComponent(slip);
}

// Collects the slips among the components in their order. Noting ListVersion() afterwards tells
// SlipCount and GetSlip when the list is out of date.
void TSlipFolder::RebuildCache() const {
    slips_.clear();
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* s = As<TSlip>(Components(i)))
            slips_.push_back(s);
    cacheVersion_ = ListVersion();
}

int TSlipFolder::SlipCount() const {
    if (cacheVersion_ != ListVersion())
        RebuildCache();
    return int(slips_.size());
}

TSlip* TSlipFolder::GetSlip(int i) const {
    if (cacheVersion_ != ListVersion())
        RebuildCache();
    return i >= 0 && i < int(slips_.size()) ? slips_[size_t(i)] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Subject reference lists

const ClassInfo& TSubjectRefContainer::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TSubjectRefContainer", &TDataComponent::StaticClass()};
        c.create = &Create<TSubjectRefContainer>;
        c.mayOwn = false;
        c.ownProps = {
            MakeProp<&TSubjectRefContainer::Subject, &TSubjectRefContainer::SetSubject>(
                "Subject", PropKind::Reference, &ClassOf<TAcntSubject>),
            MakeProp<&TSubjectRefContainer::Col, &TSubjectRefContainer::SetCol>("Col",
                                                                                PropKind::Integer),
            MakeProp<&TSubjectRefContainer::Row, &TSubjectRefContainer::SetRow>("Row",
                                                                                PropKind::Integer),
        };
        return c;
    }();
    return info;
}

TSubjectRefContainer::TSubjectRefContainer(TComponent* owner) : TDataComponent(owner) {
    SetName("");
}

TAcntSubject* TSubjectRefContainer::Subject() const {
    return static_cast<TAcntSubject*>(subject_);
}

void TSubjectRefContainer::SetSubject(TAcntSubject* s) {
    SetReference(subject_, s);
}

const ClassInfo& TSubjectRefList::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TSubjectRefList", &TCollectionModule::StaticClass()};
        c.create = &Create<TSubjectRefList>;
        c.ownProps = {
            MakeProp<&TSubjectRefList::CollectionName, &TSubjectRefList::SetCollectionName>(
                "CollectionName", PropKind::String)};
        return c;
    }();
    return info;
}

// Null for an index out of range and for a component that is not a reference entry. SubjectOf
// passes that null on, so the sums below simply leave such places out.
TSubjectRefContainer* TSubjectRefList::Entry(int i) const {
    return i >= 0 && i < ComponentCount() ? As<TSubjectRefContainer>(Components(i)) : nullptr;
}

TAcntSubject* TSubjectRefList::SubjectOf(int i) const {
    TSubjectRefContainer* e = Entry(i);
    return e ? e->Subject() : nullptr;
}

// An unknown name throws, whereas AddReference ignores a null subject. Entries added by name have
// no place of their own and are put at column 0, row 0.
void TSubjectRefList::AddByName(const std::string& subjectName) {
    TAcntSubject* s = CurrentBook ? FindSubject(Ledger(CurrentBook), subjectName) : nullptr;
    if (!s)
        throw EComponentError(sj("科目名：") + subjectName + sj(" が見つかりません"));
    AddReference(s, 0, 0);
}

void TSubjectRefList::AddReference(TAcntSubject* subject, int col, int row) {
    if (!subject)
        return;
    // The list owns the new entry through the constructor, so there is nothing to free here.
    // Duplicates are not looked for: adding a subject twice makes it count twice in the totals.
    auto* e = new TSubjectRefContainer(this);
    e->SetSubject(subject);
    e->SetCol(col);
    e->SetRow(row);
}

void TSubjectRefList::RemoveReference(TAcntSubject* subject) {
    if (!subject)
        return;
    for (int i = 0; i < ComponentCount(); ++i)
        if (TSubjectRefContainer* e = Entry(i); e && e->Subject() == subject) {
            e->Delete();
            // Only the first entry for the subject goes. Leaving at once also matters because the
            // deletion has shifted the indexes the loop runs on.
            return;
        }
}

TAcntSubject* TSubjectRefList::SubjectAt(int col, int row) const {
    for (int i = 0; i < ComponentCount(); ++i)
        if (TSubjectRefContainer* e = Entry(i); e && e->Col() == col && e->Row() == row)
            return e->Subject();
    return nullptr;
}

// Adds the balances as each subject reports them, on its own side. In a list that mixes debit and
// credit subjects, the two kinds are therefore added and not set off against each other.
Currency TSubjectRefList::BalanceTotal() const {
    Currency sum;
    for (int i = 0; i < ComponentCount(); ++i)
        if (TAcntSubject* s = SubjectOf(i))
            sum += s->Balance();
    return sum;
}

Currency TSubjectRefList::OpeningTotal() const {
    Currency sum;
    for (int i = 0; i < ComponentCount(); ++i)
        if (TAcntSubject* s = SubjectOf(i))
            sum += s->OpeningBalance();
    return sum;
}

int IndexOfSubject(const TSubjectRefList* list, const TAcntSubject* subject) {
    if (!list || !subject)
        return -1;
    // Runs from the end, so for a subject listed twice the answer is the later place, while
    // RemoveReference takes the earlier one.
    for (int i = list->EntryCount() - 1; i >= 0; --i)
        if (list->SubjectOf(i) == subject)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TAccountBook

const ClassInfo& TAccountBook::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TAccountBook", &TCollectionModule::StaticClass()};
        c.create = &Create<TAccountBook>;
        using B = TAccountBook;
        PropInfo deduction =
            MakeProp<&B::BlueDeduction, &B::SetBlueDeduction>("BlueDeduction", PropKind::Integer);
        deduction.skipWhenZero = true; // a book without a choice keeps its bytes
        PropInfo lastImportNo =
            MakeProp<&B::LastImportNo, &B::SetLastImportNo>("LastImportNo", PropKind::Integer);
        lastImportNo.skipWhenZero = true;
        c.ownProps = {
            MakeProp<&TAccountBook::Year, &TAccountBook::SetYear>("Year", PropKind::Integer),
            MakeProp<&TAccountBook::Period, &TAccountBook::SetPeriod>("Period", PropKind::Integer),
            MakeProp<&TAccountBook::StartDate, &TAccountBook::SetStartDate>("StartDate",
                                                                            PropKind::Date),
            MakeProp<&TAccountBook::EndDate, &TAccountBook::SetEndDate>("EndDate", PropKind::Date),
            deduction,
            MakeProp<&B::SubmitDate, &B::SetSubmitDate>("SubmitDate", PropKind::Date),
            MakeProp<&TAccountBook::Filer, &TAccountBook::SetFiler>("Filer", PropKind::Object,
                                                                    &ClassOf<TFilerTexts>),
            MakeProp<&TAccountBook::Vat, &TAccountBook::SetVat>("Vat", PropKind::Object,
                                                                &ClassOf<TVatSettings>),
            MakeProp<&B::ImportRules, &B::SetImportRules>("ImportRules", PropKind::String),
            MakeProp<&B::ImportMemory, &B::SetImportMemory>("ImportMemory", PropKind::String),
            lastImportNo,
            MakeProp<&B::LastImport, &B::SetLastImport>("LastImport", PropKind::String),
            MakeProp<&B::CorrectionRecord, &B::SetCorrectionRecord>("CorrectionRecord",
                                                                    PropKind::String),
        };
        return c;
    }();
    return info;
}

TAccountBook::TAccountBook(TComponent* owner)
    : TCollectionModule(owner), filer_(std::make_unique<TFilerTexts>()),
      vat_(std::make_unique<TVatSettings>()) {
    // Only a starting value: Loaded() reports a book that was read while yearSet_ stayed false.
    year_ = YearOf(Today());
}

// Defaulted in this unit because unique_ptr needs the complete types of filer_ and vat_ to delete
// them.
TAccountBook::~TAccountBook() = default;

void TAccountBook::Loaded() {
    TCollectionModule::Loaded();
    // Every saved book states its year: without it the figures would follow the clock.
    if (!yearSet_)
        HandleReadError(sj("年度がありません（") + std::to_string(year_) +
                        sj("年の帳簿として読みました）"));
}

// Copies the contents into the book's own object; the source stays with the caller, and null
// changes nothing. SetVat does the same.
void TAccountBook::SetFiler(TFilerTexts* source) {
    if (source)
        filer_->CopyFrom(*source);
}

void TAccountBook::SetVat(TVatSettings* source) {
    if (source)
        vat_->CopyFrom(*source);
}

// Without a period of its own the book runs over the calendar year. A result of 0 means that there
// is no valid date, and DefaultDateIn tests for it.
TDateTime TAccountBook::StartDate() const {
    if (period_ != 0)
        return startDate_;
    TDateTime d = 0;
    TryEncodeDate(year_, 1, 1, d);
    return d;
}

TDateTime TAccountBook::EndDate() const {
    if (period_ != 0)
        return endDate_;
    TDateTime d = 0;
    TryEncodeDate(year_, 12, 31, d);
    return d;
}

// ---------------------------------------------------------------------------------------------
// Look-ups

TAcntLedger* Ledger(const TAccountBook* book) {
    return book ? book->FindChild<TAcntLedger>() : nullptr;
}
TSlipFolder* SlipFolder(const TAccountBook* book) {
    return book ? book->FindChild<TSlipFolder>() : nullptr;
}
// The income subject is looked up in the book itself and not in the ledger, whose revenue and
// expense trees it sums.
TAcntIncome* IncomeSubject(const TAccountBook* book) {
    return book ? book->FindChild<TAcntIncome>() : nullptr;
}

TSubjectRefList* FindRefList(const TAccountBook* book, const std::string& name) {
    if (!book)
        return nullptr;
    for (int i = 0; i < book->ComponentCount(); ++i)
        if (auto* list = As<TSubjectRefList>(book->Components(i));
            list && list->CollectionName() == name)
            return list;
    return nullptr;
}

// The match is exact, and an empty name or a null root finds nothing. Name and code have separate
// indexes, so the two look-ups do not mix.
TAcntSubject* FindSubject(const TAcntSubject* root, const std::string& name) {
    return IndexedSearch(root, name, false);
}
TAcntSubject* FindSubjectByCode(const TAcntSubject* root, const std::string& code) {
    return IndexedSearch(root, code, true);
}

// This and the four functions after it find a category by its class, so renaming the subject does
// not affect them. A null ledger gives null.
TAcntSubject* AssetRoot(const TAcntSubject* ledger) {
    return ledger ? ledger->FindChild<TAcntProperty>() : nullptr;
}
TAcntSubject* ExpenseRoot(const TAcntSubject* ledger) {
    return ledger ? ledger->FindChild<TAcntLoss>() : nullptr;
}
TAcntSubject* LiabilityRoot(const TAcntSubject* ledger) {
    return ledger ? ledger->FindChild<TAcntDebt>() : nullptr;
}
TAcntSubject* CapitalRoot(const TAcntSubject* ledger) {
    return ledger ? ledger->FindChild<TAcntCapital>() : nullptr;
}
TAcntSubject* RevenueRoot(const TAcntSubject* ledger) {
    return ledger ? ledger->FindChild<TAcntProfit>() : nullptr;
}

void RegisterSubjectClass(const ClassInfo* cls) {
    auto& reg = *SubjectClassRegistry;
    if (std::find(reg.begin(), reg.end(), cls) != reg.end())
        throw EComponentError(cls->name + sj("の二重登録"));
    reg.push_back(cls);
}

void RegisterSubjectClasses(std::initializer_list<const ClassInfo*> classes) {
    for (const ClassInfo* c : classes)
        RegisterSubjectClass(c);
}

TDateTime MonthFirstDay(int month) {
    // Months are those of the calendar year in Year(), even when the book has a period with other
    // start and end dates.
    return EncodeDate(CurrentBook ? CurrentBook->Year() : 0, month, 1);
}

TDateTime MonthLastDay(int month) {
    int year = CurrentBook ? CurrentBook->Year() : 0;
    if (month == 12)
        return EncodeDate(year, 12, 31);
    if (month > 12)
        return EncodeDate(year, month, 1); // fails: there is no such month
    // The last day is the day before the next month's first: for February 2024, 1 March less one
    // day is the 29th. December is handled above, as month + 1 would be 13.
    return EncodeDate(year, month + 1, 1) - 1;
}

TDateTime DefaultDateIn(const TAccountBook* book, TDateTime today) {
    const TDateTime start = book->StartDate(), end = book->EndDate();
    // An end before the start has to be caught here, because std::clamp is undefined for reversed
    // bounds.
    if (start == 0 || end < start) // no valid period: nothing to bring today into
        return today;
    return std::clamp(today, start, end);
}

// Makes a slip with one note for each given subject, both with the same amount, so two subjects
// give a balanced slip. The notes hang in the ledger at once and change balances, while the slip
// has no owner yet: the caller has to put it into a folder with InsertSlip or delete it.
TSlip* NewSlip(const ClassInfo* slipClass, TAcntSubject* debit, TAcntSubject* credit,
               Currency amount) {
    TSlip* slip = nullptr;
    // The inheritance test is what makes the static_cast right. A null class, or one that is not a
    // kind of slip, gives a plain TSlip.
    if (slipClass && slipClass->create && slipClass->InheritsFrom(TSlip::StaticClass()))
        slip = static_cast<TSlip*>(slipClass->create(nullptr));
    else
        slip = new TSlip(nullptr);
    slip->SetDate(CurrentBook ? DefaultDateIn(CurrentBook, Today()) : Today());
    TSlipFolder* folder = CurrentBook ? SlipFolder(CurrentBook) : nullptr;
    // A preview only, since the counter does not move: two slips made before either is inserted
    // show the same number, and InsertSlip assigns the final one.
    slip->SetSlipNo(folder ? folder->NextSlipNo() : 1);
    auto post = [&](TAcntSubject* subject, TDrCr side) {
        if (!subject)
            return;
        auto* note = new TAllotNote(subject);
        note->SetSlip(slip);
        note->SetDrCr(side);
        note->SetV(amount);
    };
    post(debit, dcDebtor);
    post(credit, dcCreditor);
    return slip;
}

TAccountBook* ReplaceCurrentBook() {
    if (CurrentBook) {
        TAccountBook* old = CurrentBook;
        // Cleared before the deletion, so that code running while the old book is taken apart
        // finds no book instead of one half gone. Pointers into the old book are dead once this
        // function returns.
        CurrentBook = nullptr;
        old->Delete();
    }
    CurrentBook = new TAccountBook(RootModule);
    return CurrentBook;
}

void InitModel() {
    InitFramework();
    // The registry has to exist before the first RegisterSubjectClasses call, and before the Init
    // functions further down, which add classes of other units.
    SubjectClassRegistry = new std::vector<const ClassInfo*>;
    RegisterConstraint(TAllotNote::StaticClass(), "Slip", ckRestrict);
    // An entry of a reference list goes along with its subject (ckCascade), whereas a slip is
    // bound by its notes (ckRestrict) and so deletes them itself first.
    RegisterConstraint(TSubjectRefContainer::StaticClass(), "Subject", ckCascade);
    RegisterSubjectClasses({&TAcntSubject::StaticClass(), &TAcntProperty::StaticClass(),
                            &TAcntLoss::StaticClass(), &TAcntDebt::StaticClass(),
                            &TAcntCapital::StaticClass(), &TAcntProfit::StaticClass(),
                            &TAcntIncome::StaticClass(), &TAcntPrivateCapital::StaticClass(),
                            &TAcntLedger::StaticClass()});
    // TAllotNote is here but not among the subject classes above: it is saved and read like the
    // others, yet is no subject that could be chosen.
    RegisterStreamClasses({&TSubjectRefList::StaticClass(), &TSubjectRefContainer::StaticClass(),
                           &TAllotNote::StaticClass(), &TSlip::StaticClass(),
                           &TSlipFolder::StaticClass(), &TAcntSubject::StaticClass(),
                           &TAcntProperty::StaticClass(), &TAcntLoss::StaticClass(),
                           &TAcntDebt::StaticClass(), &TAcntCapital::StaticClass(),
                           &TAcntProfit::StaticClass(), &TAcntIncome::StaticClass(),
                           &TAcntPrivateCapital::StaticClass(), &TAcntLedger::StaticClass()});
    CurrentBook = new TAccountBook(RootModule);
    InitDeprecModel();
    InitCostsModel();
    InitFormDataModel();
    InitHouseholdModel();
    InitSlipTemplateModel();
    InitWithholdingModel();
}

void DoneModel() {
    if (CurrentBook) {
        // The book goes first, while the class registry and the framework it was built on still
        // stand; DoneFramework comes last, the reverse of InitModel.
        TAccountBook* book = CurrentBook;
        CurrentBook = nullptr;
        book->Delete();
    }
    delete SubjectClassRegistry;
    SubjectClassRegistry = nullptr;
    DoneFramework();
}

} // namespace zf
