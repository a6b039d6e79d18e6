// The ledger explorer on the default book of a set-up module in a scratch folder, with scripted
// dialogs.
#include "ProgramFixture.h"
#include "explorer/EditForm.h"
#include "explorer/SbjExpFm.h"
#include "guide/Guide.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Printing.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ModalHelpers.h"

#include <functional>

namespace zf {
namespace {

// Follows the explorer window through its life on one book: start, yearly and monthly lists,
// refresh, file commands, change of fiscal year, closing, view options and saved window state. The
// fixture posts two entries before the window is shown, and most expected figures come from those:
// 2,000 yen in January and 5,000 yen in March, 7,000 yen together. Tests script the dialog answers
// first and then trigger an action; they compare the displayed rows, the five status panels and
// the files in the scratch folder. The closing tests tell apart what is written in each case: the
// book, the settings and the window states.
QStringList Texts(std::initializer_list<const char*> utf8) {
    QStringList out;
    for (const char* s : utf8)
        out << Qs(s);
    return out;
}

// A file that cannot be opened gives an empty array, the same as an empty file. A caller that
// compares contents should first assert that the result is not empty.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExplorerTest : public ProgramFixture {
protected:
    TSbjExplr* x = nullptr;
    // These three belong to the book opened in SetUp; once another book is loaded, subjects have
    // to be looked up again.
    TAcntSubject* cash = nullptr;
    TAcntSubject* loan = nullptr;
    TAcntSubject* goodsSales = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        ASSERT_NE(SbjExplr, nullptr);
        x = SbjExplr;
        // Clears the texts that start-up left, so that tests can demand an empty list.
        d.shown.clear();
        TAcntLedger* root = Ledger(CurrentBook);
        cash = FindSubject(root, sj("現金"));
        loan = FindSubject(root, sj("借入金"));
        goodsSales = FindSubject(root, sj("商品の売上"));
        ASSERT_TRUE(cash && loan && goodsSales);
        // Posted before the window is activated, so the first fill already shows both entries. The
        // slips get indexes 0 and 1 in the folder, and the fiscal year test picks up the March
        // slip by its index.
        Post(1, 20, cash, loan, 2000, "借入");
        Post(3, 5, cash, goodsSales, 5000, "売上A");
        x->show();
        x->FormActivate();
    }

    // Each node stores the address of its subject in the user role, so the search compares
    // addresses and not names. A subject the tree does not show gives null.
    QTreeWidgetItem* Node(const TAcntSubject* s) {
        for (QTreeWidgetItemIterator it(x->TreeView1); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).value<void*>() == s)
                return *it;
        return nullptr;
    }
    // Goes through the tree's current item, so the ledger is filled by the window's own reaction
    // to the selection.
    void Select(const TAcntSubject* s) {
        QTreeWidgetItem* node = Node(s);
        ASSERT_NE(node, nullptr);
        x->TreeView1->setCurrentItem(node);
    }

    // Reads the row as the view displays it, all six columns, through the model's display role.
    QStringList Row(int r) {
        QStringList out;
        LedgerListModel* m = x->LedgerModel();
        for (int c = 0; c < 6; ++c)
            out << m->data(m->index(r, c), Qt::DisplayRole).toString();
        return out;
    }
    int RowCount() { return x->LedgerModel()->rowCount(); }
    QStringList Status() {
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << x->StatusText(i);
        return out;
    }
    QString Caption(const QString& tail) { return Qs("Zanflor 総勘定元帳 ") + tail; }
    // A path inside the fixture's temporary folder; the file need not exist.
    QString DataPath(const char* name) { return dir.filePath(name); }
};

TEST_F(ExplorerTest, StartsOnTheRootWithTheTreeFullyExpanded) {
    EXPECT_EQ(x->ShownSubject(), Ledger(CurrentBook));
    QTreeWidgetItem* root = x->TreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), Qs("総勘定元帳"));
    EXPECT_EQ(x->TreeView1->currentItem(), root);
    EXPECT_EQ(root->child(0)->text(0), Qs("資産"));
    EXPECT_TRUE(Node(cash)->parent()->isExpanded());
    // Only the first three panels: the year, the subject and its code.
    EXPECT_EQ(Status().mid(0, 3), Texts({"1998年度", "総勘定元帳", "科目コード：なし"}));
    EXPECT_EQ(x->windowTitle(), Caption(DataPath("Data1.dfm")));
    // The ledger root offers no subject command; a category head only the child creation.
    EXPECT_FALSE(x->MakeChild->isEnabled());
    Select(AssetRoot(Ledger(CurrentBook)));
    EXPECT_TRUE(x->MakeChild->isEnabled());
    EXPECT_FALSE(x->Delete1->isEnabled());
    // isVisibleTo asks whether the panel itself is hidden, whatever the state of the window around
    // it.
    EXPECT_FALSE(x->BtnPanel->isVisibleTo(x));
}

TEST_F(ExplorerTest, RowsByYearThenByMonthWithWrapAround) {
    Select(cash);
    // Five rows: the opening balance, two entries, the change over the year and the closing
    // balance.
    ASSERT_EQ(RowCount(), 5);
    EXPECT_EQ(Row(0), Texts({"集計", "期首残高", "", "", "", "0"}));
    EXPECT_EQ(Row(1), Texts({"01/20", "借入", "借入金", "2,000", "", "2,000"}));
    // The last column is a running balance: 2,000 after January, then 2,000 + 5,000 = 7,000.
    EXPECT_EQ(Row(2), Texts({"03/05", "売上A", "商品の売上", "5,000", "", "7,000"}));
    // The labels of the summary rows differ in their trailing spaces: none, one and two. The
    // comparison is exact, so these spaces matter.
    EXPECT_EQ(Row(3), Texts({"集計 ", "1998年中の増減", "", "7,000", "0", "+7,000"}));
    EXPECT_EQ(Row(4), Texts({"集計  ", "期末残高", "", "", "", "7,000"}));
    EXPECT_EQ(Status(), Texts({"1998年度", "科目：現金", "科目コード：101", "データ数：2",
                               "通年残高：7,000"}));

    x->ShowMonthly1->trigger();
    EXPECT_TRUE(x->ShowMonthly1->isChecked());
    EXPECT_FALSE(x->ShowYear1->isChecked());
    // No month was chosen before, so the monthly view begins with January.
    EXPECT_EQ(x->ShowMonth(), 1);
    EXPECT_TRUE(x->BtnPanel->isVisibleTo(x));
    EXPECT_EQ(x->MonthLabel->text(), Qs("1998/1月分"));
    // Four rows: the opening balance, the January entry, the month's change and the month's end.
    ASSERT_EQ(RowCount(), 4);
    EXPECT_EQ(Row(0), Texts({"集計", "期首残高", "", "", "", "0"}));
    EXPECT_EQ(Row(2), Texts({"集計 ", "1月中の増減", "", "2,000", "0", "+2,000"}));
    // The count covers the whole subject, so it stays at 2 although the month on show has one
    // entry.
    EXPECT_EQ(Status()[3], Qs("データ数：2"));

    x->BitBtn1->click(); // 前月 in January: December of the same year
    EXPECT_EQ(x->ShowMonth(), 12);
    EXPECT_EQ(x->MonthLabel->text(), Qs("1998/12月分"));
    // December has no entries, which leaves three summary rows. It opens with the balance at the
    // end of November, in which both entries are contained.
    EXPECT_EQ(Row(0), Texts({"集計", "11月の月末残高", "", "", "", "7,000"}));
    EXPECT_EQ(RowCount(), 3);

    x->BitBtn2->click(); // 翌月 in December: January
    EXPECT_EQ(x->ShowMonth(), 1);
    // Two steps, from January over February to March.
    x->BitBtn2->click();
    x->BitBtn2->click();
    EXPECT_EQ(x->MonthLabel->text(), Qs("1998/3月分"));
    ASSERT_EQ(RowCount(), 4);
    // March opens with 2,000, the January entry carried through an empty February.
    EXPECT_EQ(Row(0), Texts({"集計", "2月の月末残高", "", "", "", "2,000"}));
    EXPECT_EQ(Row(1), Texts({"03/05", "売上A", "商品の売上", "5,000", "", "7,000"}));
    EXPECT_EQ(Row(3), Texts({"集計  ", "3月の月末残高", "", "", "", "7,000"}));

    x->ShowYear1->trigger();
    EXPECT_TRUE(x->ShowYear1->isChecked());
    EXPECT_FALSE(x->ShowMonthly1->isChecked());
    EXPECT_FALSE(x->BtnPanel->isVisibleTo(x));
    EXPECT_EQ(RowCount(), 5);
    // Going back to the yearly view keeps the chosen month for the next switch.
    EXPECT_EQ(x->ShowMonth(), 3);
}

TEST_F(ExplorerTest, RefreshReselectsTheShownSubjectOrFallsBackToTheRoot) {
    Select(cash);
    // Added to the model behind the window's back and moved to the front; the tree learns of it
    // only through the refresh below.
    auto* added = new TAcntProperty(cash->Owner());
    added->SetSubjectName(sj("新しい科目"));
    added->SetComponentIndex(0);
    x->Update1->trigger();
    // The refresh builds the nodes again but finds the shown subject once more, although its
    // position among its siblings has changed.
    EXPECT_EQ(x->ShownSubject(), cash);
    ASSERT_NE(x->TreeView1->currentItem(), nullptr);
    EXPECT_EQ(x->TreeView1->currentItem()->text(0), Qs("現金"));
    EXPECT_EQ(Node(added)->parent()->indexOfChild(Node(added)), 0);
    EXPECT_EQ(Status()[1], Qs("科目：現金"));

    // A shown subject that goes away is forgotten at once: activation leaves an empty list
    // instead of reading the freed subject; the next refresh shows the root.
    cash->Delete();
    EXPECT_EQ(x->ShownSubject(), nullptr);
    x->FormActivate();
    // Not even summary rows are left, since there is no subject to sum up.
    EXPECT_EQ(RowCount(), 0);
    x->Update1->trigger();
    EXPECT_EQ(x->ShownSubject(), Ledger(CurrentBook));
    EXPECT_EQ(Status()[1], Qs("総勘定元帳"));
}

TEST_F(ExplorerTest, AnotherBookOpensOnItsRoot) {
    Select(cash);
    const QString other = DataPath("other.dfm");
    // Scripted before the trigger, as the file dialog is answered while the command runs.
    d.AnswerSaveFile(other);
    x->Rename2->trigger(); // save as a new file: no question
    ASSERT_TRUE(QFile::exists(other));
    EXPECT_EQ(x->windowTitle(), Caption(other));
    // The dialog started from the name the book had before this save.
    EXPECT_EQ(d.fileDialogs.back().fileName, DataPath("Data1.dfm"));
    EXPECT_EQ(d.fileDialogs.back().filter, Qs("Zanflorデータファイル|*.dfm|すべてのファイル|*.*"));
    EXPECT_EQ(d.fileDialogs.back().defaultExt, ".dfm");
    EXPECT_TRUE(d.shown.empty());

    d.AnswerOpenFile(other);
    x->Open1->trigger();
    // After the save the book goes by its new name, and the next dialog starts from that.
    EXPECT_EQ(d.fileDialogs.back().fileName, other);
    // The book that was read back starts on its root; the earlier selection of 現金 is not carried
    // over.
    EXPECT_EQ(x->ShownSubject(), Ledger(CurrentBook));
    EXPECT_EQ(x->TreeView1->currentItem(), x->TreeView1->topLevelItem(0));
    EXPECT_EQ(Status()[1], Qs("総勘定元帳"));
    EXPECT_EQ(x->windowTitle(), Caption(other));
    // The book read back holds the entries.
    Select(FindSubject(Ledger(CurrentBook), sj("現金")));
    // The subject was looked up by name just above, because cash still points into the book that
    // was replaced.
    EXPECT_EQ(Status()[4], Qs("通年残高：7,000"));
}

TEST_F(ExplorerTest, SaveAsAsksBeforeOverwritingAnExistingFile) {
    const QString path = DataPath("book.dfm");
    d.AnswerSaveFile(path);
    x->Rename2->trigger();
    const QByteArray first = ReadFile(path);
    ASSERT_FALSE(first.isEmpty());
    // Makes the book in memory differ from the file, so that comparing the bytes shows whether the
    // file was written again.
    CurrentBook->SetYear(2001);

    // The answers are used in the order of the questions: first the file name, then the question
    // about overwriting, answered here with its default.
    d.AnswerSaveFile(path).AnswerConfirmDefault(); // Enter keeps the file
    x->Rename2->trigger();
    EXPECT_EQ(d.shown.back(), path + Qs(" は既に存在します．上書きしますか？"));
    EXPECT_EQ(d.confirmButtons.back(), ConfirmButtons::OkCancel);
    EXPECT_EQ(d.confirmDefaults.back(), DialogResult::Cancel);
    EXPECT_EQ(ReadFile(path), first);

    d.AnswerSaveFile(path).AnswerConfirm(DialogResult::Ok);
    x->Rename2->trigger();
    EXPECT_NE(ReadFile(path), first);
    // After the overwrite the program holds the book file with exclusive access.
    EXPECT_EQ(SetupModule->BookBinding(), BookFile::Access::Exclusive);
}

TEST_F(ExplorerTest, NewBookCaptionLastsUntilTheNextActivation) {
    Select(cash);
    // An empty answer stands for a cancelled dialog; book and caption stay as they were.
    d.AnswerNewBook(std::nullopt);
    x->New1->trigger(); // cancelled: nothing new
    EXPECT_EQ(x->windowTitle(), Caption(DataPath("Data1.dfm")));
    d.AnswerNewBookDefault();
    x->New1->trigger();
    EXPECT_EQ(x->windowTitle(), Caption(Qs("新規作成")));
    EXPECT_EQ(x->ShownSubject(), Ledger(CurrentBook));
    // The posted entries are gone with the old book, so the year's balance is zero.
    EXPECT_EQ(Status()[4], Qs("通年残高：0"));
    x->FormActivate();
    EXPECT_EQ(x->windowTitle(), Caption(DataPath("Data1.dfm")));
}

TEST_F(ExplorerTest, FiscalYearChangeRedatesSlipsAndRefusesWhatCannotMove) {
    Select(cash);
    // The second slip posted by SetUp, dated March 5.
    TSlip* march = SlipFolder(CurrentBook)->GetSlip(1);
    // Types the year key by key into the dialog and confirms with Return, as a user would.
    auto enter = [&](const char* text) {
        WhenModal<TEditForm>([text](TEditForm* e) {
            EXPECT_EQ(e->windowTitle(), Qs("会計年度の設定(西暦)"));
            // The editor opens with the current year, so without clearing it the typed digits
            // would be mixed with the old ones.
            e->Edit1->clear();
            QTest::keyClicks(e->Edit1, text);
            QTest::keyClick(e->Edit1, Qt::Key_Return);
        });
        x->YearEdit1->trigger();
    };

    // Leaving with Escape changes nothing and shows no message.
    WhenModal<TEditForm>([](TEditForm* e) {
        EXPECT_EQ(e->Edit1->text(), "1998");
        QTest::keyClick(e->Edit1, Qt::Key_Escape);
    });
    x->YearEdit1->trigger();
    EXPECT_TRUE(d.shown.empty());

    enter("1999");
    EXPECT_EQ(CurrentBook->Year(), 1999);
    // Month and day are kept, and only the year of the slip moves.
    EXPECT_EQ(march->Date(), EncodeDate(1999, 3, 5));
    EXPECT_EQ(d.shown.back(), Qs("データの年度を1999年に変更しました"));
    EXPECT_EQ(Status()[0], Qs("1999年度"));
    EXPECT_EQ(Row(1)[0], "01/20");
    EXPECT_EQ(Row(2)[0], "03/05");

    // 2000 is a leap year, so the next line can post an entry on February 29, which 2001 does not
    // have.
    enter("2000");
    Post(2, 29, cash, loan, 100, "閏日");
    struct Refusal {
        const char* text;
        const char* error;
    } refusals[] = {
        {"19x9", "'19x9' は有効な整数値ではありません"},
        {"0", "会計年度は1から9999までの西暦で指定して下さい"},
        {"10000", "会計年度は1から9999までの西暦で指定して下さい"},
        {"2001", "2月29日付けの伝票(伝票番号3)があるため，2001年には変更できません"},
    };
    // 0 and 10000 lie just outside the permitted range of 1 to 9999. The message for 2001 names
    // slip number 3, the one posted on the leap day.
    for (const Refusal& r : refusals) {
        d.shown.clear();
        enter(r.text);
        EXPECT_EQ(d.shown, std::vector<QString>{Qs(r.error)});
        EXPECT_EQ(d.log.back().kind, ScriptedDialogs::Kind::Error);
        EXPECT_EQ(CurrentBook->Year(), 2000) << r.text;
        // The March slip could have moved to 2001. It keeps its date, so a refusal leaves no slips
        // half changed.
        EXPECT_EQ(march->Date(), EncodeDate(2000, 3, 5)) << r.text;
        // Index 2 is the leap-day slip although it is dated before March: the folder counts in the
        // order of posting here.
        EXPECT_EQ(SlipFolder(CurrentBook)->GetSlip(2)->Date(), EncodeDate(2000, 2, 29));
    }
}

TEST_F(ExplorerTest, CloseQuestionCancelKeepsEverything) {
    d.AnswerConfirm(DialogResult::Cancel);
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(x->close());
    EXPECT_EQ(d.shown.back(), Qs("データを保存しますか？"));
    EXPECT_EQ(d.confirmButtons.back(), ConfirmButtons::YesNoCancel);
    // Saving is the safe answer: what it could replace asks again with a safe default.
    EXPECT_EQ(d.confirmDefaults.back(), DialogResult::Yes);
    EXPECT_TRUE(x->isVisible());
    EXPECT_GT(x->TreeView1->topLevelItemCount(), 0);
    // A cancelled close writes neither the settings nor the window states.
    EXPECT_FALSE(QFile::exists(DataPath("Zanflorini.dfi")));
    EXPECT_FALSE(QFile::exists(DataPath("ZanflorFm.df1")));
}

TEST_F(ExplorerTest, CloseQuestionNoWritesSettingsAndStatesButNotTheBook) {
    x->ShowMonthly1->trigger();
    // Moves on from January to March, the month that the second start has to restore.
    x->BitBtn2->click();
    x->BitBtn2->click();
    d.AnswerConfirm(DialogResult::No);
    EXPECT_TRUE(x->close());
    // The tree is emptied as part of closing.
    EXPECT_EQ(x->TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(QFile::exists(DataPath("Zanflorini.dfi")));
    EXPECT_TRUE(QFile::exists(DataPath("ZanflorFm.df1")));
    // Answering No drops only the book; the two files with settings and window states were written
    // all the same.
    EXPECT_FALSE(QFile::exists(DataPath("Data1.dfm")));

    // The next start shows the explorer as it was left: monthly, in March.
    SetupModule->Free();
    // Both answers have to be ready beforehand, since the new start asks while it runs.
    d.AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
    // Uses the same folder, so the new module finds the files that the close above wrote.
    SetupModule = new TSetupModule(dir.path().toStdString(), ApplicationWindows());
    SetupModule->SetUp1Create();
    // The global is read again, because x still points at the window of the first start.
    x = SbjExplr;
    x->FormActivate();
    EXPECT_TRUE(x->Monthly());
    EXPECT_EQ(x->ShowMonth(), 3);
    EXPECT_TRUE(x->BtnPanel->isVisibleTo(x));
    EXPECT_EQ(x->MonthLabel->text(), Qs("1998/3月分"));
}

TEST_F(ExplorerTest, CloseQuestionYesClosesEvenWhenTheSaveDialogIsCancelled) {
    d.AnswerConfirm(DialogResult::Yes).AnswerSaveFile(std::nullopt);
    // A cancelled save dialog after Yes does not hold up the close, unlike Cancel on the question
    // itself.
    EXPECT_TRUE(x->close());
    EXPECT_TRUE(QFile::exists(DataPath("ZanflorFm.df1")));
}

TEST_F(ExplorerTest, CloseQuestionYesWithAFailingSaveKeepsTheProgramRunning) {
    // The folder in this path does not exist, so the save fails after the name was given. That
    // keeps the window open, in contrast to a cancelled dialog.
    d.AnswerConfirm(DialogResult::Yes).AnswerSaveFile(DataPath("missing/folder/book.dfm"));
    EXPECT_FALSE(x->close());
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    EXPECT_TRUE(x->isVisible());
    // The settings and states are left unwritten too, as the program goes on running.
    EXPECT_FALSE(QFile::exists(DataPath("Zanflorini.dfi")));
    EXPECT_FALSE(QFile::exists(DataPath("ZanflorFm.df1")));
}

TEST_F(ExplorerTest, SaveAndExitStaysWhenTheSaveDialogIsCancelledAndExitAsksNothing) {
    d.AnswerSaveFile(std::nullopt);
    x->Close1->trigger();
    // With this command a cancelled save means staying, unlike the Yes answer to the close
    // question.
    EXPECT_TRUE(x->isVisible());
    EXPECT_FALSE(QFile::exists(DataPath("Zanflorini.dfi")));

    // Leaves without a question and without saving: the settings and states are written, but the
    // book file is not.
    x->Exit1->trigger();
    EXPECT_FALSE(x->isVisible());
    EXPECT_TRUE(d.shown.empty());
    EXPECT_TRUE(QFile::exists(DataPath("Zanflorini.dfi")));
    EXPECT_TRUE(QFile::exists(DataPath("ZanflorFm.df1")));
    EXPECT_FALSE(QFile::exists(DataPath("Data1.dfm")));
}

// Through the event loop, as the program runs: quit() closes every window first, and that close
// must ask nothing more (an unscripted question fails the test).
void EndThroughTheLoop(TSbjExplr* x, QAction* command) {
    // A timer of zero length fires once the loop is running, so the command acts from inside
    // exec().
    QTimer::singleShot(0, command, &QAction::trigger);
    // Ends the loop with code 1 after 20 seconds, so a program that does not quit fails the test
    // instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(20000);
    // A normal quit returns 0; the guard's exit returns 1.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(x->isVisible());
}

TEST_F(ExplorerTest, ExitEndsTheLoopWithoutAQuestion) {
    EndThroughTheLoop(x, x->Exit1);
    EXPECT_TRUE(d.shown.empty());
}

TEST_F(ExplorerTest, SaveAndExitEndsTheLoopAfterItsSaveWithoutAQuestion) {
    d.AnswerSaveFile(DataPath("Saved.dfm"));
    EndThroughTheLoop(x, x->Close1);
    EXPECT_TRUE(d.shown.empty());
    // File dialogs add no text to shown, so the one save is counted by its kind.
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::SaveFile).size(), 1u);
    EXPECT_TRUE(QFile::exists(DataPath("Saved.dfm")));
}

TEST_F(ExplorerTest, ViewOptions) {
    // The grid lines are on at first, and the command toggles them.
    EXPECT_TRUE(x->ListView1->showGrid());
    x->ShowViewLine->trigger();
    EXPECT_FALSE(x->ListView1->showGrid());

    EXPECT_TRUE(x->TreeView1->toolTip().isEmpty());
    x->ShowHint1->trigger();
    EXPECT_EQ(x->TreeView1->toolTip(), Qs("右クリックでメニュー"));
    EXPECT_EQ(x->ListView1->toolTip(), Qs("ダブルクリック又は右クリックして編集"));
    x->ShowHint1->trigger();
    EXPECT_TRUE(x->ListView1->toolTip().isEmpty());

    QFont chosen = x->font();
    chosen.setPixelSize(21);
    // Two answers for two uses of the command: the first sets 21 pixels, the second is a cancelled
    // dialog that has to leave those 21 pixels alone.
    d.AnswerFont(chosen).AnswerFont(std::nullopt);
    x->FontChg1->trigger();
    EXPECT_EQ(x->font().pixelSize(), 21);
    // The tree takes over the window's font.
    EXPECT_EQ(x->TreeView1->font().pixelSize(), 21);
    x->FontChg1->trigger();
    EXPECT_EQ(x->font().pixelSize(), 21);

    // The items of later commands exist with their captions.
    EXPECT_EQ(x->N10->text(), Qs("次年度への繰越作業..."));
    d.AnswerSaveFile(std::nullopt);
    x->N10->trigger(); // its file dialog cancelled: nothing more
    ScriptedPrinting printing;
    // Replaces the printing service until the end of the test, so previews and dialogs are only
    // counted.
    PrintingScope printingScope(printing);
    x->PrintPreview1->trigger(); // Qt's preview, which needs no printer
    EXPECT_EQ(printing.previews, 1);
    EXPECT_TRUE(d.shown.empty());
    // Without a printer the page set-up says so, and 印刷 offers a PDF of the window.
    printing.hasPrinter = false;
    x->PrintSetup1->trigger();
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message).back(), Qs("プリンタが見つかりません"));
    // Yes accepts the offer of a PDF. The name is given without an extension, and the file appears
    // as ledger.pdf.
    d.AnswerConfirm(DialogResult::Yes).AnswerSaveFile(dir.filePath("ledger"));
    x->Print1->trigger();
    EXPECT_TRUE(QFileInfo(dir.filePath("ledger.pdf")).size() > 0);
    // With no printer neither the print dialog nor the set-up dialog may open.
    EXPECT_EQ(printing.printDialogs + printing.setupDialogs, 0);
}

TEST_F(ExplorerTest, StatusPanelsShowWholeFiguresOrMarkTheirCut) {
    // The amount goes to the credit side of cash: 7,000 - 1,727,340,781 = -1,727,333,781, a figure
    // long enough to test the panel's width.
    Post(5, 1, loan, cash, 1'727'340'781, "返済"); // 現金 ends at -1,727,333,781
    Select(cash);
    // Lays the bar out at once; otherwise the panel would get its new width only in a later pass
    // of the event loop.
    x->StatusBar1->layout()->activate();
    TStatusPanel* balance = x->StatusPanels[4];
    EXPECT_EQ(x->StatusText(4), Qs("通年残高：-1,727,333,781"));
    EXPECT_EQ(balance->ShownText().toStdString(), x->StatusText(4).toStdString());
    EXPECT_GE(balance->width(), 120);

    // Squeezed below its text, the figure carries the mark of its cut.
    balance->resize(120, balance->height());
    const QString shown = balance->ShownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its ellipsis the shown text has to be the beginning of the full one, so digits are
    // cut at the end and not altered.
    EXPECT_TRUE(x->StatusText(4).startsWith(shown.chopped(1)));
}

TEST_F(ExplorerTest, LedgerListStartsAtItsTopForANewSubjectOrMonth) {
    // The days run from 1 to 28 and start over: i = 27 gives day 28 and i = 28 gives day 1. Every
    // date is therefore valid in February too.
    for (int i = 0; i < 40; ++i) {
        Post(1, 1 + i % 28, cash, loan, 10, "一月");
        Post(2, 1 + i % 28, cash, loan, 10, "二月");
    }
    // A fixed size, small enough that the 40 entries of a month overflow the list.
    x->resize(980, 600);
    QScrollBar* bar = x->ListView1->verticalScrollBar();
    // Lets the view finish its layout before the range is read. The check for a range above zero
    // matters, because a list that cannot scroll would stand at 0 anyway and prove nothing.
    auto scrollToBottom = [&] {
        QApplication::processEvents();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
    };
    Select(cash);
    scrollToBottom();
    Select(loan);
    EXPECT_EQ(bar->value(), 0);
    scrollToBottom();
    const int bottom = bar->value();
    // Filled directly, with neither subject nor month changed, so the scroll position has to
    // survive.
    x->FillLedger(); // a refresh of the same ledger keeps its place
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bottom);

    x->ShowMonthly1->trigger(); // January
    EXPECT_EQ(bar->value(), 0);
    scrollToBottom();
    x->BitBtn2->click(); // February
    EXPECT_EQ(bar->value(), 0);
    scrollToBottom();
    // Back to January: going to a previous month also starts at the top.
    x->BitBtn1->click();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ExplorerTest, TabLeavesTheLedgerList) {
    Select(cash);
    // Focus is only reported for the active window, so the window is activated before the list
    // takes the focus.
    x->activateWindow();
    QApplication::setActiveWindow(x);
    x->ListView1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), x->ListView1);
    const QModelIndex before = x->ListView1->currentIndex();
    QTest::keyClick(x->ListView1, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), x->ListView1);
    // By default a table view uses Tab to step through its cells. Here the key has to move the
    // focus on and leave the current cell as it was.
    EXPECT_EQ(x->ListView1->currentIndex(), before);
}

TEST_F(ExplorerTest, FontDialogStartsFromTheWindowsFont) {
    const QFont design = x->font();
    // The design font is set in pixels, for which QFont reports no point size. QFontInfo describes
    // the font in use and gives a figure to compare with the dialog's.
    const QFontInfo used(design);
    QtDialogs real;
    // Puts the real Qt dialogs in place of the scripted ones for this test, so that an actual
    // QFontDialog opens.
    DialogsScope realScope{real};
    QFont start;
    // Notes the font the dialog starts with and accepts it without a change.
    WhenModal<QFontDialog>([&](QFontDialog* dialog) {
        start = dialog->currentFont();
        dialog->accept();
    });
    x->FontChg1->trigger();
    EXPECT_EQ(start.family(), used.family());
    EXPECT_EQ(start.pointSize(), used.pointSize());
    // OK without a change keeps the design font, as the window state then records.
    EXPECT_EQ(x->font().family(), design.family());
    // The size is still held in pixels; taking over the dialog's font as it is would have turned
    // it into points.
    EXPECT_EQ(x->font().pixelSize(), 15);
    const ObjectRecord state = x->StateRecord();
    const Value* height = FormState::FindProp(state, "Font.Height");
    ASSERT_NE(height, nullptr);
    // The recorded state holds the same 15, so saving and loading does not shift the size.
    EXPECT_EQ(ValueAsInteger(*height), std::optional<int32_t>(15));
}

TEST_F(ExplorerTest, WindowStateKeepsModeMonthChecksAndColumns) {
    // Each of these steps departs from the default state, so a setting that was not restored would
    // show.
    x->ShowMonthly1->trigger();
    x->BitBtn2->click();
    x->BitBtn2->click();
    x->ShowHint1->trigger();
    x->ShowViewLine->trigger();
    x->ListView1->horizontalHeader()->resizeSection(1, 240);
    const ObjectRecord state = x->StateRecord();

    // A second window takes the record directly, with no file in between. It has no use of the
    // first window's settings except through the record.
    TSbjExplr restored;
    restored.LoadState(state);
    EXPECT_TRUE(restored.Monthly());
    EXPECT_FALSE(restored.ShowYear1->isChecked());
    EXPECT_EQ(restored.ShowMonth(), 3);
    // The month buttons have to come back together with the monthly mode.
    EXPECT_TRUE(restored.BtnPanel->isVisibleTo(&restored));
    EXPECT_FALSE(restored.ListView1->showGrid());
    EXPECT_EQ(restored.TreeView1->toolTip(), Qs("右クリックでメニュー"));
    EXPECT_EQ(restored.ListView1->horizontalHeader()->sectionSize(1), 240);
}

// Start-up fills the explorer before its first show; the first activation then refills nothing,
// unless another window had the focus in between (it may have changed the book).
TEST_F(ExplorerTest, PreparedForTheFirstShowTheFirstActivationOnlySetsTheCaption) {
    // Emptied, so that the later check proves the caption was set again and not left over.
    x->setWindowTitle(QString());
    x->PrepareFirstShow();
    EXPECT_EQ(x->windowTitle(), Qs("Zanflor 総勘定元帳 ") + SetupModule->DumDataFile());
    EXPECT_EQ(x->ShownSubject(), Ledger(CurrentBook));
    EXPECT_GT(x->LedgerModel()->rowCount(), 2);
    // Counts model resets, one for each refill. Created after the preparation, so the fill done
    // there is not counted.
    QSignalSpy refills(x->LedgerModel(), &QAbstractItemModel::modelReset);
    x->setWindowTitle(QString());
    x->FormActivate();
    EXPECT_EQ(refills.count(), 0);
    EXPECT_EQ(x->windowTitle(), Qs("Zanflor 総勘定元帳 ") + SetupModule->DumDataFile());
    // The preparation spares one activation only; the next one refills as usual.
    x->FormActivate();
    EXPECT_EQ(refills.count(), 1);

    // Prepares the window again, this time with another window taking the focus before the
    // activation.
    x->PrepareFirstShow();
    refills.clear();
    QWidget other;
    other.show();
    other.activateWindow();
    // Window activation arrives through the event loop, so the test waits until it has really
    // happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    x->FormActivate();
    EXPECT_EQ(refills.count(), 1);
}

// ヘルプ → 使い方 shows the guide's pages compiled into the program, and its links lead on.
TEST_F(ExplorerTest, TheGuideOpensFromTheHelpMenu) {
    x->Guide1->trigger();
    TGuideForm* guide = nullptr;
    // The test holds no pointer to the guide, so it is searched for among the top-level windows;
    // only a visible one counts.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<TGuideForm*>(w); g && g->isVisible())
            guide = g;
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->Browser->toPlainText().contains(Qs("Zanflor の使い方")));
    for (const char* page : {"start.html", "year.html", "keys.html", "vat.html", "import.html",
                             "etax.html", "records.html"}) {
        // Loads each page from the program's resources. A missing page would lack the link back to
        // the contents and fail under its own name.
        guide->Browser->setSource(QUrl(QString("qrc:/docs/") + page));
        EXPECT_TRUE(guide->Browser->toPlainText().contains(Qs("目次へ"))) << page;
    }
    // Besides loading, one page is checked for a phrase from its own text.
    guide->Browser->setSource(QUrl("qrc:/docs/year.html"));
    EXPECT_TRUE(guide->Browser->toPlainText().contains(Qs("商品（製品）の借方")));
    guide->close();
}

} // namespace
} // namespace zf
