// The filer's typed rows through the settlement window's dialogs, page 2 on its tab and the
// rent check on page 3.
#include "BookBinding.h"
#include "ModalHelpers.h"
#include "SettleFixture.h"
#include "edit/FormEntry.h"
#include "settlement/FormInput.h"
#include "toolkit/SubjectCompleter.h"

#include <QLineEdit>
#include <QTableWidget>

namespace zf {
namespace {

// Types rows into the rent and income dialogs and follows them into the book and on to pages 2 and
// 3. Where a dialog is built in the test, OkBtnClick is called directly, so a refusal arrives as
// an exception, and the pages have to be refreshed by hand. Where the settlement window's menu
// handlers open the dialog, a change announcement goes out and the pages are current without that
// call.
class SettleFormInputTest : public SettleFixture {
protected:
    // Sets the item's text without opening a cell editor. The dialog must already have put an item
    // in the cell, as item() returns null for a cell without one.
    static void Type(QTableWidget* g, int row, int col, const char* text) {
        g->item(row, col)->setText(Qs(text));
    }
};

TEST_F(SettleFormInputTest, RentRowsAreStoredAndPageThreeWarnsWhileTheyDifferFromLine23) {
    Post(S("地代家賃"), S("現金"), 960000);
    TFormRowsDlg dialog(FormTableKind::Rent);
    ASSERT_EQ(dialog.RowsGrid->columnCount(), 4);
    Type(dialog.RowsGrid, 0, 0, "大家不動産");
    Type(dialog.RowsGrid, 0, 1, "店舗");
    Type(dialog.RowsGrid, 0, 2, "960,000");
    Type(dialog.RowsGrid, 0, 3, "あ"); // no number
    // The other three cells are valid, so the empty store checked next shows that a bad cell stops
    // the whole save.
    EXPECT_THROW(dialog.OkBtnClick(), Exception);
    EXPECT_TRUE(FormRows(CurrentBook, FormTableKind::Rent).empty()); // nothing stored
    // Kept 60,000 below the 960,000 posted to 地代家賃, so that page 3 has a difference to warn of.
    Type(dialog.RowsGrid, 0, 3, "900000");
    dialog.OkBtnClick();
    const std::vector<FormRowValues> rows = FormRows(CurrentBook, FormTableKind::Rent);
    ASSERT_EQ(rows.size(), 1u); // the blank rows are left out
    EXPECT_EQ(rows[0].item, sj("店舗"));
    EXPECT_EQ(rows[0].expense, Currency::FromYen(900000));

    DPPanelFm->RefreshPage(nullptr);
    EXPECT_EQ(DPPanelFm->LabelNamed("Rent.0.0")->text(), Qs("大家不動産"));
    EXPECT_EQ(DPPanelFm->LabelNamed("Rent.0.3")->text(), Qs("900,000"));
    EXPECT_TRUE(DPPanelFm->LabelNamed("Rent.check")->text().contains(Qs("960,000")));

    TFormRowsDlg again(FormTableKind::Rent); // shows what the book holds
    EXPECT_EQ(again.RowsGrid->item(0, 2)->text(), Qs("960,000"));
    Type(again.RowsGrid, 0, 3, "960000");
    again.OkBtnClick();
    DPPanelFm->RefreshPage(nullptr);
    EXPECT_EQ(DPPanelFm->LabelNamed("Rent.check")->text(), QString());
}

TEST_F(SettleFormInputTest, IncomeRowsTakeRevenueSubjectsByNameAndPageTwoShowsThem) {
    auto* misc = new TAcntProfit(S("収入"));
    misc->SetSubjectName(sj("雑収入"));
    // Both sales fall in May, so that month would read 83,000 if 雑収入 were not taken out into its
    // own row.
    Post(S("現金"), misc, 3000, 5);
    Post(S("現金"), S("商品の売上"), 80000, 5);
    TIncomeRowsDlg dialog;
    // The names are separated by the Japanese comma. One unsuitable name refuses the entry as a
    // whole, so no list is created for the valid one either.
    dialog.MiscEdit->setText(Qs("雑収入、現金"));
    EXPECT_THROW(dialog.OkBtnClick(), Exception); // 現金 is no revenue subject
    EXPECT_EQ(FindIncomeRowList(CurrentBook, IncomeRow::Miscellaneous), nullptr);
    dialog.MiscEdit->setText(Qs("雑収入"));
    dialog.OkBtnClick();
    EXPECT_EQ(IndexOfSubject(FindIncomeRowList(CurrentBook, IncomeRow::Miscellaneous), misc), 0);

    SettleForm->show();
    SettleForm->ReloadData();
    SettleForm->PageControl1->setCurrentIndex(1);
    const sheet::Content& page2 = SettleForm->Page2->SheetContent();
    EXPECT_EQ(page2.texts.at(Qs("Month.4.0")), Qs("80,000")); // May, without 雑収入
    // Row 13 takes the miscellaneous income and row 14 the sum, 80,000 + 3,000.
    EXPECT_EQ(page2.texts.at(Qs("Month.13.0")), Qs("3,000"));
    EXPECT_EQ(page2.texts.at(Qs("Month.14.0")), Qs("83,000"));
}

TEST_F(SettleFormInputTest, TheMenusDialogsAnnounceWhatTheyStoreAndPagesTwoAndThreeShowIt) {
    auto* misc = new TAcntProfit(S("収入"));
    misc->SetSubjectName(sj("雑収入"));
    Post(S("現金"), misc, 3000, 5);
    SettleForm->show();
    SettleForm->ReloadData();
    int contents = 0;
    // Counts content changes; an announcement of another kind adds 0.
    const QMetaObject::Connection heard =
        QObject::connect(&TBookBinding::Instance(), &TBookBinding::BookChanged,
                         [&](BookChange what) { contents += what == BookChange::Contents; });

    WhenModal<TFormRowsDlg>([](TFormRowsDlg* dlg) { dlg->reject(); });
    SettleForm->FormRowsClick(FormTableKind::Rent);
    EXPECT_EQ(contents, 0); // cancelled: nothing changed
    // Armed before the click below, which blocks until the dialog closes.
    WhenModal<TFormRowsDlg>([](TFormRowsDlg* dlg) {
        Type(dlg->RowsGrid, 0, 0, "大家不動産");
        Type(dlg->RowsGrid, 0, 3, "900000");
        dlg->OkBtnClick();
    });
    SettleForm->FormRowsClick(FormTableKind::Rent);
    EXPECT_EQ(contents, 1);
    // No RefreshPage was called: the panel followed the announcement by itself.
    EXPECT_EQ(DPPanelFm->LabelNamed("Rent.0.0")->text(), Qs("大家不動産"));

    WhenModal<TIncomeRowsDlg>([](TIncomeRowsDlg* dlg) {
        dlg->MiscEdit->setText(Qs("雑収入"));
        dlg->OkBtnClick();
    });
    SettleForm->IncomeRows1Click();
    EXPECT_EQ(contents, 2);
    EXPECT_EQ(SettleForm->Page2->SheetContent().texts.at(Qs("Month.13.0")), Qs("3,000"));
    // The binding is a shared instance and the handler refers to a local counter, so the
    // connection must end before the test returns.
    QObject::disconnect(heard);
}

TEST_F(SettleFormInputTest, IncomeSubjectFieldsCompleteTheNameBeingTyped) {
    TIncomeRowsDlg dialog;
    for (QLineEdit* field : {dialog.HouseholdEdit, dialog.MiscEdit}) {
        auto* completer = qobject_cast<TSubjectCompleter*>(field->completer());
        ASSERT_NE(completer, nullptr);
        completer->setWidget(field);
        completer->Refresh();
        field->setText(Qs("家事消費、商品の売"));
        // The prefix is the whole field text, yet just the name after the last comma is matched.
        // 商品の売 finds one subject, and the completed path keeps 家事消費 in front of it.
        completer->setCompletionPrefix(field->text());
        ASSERT_EQ(completer->completionCount(), 1);
        EXPECT_EQ(completer->pathFromIndex(completer->currentIndex()), Qs("家事消費、商品の売上"));
    }
}

} // namespace
} // namespace zf
