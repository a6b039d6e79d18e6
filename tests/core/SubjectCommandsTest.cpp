// The explorer's subject and entry commands on the default book.
#include "edit/SubjectCommands.h"

#include "DefaultBookFixture.h"

namespace zf {
namespace {

// Runs each explorer command against the default book and checks what it leaves in the component
// tree. Owner, child position, entries and slips are the shared state, so the tests read those
// back instead of trusting return values. Refused commands are run through Thrown, which yields
// the message text, and the tree is then compared with its earlier state. Names and messages in
// the model are Shift-JIS, so UTF-8 literals pass through sj() before a comparison.
class SubjectCommandsTest : public test::DefaultBookFixture {
protected:
    // The base SetUp has to run first, since the lookups need its book. As<> leaves capital null
    // when 元入金 is of another class, and the fatal assertion then keeps the test body from running
    // on null pointers.
    void SetUp() override {
        DefaultBookFixture::SetUp();
        cash = S("現金");
        checking = S("当座預金");
        loan = S("借入金");
        sales = S("商品の売上");
        capital = As<TAcntPrivateCapital>(S("元入金"));
        ASSERT_TRUE(cash && checking && loan && sales && capital);
    }
    // Names (or "#" for an entry) of the owned children, in order.
    static std::string Order(const TAcntSubject* s) {
        // A comma follows each item, the last one too, so a child 小口現金 followed by one entry reads
        // "小口現金,#,". The text stays in Shift-JIS.
        std::string out;
        for (const TAcntSubject* c : s->Children())
            out += (As<TAllotNote>(c) ? std::string("#") : c->SubjectName()) + ",";
        return out;
    }

    TAcntSubject *cash = nullptr, *checking = nullptr, *loan = nullptr, *sales = nullptr;
    TAcntPrivateCapital* capital = nullptr;
};

TEST_F(SubjectCommandsTest, ListPopupFollowsTheFirstSelectedRow) {
    // This slip gives cash the entry that GetNote(0) fetches for the last case.
    Post(1, 5, cash, loan, 100);
    TAcntSubject* current = static_cast<TAcntSubject*>(cash->Owner()); // 流動資産
    LedgerRow none, opening, entry, child;
    opening.object = current;
    entry.object = cash->GetNote(0); // listed in its own subject's ledger
    child.object = cash;
    struct Case {
        const char* what;
        const TAcntSubject* shown;
        const LedgerRow* row;
        LedgerRowKind kind;
        bool edit, del;
    } cases[] = {
        {"no selection", current, nullptr, LedgerRowKind::None, false, false},
        {"row without object", current, &none, LedgerRowKind::None, false, false},
        {"opening row", current, &opening, LedgerRowKind::Opening, true, false},
        {"child subject", current, &child, LedgerRowKind::Child, false, false},
        {"entry", cash, &entry, LedgerRowKind::Entry, true, true},
    };
    // The kind depends on the shown subject as well as on the row: a row holding the shown subject
    // itself is its opening row, while a row holding another subject is a child. An opening row
    // can be edited but not deleted.
    for (const Case& c : cases) {
        EXPECT_EQ(RowKindOf(c.shown, c.row), c.kind) << c.what;
        ListCommandStates s = ListCommandsFor(c.shown, c.row);
        EXPECT_EQ(s.edit1, c.edit) << c.what;
        EXPECT_EQ(s.deleteNote, c.del) << c.what;
    }
}

TEST_F(SubjectCommandsTest, MovesAmongSiblingsCountEntries) {
    TAcntSubject* current = static_cast<TAcntSubject*>(cash->Owner()); // 流動資産
    const std::string start = Order(current);
    // First child: one step up does nothing, one step down passes the next subject.
    MoveAmongSiblings(cash, SiblingMove::Up);
    EXPECT_EQ(Order(current), start);
    MoveAmongSiblings(cash, SiblingMove::Down);
    EXPECT_EQ(cash->ComponentIndex(), 1);
    // Bottom goes to ComponentCount() - 1, the last valid index, and one more step down from there
    // must leave it in place.
    MoveAmongSiblings(cash, SiblingMove::Bottom);
    EXPECT_EQ(cash->ComponentIndex(), current->ComponentCount() - 1);
    MoveAmongSiblings(cash, SiblingMove::Down);
    EXPECT_EQ(cash->ComponentIndex(), current->ComponentCount() - 1);
    // The siblings kept their order among themselves throughout, so putting cash back on top
    // restores the starting string exactly.
    MoveAmongSiblings(cash, SiblingMove::Top);
    EXPECT_EQ(Order(current), start);

    // An entry among the siblings is a position of its own.
    TAcntSubject* child = new TAcntProperty(cash);
    child->SetSubjectName(sj("小口現金"));
    // The child was created before this posting, so the entry comes after it and a single step
    // down has just that entry to pass.
    Post(1, 5, cash, loan, 100);
    EXPECT_EQ(Order(cash), sj("小口現金") + ",#,");
    MoveAmongSiblings(child, SiblingMove::Down);
    EXPECT_EQ(Order(cash), "#," + sj("小口現金") + ",");
}

TEST_F(SubjectCommandsTest, CodesAreUniqueAcrossTheLedger) {
    // 101 belongs to cash in the default book. The refused call must leave checking with its own
    // 102.
    EXPECT_EQ(Thrown([&] { SetSubjectCode(book, checking, "101"); }),
              sj("コード101 は既に使われています"));
    EXPECT_EQ(checking->Code(), "102");
    SetSubjectCode(book, cash, "101"); // its own code again
    EXPECT_EQ(cash->Code(), "101");
    // An empty code gives 101 back, which is why checking can take it two steps later.
    SetSubjectCode(book, cash, "");
    EXPECT_EQ(cash->Code(), "");
    SetSubjectCode(book, checking, "101"); // free now
    EXPECT_EQ(FindSubjectByCode(ledger, "101"), checking);
}

TEST_F(SubjectCommandsTest, OpeningBalanceTextAndPrivateCapital) {
    EXPECT_EQ(CarriedValueText(cash), "0");
    // Input may carry a full-width yen sign and thousands separators; reading it back gives the
    // grouped digits without the sign.
    SetCarriedValueText(cash, sj("￥1,000,000"));
    EXPECT_EQ(CarriedValueText(cash), "1,000,000");
    SetCarriedValueText(loan, "300,000");
    // The text fails to convert before anything is stored, so the 300,000 set just above is still
    // there.
    EXPECT_THROW(SetCarriedValueText(loan, "-"), EConvertError);
    EXPECT_EQ(loan->CarriedValue(), Currency::FromYen(300000));

    // The expected 700,000 is 1,000,000 of cash less 300,000 of loan; the 5 already in 元入金 takes
    // no part in it. With the new figure in place both sides are equal and the ledger's opening
    // balance is zero.
    capital->SetCarriedValue(Currency::FromYen(5)); // a stale figure is replaced
    // The question names the amount before anything changes.
    EXPECT_EQ(SjisToUtf8(PrivateCapitalQuestion(book, capital)),
              "元入金の金額を正しく計算し直します\n元入金を 700,000 円にします（資産と負債の差）");
    EXPECT_EQ(capital->CarriedValue(), Currency::FromYen(5));
    RecomputePrivateCapital(book, capital);
    EXPECT_EQ(capital->CarriedValue(), Currency::FromYen(700000));
    EXPECT_EQ(ledger->OpeningBalance(), Currency());
}

TEST_F(SubjectCommandsTest, DeletingEntriesDeletesEachSlipOnce) {
    // The slip ends up with three lines, two in cash (300 and 100) and one in loan. The next
    // posting adds a third entry to cash, so three selected entries stand for two slips.
    TSlip* shared = NewSlip(nullptr, cash, loan, Currency::FromYen(300));
    new TAllotNote(cash); // a second line of the same slip in the same subject
    TAllotNote* second = As<TAllotNote>(cash->Children().back());
    second->SetSlip(shared);
    second->SetV(Currency::FromYen(100));
    SlipFolder(book)->InsertSlip(shared);
    Post(2, 1, cash, sales, 50);
    Post(2, 2, checking, sales, 70); // not selected
    ASSERT_EQ(cash->NoteCount(), 3);

    // The selection is a copy of the child list, because deleting slips takes entries out of cash.
    // It names both lines of the shared slip, and the second is gone once the slip is deleted
    // through the first.
    std::vector<TAcntSubject*> selected(cash->Children().begin(), cash->Children().end());
    selected.push_back(checking); // a child-subject row is left alone
    EXPECT_EQ(DeleteEntrySlips(selected), 2);
    EXPECT_EQ(cash->NoteCount(), 0);
    EXPECT_EQ(loan->NoteCount(), 0); // the other line of the shared slip went with it
    EXPECT_EQ(sales->NoteCount(), 1);
    EXPECT_EQ(SlipFolder(book)->SlipCount(), 1);
}

TEST_F(SubjectCommandsTest, TreeDropChecksClassesAndNesting) {
    TAcntSubject* head = AssetRoot(ledger);
    TAcntSubject* current = static_cast<TAcntSubject*>(cash->Owner());
    struct Refusal {
        const char* what;
        TAcntSubject* source;
        TAcntSubject* target;
        const char* message;
    } refusals[] = {
        {"asset onto liability", cash, loan, "受け側の科目と送り側の科目の種類が違います"},
        {"head onto ledger", head, ledger, "受け側の科目と送り側の科目の種類が違います"},
        {"onto itself", cash, cash, "科目をそれ自身またはその子科目の下へは移動できません"},
        {"onto a descendant", current, cash,
         "科目をそれ自身またはその子科目の下へは移動できません"},
    };
    for (const Refusal& r : refusals) {
        // Owner and index are noted before the call, so a refused drop that had moved the subject,
        // even among its siblings, would show.
        TComponent* owner = r.source->Owner();
        const int index = r.source->ComponentIndex();
        EXPECT_EQ(Thrown([&] { DropSubjectOnSubject(r.source, r.target); }), sj(r.message))
            << r.what;
        EXPECT_EQ(r.source->Owner(), owner) << r.what;
        EXPECT_EQ(r.source->ComponentIndex(), index) << r.what;
    }
    Post(1, 5, checking, loan, 10); // the target's entries stay after the new first child
    DropSubjectOnSubject(cash, checking);
    EXPECT_EQ(cash->Owner(), checking);
    EXPECT_EQ(Order(checking), sj("現金") + ",#,");
    // A subclass may go under its base class: an inventory subject under a plain asset.
    TAcntSubject* goods = S("商品（製品）");
    DropSubjectOnSubject(goods, cash);
    EXPECT_EQ(goods->Owner(), cash);
    // goods is now a child of cash, so the reverse drop would close a loop in the tree.
    EXPECT_EQ(Thrown([&] { DropSubjectOnSubject(cash, goods); }),
              sj("科目をそれ自身またはその子科目の下へは移動できません"));
}

TEST_F(SubjectCommandsTest, ListDropMovesEntriesKeepingSlipSideAndAmount) {
    // Cash is debited 100 and credited 40, so the move carries one entry of each side with a net
    // of 60.
    TSlip* a = Post(1, 5, cash, loan, 100);
    TSlip* b = Post(1, 6, sales, cash, 40);
    TAllotNote* debit = cash->GetNote(0);
    TAllotNote* credit = cash->GetNote(1);
    const Currency cashBefore = cash->Balance();
    DropRowsOnSubject(cash, checking, {debit, credit});
    EXPECT_EQ(cash->NoteCount(), 0);
    ASSERT_EQ(checking->NoteCount(), 2);
    // The entry is the same object under a new owner, not a copy, so its link to the slip, its
    // side and its amount stay with it.
    EXPECT_EQ(checking->GetNote(0), debit);
    EXPECT_EQ(debit->Slip(), a);
    EXPECT_EQ(credit->Slip(), b);
    EXPECT_EQ(credit->DrCr(), dcCreditor);
    EXPECT_EQ(credit->V(), Currency::FromYen(40));
    EXPECT_EQ(checking->Balance(), cashBefore);
    EXPECT_EQ(a->NoteCount(), 2); // the slip still knows both its lines
    EXPECT_EQ(debit->OwnerSubject(), checking);
}

TEST_F(SubjectCommandsTest, ListDropRefusalsChangeNothing) {
    Post(1, 5, cash, loan, 100);
    TAllotNote* note = cash->GetNote(0);
    // This builds the chain cash, pettyCash, drawer, so that the shown subject can be dropped two
    // levels below itself.
    TAcntSubject* pettyCash = new TAcntProperty(cash);
    pettyCash->SetSubjectName(sj("小口現金"));
    TAcntSubject* drawer = new TAcntProperty(pettyCash);
    drawer->SetSubjectName(sj("レジ"));
    struct Refusal {
        const char* what;
        TAcntSubject* target;
        std::vector<TAcntSubject*> rows;
        const char* message;
    } refusals[] = {
        {"onto the shown subject", cash, {note}, "受け側の科目と送り側の科目が同じです"},
        {"child onto itself",
         pettyCash,
         {note, pettyCash},
         "科目をそれ自身またはその子科目の下へは移動できません"},
        {"shown subject below itself",
         drawer,
         {cash, note},
         "科目をそれ自身またはその子科目の下へは移動できません"},
        // An asset under a liability or revenue would count its balance on that side.
        {"child subject of another kind",
         loan,
         {note, pettyCash},
         "受け側の科目と送り側の科目の種類が違います"},
        {"shown subject of another kind",
         sales,
         {cash},
         "受け側の科目と送り側の科目の種類が違います"},
    };
    // Some cases pair an entry that could move alone with a subject that may not. Order and owner
    // must both be unchanged afterwards, so a drop is all or nothing.
    const std::string before = Order(cash);
    for (const Refusal& r : refusals) {
        EXPECT_EQ(Thrown([&] { DropRowsOnSubject(cash, r.target, r.rows); }), sj(r.message))
            << r.what;
        EXPECT_EQ(Order(cash), before) << r.what;
        EXPECT_EQ(note->Owner(), cash) << r.what;
    }
    // Entries move onto any subject; subjects onto one of their kind.
    DropRowsOnSubject(cash, loan, {note});
    EXPECT_EQ(note->Owner(), loan);
    DropRowsOnSubject(cash, checking, {pettyCash});
    EXPECT_EQ(pettyCash->Owner(), checking);
    // A row holding the shown subject moves that subject itself, here cash under checking.
    DropRowsOnSubject(cash, checking, {cash});
    EXPECT_EQ(cash->Owner(), checking);
}

} // namespace
} // namespace zf
