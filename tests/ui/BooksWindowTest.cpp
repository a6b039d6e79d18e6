// The books window and 伝票の検索 on a small book: the rows of the report layer, the month range
// and the subject, printing through the books' painter, and a row's slip opened in the editor.
#include "BookBinding.h"
#include "ProgramFixture.h"
#include "books/BooksFm.h"
#include "edit/SlipLines.h"
#include "entry/SlpEdtFm.h"
#include "explorer/SbjExpFm.h"
#include "sheet/BooksSheet.h"
#include "toolkit/Printing.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QTableView>

namespace zf {
namespace {

class BooksWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        TAcntLedger* ledger = Ledger(CurrentBook);
        cash = FindSubject(ledger, sj("現金"));
        sales = FindSubject(ledger, sj("売上"));
        travel = FindSubject(ledger, sj("旅費交通費"));
        Post(1, 10, cash, sales, 5000, "売上A")->SetPartner(sj("喫茶ハナ"));
        Post(2, 3, travel, cash, 800, "電車");
        Post(3, 5, cash, sales, 7000, "売上B")->SetPartner(sj("喫茶ハナ"));
    }
    void TearDown() override {
        delete BooksForm;
        delete SlipSearchForm;
        delete SlipHistoryForm;
        ProgramFixture::TearDown();
    }
    QString Cell(const TBooksTableModel* m, int row, int col) {
        return m->data(m->index(row, col), Qt::DisplayRole).toString();
    }
    TAcntSubject *cash = nullptr, *sales = nullptr, *travel = nullptr;
};

TEST_F(BooksWindowTest, ShowsTheBooksByMonthAndSubject) {
    // From the explorer's 帳簿 menu.
    SbjExplr->findChild<QAction*>("Journal1")->trigger();
    ASSERT_TRUE(BooksForm);
    EXPECT_TRUE(BooksForm->isVisible());
    TBooksTableModel* rows = BooksForm->Rows;
    ASSERT_EQ(rows->rowCount(), 4); // three slips and the total
    EXPECT_EQ(Cell(rows, 0, 3), Qs("喫茶ハナ"));
    EXPECT_EQ(Cell(rows, 3, 5), "12,800");
    BooksForm->FromMonth->setCurrentIndex(1); // February to December
    EXPECT_EQ(rows->rowCount(), 3);
    EXPECT_TRUE(BooksForm->windowTitle().contains("1998/02/01"));

    BooksForm->FromMonth->setCurrentIndex(0);
    BooksForm->KindBox->setCurrentIndex(int(BooksKind::Ledger));
    EXPECT_TRUE(BooksForm->SubjectBox->isEnabled());
    const int cashItem = BooksForm->SubjectBox->findText(Qs("現金"), Qt::MatchContains);
    ASSERT_GT(cashItem, 0);
    BooksForm->SubjectBox->setCurrentIndex(cashItem);
    // 前期繰越, three entries with a 月計 after each month, 合計.
    ASSERT_EQ(rows->rowCount(), 8);
    EXPECT_EQ(Cell(rows, 7, 8), "11,200");

    BooksForm->KindBox->setCurrentIndex(int(BooksKind::Trial));
    BooksForm->ToMonth->setCurrentIndex(1); // months 1 and 2
    EXPECT_FALSE(BooksForm->FromMonth->isEnabled());
    const int last = rows->rowCount() - 1;
    EXPECT_EQ(Cell(rows, last, 3), "5,800");
    EXPECT_EQ(Cell(rows, last, 4), "5,800");
}

// 伝票の訂正・削除履歴 from the 帳簿 menu: a slip entered and corrected, then an older one
// corrected; kept to one slip, to a span of slip dates; following the book; saved as PDF through
// the books' painter.
TEST_F(BooksWindowTest, TheHistoryWindowShowsTheRecordFilteredAndPrinted) {
    SlipInput in;
    in.date = "4/1";
    in.summary = sj("売上C");
    in.lines[0] = {sj("現金"), "1,000", sj("売上")};
    const auto yes = [](const std::string&) { return true; };
    TSlip* slip = SaveSlipLines(CurrentBook, nullptr, in, yes);
    in.lines[0].amount = "1,100";
    SaveSlipLines(CurrentBook, slip, in, yes);
    SbjExplr->findChild<QAction*>("SlipHistory1")->trigger();
    ASSERT_TRUE(SlipHistoryForm);
    TBooksTableModel* rows = SlipHistoryForm->Rows;
    ASSERT_EQ(rows->rowCount(), 3); // 入力, 訂正 前, 訂正 後 (the older slips have no entry time)
    EXPECT_EQ(Cell(rows, 1, 1), Qs("訂正"));
    EXPECT_TRUE(Cell(rows, 2, 6).contains("1,100"));
    SlipInput older; // slip 2 of the fixture, corrected: the window hears it
    older.date = "2/3";
    older.summary = sj("電車");
    older.lines[0] = {sj("旅費交通費"), "900", sj("現金")};
    SaveSlipLines(CurrentBook, SlipFolder(CurrentBook)->GetSlip(1), older, yes);
    ASSERT_EQ(rows->rowCount(), 5);
    EXPECT_EQ(Cell(rows, 3, 2), "2");
    SlipHistoryForm->SlipNoEdit->setText("2");
    SlipHistoryForm->ShowBtnClick();
    EXPECT_EQ(rows->rowCount(), 2);
    SlipHistoryForm->SlipNoEdit->clear();
    SlipHistoryForm->FromEdit->setText("4/1");
    SlipHistoryForm->ShowBtnClick();
    EXPECT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(FromSjis(SlipHistoryForm->CurrentPrint().span), Qs("伝票の日付 1998/04/01～"));
    d.AnswerSaveFile(dir.filePath("history"));
    SlipHistoryForm->SavePdf1Click();
    EXPECT_GT(QFile(dir.filePath("history.pdf")).size(), 1000);
}

TEST_F(BooksWindowTest, PrintsAndSavesThePagesAndOpensASlip) {
    OpenBooks(SbjExplr, BooksKind::Journal);
    ScriptedPrinting printing;
    PrintingScope printingScope(printing);
    printing.printPdf = dir.filePath("printed.pdf");
    printing.AnswerPrint(true);
    BooksForm->Print1Click();
    EXPECT_EQ(printing.pageJobs, 1);
    EXPECT_GT(QFile(printing.printPdf).size(), 1000);
    printing.previewPdf = dir.filePath("preview.pdf");
    BooksForm->PrintPreview1Click();
    EXPECT_EQ(printing.previews, 1);
    EXPECT_TRUE(QFile::exists(printing.previewPdf));
    d.AnswerSaveFile(dir.filePath("journal"));
    BooksForm->SavePdf1Click();
    EXPECT_TRUE(QFile::exists(dir.filePath("journal.pdf")));

    // A double click on the second row opens slip 2 in the editor, which shows its number.
    BooksForm->RowsViewDblClick(BooksForm->Rows->index(1, 0));
    ASSERT_TRUE(SlipEdit);
    EXPECT_EQ(SlipEdit->EditedSlip(), SlipFolder(CurrentBook)->GetSlip(1));
    EXPECT_EQ(SlipEdit->SlipNoEdit->text(), "2");
    // The total row has no slip.
    SlipEdit->CloseBtnClick();
    BooksForm->RowsViewDblClick(BooksForm->Rows->index(3, 0));
    EXPECT_EQ(SlipEdit->EditedSlip(), nullptr);
}

TEST_F(BooksWindowTest, SearchFindsByPartnerAndAmountAndFollowsTheBook) {
    SbjExplr->findChild<QAction*>("SlipSearch1")->trigger();
    ASSERT_TRUE(SlipSearchForm);
    SlipSearchForm->PartnerEdit->setText(Qs("ハナ"));
    SlipSearchForm->MinEdit->setText("6,000");
    SlipSearchForm->SearchBtnClick();
    ASSERT_EQ(SlipSearchForm->Results->rowCount(), 1);
    EXPECT_EQ(Cell(SlipSearchForm->Results, 0, 1), "3");
    SlipSearchForm->ResultViewDblClick(SlipSearchForm->Results->index(0, 0));
    ASSERT_TRUE(SlipEdit);
    EXPECT_EQ(SlipEdit->PartnerEdit->text(), Qs("喫茶ハナ"));
    SlipEdit->CloseBtnClick();

    // A new slip of the partner shows at once.
    Post(4, 1, cash, sales, 9000)->SetPartner(sj("喫茶ハナ"));
    AnnounceBookChange(BookChange::Contents);
    EXPECT_EQ(SlipSearchForm->Results->rowCount(), 2);

    // A backwards range is refused with its message, the list left empty.
    SlipSearchForm->MaxEdit->setText("10");
    EXPECT_FALSE(Guarded([&] { SlipSearchForm->SearchBtnClick(); }));
    const std::vector<QString> errors = d.ShownOf(ScriptedDialogs::Kind::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors.back().contains(Qs("金額の下限（6,000）が上限（10）より大きいです")));
}

// The editor's partner field: shown with a called slip, completed from the partners used, stored
// with the slip; Enter goes on to line 1 and the tab order is as before.
TEST_F(BooksWindowTest, TheSlipEditorTakesThePartner) {
    SlipEdit->EditSlip(SlipFolder(CurrentBook)->GetSlip(0));
    QLineEdit* partner = SlipEdit->PartnerEdit;
    EXPECT_EQ(partner->text(), Qs("喫茶ハナ"));
    EXPECT_EQ(partner->focusPolicy(), Qt::ClickFocus);
    partner->setFocus();
    QApplication::processEvents();
    auto* list = qobject_cast<QStringListModel*>(partner->completer()->model());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->stringList(), QStringList{Qs("喫茶ハナ")});
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(partner, &enter);
    EXPECT_EQ(QApplication::focusWidget(), SlipEdit->DebitEdits[0]);

    partner->setText(Qs("ＪＲ東日本"));
    SlipEdit->SaveNewBtnClick();
    EXPECT_EQ(SjisToUtf8(SlipFolder(CurrentBook)->GetSlip(0)->Partner()), "ＪＲ東日本");
    // A partner the book cannot hold is refused, not stored as "?".
    SlipEdit->EditSlip(SlipFolder(CurrentBook)->GetSlip(1));
    SlipEdit->PartnerEdit->setText(QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(Guarded([&] { SlipEdit->SaveSlip(); }));
    EXPECT_EQ(SlipFolder(CurrentBook)->GetSlip(1)->Partner(), "");
}

// Pages break after rowsPerPage rows, at every page start (a ledger subject), and never inside a
// slip that fits on a page.
TEST(BooksPageBreaks, KeepSubjectsAndSlipsTogether) {
    BooksPrint print;
    print.table.rowCount = 10;
    EXPECT_EQ(sheet::BooksPageBreaks(print, 4), (std::vector<size_t>{0, 4, 8}));
    print.pageStarts = {0, 3, 5};
    EXPECT_EQ(sheet::BooksPageBreaks(print, 4), (std::vector<size_t>{0, 3, 5, 9}));
    print.pageStarts.clear();
    // Slips of rows 0-1, 2-4, 5, 6-9.
    print.keepWithPrevious = {false, true, false, true, true, false, false, true, true, true};
    EXPECT_EQ(sheet::BooksPageBreaks(print, 4), (std::vector<size_t>{0, 2, 6}));
    // A slip longer than a page goes on over the next.
    EXPECT_EQ(sheet::BooksPageBreaks(print, 2), (std::vector<size_t>{0, 2, 4, 6, 8}));
    print.table.rowCount = 0;
    EXPECT_EQ(sheet::BooksPageBreaks(print, 4), (std::vector<size_t>{0}));
}

} // namespace
} // namespace zf
