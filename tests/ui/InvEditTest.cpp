// The inventory count window on the default book, with scripted dialogs.
#include "entry/InvEdit.h"
#include "ProgramFixture.h"
#include "explorer/SbjExpFm.h"
#include "model/Costs.h"
#include "platform/Sjis.h"
#include "toolkit/Dialogs.h"
#include "toolkit/DragPayload.h"
#include "toolkit/Text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zf {
namespace {

// Drives the inventory count window against a book whose goods subject carries 400,000 yen and has
// one purchase of 100,000, so its book value starts at 500,000. Tests open the window with
// EditInventory, set the widgets directly or by key events, then compare the fields, the posted
// slips, the subject's stored memo and the dialogs shown. The base SetUp has to run first, because
// the window and the book are taken from the program it starts. Since that purchase is the only
// slip at the start, a slip count of 1 means nothing was posted and 2 means the count was
// recorded.
class InvEditTest : public ProgramFixture {
protected:
    TInvEditFm* w = nullptr;
    TAcntLedger* root = nullptr;
    TInventoryProperty* goods = nullptr;
    TAcntSubject* cash = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        w = InvEditFm;
        ASSERT_NE(w, nullptr);
        // Dialogs from starting the program are forgotten here, because the tests compare the
        // complete list of shown texts.
        d.shown.clear();
        d.log.clear();
        root = Ledger(CurrentBook);
        goods = As<TInventoryProperty>(S("商品（製品）"));
        cash = S("現金");
        ASSERT_TRUE(goods && cash);
        goods->SetCarriedValue(Currency::FromYen(400000));
        Buy(3, 1, 100000);
    }
    TAcntSubject* S(const char* name) { return FindSubject(root, sj(name)); }
    // Debits the goods and credits cash, so each call raises the book value by `yen`. The year is
    // fixed at 1998, matching the dates the tests expect.
    void Buy(int m, int day, int64_t yen) {
        TSlip* slip = NewSlip(nullptr, goods, cash, Currency::FromYen(yen));
        slip->SetDate(EncodeDate(1998, m, day));
        SlipFolder(CurrentBook)->InsertSlip(slip);
    }
    // Order: carryover, purchases, date, counted value, cost subject, memo. Expected lists must
    // follow it.
    QStringList Fields() {
        return {w->CarryoverLabel->text(), w->InputValueLabel->text(), w->DateEdit->text(),
                w->InvValueEdit->text(),   w->CostSbjEdit->text(),     w->Memo1->toPlainText()};
    }
    std::vector<QString> Shown(ScriptedDialogs::Kind k) { return d.ShownOf(k); }
    int Slips() { return SlipFolder(CurrentBook)->SlipCount(); }
};

TEST_F(InvEditTest, OpeningChoosesTheCostSubjectAndFillsTheFields) {
    goods->SetInvSummary(sj("棚A\r\n棚B"));
    w->EditInventory(goods);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), Qs("商品（製品） の棚卸を実施"));
    // The proposed count is the book value, 400,000 carried plus 100,000 bought, and the stored CR
    // LF of the memo appears as a plain line feed.
    EXPECT_EQ(Fields(), (QStringList{"400,000", "100,000", "12/31", "500,000", Qs("売上原価"),
                                     Qs("棚A\n棚B")}));
    EXPECT_EQ(w->CostSubject(), S("売上原価"));

    // The same window is reused without closing it, so both the proposed value and the cost
    // subject must be replaced by those of the new subject.
    w->EditInventory(As<TInventoryProperty>(S("消耗品等")));
    EXPECT_EQ(w->CostSbjEdit->text(), Qs("消耗品費"));
    EXPECT_EQ(w->InvValueEdit->text(), "0");
    w->close();

    w->EditInventory(cash); // not an inventory subject
    EXPECT_FALSE(w->isVisible());
    // With its cost subject gone the goods cannot be opened. The exact list below also shows that
    // the refusal of cash raised no error dialog.
    S("売上原価")->Delete();
    EXPECT_FALSE(Guarded([&] { w->EditInventory(goods); }));
    EXPECT_EQ(Shown(ScriptedDialogs::Kind::Error),
              std::vector<QString>{Qs("売上原価 科目を経費の子科目として作って下さい")});
    EXPECT_FALSE(w->isVisible());
}

TEST_F(InvEditTest, DeletingTheCountedSubjectClosesTheWindow) {
    w->EditInventory(goods);
    ASSERT_TRUE(w->isVisible());
    S("棚卸資産")->Delete(); // an owner of the counted subject
    // The window must let go of its subject when an owner further up is deleted, or it would keep
    // pointing at a removed object.
    EXPECT_EQ(w->Asset(), nullptr);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(InvEditTest, RecordingPostsTheCountAndCloses) {
    w->EditInventory(goods);
    w->InvValueEdit->setText("320,000");
    w->CostSbjEdit->setText(Qs("雑費")); // a typed name only has to name an expense subject
    w->Memo1->setPlainText(Qs("棚A 10個\n棚B 3個"));
    w->OkBtn->click();
    EXPECT_TRUE(d.log.empty());
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(Slips(), 2);
    // Index 0 is the purchase from SetUp, so the recorded count is at index 1.
    TSlip* slip = SlipFolder(CurrentBook)->GetSlip(1);
    EXPECT_TRUE(slip->Is<TInventorySlip>());
    EXPECT_EQ(slip->Summary(), sj("棚卸の振替"));
    EXPECT_EQ(slip->Date(), EncodeDate(1998, 12, 31));
    ASSERT_EQ(slip->NoteCount(), 2);
    EXPECT_EQ(slip->GetNote(0)->OwnerSubject(), goods);
    EXPECT_EQ(slip->GetNote(1)->OwnerSubject(), S("雑費"));
    // What is no longer in stock becomes cost: 500,000 on the books less 320,000 counted gives
    // 180,000.
    EXPECT_EQ(slip->GetNote(1)->V(), Currency::FromYen(180000));
    EXPECT_EQ(w->CostSubject(), S("雑費"));
    EXPECT_EQ(goods->InvSummary(), sj("棚A 10個\r\n棚B 3個"));

    // The next opening starts from this count.
    w->EditInventory(goods);
    // The count replaces the old carryover and the purchases restart at 0, so the 100,000 already
    // absorbed is not added a second time.
    EXPECT_EQ(w->CarryoverLabel->text(), "320,000");
    EXPECT_EQ(w->InputValueLabel->text(), "0");
}

TEST_F(InvEditTest, RefusedCountsChangeNothing) {
    // Differs from every memo typed below, so a refused count that still stored its memo would be
    // noticed.
    goods->SetInvSummary(sj("前回"));
    struct Case {
        const char* what;
        const char* value;
        const char* cost;
        ScriptedDialogs::Kind kind;
        const char* text;
        const char* memo = "新しい";
    } cases[] = {
        {"unreadable value", "abc", "売上原価", ScriptedDialogs::Kind::Message,
         "数値があっていません"},
        {"above the book value", "500,001", "売上原価", ScriptedDialogs::Kind::Message,
         "棚卸高の数値があっていません\n数えた棚卸高 500,001 円が、12/31 の帳簿の残高 500,000 "
         "円を超えています。\n仕入は 商品（製品） の借方に記入します"},
        {"unknown cost subject", "1", "原価", ScriptedDialogs::Kind::Error,
         "科目名：原価 が見つかりません"},
        {"not an expense subject", "1", "現金", ScriptedDialogs::Kind::Error,
         "科目名：現金 は経費に属する科目ではありません"},
        {"a memo character without a Shift-JIS form", "1", "売上原価", ScriptedDialogs::Kind::Error,
         "A ? 3 は使えません（?の文字はシフトJISで表せません）", "A\nÜ 3"},
    };
    for (const Case& c : cases) {
        // Reopening refills the fields and the cost subject, so no case inherits the entries of
        // the one before.
        w->EditInventory(goods);
        // Cleared after opening, so the comparison sees just the dialog caused by the click.
        d.log.clear();
        w->InvValueEdit->setText(Qs(c.value));
        w->CostSbjEdit->setText(Qs(c.cost));
        w->Memo1->setPlainText(Qs(c.memo));
        w->OkBtn->click();
        EXPECT_EQ(Shown(c.kind), std::vector<QString>{Qs(c.text)}) << c.what;
        EXPECT_EQ(Slips(), 1) << c.what;
        EXPECT_EQ(goods->InvSummary(), sj("前回")) << c.what;
        EXPECT_TRUE(w->isVisible()) << c.what;
        EXPECT_EQ(w->CostSubject(), S("売上原価")) << c.what;
    }
}

TEST_F(InvEditTest, TheCostSubjectCompletesAndTheValueTakesFullWidthFigures) {
    w->EditInventory(goods);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->CostSbjEdit->setFocus(); // leaving the date refills the fields
    ASSERT_TRUE(w->CostSbjEdit->hasFocus());
    w->InvValueEdit->setText(Qs("４２０，０００"));
    w->CostSbjEdit->clear();
    // Sent as key presses because a QLineEdit does not start its completer on setText. The two
    // characters match the end of 売上原価, so the list has to find names by an inner part too.
    for (QChar c : Qs("原価")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w->CostSbjEdit, &press);
    }
    QAbstractItemView* list = w->CostSbjEdit->completer()->popup();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return); // takes 売上原価 and moves on as Enter does
    EXPECT_EQ(w->CostSbjEdit->text(), Qs("売上原価"));
    EXPECT_EQ(QApplication::focusWidget(), w->OkBtn);
    w->OkBtn->click();
    ASSERT_EQ(Slips(), 2);
    // The full-width figures are read as 420,000, which leaves 500,000 - 420,000 = 80,000 as cost.
    EXPECT_EQ(goods->Balance(), Currency::FromYen(420000));
    EXPECT_EQ(S("売上原価")->Balance(), Currency::FromYen(80000));
}

TEST_F(InvEditTest, KeysMoveThroughTheFieldsAndADateChangeRefills) {
    Buy(8, 1, 5000);
    w->EditInventory(goods);
    QApplication::setActiveWindow(w);
    w->DateEdit->setFocus();
    ASSERT_TRUE(w->DateEdit->hasFocus());
    // A value that the refill must overwrite, which proves that leaving the date recalculates the
    // count.
    w->InvValueEdit->setText("1");
    w->DateEdit->setText("7/31");
    QTest::keyClick(w->DateEdit, Qt::Key_Return); // leaves the date: the fields are refilled
    EXPECT_TRUE(w->InvValueEdit->hasFocus());
    EXPECT_EQ(w->DateEdit->text(), "7/31");
    // 400,000 carried plus 105,000 bought; the August purchase is included although the date is
    // 7/31.
    EXPECT_EQ(w->InvValueEdit->text(), "505,000");
    EXPECT_EQ(w->InputValueLabel->text(), "105,000"); // first count: every debit of the year
    for (QWidget* next : {static_cast<QWidget*>(w->CostSbjEdit), static_cast<QWidget*>(w->OkBtn)}) {
        // Goes to whichever widget has the focus, so each step depends on the one before. The walk
        // stops on the OK button without pressing it, hence still two slips below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_EQ(Slips(), 2);
    // In the memo, Return has to stay a line break instead of moving to the next field.
    w->Memo1->setFocus();
    QTest::keyClicks(w->Memo1, "a");
    QTest::keyClick(w->Memo1, Qt::Key_Return);
    QTest::keyClicks(w->Memo1, "b");
    EXPECT_EQ(w->Memo1->toPlainText(), "a\nb");

    w->DateEdit->setText("2/30");
    // The handler is called directly so that Guarded can report its failure; February 1998 ends on
    // the 28th.
    EXPECT_FALSE(Guarded([&] { w->DateEditExit(); }));
    EXPECT_EQ(Shown(ScriptedDialogs::Kind::Error),
              std::vector<QString>{Qs("'2/30' は日付ではありません")});
}

TEST_F(InvEditTest, EnterOnAButtonPressesIt) {
    w->EditInventory(goods);
    QApplication::setActiveWindow(w);
    w->OnlyNoteSummary->setFocus(); // leaving the date refills the fields
    w->Memo1->setPlainText(Qs("メモ"));
    // This button stores the memo alone: no slip is posted and the window stays open.
    QTest::keyClick(w->OnlyNoteSummary, Qt::Key_Return);
    EXPECT_EQ(goods->InvSummary(), sj("メモ"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Slips(), 1);

    w->InvValueEdit->setText("320,000");
    w->OkBtn->setFocus();
    QTest::keyClick(w->OkBtn, Qt::Key_Enter);
    EXPECT_EQ(Slips(), 2);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(InvEditTest, MemoOnlyCloseAndFont) {
    w->EditInventory(goods);
    w->Memo1->setPlainText(Qs("下書き"));
    w->OnlyNoteSummary->click();
    EXPECT_EQ(goods->InvSummary(), sj("下書き"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Slips(), 1);

    QFont chosen = w->font();
    chosen.setPixelSize(21);
    // The answer must be queued before the click that asks for it, and TearDown fails if it is
    // left unused.
    d.AnswerFont(chosen);
    w->FontBtn->click();
    EXPECT_EQ(w->font().pixelSize(), 21);

    // Cancelling drops this text, so the memo stored earlier by the other button must survive.
    w->Memo1->setPlainText(Qs("捨てる"));
    w->CancelBtn->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(goods->InvSummary(), sj("下書き"));
    EXPECT_EQ(Slips(), 1);
}

TEST_F(InvEditTest, OnlyCostSubjectsFromTheExplorerAreDropped) {
    w->EditInventory(goods);
    TAcntSubject* consumables = S("消耗品費");
    // Created before the table, since a payload below refers to it; its owner is 売上原価, which makes
    // it an acceptable child.
    auto* subCost = new TBuyingCost(S("売上原価"));
    subCost->SetSubjectName(sj("仕入高"));
    // Acceptance depends on both the source window and the subject: the last case offers an
    // accepted subject from the wrong window.
    struct Case {
        const char* what;
        DragPayload payload;
        bool accepted;
    } cases[] = {
        {"consumables from the tree", SubjectDrag("SbjExplr", "TreeView1", consumables), true},
        {"a cost child from the list", SubjectDrag("SbjExplr", "ListView1", subCost), true},
        {"another expense", SubjectDrag("SbjExplr", "TreeView1", S("雑費")), false},
        {"from another window", SubjectDrag("SlipEdit", "TreeView1", consumables), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w->CostSbjEditDragOver(c.payload), c.accepted) << c.what;

    w->CostSbjEditDragDrop(cases[1].payload);
    EXPECT_EQ(w->CostSbjEdit->text(), Qs("仕入高"));
    // The drop checks the subject again by itself, so a refused one gives a message and leaves the
    // earlier name in place.
    w->CostSbjEditDragDrop(cases[2].payload);
    EXPECT_EQ(Shown(ScriptedDialogs::Kind::Message),
              std::vector<QString>{Qs("振替先は消耗品費,売上原価またはその子科目にして下さい")});
    EXPECT_EQ(w->CostSbjEdit->text(), Qs("仕入高"));
}

} // namespace
} // namespace zf
