/*
 * Tests the component base that the bookkeeping model stands on: names and look-up, ownership
 * order, references between components with their clear, cascade and restrict constraints, removal
 * notices, and the class and property tables. Small helper classes hold a reference or log what
 * happens to them, so that a test can compare the order of events. Several helpers write through
 * global pointers to vectors local to a test, which must be set before the objects end and reset
 * afterwards. The module test also restarts the whole framework and has to put it back for the
 * tests that follow.
 */
#include "model/AcntCls.h"
#include "model/Costs.h"
#include "model/Deprec.h"
#include "platform/Guid.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"

#include "TestBook.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <vector>

namespace zf {
namespace {

// A referrer with an unconstrained reference property.
class TPointer : public TDataComponent {
    ZF_CLASS(TPointer)
public:
    using TDataComponent::TDataComponent;
    TDataComponent* Target() const { return target_; }
    // The reference is set through SetReference and not by plain assignment, since that is what
    // ties the two components: without the tie target_ would go stale when the target is
    // destroyed.
    void SetTarget(TDataComponent* t) { SetReference(target_, t); }

private:
    TDataComponent* target_ = nullptr;
};

// The information is built once, on the first call, and calling the parent's StaticClass inside
// the initializer makes sure the parent's information exists before this one points to it.
const ClassInfo& TPointer::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TPointer", &TDataComponent::StaticClass()};
        c.ownProps = {MakeProp<&TPointer::Target, &TPointer::SetTarget>(
            "Target", PropKind::Reference, &ClassOf<TDataComponent>)};
        return c;
    }();
    return info;
}

// Records the order in which components are destroyed.
std::vector<std::string>* g_destroyed = nullptr;
class TLogged : public TComponent {
public:
    using TComponent::TComponent;

protected:
    ~TLogged() override {
        // This body runs before the base destructor, so the name can still be read. With no log
        // installed nothing is recorded.
        if (g_destroyed)
            g_destroyed->emplace_back(Name());
    }
};

// Records the removal notices it receives.
class TNoticeLog : public TDataComponent {
public:
    using TDataComponent::TDataComponent;
    // The pointers are kept for comparison only; a component may be gone by the time a test looks
    // at them, so they must not be dereferenced.
    std::vector<const TComponent*> removed;
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove)
            removed.push_back(c);
        // The notice is passed on after logging, so the log does not change how the component
        // reacts to it.
        TDataComponent::Notification(c, op);
    }
};

// Messages are held in Shift-JIS while the literals in these tests are UTF-8, so they are
// converted before comparing.
std::string Msg(const Exception& e) {
    return SjisToUtf8(e.Message());
}

TEST(DataComponent, GuidNameUnlessOwnerLoading) {
    ComponentPtr<TDataComponent> free(new TDataComponent(nullptr));
    EXPECT_TRUE(std::regex_match(std::string(free->Name()), std::regex("N[0-9A-F]{32}")));

    ComponentPtr<TComponent> owner(new TComponent(nullptr));
    // A component made while its owner is loading is left without a generated name; once the flag
    // is off, the next child gets one again.
    owner->SetLoading(true);
    auto* child = new TDataComponent(owner.get());
    EXPECT_EQ(child->Name(), "");
    owner->SetLoading(false);
    auto* named = new TDataComponent(owner.get());
    // The letter N and 32 hexadecimal digits make 33 characters.
    EXPECT_EQ(named->Name().size(), 33u);
    EXPECT_NE(named->Name(), free->Name());
}

TEST(DataComponent, GuidFailureCreatesNothing) {
    ComponentPtr<TComponent> owner(new TComponent(nullptr));
    size_t modules = ModuleRegistry->Count();
    SetGuidSource([](Guid&) { return false; });
    try {
        // The constructor throws, so the language releases the memory itself; what the test checks
        // is that the owner and the module registry keep no trace of the half-built module.
        new TCollectionModule(owner.get());
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "Connot Create GUID");
    }
    // The failing source is global and has to be taken out before later tests create components.
    SetGuidSource(nullptr);
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_EQ(ModuleRegistry->Count(), modules);
}

TEST(Component, NameRules) {
    ComponentPtr<TComponent> owner(new TComponent(nullptr));
    auto* a = new TComponent(owner.get());
    auto* b = new TComponent(owner.get());
    a->SetName("Alpha");
    struct Case {
        const char* name;
        const char* error; // UTF-8, empty when accepted
    } cases[] = {
        {"", ""},
        {"_x9", ""},
        {"9x", "ｺﾝﾎﾟｰﾈﾝﾄ名に ''9x'' は使えません"},
        {"a-b", "ｺﾝﾎﾟｰﾈﾝﾄ名に ''a-b'' は使えません"},
        {"ALPHA", "ｺﾝﾎﾟｰﾈﾝﾄ名 ALPHA はすでに使われています"},
        {"Beta", ""},
    };
    // The cases build on one another, because b keeps its last accepted name: when "9x" is
    // refused, b must still be called "_x9".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before(b->Name());
        try {
            b->SetName(c.name);
            // Reaching this line means the name was accepted, so a case that expects an error
            // fails here.
            EXPECT_STREQ(c.error, "");
            EXPECT_EQ(b->Name(), c.name);
        } catch (const EComponentError& e) {
            EXPECT_EQ(Msg(e), c.error);
            EXPECT_EQ(b->Name(), before);
        }
    }
    // The check for duplicates must leave out the component being renamed, or a change of case
    // alone would be refused.
    a->SetName("ALPHA"); // its own name in another case
    EXPECT_EQ(owner->FindComponent("alpha"), a);
    EXPECT_EQ(owner->FindComponent("BETA"), b);
    EXPECT_EQ(owner->FindComponent(""), nullptr);
}

TEST(Component, LookUpIgnoresAsciiCaseAtEveryLength) {
    // The name hash works on eight bytes at a time: cover the lengths around its word size.
    ComponentPtr<TComponent> owner(new TComponent(nullptr));
    std::vector<std::pair<std::string, TComponent*>> made;
    // Forty characters, so the names below run from "Q" alone to 40 characters. Each name is the
    // beginning of the next, which shows up a look-up that ignores the tail or the length.
    std::string base = "aZ_9yX_8wV_7uT_6sR_5qP_4oN_3mL_2kJ_1iH_0";
    for (size_t len = 1; len <= base.size(); ++len) {
        auto* c = new TComponent(owner.get());
        std::string name = "Q" + base.substr(0, len - 1);
        c->SetName(name);
        made.emplace_back(name, c);
    }
    for (auto& [name, c] : made) {
        std::string flipped = name;
        // The cast to uint8_t keeps a negative char away from the character functions, for which
        // it would be undefined. Digits and underscores stay as they are: "QaZ_9" becomes "qAz_9".
        for (char& ch : flipped)
            ch = std::isupper(uint8_t(ch)) ? char(std::tolower(uint8_t(ch)))
                                           : char(std::toupper(uint8_t(ch)));
        EXPECT_EQ(owner->FindComponent(flipped), c) << flipped;
    }
    // At 42 characters this is longer than any name made above, so a match on the beginning alone
    // would be wrong.
    EXPECT_EQ(owner->FindComponent("Q" + base + "x"), nullptr);
    EXPECT_EQ(owner->FindComponent("Q@"), nullptr); // '@' and '[' are not letters
}

TEST(Component, DestroysOwnedLastFirstAndMovesIndexes) {
    std::vector<std::string> log;
    g_destroyed = &log;
    auto* owner = new TLogged(nullptr);
    owner->SetName("Owner");
    for (const char* n : {"A", "B", "C"})
        (new TLogged(owner))->SetName(n);
    // Moving A from index 0 to 2 shifts B and C down by one.
    owner->Components(0)->SetComponentIndex(2); // B C A
    EXPECT_EQ(owner->Components(0)->Name(), "B");
    EXPECT_EQ(owner->Components(2)->ComponentIndex(), 2);
    // The owner's name comes last in the log although its destructor body runs before the base
    // destructor. The owned components must therefore be gone before the owner's destructor
    // starts, not be left to the base destructor.
    owner->Free();
    // The log is a local vector, so the global pointer must not outlive this test.
    g_destroyed = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"A", "C", "B", "Owner"}));
}

TEST(Component, RemovalsFromTheMiddleKeepOrderAndIndexes) {
    ComponentPtr<TComponent> owner(new TComponent(nullptr));
    std::vector<TComponent*> c;
    for (const char* n : {"A", "B", "C", "D", "E"}) {
        c.push_back(new TComponent(owner.get()));
        c.back()->SetName(n);
    }
    // Taking out B and D leaves A, C, E. F, made afterwards, must get index 3, and E must answer
    // 2, its place without the gaps.
    c[1]->Free();
    c[3]->Free();
    auto* f = new TComponent(owner.get()); // appended behind the gaps
    f->SetName("F");
    auto names = [&] {
        std::string out;
        for (int i = 0; i < owner->ComponentCount(); ++i)
            out += owner->Components(i)->Name();
        return out;
    };
    EXPECT_EQ(names(), "ACEF");
    EXPECT_EQ(f->ComponentIndex(), 3);
    EXPECT_EQ(c[4]->ComponentIndex(), 2);
    c[2]->Free();
    // Without C the order is A, E, F. Bringing F to the front pushes the others back by one, so E
    // is at index 2 again.
    f->SetComponentIndex(0);
    EXPECT_EQ(names(), "FAE");
    EXPECT_EQ(c[4]->ComponentIndex(), 2);
    EXPECT_EQ(owner->FindComponent("e"), c[4]);
    EXPECT_EQ(owner->FindComponent("C"), nullptr);
}

TEST(DataComponent, IsOwnedByStopsAtRootModule) {
    test::TestBook t;
    auto* asset = t.Subject(t.ledger, "資産");
    auto* cash = t.Subject(asset, "現金");
    // The list begins with cash itself: a component counts as owned by itself, and then by the
    // owners above it up to the book.
    for (TComponent* c : std::initializer_list<TComponent*>{cash, asset, t.ledger, t.book})
        EXPECT_TRUE(cash->IsOwnedBy(c));
    EXPECT_FALSE(cash->IsOwnedBy(RootModule));
    EXPECT_FALSE(cash->IsOwnedBy(t.folder));
    EXPECT_FALSE(asset->IsOwnedBy(cash));
    EXPECT_EQ(t.book->FindChildOfClass(TSlipFolder::StaticClass()), t.folder);
    EXPECT_EQ(t.book->FindChildOfClass(TAcntCapital::StaticClass()), IncomeSubject(t.book));
}

// FallbackLookup is a plain function and can carry no state of its own, so its answer is kept in a
// global that the test sets and clears.
TComponent* g_fallbackAnswer = nullptr;
TComponent* FallbackLookup(std::string_view name) {
    return name == "Elsewhere" ? g_fallbackAnswer : nullptr;
}

TEST(ModuleRegistry, FindModuleCaseFirstConstructedAndFallback) {
    // Restart the framework with a look-up installed before it, as the toolkit would have.
    DoneModel();
    InstallGlobalLookup(&FallbackLookup);
    InitModel();
    EXPECT_EQ(RootModule->ConstructionSeq(), 1u); // the first module made

    ComponentPtr<TComponent> holder(new TComponent(nullptr));
    auto* first = new TCollectionModule(holder.get());
    // The second module sits under a component of its own. Names must differ only among components
    // of the same owner, so "SHARED" is accepted beside "Shared".
    auto* second = new TCollectionModule(new TComponent(holder.get()));
    first->SetName("Shared");
    second->SetName("SHARED");
    EXPECT_EQ(FindModule("shared"), first);
    EXPECT_EQ(FindGlobalComponent("sHaReD"), first);
    first->Delete();
    // The search had stopped at the older module; with that one deleted, the younger one of the
    // same name is found.
    EXPECT_EQ(FindModule("Shared"), second);
    g_fallbackAnswer = holder.get();
    // No component bears this name, so the answer can only come from the installed look-up.
    EXPECT_EQ(FindModule("Elsewhere"), holder.get());
    EXPECT_EQ(FindModule("Nowhere"), nullptr);
    // The holder takes the second module with it, so both are gone before the framework is shut
    // down.
    holder.reset();
    g_fallbackAnswer = nullptr;

    // The framework is started once more without the look-up, so that later tests do not find it
    // installed.
    DoneModel();
    InstallGlobalLookup(nullptr);
    InitModel();
}

TEST(Constraints, RegisterUnknownPropertyText) {
    try {
        RegisterConstraint(TSlip::StaticClass(), "slipNo", ckClear); // names are case-sensitive
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(Msg(e),
                  "参照制約を設定できません\r\nTSlipにpublished property slipNoはありません");
    }
}

// Names of every length around the small-block sizes: kept, found, renamed and cleared.
TEST(Component, NamesOfEveryLengthKeepTheirBytes) {
    ComponentPtr<TComponent> owner(new TComponent(nullptr));
    std::vector<TComponent*> parts;
    for (size_t n = 1; n <= 80; ++n) {
        auto* c = new TComponent(owner.get());
        // The name has n bytes and its filler letter changes with n: n = 3 gives "Nddd" cut to
        // three bytes, "Ndd", and n = 4 gives "Neee".
        c->SetName("N" + std::string(n - 1, char('a' + n % 26)));
        parts.push_back(c);
    }
    for (size_t n = 1; n <= 80; ++n) {
        const std::string name = "N" + std::string(n - 1, char('a' + n % 26));
        EXPECT_EQ(parts[n - 1]->Name(), name);
        EXPECT_EQ(owner->FindComponent(name), parts[n - 1]);
        // The longer name cannot clash with the next component's, because the filler differs:
        // "NddX" stands beside "Neee". The old name must stop being found at once.
        parts[n - 1]->SetName(name + "X"); // one byte longer: possibly another block size
        EXPECT_EQ(owner->FindComponent(name + "x"), parts[n - 1]);
        EXPECT_EQ(owner->FindComponent(name), nullptr);
    }
    // Components of one owner may share the empty name, so these can be cleared one after another.
    for (TComponent* c : parts)
        c->SetName("");
    EXPECT_EQ(owner->FindComponent("Na"), nullptr);
}

// A slip's notes beyond the first block of its referrer list stay in order of attachment as notes
// leave from the front, the middle and the end.
TEST(Constraints, ManyReferrersKeepTheirOrder) {
    test::TestBook t;
    auto* cash = t.Subject(t.ledger, "現金");
    auto* sales = t.Subject<TAcntProfit>(t.ledger, "売上");
    TSlip* slip = t.Post(1, 5, cash, sales, 100);
    std::vector<TAllotNote*> notes{slip->GetNote(0), slip->GetNote(1)};
    for (int i = 0; i < 18; ++i) {
        // The notes alternate between two subjects, so the slip's order cannot be taken from
        // either subject's list. The cast gives both branches of the conditional a common type.
        auto* n = new TAllotNote(i % 2 ? static_cast<TAcntSubject*>(cash) : sales);
        n->SetSlip(slip);
        notes.push_back(n);
    }
    auto expectOrder = [&] {
        // ASSERT_EQ returns from the lambda only; it protects the loop below from reading past the
        // end, while the test itself goes on.
        ASSERT_EQ(slip->NoteCount(), int(notes.size()));
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ(slip->GetNote(int(i)), notes[i]) << i;
    };
    expectOrder();
    // The positions refer to the shrinking list: from 20 notes 0 goes, from 19 number 7, from 18
    // number 17, which is then the last, and from 17 number 3. That leaves 16 for the loop below.
    for (size_t at : {size_t(0), size_t(7), size_t(17), size_t(3)}) {
        notes[at]->SetSlip(nullptr);
        notes.erase(notes.begin() + long(at));
        expectOrder();
    }
    while (!notes.empty()) {
        notes.back()->SetSlip(nullptr);
        notes.pop_back();
    }
    EXPECT_EQ(slip->NoteCount(), 0);
    EXPECT_TRUE(slip->Referrers().empty());
}

TEST(Constraints, RestrictKeepsReferrersAndRefusesDelete) {
    test::TestBook t;
    auto* cash = t.Subject(t.ledger, "現金");
    auto* sales = t.Subject<TAcntProfit>(t.ledger, "売上");
    TSlip* a = t.Post(1, 5, cash, sales, 100);
    TSlip* b = t.Post(1, 6, cash, sales, 50);
    ASSERT_EQ(a->NoteCount(), 2);
    TAllotNote* moved = a->GetNote(0);
    EXPECT_EQ(a->ConstraintKindOf(moved), ckClear); // the slip does not refer to the note
    // The constraint is asked of the referrer: the note points at the slip and restricts its
    // deletion, while nothing is registered the other way round.
    EXPECT_EQ(moved->ConstraintKindOf(a), ckRestrict);

    // The move takes the note out of a's list and appends it to b's, so it comes third, at index
    // 2.
    moved->SetSlip(b);
    EXPECT_EQ(a->NoteCount(), 1);
    EXPECT_EQ(b->NoteCount(), 3);
    EXPECT_EQ(b->GetNote(2), moved);

    // The generic deletion refuses and names the first restricting note, whose name is empty.
    try {
        // The qualified call runs the base class version whatever TSlip does itself; the note
        // still attached to a must stop it.
        a->TDataComponent::Delete();
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(Msg(e), "TSlip:" + SjisToUtf8(a->Name()) +
                              "は\r\nTAllotNote:\r\nからの参照制約により破棄できません");
    }
    // A refused deletion changes nothing: the slip keeps its note and stays in the folder.
    EXPECT_EQ(a->NoteCount(), 1);
    EXPECT_EQ(t.folder->SlipCount(), 2);
}

TEST(Constraints, ClearAndCascadeOnDestruction) {
    test::TestBook t;
    auto* cash = t.Subject(t.ledger, "現金");
    auto* bank = t.Subject(t.ledger, "預金");
    auto* pointer = new TPointer(t.book); // no constraint registered: clear
    pointer->SetTarget(cash);
    auto* list1 = new TSubjectRefList(t.book);
    auto* list2 = new TSubjectRefList(t.book);
    list1->AddReference(cash, 0, 1);
    list1->AddReference(bank, 0, 2);
    list2->AddReference(cash, 0, 5);

    // One deletion meets both kinds of referrer. The pointer is cleared and lives on, while the
    // list entries go with the subject: list1 falls from two entries to one and list2 from one to
    // none.
    cash->Delete();
    EXPECT_EQ(pointer->Target(), nullptr);
    EXPECT_EQ(list1->EntryCount(), 1);
    EXPECT_EQ(list1->SubjectAt(0, 2), bank);
    EXPECT_EQ(list2->EntryCount(), 0);
    EXPECT_EQ(t.book->FindChild<TSubjectRefList>(), list1);

    // Moving the reference leaves the old link in place; the old target's notice does nothing.
    pointer->SetTarget(bank);
    auto* other = t.Subject(t.ledger, "手形");
    pointer->SetTarget(other);
    bank->Delete();
    EXPECT_EQ(pointer->Target(), other);
}

// A referrer and its sibling target are linked like any other pair: an owner destroys what it
// owns without removal notices, so its forwarding alone would leave the survivor pointing at the
// one gone.
TEST(Notices, SiblingTargetsEndClearsOrCascades) {
    ComponentPtr<TDataComponent> owner(new TDataComponent(nullptr));
    auto* target = new TDataComponent(owner.get());
    auto* sibling = new TPointer(owner.get());
    sibling->SetTarget(target);
    target->Free();
    EXPECT_EQ(sibling->Target(), nullptr);
    // The link has to vanish at the survivor's end too, or it would keep the address of a
    // destroyed component.
    EXPECT_EQ(sibling->FreeNotifyCount(), 0);

    test::TestBook t; // the same through the checked deletion of a subject
    auto* cash = t.Subject(t.ledger, "現金");
    auto* pointer = new TPointer(t.ledger);
    pointer->SetTarget(cash);
    auto* list = new TSubjectRefList(t.ledger);
    auto* entry = new TSubjectRefContainer(list);
    auto* loss = new TAcntLoss(list);
    entry->SetSubject(loss);
    cash->Delete();
    EXPECT_EQ(pointer->Target(), nullptr);
    loss->Delete();
    // The list owned both the subject and the entry naming it, and both count as entries. Zero
    // shows that the entry went along with the subject.
    EXPECT_EQ(list->EntryCount(), 0);
}

// Tells what it still points at when its destruction begins.
std::vector<const TDataComponent*>* g_heldAtEnd = nullptr;
class TWatchingPointer : public TPointer {
public:
    using TPointer::TPointer;

protected:
    void BeforeDestruction() override {
        // Recorded before the base class has its turn, so the log shows what was held on entry.
        // There is no null check: g_heldAtEnd must be set as long as objects of this class exist.
        g_heldAtEnd->push_back(Target());
        TPointer::BeforeDestruction();
    }
};

// An owner destroys its components last first; a referrer before or after its sibling target
// must not touch the target once it is gone (the sanitizers' run shows a stale one).
TEST(Notices, OwnersTeardownInEitherOrderOfReferrerAndTarget) {
    std::vector<const TDataComponent*> held;
    g_heldAtEnd = &held;
    for (bool referrerFirst : {true, false}) {
        SCOPED_TRACE(referrerFirst);
        held.clear();
        ComponentPtr<TDataComponent> owner(new TDataComponent(nullptr));
        TDataComponent* target = nullptr;
        // The order of creation fixes the order of destruction, so the target is made either
        // before or after the pointer.
        if (!referrerFirst)
            target = new TDataComponent(owner.get());
        auto* pointer = new TWatchingPointer(owner.get());
        if (referrerFirst)
            target = new TDataComponent(owner.get());
        pointer->SetTarget(target);
        // With the referrer at index 0 and the target at 1, the target goes first and clears the
        // reference, so null is logged. The other way round the pointer goes first and logs the
        // target's address, which is only compared afterwards.
        owner.reset();
        // Destroyed first, the referrer still holds its target; after it, nothing.
        EXPECT_EQ(held, (std::vector<const TDataComponent*>{referrerFirst ? nullptr : target}));
    }
    g_heldAtEnd = nullptr;

    // The shape of a damaged book: a list entry naming the subject beside it, read and thrown
    // away.
    test::TestBook t;
    auto* list = new TSubjectRefList(t.book);
    auto* entry = new TSubjectRefContainer(list);
    auto* loss = new TAcntLoss(list);
    loss->SetSubjectName(sj("雑損失"));
    entry->SetSubject(loss);
    // The book is written out before ReplaceCurrentBook puts another in its place.
    const std::string data = WriteComponentStream(*t.book);
    TAccountBook* book = ReplaceCurrentBook();
    ReadComponentStream(data, *book);
    auto* read = book->FindChild<TSubjectRefList>();
    // The count is two because the subject beside the entry is included.
    ASSERT_TRUE(read && read->EntryCount() == 2);
    ASSERT_TRUE(read->Entry(0) && read->Entry(0)->Subject());
    // The reference must lead to the subject read from the stream, which is the second component
    // of the new list, and not to the one that was written.
    EXPECT_EQ(read->Entry(0)->Subject(), read->Components(1));
    ReplaceCurrentBook();
}

TEST(Notices, OwnerIsToldOfAReferencedComponentLeavingIt) {
    ComponentPtr<TNoticeLog> owner(new TNoticeLog(nullptr));
    ComponentPtr<TPointer> elsewhere(new TPointer(nullptr));
    auto* freed = new TDataComponent(owner.get());
    elsewhere->SetTarget(freed);
    freed->Free();
    // The owner hears of the component exactly once, even though a reference from outside is tied
    // to it as well.
    EXPECT_EQ(owner->removed, (std::vector<const TComponent*>{freed}));
    EXPECT_EQ(elsewhere->Target(), nullptr);

    auto* taken = new TDataComponent(owner.get());
    elsewhere->SetTarget(taken);
    owner->RemoveComponent(taken);
    EXPECT_EQ(owner->removed.back(), taken);
    EXPECT_EQ(taken->Owner(), nullptr);
    EXPECT_EQ(elsewhere->Target(), taken); // removal alone is no destruction
    // Out of its owner's hands, the component has to be freed by the test. The reference is
    // dropped first, and the owner, which it has already left, gets no third notice.
    elsewhere->SetTarget(nullptr);
    taken->Free();
    EXPECT_EQ(owner->removed.size(), 2u);
}

TEST(Constraints, RestrictingReferrerToldOfDestructionIsAnError) {
    test::TestBook t;
    auto* cash = t.Subject(t.ledger, "現金");
    TSlip* slip = NewSlip(nullptr, cash, nullptr, test::Yen(1));
    TAllotNote* note = slip->GetNote(0);
    note->FreeNotification(slip); // a link the model never makes for restrict
    // Marks the slip as being destroyed, so that the notice stands for a destruction and not for a
    // mere removal.
    slip->Destroying();
    try {
        note->Notification(slip, TOperation::opRemove);
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(Msg(e), "参照制約エラー");
    }
    // The link made by hand is taken back before the slip's ordinary deletion, which then succeeds
    // and takes the note away from cash.
    note->RemoveFreeNotification(slip);
    slip->Delete();
    EXPECT_EQ(cash->ComponentCount(), 0);
}

// A class with a kind bit answers Is<T>() from the object's byte: it must say what the class
// information says, for the class itself, its derived classes and the others.
TEST(ClassQueries, KindBitsAgreeWithTheClassInformation) {
    // None of these has an owner, so the loop at the end must free them. The derived slip classes
    // are there to show that they answer to TSlip as well as to their own class.
    std::vector<TComponent*> objects = {
        new TComponent(nullptr),      new TDataComponent(nullptr),
        new TAllotNote(nullptr),      new TSlip(nullptr),
        new TDeprecSlip(nullptr),     new TInventorySlip(nullptr),
        new TAcntLoss(nullptr),       new TBuyingCost(nullptr),
        new TSubjectRefList(nullptr), new TSubjectRefContainer(nullptr),
        new TDeprecProperty(nullptr)};
    for (TComponent* c : objects) {
        SCOPED_TRACE(c->ClassName());
        const TPersistent* general = c; // asked through the class information
        EXPECT_EQ(c->Is<TDataComponent>(), general->Is<TDataComponent>());
        EXPECT_EQ(c->Is<TAllotNote>(), general->Is<TAllotNote>());
        EXPECT_EQ(c->Is<TDeprecSlip>(), general->Is<TDeprecSlip>());
        EXPECT_EQ(c->Is<TSlip>(), general->Is<TSlip>());
        // Only whether the cast succeeds is compared, since the two casts start from differently
        // qualified pointers.
        EXPECT_EQ(As<TAllotNote>(c) != nullptr, As<TAllotNote>(general) != nullptr);
    }
    for (TComponent* c : objects)
        c->Free();
}

TEST(PropertyTables, InheritedFirstInDeclarationOrder) {
    auto names = [](const ClassInfo& c) {
        std::vector<std::string> out;
        for (const PropInfo* p : c.Props())
            out.push_back(p->name);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(TAllotNote::StaticClass()),
              (V{"Tag", "CarriedValue", "SubjectName", "Code", "TaxClass", "Kubun", "V", "DrCr",
                 "Slip", "NoInvoice"}));
    EXPECT_EQ(names(TAccountBook::StaticClass()),
              (V{"Tag", "Year", "Period", "StartDate", "EndDate", "BlueDeduction", "SubmitDate",
                 "Filer", "Vat", "ImportRules", "ImportMemory", "LastImportNo", "LastImport",
                 "CorrectionRecord"}));
    EXPECT_EQ(names(TSubjectRefContainer::StaticClass()), (V{"Tag", "Subject", "Col", "Row"}));
    // By default the search ignores case and answers the property with its declared spelling; with
    // true as second argument the case must match, so "drcr" finds nothing. Wrapping the name in
    // std::string compares the text and not the pointers.
    EXPECT_EQ(TAllotNote::StaticClass().FindProp("drcr")->name, std::string("DrCr"));
    EXPECT_EQ(TAllotNote::StaticClass().FindProp("drcr", true), nullptr);
}

} // namespace
} // namespace zf
