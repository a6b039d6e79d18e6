// The slip editor's aids with scripted dialogs: 源泉徴収ありの入金 filling the grid, a template
// kept from the fields and filled back, 毎月の伝票を作成 previewing and storing; the explorer's
// 取引先別の残高.
#include "ModalHelpers.h"
#include "ProgramFixture.h"
#include "books/PartnerBalanceDlg.h"
#include "edit/SlipTemplates.h"
#include "entry/MonthlyDlg.h"
#include "entry/SlpEdtFm.h"
#include "entry/WithholdingDlg.h"
#include "platform/Sjis.h"
#include "toolkit/Text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace zf {
namespace {

// Drives the slip editor and the partner balances through their widgets and reads the results back
// from fields, grids and the book. SetUp moves the book to 2026 before the editor opens on no
// slip, and the expected dates depend on that year. Modal dialogs are answered by a callback that
// has to be registered before the click that opens them.
class SlipAidsTest : public ProgramFixture {
protected:
    void SetUp() override {
        // A fatal failure in the base only returns from the base; the macro makes this SetUp stop
        // too, before it uses the book.
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        CurrentBook->SetYear(2026);
        w = SlipEdit;
        w->EditSlip(nullptr);
    }
    QString Field(const char* name) { return w->findChild<QLineEdit*>(name)->text(); }
    TSlipEdit* w = nullptr;
};

TEST_F(SlipAidsTest, WithholdingFillsTheGridFromTheAmountReceived) {
    WhenModal<TWithholdingDlg>([](TWithholdingDlg* dlg) {
        dlg->ModeBox->setCurrentIndex(1);
        // In this mode the amount is what arrived, and the fee is worked back from it. Withholding
        // is 10.21% up to 1,000,000 and 20.42% above: 102,100 + 102,100 = 204,200 on 1,500,000,
        // which leaves 1,295,800.
        dlg->AmountEdit->setText("1,295,800");
        EXPECT_EQ(dlg->FeeLabel->text(), "1,500,000");
        EXPECT_EQ(dlg->TaxLabel->text(), "204,200");
        dlg->OkBtn->click();
    });
    w->WithholdingClick();
    EXPECT_EQ(Field("Edit00"), Qs("普通預金"));
    EXPECT_EQ(Field("Edit10"), "1,295,800");
    EXPECT_EQ(Field("Edit01"), Qs("源泉所得税"));
    EXPECT_EQ(Field("Edit11"), "204,200");
    EXPECT_EQ(Field("Edit12"), "1,500,000");
    EXPECT_EQ(Field("Edit22"), Qs("売上"));
    EXPECT_EQ(w->VLabelL->text(), "1,500,000");
    EXPECT_NE(WithholdingSubject(CurrentBook), nullptr);
}

TEST_F(SlipAidsTest, TemplateKeptFilledBackAndStoredMonthly) {
    w->SummEdit->setText(Qs("家賃"));
    w->DebitEdits[0]->setText(Qs("地代家賃"));
    w->AmountEdits[0]->setText("80,000");
    w->CreditEdits[0]->setText(Qs("普通預金"));
    w->KeepTemplateClick();
    ASSERT_NE(FindSlipTemplate(CurrentBook, sj("家賃")), nullptr);
    EXPECT_EQ(d.shown.back(), Qs("定型仕訳「家賃」を登録しました"));

    // Starts a new slip, so that the values read back below come from the template and not from
    // the typing above.
    w->NewBtnClick();
    w->FillFromTemplate(sj("家賃"));
    EXPECT_EQ(w->SummEdit->text(), Qs("家賃"));
    EXPECT_EQ(Field("Edit10"), "80,000");

    const int before = SlipFolder(CurrentBook)->SlipCount();
    WhenModal<TMonthlyDlg>([](TMonthlyDlg* dlg) {
        dlg->FromEdit->setText("1");
        dlg->ToEdit->setText("3");
        dlg->DayEdit->setText("31");
        ASSERT_EQ(dlg->PreviewGrid->rowCount(), 3);
        // Day 31 is cut to the month's last day, and 2026 is no leap year.
        EXPECT_EQ(dlg->PreviewGrid->item(1, 0)->text(), "2026/02/28");
        // A month out of range empties the preview and explains itself in the label. It is put
        // right before OK, so three slips are stored.
        dlg->ToEdit->setText("13");
        EXPECT_EQ(dlg->PreviewGrid->rowCount(), 0);
        EXPECT_EQ(dlg->PreviewLabel->text(),
                  Qs("月は 1 から 12 まで、開始月から終了月の順に入れて下さい"));
        dlg->ToEdit->setText("3");
        dlg->OkBtn->click();
    });
    w->MonthlyClick();
    EXPECT_EQ(SlipFolder(CurrentBook)->SlipCount(), before + 3);
    EXPECT_EQ(d.shown.back(), Qs("3 件の伝票を作成しました"));
}

TEST_F(SlipAidsTest, PartnerBalancesShownByPartner) {
    TSlip* s = Post(1, 31, FindSubject(Ledger(CurrentBook), sj("売掛金")),
                    FindSubject(Ledger(CurrentBook), sj("売上")), 100000);
    s->SetPartner(sj("A出版"));
    TPartnerBalanceDlg dlg(CurrentBook);
    QTreeWidgetItem* receivables = dlg.BalanceTree->topLevelItem(0);
    ASSERT_NE(receivables, nullptr);
    EXPECT_EQ(receivables->text(1), "100,000");
    ASSERT_EQ(receivables->childCount(), 1);
    EXPECT_EQ(receivables->child(0)->text(0), Qs("A出版"));
    EXPECT_EQ(receivables->child(0)->child(0)->text(1), "100,000");
    // The slip is of January 31, so a balance up to January 15 leaves its partner out while the
    // top row stays. That row is fetched again, as rebuilding the tree may delete the old item.
    dlg.DateEdit->setText("1/15");
    dlg.ShowRows();
    EXPECT_EQ(dlg.BalanceTree->topLevelItem(0)->childCount(), 0);
}

} // namespace
} // namespace zf
