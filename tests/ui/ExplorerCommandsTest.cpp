// The explorer's subject and entry commands on the default book, with scripted dialogs.
#include "ProgramFixture.h"
#include "entry/InvEdit.h"
#include "entry/SlpEdtFm.h"
#include "explorer/EditForm.h"
#include "explorer/SbjExpFm.h"
#include "explorer/SbjMake.h"
#include "explorer/SubjectTree.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "report/Statements.h"
#include "settlement/DPEdit.h"
#include "toolkit/Dialogs.h"
#include "toolkit/DragPayload.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ModalHelpers.h"

namespace zf {
namespace {

// Drives the explorer window's commands against a live book and checks the model, the tree, the
// ledger list and the recorded dialogs after each step. SetUp looks up four subjects that serve as
// handles, and a test then usually shows one through the tree, triggers an action and compares
// what changed. Answers and modal handlers have to be scripted before the trigger, because a modal
// command returns only after its dialog has closed. In-place edits and real drop events finish
// through queued work, so their results are read after Settle has run the event loop.
class ExplorerCommandsTest : public ProgramFixture {
protected:
    // Shorthand for the global SbjExplr, taken after the base SetUp has run.
    TSbjExplr* x = nullptr;
    TAcntLedger* root = nullptr;
    // Pointers into the book's own ledger; a test that deletes one of these subjects may compare
    // the pointer but not follow it afterwards.
    TAcntSubject *cash = nullptr, *checking = nullptr, *loan = nullptr, *sales = nullptr;

    // The base SetUp comes first, since the window and the book are read from globals straight
    // after it; a fatal failure there ends this SetUp too.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        x = SbjExplr;
        // Drops what start-up recorded, so that the tests see their own dialogs only.
        Forget();
        root = Ledger(CurrentBook);
        cash = S("現金");
        checking = S("当座預金");
        loan = S("借入金");
        sales = S("商品の売上");
        // Stops here when the book lacks one of the names, instead of letting a test follow a null
        // pointer.
        ASSERT_TRUE(cash && checking && loan && sales);
        x->show();
        x->FormActivate();
    }

    // Searches from the ledger root in the encoding that sj() yields, the same one SubjectName()
    // is compared in. The result is null for a missing subject, which the deletion test relies on.
    TAcntSubject* S(const char* name) { return FindSubject(root, sj(name)); }
    // Runs what the editor and the drop leave queued (the commit, then the handler).
    static void Settle() {
        // Several rounds, so that work queued by one handler gets a later round to run in.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Empties the texts and the log, so a later comparison with a whole list of errors covers new
    // ones only. The recorded confirm buttons and defaults stay, which is why the tests read those
    // with back().
    void Forget() {
        d.shown.clear();
        d.log.clear();
    }
    QTreeWidgetItem* Node(const TAcntSubject* s) { return SubjectNode(x->TreeView1, s); }
    // Changes the tree's current item, so the subject is shown by the window's own reaction to the
    // selection and not by a direct call. The last check makes sure that the reaction took place
    // before a test goes on.
    void Show(const TAcntSubject* s) {
        QTreeWidgetItem* node = Node(s);
        ASSERT_NE(node, nullptr);
        x->TreeView1->setCurrentItem(node);
        ASSERT_EQ(x->ShownSubject(), s);
    }
    // Selects the list rows whose objects are given (a row per object, first match).
    void SelectRows(std::initializer_list<int> rows) {
        // The arguments are row numbers in the ledger model; RowOf supplies them for subjects and
        // entries.
        QItemSelectionModel* sel = x->ListView1->selectionModel();
        // Clearing first means that an empty list of rows leaves nothing selected, which the
        // "none" case of the popup test needs.
        sel->clearSelection();
        // Each call adds one whole row to the selection; the view's current index is not moved by
        // this.
        for (int r : rows)
            sel->select(x->LedgerModel()->index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Compares addresses, so it finds entries as well as child subjects. A result of -1 means that
    // the object is not in the shown ledger, and tests use that to prove an entry has left it.
    int RowOf(const TAcntSubject* object) {
        for (int r = 0; r < x->LedgerModel()->rowCount(); ++r)
            if (x->LedgerModel()->Row(r)->object == object)
                return r;
        return -1;
    }
    std::vector<QString> Errors() { return d.ShownOf(ScriptedDialogs::Kind::Error); }
    std::vector<QString> Messages() { return d.ShownOf(ScriptedDialogs::Kind::Message); }
    // The names of the subject's child nodes in the tree.
    QStringList NodeTexts(const TAcntSubject* s) {
        QStringList out;
        QTreeWidgetItem* n = Node(s);
        // A subject without a node gives an empty list, because the loop condition tests the node
        // first.
        for (int i = 0; n && i < n->childCount(); ++i)
            out << n->child(i)->text(0);
        return out;
    }
    // Types into the tree's open in-place editor and ends the edit with the key.
    void EditNode(const QString& text, Qt::Key key = Qt::Key_Return) {
        // A closed item editor can stay a child of the viewport until its deferred deletion runs,
        // so the visible one is taken and not simply the first.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : x->TreeView1->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "no in-place editor";
        // Replaces the whole text, so an empty argument stands for a user who wiped the name.
        editor->setText(text);
        // Return commits the edit and Escape abandons it.
        QTest::keyClick(editor, key);
        Settle();
    }
};

TEST_F(ExplorerCommandsTest, TreePopupStateFollowsTheShownSubject) {
    // The flags follow the order of the action list in the loop below. For 元入金 just the seventh
    // and eighth are set, MakeCarry and SetSbjCode; 旅費交通費 has everything but MakeCarry and
    // MkInvnt.
    struct Case {
        const char* subject;
        std::vector<bool> on; // SendToL SendToR MakeChild Delete1 GoTo1 Rename1 MakeCarry
                              // SetSbjCode MkInvnt
    } cases[] = {
        {"元入金", {0, 0, 0, 0, 0, 0, 1, 1, 0}},
        {"旅費交通費", {1, 1, 1, 1, 1, 1, 0, 1, 0}},
        {"商品（製品）", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Show(S(c.subject));
        std::vector<bool> on;
        // These states are read right after the selection, with no popup signal: the tree's
        // actions follow the shown subject itself. A new action has to be added here and in the
        // table at the same position.
        for (QAction* a : {x->SendToL, x->SendToR, x->MakeChild, x->Delete1, x->GoTo1, x->Rename1,
                           x->MakeCarry, x->SetSbjCode, x->MkInvnt})
            on.push_back(a->isEnabled());
        EXPECT_EQ(on, c.on) << c.subject;
    }
}

TEST_F(ExplorerCommandsTest, ListPopupStateFollowsTheFirstSelectedRow) {
    Post(1, 5, cash, loan, 100);
    // Created before cash is shown, so that the first fill of the list already has its row. The
    // parent is passed to the constructor.
    new TAcntProperty(cash); // a child-subject row
    Show(cash);
    const int entry = RowOf(cash->GetNote(0));
    // The rows are the opening row 0, the child 1, the entry 2 and two totals, so entry is 2,
    // child is 1 and total is 4.
    const int child = entry - 1;
    const int total = x->LedgerModel()->rowCount() - 1;
    struct Case {
        const char* what;
        std::initializer_list<int> rows;
        bool edit, del;
    } cases[] = {
        {"opening row", {0}, true, false}, {"entry", {entry}, true, true},
        {"child", {child}, false, false},  {"total", {total}, false, false},
        {"none", {}, false, false},        {"child before entry", {child, entry}, false, false},
    };
    // The last case selects a child row above an entry. The entry alone would enable both
    // commands, but the first selected row decides, so both stay off.
    for (const Case& c : cases) {
        SelectRows(c.rows);
        // The list's actions are brought up to date when the popup is about to show; emitting the
        // signal does that without opening a menu.
        emit x->PopupMenu2->aboutToShow();
        EXPECT_EQ(x->Edit1->isEnabled(), c.edit) << c.what;
        EXPECT_EQ(x->DeleteNote->isEnabled(), c.del) << c.what;
    }
}

TEST_F(ExplorerCommandsTest, NewChildIsNamedInPlace) {
    auto* current = static_cast<TAcntSubject*>(cash->Owner());
    Show(current);
    // Taken before the command runs: the count doubles as the index at which the appended child is
    // found.
    const int before = current->ComponentCount();
    const int nodesBefore = Node(current)->childCount();
    // Has to be in place before the trigger, which blocks inside the dialog until this handler
    // presses OK.
    WhenModal<TSubjectMakeDlg>([](TSubjectMakeDlg* dlg) { dlg->OKBtn->click(); });
    x->MakeChild->trigger();
    ASSERT_EQ(current->ComponentCount(), before + 1);
    auto* child = static_cast<TAcntSubject*>(current->Components(before));
    EXPECT_TRUE(Node(current)->isExpanded());
    // The command leaves the new node in edit mode, so the name goes into an editor that is
    // already open.
    EditNode(Qs("小口現金"));
    EXPECT_EQ(child->SubjectName(), sj("小口現金"));
    EXPECT_EQ(Node(child)->text(0), Qs("小口現金"));
    EXPECT_EQ(x->LedgerModel()->Row(RowOf(child))->text[0], sj("小口現金")); // list refreshed

    // A child left without a name, however its naming ends, is not kept.
    struct {
        // In the Escape case a name is typed all the same, which shows that abandoned text does
        // not keep the child. A null error means that no error may be shown.
        const char* typed;
        Qt::Key key;
        const char* error;
    } unnamed[] = {{"未使用", Qt::Key_Escape, nullptr},
                   {"", Qt::Key_Return, nullptr},
                   {"現金", Qt::Key_Return, "科目名：現金は既に使われています"}};
    for (auto c : unnamed) {
        Forget();
        // The new child is made under the current subject, so the parent is selected again in each
        // round.
        x->TreeView1->setCurrentItem(Node(current));
        WhenModal<TSubjectMakeDlg>([](TSubjectMakeDlg* dlg) { dlg->OKBtn->click(); });
        x->MakeChild->trigger();
        EditNode(Qs(c.typed), c.key);
        // The expected count stays at before + 1 in every round: 小口現金 was kept, and each unnamed
        // child is gone from the model and from the tree.
        EXPECT_EQ(current->ComponentCount(), before + 1) << c.typed;
        EXPECT_EQ(Node(current)->childCount(), nodesBefore + 1) << c.typed;
        EXPECT_EQ(Errors(), c.error ? std::vector<QString>{Qs(c.error)} : std::vector<QString>{});
    }
}

TEST_F(ExplorerCommandsTest, AnAssetIsRegisteredForDepreciationFromBothPopups) {
    Show(cash);
    EXPECT_FALSE(x->RegDeprec->isEnabled());
    // The tree's action follows the selection, but its twin in the list popup is set when that
    // popup is about to show, hence the signal before each check of RegDeprec2.
    emit x->PopupMenu2->aboutToShow();
    EXPECT_FALSE(x->RegDeprec2->isEnabled());
    TAcntSubject* car = S("車両運搬具");
    Show(car);
    EXPECT_TRUE(x->RegDeprec->isEnabled());
    emit x->PopupMenu2->aboutToShow();
    EXPECT_TRUE(x->RegDeprec2->isEnabled());
    QString caption;
    const TAcntSubject* onRow0 = nullptr;
    // Runs while the dialog is open and writes to locals captured by reference. That is valid
    // because the trigger below returns only after the dialog has closed.
    WhenModal<TDPEditFm>([&](TDPEditFm* dlg) {
        caption = dlg->windowTitle();
        // Looks the schedule up here, inside the dialog, to catch the row that exists for the time
        // of the editing.
        onRow0 = FindStatementList(CurrentBook, StatementList::DeprecAssets)->SubjectAt(0, 0);
        dlg->CancelBtn->click();
    });
    x->RegDeprec->trigger();
    EXPECT_EQ(caption, Qs("車両運搬具 についての詳細"));
    EXPECT_EQ(onRow0, car); // on the schedule while the dialog is open, taken back by Cancel
    TSubjectRefList* schedule = FindStatementList(CurrentBook, StatementList::DeprecAssets);
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(schedule->EntryCount(), 0);
    // Again from the list: the same row, the same dialog.
    WhenModal<TDPEditFm>([](TDPEditFm* dlg) { dlg->CancelBtn->click(); });
    x->RegDeprec2->trigger();
    // Still zero after the second round: cancelling from the list takes the row back just as it
    // did from the tree.
    EXPECT_EQ(schedule->EntryCount(), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ExplorerCommandsTest, RenameRefusalsKeepTheNodeText) {
    Show(checking);
    // Three refusals: a name in use, an empty name and a name that does not survive conversion. In
    // the last one the message quotes the converted form, so Ü appears as "?".
    struct Case {
        const char* typed;
        const char* error;
    } cases[] = {
        {"現金", "科目名：現金は既に使われています"},
        {"", "科目名を入力して下さい"},
        // Characters without a Shift-JIS form would be stored as "?".
        {"Über 預金", "?ber 預金 は使えません（?の文字はシフトJISで表せません）"},
    };
    for (const Case& c : cases) {
        Forget();
        x->Rename1->trigger();
        EditNode(Qs(c.typed));
        EXPECT_EQ(Errors(), std::vector<QString>{Qs(c.error)}) << c.typed;
        // The model and the node are checked separately, because the editor could leave the
        // refused text on the node while the subject keeps its old name.
        EXPECT_EQ(checking->SubjectName(), sj("当座預金"));
        EXPECT_EQ(Node(checking)->text(0), Qs("当座預金"));
    }
    // Clears the last refusal, which would otherwise fail the check for no errors.
    Forget();
    x->Rename1->trigger();
    EditNode(Qs("当座預金")); // confirmed unchanged: no change, no refusal
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(checking->SubjectName(), sj("当座預金"));
    x->Rename1->trigger();
    EditNode(Qs("小切手"));
    EXPECT_EQ(checking->SubjectName(), sj("小切手"));
    EXPECT_EQ(x->StatusText(1), Qs("科目：小切手"));
}

TEST_F(ExplorerCommandsTest, DeleteSubjectAsksThenTakesItsSlips) {
    Post(1, 5, cash, loan, 100);
    // The parent is fetched while cash still exists; after the deletion it could not be reached
    // through cash.
    auto* current = static_cast<TAcntSubject*>(cash->Owner());
    Show(cash);
    // Answers with the question's own default button, which is Cancel, so this first attempt must
    // leave the subject in place.
    d.AnswerConfirmDefault();
    x->Delete1->trigger();
    EXPECT_EQ(d.shown.back(), Qs("科目:現金と，関係する取引データを削除します"));
    EXPECT_EQ(d.confirmButtons.back(), ConfirmButtons::OkCancel);
    EXPECT_EQ(d.confirmDefaults.back(), DialogResult::Cancel);
    ASSERT_EQ(S("現金"), cash);

    d.AnswerConfirm(DialogResult::Ok);
    x->Delete1->trigger();
    // From here on cash is a dangling pointer and is not used again.
    EXPECT_EQ(S("現金"), nullptr);
    // The slip was posted between cash and loan, so deleting cash takes the entry on the other
    // side as well.
    EXPECT_EQ(loan->NoteCount(), 0);
    EXPECT_NE(x->ShownSubject(), nullptr); // another node took over, its ledger is shown
    EXPECT_EQ(SubjectOf(x->TreeView1->currentItem()), x->ShownSubject());
    EXPECT_FALSE(NodeTexts(current).contains(Qs("現金")));
}

TEST_F(ExplorerCommandsTest, MovesRebuildTheTree) {
    auto* current = static_cast<TAcntSubject*>(cash->Owner());
    const QStringList start = NodeTexts(current);
    Show(cash);
    x->GoUp->trigger(); // the first child, no entries before it
    EXPECT_EQ(NodeTexts(current), start);
    // One step down swaps the first two children: 現金, 当座預金 becomes 当座預金, 現金.
    x->GoDown->trigger();
    EXPECT_EQ(NodeTexts(current).mid(0, 2), (QStringList{Qs("当座預金"), Qs("現金")}));
    // The tree is rebuilt by a move, yet the moved subject has to remain the shown one.
    EXPECT_EQ(x->ShownSubject(), cash);
    x->GotoBottom->trigger();
    EXPECT_EQ(NodeTexts(current).back(), Qs("現金"));
    x->GotoTop->trigger();
    // Going to the bottom and back to the top restores the starting order, so the siblings kept
    // their order among themselves.
    EXPECT_EQ(NodeTexts(current), start);
}

TEST_F(ExplorerCommandsTest, CodeEditorRefusesAUsedCode) {
    Show(checking);
    // Scripts the code dialog and then opens it. Errors accumulate over the calls, since nothing
    // clears them in between.
    auto setCode = [&](const char* code) {
        WhenModal<TEditForm>([code](TEditForm* e) {
            EXPECT_EQ(e->windowTitle(), Qs("科目コード設定"));
            e->Edit1->setText(code);
            e->OK1Click();
        });
        x->SetSbjCode->trigger();
    };
    // 101 is the code of 現金, so 当座預金 has to keep its own 102.
    setCode("101");
    EXPECT_EQ(Errors(), std::vector<QString>{Qs("コード101 は既に使われています")});
    EXPECT_EQ(checking->Code(), "102");
    // The euro sign has no Shift-JIS form and turns into "?", so the refusal names the code as
    // "1?".
    setCode("1€");
    EXPECT_EQ(Errors().back(), Qs("1? は使えません（?の文字はシフトJISで表せません）"));
    EXPECT_EQ(checking->Code(), "102");
    setCode("120");
    EXPECT_EQ(checking->Code(), "120");
    EXPECT_EQ(x->StatusText(2), Qs("科目コード：120"));
}

TEST_F(ExplorerCommandsTest, OpeningBalancesThroughTheEditorAndThePrivateCapital) {
    Show(cash);
    // Checks the text the editor opens with before replacing it, so each call also verifies what
    // the call before it stored.
    auto enter = [&](const char* text, const char* expectShown) {
        WhenModal<TEditForm>([text, expectShown](TEditForm* e) {
            EXPECT_EQ(e->windowTitle(), Qs("期首残高の記入"));
            EXPECT_EQ(e->Edit1->text(), Qs(expectShown));
            e->Edit1->setText(Qs(text));
            e->OK1Click();
        });
        x->MakeCarry->trigger();
    };
    // Full-width digits and separators are accepted: this entry is stored as 1,000,000 yen, which
    // the next call finds in the editor.
    enter("１，０００，０００", "0"); // 0 is shown, never an empty editor
    enter("abc", "1,000,000");
    EXPECT_EQ(Errors(), std::vector<QString>{Qs("期首残高「abc」は数値として読めません")});
    // The unreadable "abc" was refused without touching the amount entered before it.
    EXPECT_EQ(cash->CarriedValue(), Currency::FromYen(1000000));
    Show(loan);
    // From the list too: the opening row of a subject that takes an opening balance.
    SelectRows({0});
    WhenModal<TEditForm>([](TEditForm* e) {
        e->Edit1->setText("300000");
        e->OK1Click();
    });
    x->Edit1Click();
    EXPECT_EQ(loan->CarriedValue(), Currency::FromYen(300000));

    Show(S("元入金"));
    d.AnswerConfirm(DialogResult::Ok);
    // For 元入金 the command opens no editor but asks to set a computed figure: 1,000,000 in cash
    // less the loan of 300,000 gives 700,000.
    x->MakeCarry->trigger();
    EXPECT_EQ(
        d.shown.back(),
        Qs("元入金の金額を正しく計算し直します\n元入金を 700,000 円にします（資産と負債の差）"));
    EXPECT_EQ(d.confirmDefaults.back(), DialogResult::Cancel); // Enter keeps the typed figure
    EXPECT_EQ(S("元入金")->CarriedValue(), Currency::FromYen(700000));
    // The row's texts start at the list's second column, so index 4 is the balance in the sixth.
    EXPECT_EQ(x->LedgerModel()->Row(0)->text[4], "700,000");

    // A revenue subject's opening row is not editable.
    Show(sales);
    SelectRows({0});
    // No modal handler is scripted here, since the command must answer with a message and open no
    // editor.
    x->Edit1Click();
    EXPECT_EQ(Messages(), std::vector<QString>{Qs("このデータは編集できません")});
}

TEST_F(ExplorerCommandsTest, EntriesAndSubjectsGoToTheSlipEditor) {
    TSlip* slip = Post(1, 5, cash, loan, 100);
    Show(cash);
    SelectRows({RowOf(cash->GetNote(0))});
    x->ListView1DblClick();
    ASSERT_NE(SlipEdit, nullptr);
    EXPECT_TRUE(SlipEdit->isVisible());
    EXPECT_EQ(SlipEdit->EditedSlip(), slip);

    // The posted slip already has 現金 and 借入金 on its two sides. Taking the editor off it first
    // keeps the checks below from passing on the old contents.
    SlipEdit->EditSlip(nullptr);
    // Sends the shown subject to the debit side; SendToR does the same for the credit side once
    // loan is shown.
    x->SendToL->trigger();
    Show(loan);
    x->SendToR->trigger();
    EXPECT_EQ(SlipEdit->DebitEdits[0]->text(), Qs("現金"));
    EXPECT_EQ(SlipEdit->CreditEdits[0]->text(), Qs("借入金"));
    SlipEdit->close();
}

TEST_F(ExplorerCommandsTest, DoubleClickOnAChildRowShowsTheChild) {
    auto* current = static_cast<TAcntSubject*>(cash->Owner());
    Show(current);
    // A child row holds the child subject as its object, so the double click leads to a change of
    // subject and not to the slip editor.
    SelectRows({RowOf(checking)});
    x->ListView1DblClick();
    EXPECT_EQ(x->ShownSubject(), checking);
    EXPECT_EQ(SubjectOf(x->TreeView1->currentItem()), checking);
    EXPECT_EQ(x->StatusText(1), Qs("科目：当座預金"));
}

TEST_F(ExplorerCommandsTest, DeletingSelectedEntriesDeletesASharedSlipOnce) {
    // One slip with two entries on cash, 300 as debit and 50 as credit, so two selected rows lead
    // to the same slip. Deleting it once per row would touch a slip that is already gone.
    TSlip* shared = NewSlip(nullptr, cash, loan, Currency::FromYen(300));
    auto* second = new TAllotNote(cash);
    second->SetSlip(shared);
    second->SetDrCr(dcCreditor);
    second->SetV(Currency::FromYen(50));
    shared->SetDate(EncodeDate(1998, 2, 1));
    SlipFolder(CurrentBook)->InsertSlip(shared);
    // A slip that has nothing to do with cash; it has to be the one left at the end.
    Post(3, 1, checking, sales, 70);
    Show(cash);
    // Row 0 is the opening row and belongs to no slip, so the deletion has to pass over it.
    SelectRows({RowOf(cash->GetNote(0)), RowOf(cash->GetNote(1)), 0});
    d.AnswerConfirmDefault();
    // The Delete key asks the same question as the menu command. Its default is Cancel, so both
    // entries survive this attempt.
    QTest::keyClick(x->ListView1, Qt::Key_Delete);
    EXPECT_EQ(d.shown.back(), Qs("選択した取引データを削除します"));
    EXPECT_EQ(d.confirmDefaults.back(), DialogResult::Cancel);
    EXPECT_EQ(cash->NoteCount(), 2);

    d.AnswerConfirm(DialogResult::Ok);
    x->DeleteNote->trigger();
    EXPECT_EQ(cash->NoteCount(), 0);
    EXPECT_EQ(loan->NoteCount(), 0);
    EXPECT_EQ(SlipFolder(CurrentBook)->SlipCount(), 1);
    EXPECT_EQ(x->LedgerModel()->rowCount(), 3); // the opening row and the two totals
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ExplorerCommandsTest, DragsCarryWhereTheyCameFrom) {
    Post(1, 5, cash, loan, 100);
    Show(cash);
    DragPayload tree = x->ViewsStartDrag(x->TreeView1);
    EXPECT_TRUE(tree.From("SbjExplr", "TreeView1"));
    EXPECT_EQ(PayloadSubject(tree), cash);
    // A drag from the tree carries the subject alone.
    EXPECT_TRUE(tree.entries.empty());

    SelectRows({0, RowOf(cash->GetNote(0))});
    // mimeData() hands ownership to the caller, so the result is held in a unique_ptr.
    std::unique_ptr<QMimeData> mime(
        x->LedgerModel()->mimeData(x->ListView1->selectionModel()->selectedIndexes()));
    ASSERT_NE(mime, nullptr);
    std::optional<DragPayload> list = DragPayloadOf(mime.get());
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->From("SbjExplr", "ListView1"));
    EXPECT_EQ(PayloadSubject(*list), cash);
    // Two rows were selected, but the opening row adds no entry to the payload.
    EXPECT_EQ(PayloadEntries(*list), std::vector<TAllotNote*>{cash->GetNote(0)});
    EXPECT_TRUE(x->TreeView1DragOver(*list));
    // The view name matches, but the window name is another one; the tree looks at both parts of
    // the origin.
    EXPECT_FALSE(x->TreeView1DragOver(SubjectDrag("SlipEdit", "TreeView1", cash)));
}

TEST_F(ExplorerCommandsTest, DroppingEntriesOnAnotherSubjectMovesThem) {
    Post(1, 5, cash, loan, 100, "借入");
    Show(cash);
    TAllotNote* note = cash->GetNote(0);
    SelectRows({RowOf(note)});
    std::unique_ptr<QMimeData> mime(
        x->LedgerModel()->mimeData(x->ListView1->selectionModel()->selectedIndexes()));
    // Through the tree's drop event, as a drag from the list ends on the node of 当座預金.
    x->TreeView1->scrollToItem(Node(checking));
    // In viewport coordinates, as the events below are sent to the viewport; it is valid only with
    // the node scrolled into view.
    const QPoint at = x->TreeView1->visualItemRect(Node(checking)).center();
    // Enter, move and drop are sent in the order Qt uses for a real drag, all with the same data
    // and position.
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(x->TreeView1->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(x->TreeView1->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(x->TreeView1->viewport(), &drop);
    Settle();
    EXPECT_EQ(Errors(), std::vector<QString>{});
    // The same entry object changes its owner; its amount and its debit side are kept.
    EXPECT_EQ(note->Owner(), checking);
    EXPECT_EQ(note->V(), Currency::FromYen(100));
    EXPECT_EQ(note->DrCr(), dcDebtor);
    EXPECT_EQ(x->ShownSubject(), cash);
    // The source ledger stays on show and was refilled without the entry.
    EXPECT_EQ(RowOf(note), -1);
    Show(checking);
    // Fatal on purpose: the next line would otherwise ask the model for row -1.
    ASSERT_NE(RowOf(note), -1);
    EXPECT_EQ(x->LedgerModel()->Row(RowOf(note))->text[0], sj("借入"));
}

TEST_F(ExplorerCommandsTest, TreeDropRefusalsAndTheFirstChildPlace) {
    // Calls the drop handler directly with a payload from the tree, without going through Qt's
    // drag events, so no Settle is needed.
    auto drop = [&](TAcntSubject* source, TAcntSubject* target) {
        Forget();
        Show(source);
        const DragPayload p = x->ViewsStartDrag(x->TreeView1);
        Guarded([&] { x->TreeView1DragDrop(p, Node(target)); });
    };
    auto* current = static_cast<TAcntSubject*>(cash->Owner());
    // An asset cannot go under a liability.
    drop(cash, loan);
    EXPECT_EQ(Errors(), std::vector<QString>{Qs("受け側の科目と送り側の科目の種類が違います")});
    // Here the target is a child of the dragged subject, and accepting it would close the tree
    // into a ring.
    drop(current, cash);
    EXPECT_EQ(Errors(),
              std::vector<QString>{Qs("科目をそれ自身またはその子科目の下へは移動できません")});
    EXPECT_EQ(cash->Owner(), current);

    // 土地 has no children yet, so the moved subject becomes its first.
    drop(cash, S("土地"));
    EXPECT_EQ(cash->Owner(), S("土地"));
    EXPECT_EQ(NodeTexts(S("土地")), QStringList{Qs("現金")});
    EXPECT_EQ(x->ShownSubject(), cash);
    EXPECT_EQ(SubjectOf(x->TreeView1->currentItem()), cash);
}

TEST_F(ExplorerCommandsTest, ListDropOntoItsOwnSubjectIsRefused) {
    Post(1, 5, cash, loan, 100);
    Show(cash);
    SelectRows({RowOf(cash->GetNote(0))});
    // The payload holds an entry that already belongs to the target, so the move is refused and
    // the entry count stays at 1.
    Guarded([&] { x->TreeView1DragDrop(x->ViewsStartDrag(x->ListView1), Node(cash)); });
    EXPECT_EQ(Errors(), std::vector<QString>{Qs("受け側の科目と送り側の科目が同じです")});
    EXPECT_EQ(cash->NoteCount(), 1);

    // The shown subject's opening row dragged onto its own child.
    auto* petty = new TAcntProperty(cash);
    // The child was added to the model only; without a rebuild Node(petty) would find no node to
    // drop on.
    x->RebuildTree();
    SelectRows({0});
    Forget();
    // The opening row stands for the shown subject itself, so this drop would put cash under its
    // own child.
    Guarded([&] { x->TreeView1DragDrop(x->ViewsStartDrag(x->ListView1), Node(petty)); });
    EXPECT_EQ(Errors(),
              std::vector<QString>{Qs("科目をそれ自身またはその子科目の下へは移動できません")});
    EXPECT_EQ(petty->Owner(), cash);
}

TEST_F(ExplorerCommandsTest, InventoryCommandOpensTheCountWindow) {
    Show(S("商品（製品）"));
    x->MkInvnt->trigger();
    ASSERT_NE(InvEditFm, nullptr);
    EXPECT_TRUE(InvEditFm->isVisible());
    // The title names the subject that was shown when the command ran.
    EXPECT_EQ(InvEditFm->windowTitle(), Qs("商品（製品） の棚卸を実施"));
    InvEditFm->close();
}

} // namespace
} // namespace zf
