// The three statement panels on the default book: drops from the explorer, deletions, the lists
// they create, the totals they paint and what they keep in the window state.
#include "ModalHelpers.h"
#include "SettleFixture.h"
#include "edit/ListPlacement.h"
#include "platform/Errors.h"
#include "settlement/DPEdit.h"
#include "settlement/DPRegister.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace zf {
namespace {

// Works the settlement panels through their handlers and through real Qt events, then compares the
// reference lists in the book with the computed statement and the sheet content drawn from them. A
// refused drop throws, and ErrorOf turns that into its message, or an empty string when nothing
// was thrown. List and At look the list up in the current book on each call, so they stay valid
// after a list is freed or the book replaced. The schedule tests build on the same helpers and add
// two assets with equal figures.
QString ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return FromSjis(e.Message());
    }
    return {};
}

class SettlePanelsTest : public SettleFixture {
protected:
    TSubjectRefList* List(StatementList l) { return FindStatementList(CurrentBook, l); }
    // Gives an empty string both for a row without a subject and for a list the book does not
    // have. A test that must tell the two apart has to check List itself.
    QString At(StatementList l, int row) {
        TAcntSubject* s = List(l) ? List(l)->SubjectAt(0, row) : nullptr;
        return s ? FromSjis(s->SubjectName()) : QString();
    }
};

// ---------------------------------------------------------------------------------------------
// Profit and loss

TEST_F(SettlePanelsTest, ProfitAndLossGridsAcceptTheirClassesFromTheSubjectTreeOnly) {
    TPLPanelFm* pl = PLPanelFm;
    pl->RefreshPage(nullptr);
    // Expenses go to Grid1, Grid2 and Grid4, sales to Grid3, and cash is refused. The last case
    // repeats an accepted subject but from ListView1, so the source control alone decides it.
    struct Case {
        TStatementGrid* grid;
        const char* subject;
        const char* control;
        bool accepted;
    } cases[] = {
        {pl->Grid1, "租税公課", "TreeView1", true},   {pl->Grid2, "雑費", "TreeView1", true},
        {pl->Grid4, "専従者給与", "TreeView1", true}, {pl->Grid1, "商品の売上", "TreeView1", false},
        {pl->Grid3, "商品の売上", "TreeView1", true}, {pl->Grid3, "租税公課", "TreeView1", false},
        {pl->Grid1, "現金", "TreeView1", false},      {pl->Grid1, "租税公課", "ListView1", false},
    };
    for (const Case& c : cases) {
        auto mime = Drag(S(c.subject), c.control);
        EXPECT_EQ(pl->GridDragOver(c.grid, mime.get(), RowPoint(c.grid, 0)), c.accepted)
            << c.subject << " over " << c.grid->objectName().toStdString();
    }
}

TEST_F(SettlePanelsTest, ProfitAndLossDropReplacesTheRowAndRefusesASubjectAlreadyShown) {
    TPLPanelFm* pl = PLPanelFm;
    Post(S("租税公課"), S("現金"), 1000);
    Post(S("荷造運賃"), S("現金"), 200);
    Post(S("雑費"), S("現金"), 300);
    pl->RefreshPage(nullptr);
    EXPECT_EQ(pl->Statement().Amount(32), Currency::FromYen(1500));

    auto zappi = Drag(S("雑費"));
    const int entries = List(StatementList::Expense1)->EntryCount();
    // 雑費 already stands on row 14 of this grid's list. The refusal must come before anything is
    // changed, so the entry count and row 14 are compared afterwards.
    EXPECT_EQ(ErrorOf([&] { pl->GridDragDrop(pl->Grid2, zappi.get(), RowPoint(pl->Grid2, 3)); }),
              Qs("雑費は既に表示されています"));
    EXPECT_EQ(List(StatementList::Expense1)->EntryCount(), entries);
    EXPECT_EQ(At(StatementList::Expense1, 14), Qs("雑費"));

    // On Grid1 it would count twice while Grid2 holds it.
    EXPECT_EQ(
        ErrorOf([&] { pl->GridDragDrop(pl->Grid1, zappi.get(), RowPoint(pl->Grid1, 0)); }),
        Qs("雑費は経費項目リスト1に既にあります．同じ金額を二度数えることになるため置けません"));
    EXPECT_EQ(At(StatementList::Expense0, 0), Qs("租税公課"));
    // Takes 雑費 off the second list, since the drop on Grid1 below would otherwise be refused as
    // double counting.
    ClearRow(List(StatementList::Expense1), 14);

    // A real drop on row 0 of Grid1 replaces 租税公課, which no longer counts in line 32.
    QDragEnterEvent enter(RowPoint(pl->Grid1, 0), Qt::CopyAction, zappi.get(), Qt::LeftButton,
                          Qt::NoModifier);
    // Qt sends a drag enter before a drop, and the test keeps that order. sendEvent delivers at
    // once, so the result can be read on the next line.
    QApplication::sendEvent(pl->Grid1, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(RowPoint(pl->Grid1, 0)), Qt::CopyAction, zappi.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(pl->Grid1, &drop);
    EXPECT_EQ(At(StatementList::Expense0, 0), Qs("雑費"));
    // 荷造運賃 200 + 雑費 300; the 1,000 of the replaced 租税公課 is gone from the sum although its slip is
    // still in the book.
    EXPECT_EQ(pl->Statement().Amount(32), Currency::FromYen(500));
    EXPECT_TRUE(d.log.empty());

    // A book that already counts an amount twice is warned of when the statement is computed.
    List(StatementList::Expense1)->AddReference(S("荷造運賃"), 0, 10);
    // AddReference wrote to the list directly, without the check a drop makes, so the refresh is
    // what has to find the duplicate.
    pl->RefreshPage(nullptr);
    EXPECT_EQ(
        d.ShownOf(ScriptedDialogs::Kind::Warning),
        std::vector<QString>{Qs("荷造運賃（経費項目リスト0）と荷造運賃（経費項目リスト1）の金額が"
                                "損益計算書で二度数えられています")});
}

TEST_F(SettlePanelsTest, ProfitAndLossDeleteRemovesTheSelectedRowsOnly) {
    TPLPanelFm* pl = PLPanelFm;
    Post(S("水道光熱費"), S("現金"), 50);
    Post(S("旅費交通費"), S("現金"), 60);
    Post(S("通信費"), S("現金"), 70);
    Post(S("広告宣伝費"), S("現金"), 80);
    pl->RefreshPage(nullptr);
    EXPECT_EQ(pl->Statement().Amount(32), Currency::FromYen(260));
    pl->Grid1->SetSelection({1, 2, 1, 4}); // not from column 0: nothing happens
    pl->Delete1Click(pl->Grid1);
    EXPECT_EQ(At(StatementList::Expense0, 2), Qs("水道光熱費"));
    // The range includes both ends: rows 2 to 4 hold 50 + 60 + 70, which leaves 80 of the 260.
    pl->Grid1->SelectRows(2, 4);
    pl->Delete1Click(pl->Grid1);
    for (int row : {2, 3, 4})
        EXPECT_EQ(At(StatementList::Expense0, row), QString()) << row;
    // Deleting empties the rows without closing the gap, so the neighbours on rows 1 and 5 keep
    // their places.
    EXPECT_EQ(At(StatementList::Expense0, 1), Qs("荷造運賃"));
    EXPECT_EQ(At(StatementList::Expense0, 5), Qs("広告宣伝費"));
    EXPECT_EQ(pl->Statement().Amount(32), Currency::FromYen(80));
}

TEST_F(SettlePanelsTest, RefreshCreatesMissingListsInTheBook) {
    List(StatementList::Provision)->Free();
    List(StatementList::RawMaterial)->Free();
    List(StatementList::DeprecAssets)->Free();
    // Freeing a list also takes it out of the book's lookup; without that the refresh would find
    // nothing to create.
    ASSERT_EQ(List(StatementList::Provision), nullptr);
    PLPanelFm->RefreshPage(nullptr);
    BSPanelFm->RefreshPage(nullptr);
    DPPanelFm->RefreshPage(nullptr);
    for (StatementList l :
         {StatementList::Provision, StatementList::RawMaterial, StatementList::DeprecAssets}) {
        ASSERT_NE(List(l), nullptr);
        EXPECT_EQ(List(l)->EntryCount(), 0);
        EXPECT_EQ(List(l)->Owner(), CurrentBook);
    }
    EXPECT_EQ(PLPanelFm->Grid4->List(), List(StatementList::Provision));
    const sheet::Content content = PLPanelFm->SheetContent();
    const auto& grid4 = content.grids.at("Grid4");
    // The grid still delivers its four rows when the list behind it is empty; only their text is
    // blank.
    ASSERT_EQ(grid4.size(), 4u);
    for (const auto& row : grid4)
        EXPECT_TRUE(row[0].text.isEmpty());
}

TEST_F(SettlePanelsTest, GridsFollowAReplacedBookWithoutTheirRefresh) {
    PLPanelFm->RefreshPage(nullptr);
    EXPECT_EQ(PLPanelFm->Grid1->List(), List(StatementList::Expense0));
    SetupModule->NewBook(); // the old lists are freed
    // No refresh has run since the new book was made, so a grid that had kept its old pointer
    // would differ here, and the painting below would read a freed list.
    EXPECT_EQ(PLPanelFm->Grid1->List(), List(StatementList::Expense0));
    PLPanelFm->Sheet->grab(); // painting reaches only the current book
}

TEST_F(SettlePanelsTest, GridsSelectWholeRowsAndRangesWhereTheyMay) {
    struct Case {
        TStatementGrid* grid;
        // Grids with range selection keep row 2 as the anchor and stretch to 4, then 5. DPGrid
        // holds one row at a time, so its selection moves along and ends as 5 to 5.
        int top, bottom; // after a click on row 2, a shift-click on row 4 and shift+Down
    } cases[] = {{PLPanelFm->Grid1, 2, 5}, {BSPanelFm->GridL, 2, 5}, {DPPanelFm->DPGrid, 5, 5}};
    for (const Case& c : cases) {
        TStatementGrid* g = c.grid;
        QTest::mouseClick(g, Qt::LeftButton, Qt::NoModifier, RowPoint(g, 2));
        EXPECT_EQ(g->Selection().top, 2);
        QTest::mouseClick(g, Qt::LeftButton, Qt::ShiftModifier, RowPoint(g, 4));
        QTest::keyClick(g, Qt::Key_Down, Qt::ShiftModifier);
        const TStatementGrid::GridRect r = g->Selection();
        EXPECT_EQ(r.top, c.top) << g->objectName().toStdString();
        EXPECT_EQ(r.bottom, c.bottom) << g->objectName().toStdString();
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.right, g->ColCount() - 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Balance sheet

TEST_F(SettlePanelsTest, BalanceSheetGridsTakeTheirSideOnly) {
    TBSPanelFm* bs = BSPanelFm;
    bs->RefreshPage(nullptr);
    // GridL takes assets and GridR debts and capital. An expense belongs to neither side, and
    // GridC accepts no drops.
    struct Case {
        TStatementGrid* grid;
        const char* subject;
        bool accepted;
    } cases[] = {
        {bs->GridL, "事業主借", false}, {bs->GridR, "事業主借", true},
        {bs->GridL, "現金", true},      {bs->GridR, "現金", false},
        {bs->GridL, "租税公課", false}, {bs->GridR, "租税公課", false},
        {bs->GridC, "現金", false},
    };
    for (const Case& c : cases) {
        auto mime = Drag(S(c.subject));
        EXPECT_EQ(bs->BSGridDragOver(c.grid, mime.get(), RowPoint(c.grid, 3)), c.accepted)
            << c.subject << " over " << c.grid->objectName().toStdString();
    }
    EXPECT_FALSE(bs->GridC->acceptDrops());
    auto other = Drag(S("現金"), "ListView1");
    EXPECT_FALSE(bs->BSGridDragOver(bs->GridL, other.get(), RowPoint(bs->GridL, 3)));
}

TEST_F(SettlePanelsTest, BalanceSheetDropsDeletionsAndTotals) {
    TBSPanelFm* bs = BSPanelFm;
    bs->RefreshPage(nullptr);
    // Both sides open at 1,000. The two slips add 400 + 100 to cash on the left and the same to
    // 借入金 and 貸倒引当金 on the right, so both close at 1,500.
    S("現金")->SetCarriedValue(Currency::FromYen(1000));
    S("元入金")->SetCarriedValue(Currency::FromYen(1000));
    Post(S("現金"), S("借入金"), 400);
    Post(S("現金"), S("貸倒引当金"), 100);
    // Grabbing renders the sheet without a visible window. The labels are read after a grab, with
    // no refresh in between, so each change of figures needs another one.
    bs->Sheet->grab();
    EXPECT_EQ(bs->GoukeiLabel1->text(), Qs("合 計"));
    EXPECT_EQ(bs->GoukeiLabel2->text(), Qs("合 計"));

    auto cash = Drag(S("現金"));
    EXPECT_EQ(ErrorOf([&] { bs->GridDragDrop(bs->GridL, cash.get(), RowPoint(bs->GridL, 5)); }),
              Qs("現金は既に表示されています"));
    EXPECT_EQ(At(StatementList::Assets, 5), Qs("受取手形"));

    // One yen off at the opening: both opening totals red, the left label reports it.
    S("現金")->SetCarriedValue(Currency::FromYen(1001));
    bs->Sheet->grab();
    EXPECT_EQ(bs->GoukeiLabel1->text(), Qs("貸借合計が違います"));
    // The screen's content is red where the sides differ; the sheet handed in is not.
    sheet::Content c = sheet::BSContent(Settlement(CurrentBook), bs->ColFontSizeQuery1, true);
    EXPECT_EQ(c.boxes[11].color, sheet::kRed);
    EXPECT_EQ(c.boxes[31].color, sheet::kRed);
    // The extra yen carries through to the closing total: 1,001 + 400 + 100 = 1,501 on the left
    // against 1,500 on the right.
    EXPECT_EQ(c.boxes[12].color, sheet::kRed);
    EXPECT_EQ(c.boxes[22].color, QColor(Qt::black));
    c = bs->SheetContent();
    EXPECT_EQ(c.boxes[11].color, QColor(Qt::black));
    EXPECT_EQ(c.texts[Qs("GoukeiLabel1")], Qs("合 計"));

    S("現金")->SetCarriedValue(Currency::FromYen(1000));
    // These two rows include 貸倒引当金, so its 100 leaves the right-hand total while the subject and
    // its slip stay in the book.
    bs->GridR->SelectRows(13, 14);
    bs->Delete1Click(bs->GridR);
    EXPECT_EQ(At(StatementList::DebtsCapital, 13), QString());
    EXPECT_EQ(At(StatementList::DebtsCapital, 14), QString());
    EXPECT_EQ(At(StatementList::DebtsCapital, 22), Qs("事業主借"));
    c = bs->SheetContent();
    EXPECT_EQ(c.boxes[32].text, Amount(1400)); // 元入金 1,000 + 借入金 400
    EXPECT_EQ(c.boxes[12].text, Amount(1500));
    bs->Sheet->grab();
    // The opening totals agree again at 1,000 and only the closing ones differ, 1,500 against
    // 1,400, which is the second label's to report.
    EXPECT_EQ(bs->GoukeiLabel2->text(), Qs("貸借合計が違います"));
}

TEST_F(SettlePanelsTest, BalanceSheetLeavingAGridSelectsTheHiddenFirstRow) {
    TBSPanelFm* bs = BSPanelFm;
    bs->GridL->SelectRows(3, 6);
    // Called directly in place of a real change of focus. The selection must shrink to the single
    // cell at column 0, row 0.
    bs->GridL->Exited();
    EXPECT_EQ(bs->GridL->Selection().top, 0);
    EXPECT_EQ(bs->GridL->Selection().bottom, 0);
    EXPECT_EQ(bs->GridL->Selection().right, 0);
}

TEST_F(SettlePanelsTest, BalanceSheetDateLineAndFontSizesInTheWindowState) {
    TBSPanelFm* bs = BSPanelFm;
    // A book with year 0 still gets a full date line, that of 1998 (平成10年), while 2021 is written
    // as 令和3年.
    CurrentBook->SetYear(0);
    bs->RefreshPage(nullptr);
    EXPECT_EQ(bs->LastDayLabel->text(), Qs(" 平成10年12月31日現在"));
    CurrentBook->SetYear(2021);
    bs->RefreshPage(nullptr);
    EXPECT_EQ(bs->LastDayLabel->text(), Qs(" 令和3年12月31日現在"));

    EXPECT_EQ(bs->ColFontSizeQuery1, (QStringList{"9", "9", "9"}));
    // Sizes are kept as text, so even an entry that is no number, like "x", has to come back from
    // the record unchanged.
    bs->ColFontSizeQuery1 = {"8", "10", "x"};
    TBSPanelFm restored;
    restored.LoadState(bs->StateRecord());
    EXPECT_EQ(restored.ColFontSizeQuery1, (QStringList{"8", "10", "x"}));
    const sheet::Cell cash = sheet::BSCell(List(StatementList::Assets), 0, 1, {"8"});
    EXPECT_EQ(cash.fontPx, 13);
}

// ---------------------------------------------------------------------------------------------
// Depreciation schedule

class SettleScheduleTest : public SettlePanelsTest {
protected:
    // Set in SetUp and not owned here: the panel is the program's own, and both assets are
    // subjects of the book's ledger.
    TDPPanelFm* dp = nullptr;
    TDeprecProperty* car = nullptr;
    TDeprecProperty* building = nullptr;

    void SetUp() override {
        // Has to run first, because S searches the ledger that the base sets.
        SettlePanelsTest::SetUp();
        dp = DPPanelFm;
        car = As<TDeprecProperty>(S("車両運搬具"));
        building = As<TDeprecProperty>(S("建物"));
        ASSERT_TRUE(car && building);
        // 300,000 straight-line over 5 years, nine months, ratio 60: total 40,500.
        for (TDeprecProperty* a : {car, building}) {
            // The figures fit 300,000 x 0.9 / 5 = 54,000 a year; nine of twelve months give
            // 40,500, and 60 percent of that is 24,300.
            Post(a, S("現金"), 300000);
            TDepreciation* dep = a->Deprec();
            dep->SetAcquisitionDate(EncodeDate(1998, 4, 15));
            dep->SetAcValue(Currency::FromYen(300000));
            dep->SetDurable(5);
            dep->SetDeprecTerm(9);
            dep->SetOccRatio(60);
        }
        // The refresh also creates the schedule's list if the book has none, so the tests can use
        // List without a null check.
        dp->RefreshPage(nullptr);
    }
    // Lets the panel's exception pass through, so a test that expects a refusal wraps the call in
    // ErrorOf. The drag data lives until the handler returns.
    void Drop(TAcntSubject* s, int row) {
        auto mime = Drag(s);
        dp->DPGridDragDrop(mime.get(), RowPoint(dp->DPGrid, row));
    }
};

TEST_F(SettleScheduleTest, DropsTakeDepreciableAssetsOnceAndTheTotalsRowSumsThem) {
    auto cash = Drag(S("現金"));
    EXPECT_FALSE(dp->DPGridDragOver(cash.get(), RowPoint(dp->DPGrid, 0)));
    auto carDrag = Drag(car);
    EXPECT_TRUE(dp->DPGridDragOver(carDrag.get(), RowPoint(dp->DPGrid, 0)));
    // The drop checks the subject again by itself and names the reason, although dragging over the
    // grid has already refused it.
    EXPECT_EQ(ErrorOf([&] { Drop(S("現金"), 0); }), Qs("現金は減価償却資産ではありません"));

    Drop(car, 0);
    Drop(building, 1);
    EXPECT_EQ(ErrorOf([&] { Drop(building, 4); }), Qs("建物は既に表示されています"));
    EXPECT_EQ(At(StatementList::DeprecAssets, 4), QString());
    EXPECT_EQ(List(StatementList::DeprecAssets)->EntryCount(), 2);

    const sheet::Content c = dp->SheetContent();
    const auto& rows = c.grids.at("DPGrid");
    EXPECT_EQ(rows[0][0].text, Qs("車両運搬具"));
    // Shown as era year and month: April 1998 is H10.4.
    EXPECT_EQ(rows[0][2].text, Qs("H10.4"));
    EXPECT_EQ(rows[0][11].text.trimmed(), Qs("40,500"));
    EXPECT_EQ(rows[2][0].text, QString());
    // The totals row: sums over the listed assets, "計" and the "---" cells kept.
    EXPECT_EQ(c.boxes.at(100).text, Qs("計"));
    EXPECT_EQ(c.boxes.at(101).text, Qs("---"));
    EXPECT_EQ(c.boxes.at(112).text, Qs("---"));
    EXPECT_EQ(c.boxes.at(109).text.trimmed(), Qs("81,000"));
    // Box 111 sums column 11, 40,500 for each of the two assets. Box 113 is the business share, 60
    // percent of 81,000.
    EXPECT_EQ(c.boxes.at(111).text.trimmed(), Qs("81,000"));
    EXPECT_EQ(c.boxes.at(113).text.trimmed(), Qs("48,600"));
    EXPECT_EQ(c.boxes.at(115).text, QString());
    dp->Sheet->grab(); // the screen draws the same cells
}

TEST_F(SettleScheduleTest, DeleteRemovesOnlyTheSelectedRow) {
    Drop(car, 0);
    Drop(building, 1);
    dp->DPGrid->SelectRows(1, 1);
    dp->Delete1Click();
    EXPECT_EQ(At(StatementList::DeprecAssets, 0), Qs("車両運搬具"));
    EXPECT_EQ(At(StatementList::DeprecAssets, 1), QString());
}

TEST_F(SettleScheduleTest, EditOpensTheEntryDialogForTheRowsAssetOnly) {
    Drop(car, 1);
    dp->DPGrid->SelectRows(0, 0);
    dp->Edit1Click(); // an empty row: no dialog (a dialog would wait here)
    dp->DPGrid->SelectRows(1, 1);
    QString caption;
    // Set up only after the call on the empty row, so a dialog opened there by mistake would have
    // had no handler to close it.
    WhenModal<TDPEditFm>([&](TDPEditFm* dlg) {
        caption = dlg->windowTitle();
        dlg->CancelBtn->click();
    });
    dp->DPGridDblClick();
    EXPECT_EQ(caption, Qs("車両運搬具 についての詳細"));
}

TEST_F(SettleScheduleTest, AssetsAreRegisteredWithoutADrag) {
    // An empty row asks which asset, offering those the schedule does not show.
    Drop(building, 0);
    dp->DPGrid->SelectRows(3, 3);
    QStringList offered;
    QString caption;
    WhenModal<TDPAssetDlg>([&](TDPAssetDlg* dlg) {
        for (int i = 0; i < dlg->ListBox1->count(); ++i)
            offered << dlg->ListBox1->item(i)->text();
        dlg->ListBox1->setCurrentRow(int(offered.indexOf(Qs("車両運搬具"))));
        // The entry dialog opens from within the choice dialog's own event, so its handler has to
        // be ready before Return is pressed below.
        WhenModal<TDPEditFm>([&](TDPEditFm* edit) {
            caption = edit->windowTitle();
            edit->Edit7->setText("12");
            edit->OkBtn->click();
        });
        QTest::keyClick(dlg->ListBox1, Qt::Key_Return);
    });
    dp->DPGridDblClick();
    EXPECT_FALSE(offered.contains(Qs("建物")));
    EXPECT_TRUE(offered.contains(Qs("車両運搬具")));
    EXPECT_FALSE(offered.contains(Qs("現金")));
    EXPECT_EQ(caption, Qs("車両運搬具 についての詳細"));
    // The asset lands on the row that was selected, not on the first empty one, which would be row
    // 1.
    EXPECT_EQ(At(StatementList::DeprecAssets, 3), Qs("車両運搬具"));
    // The recorded figures are the schedule's at once: twelve months, 54,000.
    EXPECT_EQ(dp->SheetContent().grids.at("DPGrid")[3][11].text.trimmed(), Qs("54,000"));

    // 決算 → 減価償却資産の登録...: the chosen asset goes on the first empty row while the entry
    // dialog is open; cancelling it takes the row back.
    auto* fixtures = As<TDeprecProperty>(S("工具器具備品"));
    ASSERT_TRUE(fixtures);
    WhenModal<TDPAssetDlg>([&](TDPAssetDlg* dlg) {
        // The index comes from the first dialog's list. 車両運搬具 stood before this asset and has
        // since been placed, so it is no longer offered and the position moves up by one; the next
        // line confirms it.
        dlg->ListBox1->setCurrentRow(int(offered.indexOf(Qs("工具器具備品")) - 1));
        EXPECT_EQ(dlg->ListBox1->currentItem()->text(), Qs("工具器具備品"));
        WhenModal<TDPEditFm>([&](TDPEditFm* edit) {
            // Row 0 holds 建物 and row 3 車両運搬具, so row 1 is the first empty one. It is checked while
            // the dialog is open, since Cancel clears it again.
            EXPECT_EQ(At(StatementList::DeprecAssets, 1), Qs("工具器具備品"));
            edit->CancelBtn->click();
        });
        dlg->OKBtn->click();
    });
    SettleForm->DPRegister1->trigger();
    EXPECT_EQ(At(StatementList::DeprecAssets, 1), QString());
    EXPECT_EQ(List(StatementList::DeprecAssets)->EntryCount(), 2);
    // Cancelled, nothing placed.
    WhenModal<TDPAssetDlg>([](TDPAssetDlg* dlg) { dlg->CancelBtn->click(); });
    SettleForm->DPRegister1->trigger();
    EXPECT_EQ(List(StatementList::DeprecAssets)->EntryCount(), 2);
}

TEST_F(SettleScheduleTest, FontSizesAndCircumstancesComeBackWithTheWindowState) {
    EXPECT_EQ(dp->ColFontSizeQuery1.size(), 16);
    dp->ColFontSizeQuery1[0] = "10";
    dp->FieldNamed("Memo1")->setPlainText(Qs("店舗改装のため休業"));
    TDPPanelFm restored;
    // A new panel starts with the default text, which shows that the text found after loading can
    // only come from the record.
    EXPECT_EQ(restored.FieldNamed("Memo1")->toPlainText(), Qs("特になし"));
    restored.LoadState(dp->StateRecord());
    EXPECT_EQ(restored.ColFontSizeQuery1[0], "10");
    EXPECT_EQ(restored.FieldNamed("Memo1")->toPlainText(), Qs("店舗改装のため休業"));
}

} // namespace
} // namespace zf
