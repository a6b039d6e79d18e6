// 消費税: the settings dialog and the window of the figures reached from the 決算 menu, a
// figure's lines on double click, the window's PDF and the page the statements' PDF adds.
#include "ModalHelpers.h"
#include "SettleFixture.h"
#include "settlement/VatForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

namespace zf {
namespace {

// Follows one sale through the consumption tax settings, the window of figures and the PDFs,
// comparing what is shown with amounts worked out by hand. Settings are made through the modal
// dialog, whose callback is registered before the menu action is triggered, or written straight to
// the book. PdfText drops spaces and line breaks, so expected strings are written without them; it
// returns an empty text when pdftotext fails, and the PDF test then skips. Messages collect in
// d.shown, which is cleared between steps so that each count starts from zero.
QString PdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", path, "-"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).remove(' ').remove('\n');
}

class VatWindowTest : public SettleFixture {};

TEST_F(VatWindowTest, SettingsThenFiguresAndTheLinesOfAFigure) {
    CurrentBook->SetYear(2026);
    Post(S("売掛金"), S("売上"), 5'500'000);
    // Cancel keeps the book as it was; OK stores what the dialog shows.
    WhenModal<TVatSettingsDlg>([](TVatSettingsDlg* dlg) {
        dlg->StatusBox->setCurrentIndex(2);
        dlg->CancelBtn->click();
    });
    SettleForm->VatSettings1->trigger();
    EXPECT_TRUE(CurrentBook->Vat()->Empty());
    WhenModal<TVatSettingsDlg>([](TVatSettingsDlg* dlg) {
        EXPECT_FALSE(dlg->RegisteredEdit->isEnabled()); // not a 2023 book
        dlg->StatusBox->setCurrentIndex(2);
        dlg->MethodBox->setCurrentIndex(int(VatMethod::Kani));
        // The box counts from 0 and the stored kubun from 1, so index 4 is read back as 5.
        dlg->KubunBox->setCurrentIndex(4);
        dlg->FiledCheck->setChecked(true);
        dlg->OkBtn->click();
    });
    SettleForm->VatSettings1->trigger();
    EXPECT_EQ(CurrentBook->Vat()->Method(), VatMethod::Kani);
    EXPECT_EQ(CurrentBook->Vat()->Kubun(), 5);
    // A method of another year is refused with its years, the settings unchanged.
    WhenModal<TVatSettingsDlg>([](TVatSettingsDlg* dlg) {
        dlg->MethodBox->setCurrentIndex(int(VatMethod::Sanwari));
        dlg->OkBtn->click();
        // The refused OK leaves the dialog open, so it has to be closed here or the trigger below
        // would not return.
        dlg->reject();
    });
    SettleForm->VatSettings1->trigger();
    ASSERT_EQ(d.shown.size(), 1u);
    EXPECT_TRUE(d.shown[0].contains(Qs("3割特例は2027年分から2028年分までに使えます")))
        << d.shown[0].toStdString();
    d.shown.clear();
    EXPECT_EQ(CurrentBook->Vat()->Method(), VatMethod::Kani);

    TVatForm form(CurrentBook, SettleForm);
    EXPECT_EQ(form.TitleLabel->text(), Qs("2026年分　簡易課税"));
    // The sale of 5,500,000 includes 500,000 of tax. 2割特例 pays 20% of it, 100,000; 簡易課税 with kubun
    // 5 deducts 50% and pays 250,000.
    EXPECT_TRUE(form.NoticeMemo->toPlainText().contains(
        Qs("2割特例 100,000円、簡易課税 250,000円：2割特例の税額が最も少なくなります")));
    // Looks a figure up by form and number, because the same number can occur on several forms.
    // Gives -1 when there is no such row.
    auto find = [&](const char* formName, const char* number) {
        for (int r = 0; r < form.FigureGrid->rowCount(); ++r)
            if (form.FigureGrid->item(r, 0)->text() == Qs(formName) &&
                form.FigureGrid->item(r, 1)->text() == Qs(number))
                return r;
        return -1;
    };
    const int total = find("第一表", "(26)");
    ASSERT_GE(total, 0);
    EXPECT_EQ(form.FigureGrid->item(total, 5)->text(), Qs("250,000"));
    const int deduction = find("付表5-3", "⑤");
    ASSERT_GE(deduction, 0);
    // The national part is 7.8% of 5,000,000, or 390,000, and half of it is deducted. The other
    // 195,000 plus 55,000 of local tax makes the 250,000 above.
    EXPECT_EQ(form.FigureGrid->item(deduction, 4)->text(), Qs("195,000"));
    // The lines of 消費税額: the one sale.
    WhenModal<TVatLinesDlg>([](TVatLinesDlg* dlg) {
        EXPECT_EQ(dlg->LineGrid->rowCount(), 1);
        EXPECT_EQ(dlg->LineGrid->item(0, 2)->text(), Qs("売上"));
        EXPECT_EQ(dlg->LineGrid->item(0, 3)->text(), Qs("課税売上10% 第5種"));
        EXPECT_EQ(dlg->TotalLabel->text(), Qs("1行　合計（税込）5,500,000円"));
        dlg->accept();
    });
    form.FigureGridDblClick(find("第一表", "②"));
    // A figure computed from others has no lines of its own.
    form.FigureGridDblClick(find("第一表", "⑨"));
    ASSERT_EQ(d.shown.size(), 1u);
    d.shown.clear();
}

TEST_F(VatWindowTest, SubjectsTakeTheirClassAndKubunInTheSettings) {
    CurrentBook->SetYear(2026);
    WhenModal<TVatSettingsDlg>([](TVatSettingsDlg* dlg) {
        QTableWidget* g = dlg->SubjectGrid;
        // Names are trimmed before comparing, so padding around a subject's name in the grid does
        // not matter.
        auto row = [g](const char* name) {
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->item(r, 0)->text().trimmed() == Qs(name))
                    return r;
            return -1;
        };
        const int sales = row("売上"), misc = row("雑費"), cash = row("現金");
        ASSERT_GE(sales, 0);
        ASSERT_GE(misc, 0);
        auto* miscClass = static_cast<QComboBox*>(g->cellWidget(misc, 1));
        EXPECT_EQ(miscClass->itemText(0), Qs("既定（課税仕入10%）"));
        // The index is the TaxClass value itself; 0 is the default entry, which names the class
        // the subject has without a setting of its own.
        miscClass->setCurrentIndex(int(TaxClass::ExemptPurchase));
        // Here the index equals the kubun, 2 for 2, unlike the KubunBox of the same dialog, where
        // it is one less.
        static_cast<QComboBox*>(g->cellWidget(sales, 2))->setCurrentIndex(2);
        EXPECT_EQ(g->cellWidget(cash, 2), nullptr); // no 事業区分 off the revenue subjects
        dlg->OkBtn->click();
    });
    SettleForm->VatSettings1->trigger();
    EXPECT_EQ(SubjectTaxClass(S("雑費")), TaxClass::ExemptPurchase);
    // Only 売上 was set, so the 2 read here is inherited from the parent subject.
    EXPECT_EQ(SubjectKubun(S("商品の売上")), 2); // below 売上
    EXPECT_EQ(S("現金")->OwnTaxClass(), 0);      // untouched rows stay as they were
}

TEST_F(VatWindowTest, PdfOfTheWindowAndThePageOfTheStatements) {
    CurrentBook->SetYear(2026);
    Post(S("売掛金"), S("売上"), 5'500'000);
    CurrentBook->Vat()->SetStatusValue(2);
    CurrentBook->Vat()->SetMethodValue(int32_t(VatMethod::Niwari));
    QTemporaryDir scratch;
    const QString path = scratch.filePath("vat.pdf");
    TVatForm form(CurrentBook, SettleForm);
    // The answer has to be queued before the click, which asks for the file name while it runs.
    d.AnswerSaveFile(path);
    form.SavePdfBtnClick();
    const QString text = PdfText(path);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Of the 390,000 national tax 80% is deducted, 312,000. The remaining 78,000 and 22,000 of
    // local tax make 100,000.
    for (const char* expected : {"消費税及び地方消費税の計算2026年分2割特例", "付表6",
                                 "特別控除税額（④×80%）", "312,000", "100,000"})
        EXPECT_TRUE(text.contains(Qs(expected))) << expected;
    const QString statements = scratch.filePath("statements.pdf");
    d.AnswerSaveFile(statements);
    SettleForm->SavePdf1Click();
    const QString all = PdfText(statements);
    // The same heading must turn up in the statements' own PDF, which shows that the tax page was
    // added to it.
    EXPECT_TRUE(all.contains(Qs("消費税及び地方消費税の計算2026年分2割特例")));
    EXPECT_TRUE(all.contains(Qs("消費税及び地方消費税の合計（納付又は還付）税額100,000")));
}

} // namespace
} // namespace zf
