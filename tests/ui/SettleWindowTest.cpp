// The settlement window: pages, panels moved in and back, refresh rules, title, window state,
// printing; the explorer's commands that reach it.
#include "ModalHelpers.h"
#include "SettleFixture.h"
#include "edit/FormEntry.h"
#include "edit/ListPlacement.h"
#include "explorer/SbjExpFm.h"
#include "platform/Errors.h"
#include "settlement/DeductionDlg.h"
#include "settlement/FormInput.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace zf {
namespace {

class SettleWindowTest : public SettleFixture {
protected:
    TSettleForm* w = nullptr;
    void SetUp() override {
        SettleFixture::SetUp();
        w = SettleForm;
    }
    std::array<TStatementPanelFm*, 3> Panels() { return {PLPanelFm, DPPanelFm, BSPanelFm}; }
};

TEST_F(SettleWindowTest, ReloadDataMovesEachPanelOntoItsPageOnceAndBackBeforeStatesAreWritten) {
    QStringList tabs;
    for (int i = 0; i < w->PageControl1->count(); ++i)
        tabs << w->PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{Qs("損益計算書等 -1-"), Qs("月別売上(収入)等 -2-"),
                                 Qs("減価償却費等 -3-"), Qs("貸借対照表，製造原価 -4-")}));
    for (const auto& h : w->PageHandlers())
        EXPECT_FALSE(h);
    for (TStatementPanelFm* p : Panels())
        EXPECT_EQ(p->centralWidget(), p->Panel1);

    QWidget* pages[] = {w->TabSheet1, w->TabSheet3, w->TabSheet4};
    std::vector<int> itemCounts;
    for (int run = 0; run < 2; ++run) {
        w->ReloadData();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Panels()[size_t(i)]->Panel1->parentWidget(), pages[i]);
            if (run == 0)
                itemCounts.push_back(pages[i]->layout()->count());
            else
                EXPECT_EQ(pages[i]->layout()->count(), itemCounts[size_t(i)]);
        }
        EXPECT_TRUE(w->PageHandlers()[0] && w->PageHandlers()[1] && w->PageHandlers()[2] &&
                    w->PageHandlers()[3]);
    }
    // The taxpayer block stays above the profit and loss panel.
    auto* first = w->TabSheet1->layout();
    EXPECT_LT(first->indexOf(w->HeaderPanel), first->indexOf(PLPanelFm->Panel1));

    SetupModule->SaveWindowStates();
    for (TStatementPanelFm* p : Panels())
        EXPECT_EQ(p->centralWidget(), p->Panel1);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(SetupModule->StateFileName())));
    w->ReloadData();
    EXPECT_EQ(BSPanelFm->Panel1->parentWidget(), w->TabSheet4);
}

TEST_F(SettleWindowTest, TitleIsTheEraDateOfTheBookYearWith1998AsFallback) {
    struct Case {
        int year;
        const char* title;
    } cases[] = {
        {1998, " 平成 10(1998)年分所得税青色申告決算書(一般用)"},
        {2019, " 令和 元(2019)年分所得税青色申告決算書(一般用)"},
        {1989, " 平成 元(1989)年分所得税青色申告決算書(一般用)"},
        {2020, " 令和 2(2020)年分所得税青色申告決算書(一般用)"},
        {0, " 平成 10(1998)年分所得税青色申告決算書(一般用)"},
        {10000, " 平成 10(1998)年分所得税青色申告決算書(一般用)"},
    };
    EXPECT_EQ(w->windowTitle(), Qs("青色申告決算書"));
    for (const Case& c : cases) {
        CurrentBook->SetYear(c.year);
        w->ReloadData();
        EXPECT_EQ(w->windowTitle(), Qs(c.title)) << c.year;
    }
}

// 決算 → "青色申告特別控除...": the year's amounts; the chosen one is stored, line 44 takes it
// and the window says which amount it used; until then, that the choice is not made.
TEST_F(SettleWindowTest, TheDeductionOfTheYearIsChosenInItsDialog) {
    CurrentBook->SetYear(2026);
    Post(S("現金"), S("商品の売上"), 1000000);
    w->show();
    EXPECT_EQ(
        w->DeductionLabel->text(),
        Qs("青色申告特別控除額 550,000円（紙の決算書（複式簿記））：控除額が選ばれていません．"
           "e-Taxなら650,000円まで控除できます"));
    EXPECT_EQ(PLPanelFm->Statement().Amount(44), Currency::FromYen(550000));

    auto answer = [](int pick, bool ok) {
        WhenModal<TDeductionDlg>([pick, ok](TDeductionDlg* dlg) {
            QStringList texts;
            for (QRadioButton* b : dlg->Choices)
                texts << b->text();
            EXPECT_EQ(texts, (QStringList{Qs("650,000円　e-Taxによる申告または優良な電子帳簿"),
                                          Qs("550,000円　紙の決算書（複式簿記）"),
                                          Qs("100,000円　簡易な記帳")}));
            dlg->Choices.at(size_t(pick))->setChecked(true);
            (ok ? dlg->OkBtn : dlg->CancelBtn)->click();
        });
    };
    answer(2, false);
    w->Deduction1->trigger();
    EXPECT_EQ(CurrentBook->BlueDeduction(), 0);
    answer(0, true);
    w->Deduction1->trigger();
    EXPECT_EQ(CurrentBook->BlueDeduction(), int32_t(DeductionChoice::Electronic));
    EXPECT_EQ(w->DeductionLabel->text(),
              Qs("青色申告特別控除額 650,000円（e-Taxによる申告または優良な電子帳簿）"));
    EXPECT_EQ(PLPanelFm->Statement().Amount(44), Currency::FromYen(650000));
    EXPECT_EQ(PLPanelFm->Statement().Amount(45), Currency::FromYen(350000));
    // The book moved to 2027: the same choice under that year's law, which asks for a record of
    // corrections covering the year; the slip was entered before the record began.
    CurrentBook->SetYear(2027);
    AnnounceBookChange(BookChange::Contents);
    EXPECT_EQ(w->DeductionLabel->text(),
              Qs("青色申告特別控除額 100,000円（紙の決算書，期限後の申告または簡易な記帳）："
                 "750,000円は選べません（1件の伝票が訂正削除履歴の始まる前に入力されています"
                 "（年の途中から記録された帳簿です））．e-Taxなら650,000円まで控除できます"));
    SlipFolder(CurrentBook)->GetSlip(0)->SetEntered(1);
    AnnounceBookChange(BookChange::Contents);
    EXPECT_EQ(w->DeductionLabel->text(),
              Qs("青色申告特別控除額 750,000円（e-Taxによる申告かつ優良な電子帳簿）"));
    w->hide();
}

TEST_F(SettleWindowTest, VisiblePageRefreshesOnActivationPageChangeAndUpdateButNeverLoops) {
    S("売上原価")->SetSubjectName(sj("原価"));
    const QString missing = Qs("売上原価 科目が見つかりません");
    auto shownSince = [&](size_t& seen) {
        const std::vector<QString> m = Messages();
        std::vector<QString> fresh(m.begin() + long(seen), m.end());
        seen = m.size();
        return fresh;
    };
    size_t seen = 0;
    w->ReloadData(); // hidden: nothing is computed, so nothing is said, until it is shown
    EXPECT_TRUE(shownSince(seen).empty());
    w->show();
    EXPECT_EQ(shownSince(seen), std::vector<QString>{missing});
    // Closing the message activates the window again: that activation shows nothing.
    w->FormActivate();
    EXPECT_TRUE(shownSince(seen).empty());
    w->FormActivate(); // a later activation refreshes again
    EXPECT_EQ(shownSince(seen), std::vector<QString>{missing});
    w->FormActivate();
    EXPECT_TRUE(shownSince(seen).empty());

    w->PageControl1->setCurrentIndex(1); // the empty page has no refresh
    w->FormActivate();
    w->R1Click();
    EXPECT_TRUE(shownSince(seen).empty());
    w->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(shownSince(seen), std::vector<QString>{missing});
    w->R1Click();
    EXPECT_EQ(shownSince(seen), std::vector<QString>{missing});
    // The computation stops at the missing subject: the amounts stay those of the fresh panel.
    Post(S("現金"), S("商品の売上"), 5000);
    w->R1Click();
    EXPECT_EQ(shownSince(seen), std::vector<QString>{missing});
    EXPECT_EQ(PLPanelFm->Statement().Amount(1), Currency());

    // Once the subject is back the page's refresh recomputes the statement.
    S("原価")->SetSubjectName(sj("売上原価"));
    w->R1Click();
    EXPECT_TRUE(shownSince(seen).empty());
    EXPECT_EQ(PLPanelFm->Statement().Amount(1), Currency::FromYen(5000));
}

TEST_F(SettleWindowTest, OnlyTheVisiblePageIsRecomputedByActivation) {
    w->ReloadData();
    w->PageControl1->setCurrentIndex(2);
    Post(S("現金"), S("商品の売上"), 7000);
    w->FormActivate();
    EXPECT_EQ(PLPanelFm->Statement().Amount(1), Currency()); // page 0 not rebuilt
    w->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(PLPanelFm->Statement().Amount(1), Currency::FromYen(7000));
}

TEST_F(SettleWindowTest, ChangesOfTheBookReachTheShownWindowOnlyAndANewBookOnceWhole) {
    w->show();
    ASSERT_TRUE(w->Figures());
    EXPECT_TRUE(Messages().empty());
    // A new book is announced once its chart is in: the profit and loss statement finds its
    // subjects, and the panels show the new book's figures.
    SetupModule->NewBook();
    EXPECT_TRUE(Messages().empty());
    ledger = Ledger(CurrentBook);
    ASSERT_TRUE(w->Figures());
    EXPECT_EQ(BSPanelFm->GridL->List(), FindStatementList(CurrentBook, StatementList::Assets));

    Post(S("現金"), S("商品の売上"), 5000);
    AnnounceBookChange(BookChange::Contents);
    ASSERT_TRUE(w->Figures());
    EXPECT_EQ(w->Figures()->Balance(S("現金")), Currency::FromYen(5000));

    // Hidden, the window computes nothing until it is shown again.
    w->hide();
    Post(S("現金"), S("商品の売上"), 2000);
    AnnounceBookChange(BookChange::Contents);
    EXPECT_FALSE(w->Figures());
    SetupModule->NewBook();
    EXPECT_FALSE(w->Figures());
    ledger = Ledger(CurrentBook);
    Post(S("現金"), S("商品の売上"), 3000);
    AnnounceBookChange(BookChange::Contents);
    w->show();
    ASSERT_TRUE(w->Figures());
    EXPECT_EQ(w->Figures()->Balance(S("現金")), Currency::FromYen(3000));
    EXPECT_EQ(PLPanelFm->Statement().Amount(1), Currency::FromYen(3000));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SettleWindowTest, HeaderTextsBelongToTheBookAndEarlierWindowTextsAreTakenOver) {
    w->ReloadData();
    EXPECT_EQ(w->HeaderField("Memo1")->toPlainText(), QString()); // no sample identity
    w->HeaderField("Memo1")->setPlainText(Qs("大阪府大阪市北区1-2-3"));
    EXPECT_EQ(CurrentBook->Filer()->Text(FilerField::Address), sj("大阪府大阪市北区1-2-3"));
    w->PageControl1->setCurrentIndex(3);
    const ObjectRecord state = w->StateRecord();
    for (const ObjectRecord& child : state.children)
        EXPECT_NE(child.name, "Memo1"); // the window state keeps no book data

    // The state of an earlier version: its texts, unless the sample's, go once into the book
    // open when it is read, if that book has none; then they are forgotten.
    ObjectRecord earlier = state;
    auto memo = [](const char* name, const char* text) {
        ObjectRecord r;
        r.className = "TMemo";
        r.name = name;
        r.props.emplace_back("Lines", Value::String(sj(text)));
        return r;
    };
    earlier.children.push_back(memo("Memo2", "ﾔﾏﾀﾞ\n山田　太郎"));
    earlier.children.push_back(memo("Memo9", "税理　花子")); // the sample's
    auto kept = [](const ObjectRecord& record) {
        int n = 0;
        for (const ObjectRecord& child : record.children)
            n += child.name == "Memo2" || child.name == "Memo9";
        return n;
    };
    TSettleForm restored;
    restored.LoadState(earlier); // the book has a text of its own: nothing is taken
    EXPECT_EQ(restored.PageControl1->currentIndex(), 3);
    SetFilerText(CurrentBook, FilerField::Address, "");
    restored.ReloadData();
    EXPECT_EQ(CurrentBook->Filer()->Text(FilerField::FilerName), "");
    EXPECT_EQ(kept(restored.StateRecord()), 0);
    restored.LoadState(earlier); // as at a start with this book
    restored.ReloadData();
    EXPECT_EQ(restored.HeaderField("Memo2")->toPlainText(), Qs("ﾔﾏﾀﾞ\n山田　太郎"));
    EXPECT_EQ(CurrentBook->Filer()->Text(FilerField::FilerName), sj("ﾔﾏﾀﾞ\n山田　太郎"));
    EXPECT_EQ(CurrentBook->Filer()->Text(FilerField::AccountantName), "");
    SetFilerText(CurrentBook, FilerField::FilerName, ""); // as a new book
    restored.ReloadData();
    EXPECT_EQ(restored.HeaderField("Memo2")->toPlainText(), QString());
    EXPECT_EQ(CurrentBook->Filer()->Text(FilerField::FilerName), "");
    EXPECT_EQ(kept(restored.StateRecord()), 0);
}

TEST_F(SettleWindowTest, PrintSendsTheVisibleClientAreaScaledByResolution) {
    w->show();
    w->ReloadData();
    w->PageControl1->setCurrentIndex(3);
    BSPanelFm->ScrollBox1->verticalScrollBar()->setValue(200);
    printing.AnswerPrint(false).AnswerPrint(true);
    w->Print1Click();
    EXPECT_TRUE(printing.jobs.empty());
    w->Print1Click();
    ASSERT_EQ(printing.jobs.size(), 1u);
    const ScriptedPrinting::Job& job = printing.jobs[0];
    // Exactly what is on screen: below the menu bar, the page as scrolled.
    EXPECT_EQ(job.image, w->centralWidget()->grab().toImage());
    EXPECT_EQ(job.image.size(), w->centralWidget()->size());
    EXPECT_EQ(job.sourceDpi, QSizeF(w->logicalDpiX(), w->logicalDpiY()));
    EXPECT_EQ(job.target, PrintedRect(job.image.size(), job.sourceDpi, printing.printerDpi));
    EXPECT_EQ(printing.printDialogs, 2);
    EXPECT_TRUE(d.log.empty());
}

TEST_F(SettleWindowTest, PreviewDrawsTheFourPagesAndNoPrinterOffersThePdf) {
    w->show();
    // The preview paints the statements' pages with the painter, like the PDF.
    printing.previewPdf = dir.filePath("preview.pdf");
    w->Print2->trigger();
    EXPECT_EQ(printing.previews, 1);
    QProcess text;
    text.start("pdftotext", {"-raw", "-enc", "UTF-8", printing.previewPdf, "-"});
    if (text.waitForFinished(20000) && text.exitCode() == 0) {
        const QString all = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_EQ(all.count(QChar('\f')), 4);
        EXPECT_TRUE(all.contains(Qs("減価償却費の計算")));
    }
    // Without a printer: said so, and the PDF on a yes; nothing on a no.
    printing.hasPrinter = false;
    d.AnswerConfirm(DialogResult::No);
    w->Print1Click();
    d.AnswerConfirm(DialogResult::Yes).AnswerSaveFile(dir.filePath("form.pdf"));
    w->Print1Click();
    EXPECT_EQ(printing.printDialogs, 0);
    EXPECT_TRUE(printing.jobs.empty());
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Confirm).size(), 2u);
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Confirm)[0],
              Qs("プリンタが見つかりません。PDFに保存しますか？"));
    EXPECT_TRUE(QFile::exists(dir.filePath("form.pdf")));
}

TEST(PrintedRect, ScalesEachAxisByItsResolution) {
    EXPECT_EQ(PrintedRect({990, 600}, {96, 96}, {600, 300}), QRect(0, 0, 6188, 1875));
    EXPECT_EQ(PrintedRect({120, 120}, {120, 120}, {120, 120}), QRect(0, 0, 120, 120));
}

TEST(QtPrinting, PrintsOnThePrinterItKeeps) {
    QTemporaryDir dir;
    QtPrinting printing;
    const QString out = dir.filePath("page.pdf");
    printing.Printer().setOutputFileName(out); // what a set-up dialog would choose
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    printing.PrintImage(image, {96, 96});
    EXPECT_GT(QFileInfo(out).size(), 0);
    printing.Printer().setOutputFileName(dir.filePath("no/such/folder/page.pdf"));
    EXPECT_THROW(printing.PrintImage(image, {96, 96}), Exception);
}

TEST_F(SettleWindowTest, ExplorerShowsTheWindowWithoutBlockingAndPrintsItsOwnClientArea) {
    TSbjExplr* x = SbjExplr;
    x->show();
    x->ShowSettle->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w->PageHandlers()[0]); // shown means reloaded

    printing.AnswerPrinterSetup(true).AnswerPrint(true);
    x->PrintSetup1->trigger();
    EXPECT_EQ(printing.setupDialogs, 1);
    x->Print1->trigger();
    ASSERT_EQ(printing.jobs.size(), 1u);
    const ScriptedPrinting::Job& job = printing.jobs[0];
    EXPECT_EQ(job.image.size(), QSize(x->width(), x->height() - x->menuBar()->height()));
    EXPECT_EQ(job.target.width(), qRound(job.image.width() * 600.0 / x->logicalDpiX()));
}

// Where the pages disagree the window says so in red below the visible page, each warning led
// by the line it concerns, and draws that line's amount red; it follows the page shown and a
// change of the book.
TEST_F(SettleWindowTest, WarningsOfTheVisiblePageShowBesideTheirLines) {
    auto* books = new TAcntLoss(ExpenseRoot(ledger));
    books->SetSubjectName(sj("新聞図書費"));
    Post(books, S("現金"), 12000);
    Post(S("給料賃金"), S("現金"), 100000);
    w->show();
    w->PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(w->WarningsLabel->isVisibleTo(w));
    EXPECT_TRUE(w->WarningsLabel->text().startsWith(
        Qs("㉜ 新聞図書費の 12,000 円が損益計算書のどの行にも載っていません")))
        << w->WarningsLabel->text().toStdString();
    w->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w->WarningsLabel->text(),
              Qs("⑳ 給料賃金の内訳が空です（損益計算書の 20 給料賃金 100,000 円）"));
    // Placed on a row, the subject's warning goes at the next change.
    PlaceOnRow(EnsureRefList(CurrentBook, StatementList::Expense1), books, 8);
    AnnounceBookChange(BookChange::Lists);
    w->PageControl1->setCurrentIndex(0);
    EXPECT_FALSE(w->WarningsLabel->text().contains(Qs("新聞図書費")))
        << w->WarningsLabel->text().toStdString();
}

// 入力 → 提出日: the box is empty until the filer enters a date, which the book keeps.
TEST_F(SettleWindowTest, TheSubmitDateIsEnteredNotTheDayOfPrinting) {
    CurrentBook->SetYear(2026);
    w->show();
    w->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(PLPanelFm->TodayLabel->text(), QString());
    WhenModal<TSubmitDateDlg>([](TSubmitDateDlg* dlg) {
        dlg->DateEdit->setText("3/15");
        dlg->OkBtn->click();
    });
    w->SubmitDate1->trigger();
    EXPECT_EQ(CurrentBook->SubmitDate(), EncodeDate(2027, 3, 15));
    EXPECT_EQ(PLPanelFm->TodayLabel->text(), Qs("令和9年3月15日"));
}

} // namespace
} // namespace zf
