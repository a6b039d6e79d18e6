// The schedule beyond its twelve rows: continuation pages on screen, in the PDF and in the totals.
#include "ModalHelpers.h"
#include "SettleFixture.h"
#include "edit/ListPlacement.h"
#include "settlement/DPEdit.h"
#include "settlement/DPRegister.h"
#include "sheet/StatementSheet.h"

#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace zf {
namespace {

class SchedulePagesTest : public SettleFixture {
protected:
    // Assets of 1,200,000 yen, 10 years, 12 months, on the given list rows.
    void PlaceAssets(const std::vector<int>& rows) {
        TAcntSubject* fixed = S("固定資産");
        TSubjectRefList* list = EnsureRefList(CurrentBook, StatementList::DeprecAssets);
        for (int row : rows) {
            auto* a = new TDeprecProperty(fixed);
            a->SetSubjectName(sj("資産") + std::to_string(row));
            a->SetCarriedValue(Currency::FromYen(1200000));
            a->Deprec()->SetAcValue(Currency::FromYen(1200000));
            a->Deprec()->SetAcquisitionDate(EncodeDate(1990, 1, 1));
            a->Deprec()->SetDurable(10);
            a->Deprec()->SetDeprecTerm(12);
            PlaceOnRow(list, a, row);
        }
    }
    // The names the schedule's grid paints on the shown page.
    QStringList ShownNames() {
        QStringList names;
        sheet::SetDrawObserver([&](const sheet::DrawnText& t) {
            if (t.text.startsWith(Qs("資産")))
                names << t.text;
        });
        DPPanelFm->DPGrid->grab();
        sheet::SetDrawObserver({});
        return names;
    }
};

TEST_F(SchedulePagesTest, EveryAssetIsOnAPageAndTheTotalsCountThemAll) {
    std::vector<int> rows;
    for (int r = 0; r < 26; ++r)
        rows.push_back(r);
    rows.push_back(100000); // a stray row number: one page, not thousands
    PlaceAssets(rows);
    const DeprecSchedule s = BuildDeprecSchedule(CurrentBook);
    EXPECT_EQ(s.pageStarts, (std::vector<int>{0, 12, 24, 99996}));
    ASSERT_EQ(s.rows.size(), 4u * kDeprecRows);
    int assets = 0;
    Currency sum;
    for (const DeprecRow& r : s.rows)
        if (r.asset) {
            ++assets;
            sum += *r.amount[11];
        }
    EXPECT_EQ(assets, 27);
    EXPECT_EQ(s.totals[11], FormatAmount(sum));
    EXPECT_EQ(s.runningTotals.back(), s.totals);
    EXPECT_NE(s.runningTotals[0][11], s.totals[11]); // the first page's own rows only

    SettleForm->show();
    SettleForm->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(DPPanelFm->PageCount(), 5); // and an empty page to drop on
    EXPECT_EQ(ShownNames().size(), 12);
    EXPECT_FALSE(DPPanelFm->PrevPage1->isEnabled());
    DPPanelFm->NextPage1->click();
    EXPECT_EQ(DPPanelFm->PageLabel1->text(), QStringLiteral("2/5"));
    EXPECT_EQ(ShownNames().front(), Qs("資産12"));
    // 削除 on the continuation page removes that page's row of the list.
    DPPanelFm->DPGrid->SelectRows(1, 1);
    DPPanelFm->Delete1Click();
    TSubjectRefList* list = FindStatementList(CurrentBook, StatementList::DeprecAssets);
    EXPECT_EQ(list->SubjectAt(0, 13), nullptr);
    EXPECT_NE(list->SubjectAt(0, 12), nullptr);
    DPPanelFm->SetPage(3);
    EXPECT_EQ(ShownNames(), QStringList{Qs("資産100000")});
    DPPanelFm->SetPage(4);
    EXPECT_TRUE(ShownNames().isEmpty());
    EXPECT_FALSE(DPPanelFm->NextPage1->isEnabled());
    // A drop on the empty page lands on its rows, after the last block.
    auto* extra = new TDeprecProperty(S("固定資産"));
    extra->SetSubjectName(sj("資産追加"));
    DPPanelFm->DPGridDragDrop(Drag(extra).get(), RowPoint(DPPanelFm->DPGrid, 2));
    EXPECT_EQ(list->SubjectAt(0, 100008 + 2), extra);
    EXPECT_EQ(DPPanelFm->PageCount(), 6);
}

TEST_F(SchedulePagesTest, RegistrationFillsTheContinuationPagesAndShowsThePageItUsed) {
    std::vector<int> rows;
    for (int r = 0; r < kDeprecRows; ++r)
        rows.push_back(r);
    rows.push_back(13);
    PlaceAssets(rows);
    TSubjectRefList* list = FindStatementList(CurrentBook, StatementList::DeprecAssets);
    SettleForm->show();
    SettleForm->PageControl1->setCurrentIndex(2);
    // Chooses the new asset of that name, notes the rows while its entry dialog is open, then
    // cancels it (which takes the placement back).
    QStringList whileOpen;
    auto choose = [&](const char* name) {
        auto* a = new TDeprecProperty(S("固定資産"));
        a->SetSubjectName(sj(name));
        WhenModal<TDPAssetDlg>([&, name](TDPAssetDlg* dlg) {
            WhenModal<TDPEditFm>([&](TDPEditFm* e) {
                whileOpen = ShownNames();
                e->CancelBtnClick();
            });
            dlg->ListBox1->setCurrentItem(dlg->ListBox1->findItems(Qs(name), Qt::MatchExactly)[0]);
            dlg->OKBtn->click();
        });
        return a;
    };
    TAcntSubject* first = choose("資産の一");
    SettleForm->DPRegister1Click(); // the first page full: the second page's first free row
    EXPECT_EQ(whileOpen.value(0), Qs("資産の一"));
    EXPECT_EQ(IndexOfSubject(list, first), -1);
    EXPECT_EQ(DPPanelFm->Page(), 1);
    // A double click on an empty row of the shown page places the asset there.
    TAcntSubject* second = choose("資産の二");
    DPPanelFm->DPGrid->SelectRows(3, 3);
    DPPanelFm->DPGridDblClick();
    EXPECT_EQ(whileOpen, (QStringList{Qs("資産13"), Qs("資産の二")}));
    EXPECT_EQ(IndexOfSubject(list, second), -1);
    EXPECT_EQ(list->SubjectAt(0, 3), S("資産3"));
}

TEST_F(SchedulePagesTest, ThePdfPrintsTheContinuationPagesWithTheRunningTotal) {
    std::vector<int> rows;
    for (int r = 0; r < 30; ++r)
        rows.push_back(r);
    PlaceAssets(rows);
    SettleForm->show();
    const QString path = dir.filePath("assets.pdf");
    ASSERT_TRUE(SettleForm->WritePdf(path).isEmpty());
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", path, "-"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (int r = 0; r < 30; ++r)
        EXPECT_TRUE(text.contains(QRegularExpression(QString("資産%1\\b").arg(r)))) << r;
    EXPECT_TRUE(text.contains(Qs("減価償却費の計算（続き） 3/3")));
    EXPECT_EQ(text.count(Qs("累計")), 2);
    // Page 5 of the PDF (the third of the schedule) ends with the sum of every asset.
    const DeprecSchedule s = BuildDeprecSchedule(CurrentBook);
    const QString total = FromSjis(s.totals[11]).trimmed();
    EXPECT_TRUE(text.section(QChar('\f'), 4, 4).contains(total)) << total.toStdString();
    EXPECT_TRUE(text.section(QChar('\f'), 2, 2).contains(total));
}

} // namespace
} // namespace zf
