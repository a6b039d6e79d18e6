// The statement import dialog on the default book, with scripted dialogs.
#include "entry/ImportDlg.h"
#include "ProgramFixture.h"
#include "Setups.h"
#include "import/ImportRules.h"
#include "toolkit/Text.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace zf {
namespace {

// Drives the statement import dialog through its widgets and click handlers, on the fixture's
// default book and a statement file in the scratch folder. Each test writes that file before it
// builds a TImportDlg on its path, then checks the rows table, the labels, the slips and rules of
// CurrentBook, and what the scripted dialogs recorded in d. The book outlives a dialog, so slips
// and rules put in beforehand decide how the rows are classified, and a second dialog sees what
// the first one stored.
class ImportDlgTest : public ProgramFixture {
protected:
    QString file;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        // Drops whatever starting the book showed, so that the counts and back() in the tests
        // refer to the import dialog alone.
        d.shown.clear();
        file = dir.filePath("statement.csv");
    }
    // The text goes out byte for byte, and f closes at the end of the scope, so the file is
    // complete before a dialog opens it.
    void Write(const std::string& utf8) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8.data(), qint64(utf8.size()));
    }
    // The dates take the book's year so that the rows belong to it. The balances follow from row
    // to row: 50000 - 540 = 49460, - 3000 = 46460, - 540 = 45920. The quoted "50,000" has a comma
    // inside a field, and the second and fourth rows differ only in date and balance.
    std::string Csv() const {
        const std::string y = std::to_string(CurrentBook->Year());
        return "日付,摘要,お引出し,お預入れ,差引残高\n" + y + "/04/01,ｶ)ｻﾝﾌﾟﾙ,,\"50,000\",50000\n" +
               y + "/04/02,ｺﾝﾋﾞﾆ ﾐﾅﾐ,540,,49460\n" + y + "/04/03,ﾃﾞﾝﾜ,3000,,46460\n" + y +
               "/04/04,ｺﾝﾋﾞﾆ ﾐﾅﾐ,540,,45920\n";
    }
    TAcntSubject* S(const char* name) { return FindSubject(Ledger(CurrentBook), sj(name)); }
    int Slips() { return SlipFolder(CurrentBook)->SlipCount(); }
    QString Cell(const TImportDlg& w, int row, int col) {
        return w.RowsView->model()->index(row, col).data().toString();
    }
};

TEST_F(ImportDlgTest, ChooseARowMakeItARuleStoreAndUndo) {
    // The rule is written in full-width サンプル while the statement has half-width ｻﾝﾌﾟﾙ, so row 0
    // gets its subject only if the match ignores the width.
    SetBookRules(CurrentBook, {{sj("サンプル"), sj("売上"), "", ""}});
    // The telephone row was typed by hand already.
    Post(4, 3, S("通信費"), S("普通預金"), 3000);
    Write(Csv());
    TImportDlg w(CurrentBook, file);
    EXPECT_EQ(w.AccountCombo->currentText(), Qs("普通預金"));
    EXPECT_EQ(w.EncodingCombo->currentText(), Qs("UTF-8"));
    // Column numbers count from 1 and come from the header line: お引出し is the third heading, hence
    // out=3.
    EXPECT_EQ(w.ColumnsEdit->text(), "date=1,text=2,out=3,in=4,balance=5");
    ASSERT_EQ(w.RowsView->model()->rowCount(), 4);
    using M = TImportRowsModel;
    EXPECT_EQ(Cell(w, 0, M::SubjectCol), Qs("売上"));
    EXPECT_EQ(Cell(w, 0, M::StateCol), Qs("新規"));
    EXPECT_EQ(Cell(w, 1, M::StateCol), Qs("科目なし"));
    EXPECT_EQ(Cell(w, 2, M::StateCol), Qs("重複"));
    // A withdrawal is shown as a negative amount, although the file has it unsigned in its own
    // column.
    EXPECT_EQ(Cell(w, 2, M::AmountCol), Qs("-3,000"));
    // The first row without a subject is the one shown for choosing.
    EXPECT_EQ(w.CurrentRow(), 1);
    EXPECT_EQ(w.SummaryEdit->text(), Qs("ｺﾝﾋﾞﾆ ﾐﾅﾐ"));

    w.SubjectEdit->setText(Qs("消耗品費"));
    w.SummaryEdit->setText(Qs("コンビニ"));
    // Only the current row is set: row 3 has the same description but stays without a subject
    // until the rule is made.
    w.SetRowBtnClick();
    EXPECT_EQ(Cell(w, 1, M::StateCol), Qs("新規"));
    EXPECT_EQ(Cell(w, 3, M::StateCol), Qs("科目なし"));
    w.MakeRuleBtnClick();
    // The rule takes the other row of the same description, and the book keeps it.
    EXPECT_EQ(Cell(w, 3, M::SubjectCol), Qs("消耗品費"));
    EXPECT_EQ(Cell(w, 3, M::SummaryCol), Qs("コンビニ"));
    ASSERT_EQ(BookRules(CurrentBook).size(), 2u);
    // The new rule goes after the existing one, so サンプル stays at index 0.
    EXPECT_EQ(BookRules(CurrentBook)[1].subject, sj("消耗品費"));
    EXPECT_EQ(w.CountsLabel->text(), Qs("新規 3 件　重複 1 件　科目なし 0 件　読めない行 0 件"));
    EXPECT_TRUE(w.BalanceLabel->text().endsWith(Qs("一致しています")))
        << w.BalanceLabel->text().toStdString();

    w.ImportBtnClick();
    // Three imported slips and the one posted by hand.
    EXPECT_EQ(Slips(), 4);
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message).back(),
              Qs("3 件を伝票にしました（取り込み 1）"));
    // The rows are compared with the book again after storing, so the three new slips turn their
    // own rows into duplicates beside row 2.
    EXPECT_EQ(w.Preview().Count(RowState::Duplicate), 4);

    // 元に戻す after one of the slips was changed: asked, the changed one named and kept.
    SlipFolder(CurrentBook)->GetSlip(1)->SetSummary(sj("直した"));
    // The answer is queued first because the click asks its question before it returns.
    d.AnswerConfirm(DialogResult::Yes);
    w.UndoBtnClick();
    // Of the four slips, two imported ones go; the hand-posted one and the changed one remain.
    EXPECT_EQ(Slips(), 2);
    const auto confirms = d.ShownOf(ScriptedDialogs::Kind::Confirm);
    ASSERT_FALSE(confirms.empty());
    EXPECT_EQ(confirms.back(),
              Qs("取り込み 1 の伝票 2 件を削除します（取り込んだ後に変更された伝票 "
                 "2 は残します）．よろしいですか？"));
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message).back(),
              Qs("2 件の伝票を削除しました．伝票 2 は残しました"));
}

TEST_F(ImportDlgTest, EditInTheTableAndStoreADuplicate) {
    Post(4, 3, S("通信費"), S("普通預金"), 3000);
    Write(Csv());
    TImportDlg w(CurrentBook, file);
    QAbstractItemModel* m = w.RowsView->model();
    using M = TImportRowsModel;
    // No rule exists here, so typing a subject into the cell is what turns row 0 from 科目なし into
    // 新規.
    EXPECT_TRUE(m->setData(m->index(0, M::SubjectCol), Qs("売上"), Qt::EditRole));
    EXPECT_EQ(Cell(w, 0, M::StateCol), Qs("新規"));
    EXPECT_TRUE(m->flags(m->index(2, M::StateCol)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(m->setData(m->index(2, M::SubjectCol), Qs("通信費"), Qt::EditRole));
    // The tick on the state cell overrides the duplicate mark, and the changed state text shows
    // it.
    EXPECT_TRUE(m->setData(m->index(2, M::StateCol), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(Cell(w, 2, M::StateCol), Qs("重複・取り込む"));
    w.ImportBtnClick();
    EXPECT_EQ(Slips(), 3); // rows 1 and 3; 2 and 4 have no subject
}

TEST_F(ImportDlgTest, AFileThatIsNoStatementIsSaid) {
    Write("ただの文章\n");
    TImportDlg w(CurrentBook, file);
    EXPECT_EQ(w.RowsView->model()->rowCount(), 0);
    ASSERT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
    // Both records are emptied so that back() can only be the message of the next click.
    d.shown.clear();
    d.log.clear();
    w.ImportBtnClick();
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message).back(), Qs("取り込む行がありません"));
    d.shown.clear();
    d.log.clear();
    w.UndoBtnClick();
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message).back(),
              Qs("元に戻せる取り込みはありません"));
}

TEST_F(ImportDlgTest, ColumnsChosenAreRememberedForTheAccount) {
    const std::string y = std::to_string(CurrentBook->Year());
    // Tab-separated, without a header, and with one signed amount column instead of separate
    // columns for money in and out.
    Write(y + "/05/01\tｶ)ｻﾝﾌﾟﾙ\t1200\n" + y + "/05/02\tｶ)ｻﾝﾌﾟﾙ\t-300\n");
    SetBookRules(CurrentBook, {{sj("サンプル"), sj("売上"), "", ""}});
    {
        TImportDlg w(CurrentBook, file); // no header: said, and the columns are asked for
        ASSERT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error).size(), 1u);
        w.ColumnsEdit->setText("date=1,text=2,amount=3");
        // setText does not emit textEdited, so the signal is sent by hand to stand for the user's
        // typing.
        emit w.ColumnsEdit->textEdited(w.ColumnsEdit->text());
        w.ReadBtnClick();
        ASSERT_EQ(w.Preview().Count(RowState::New), 2);
        w.ImportBtnClick();
    }
    // One line for each account: its name, a tab, the columns text and a newline.
    EXPECT_EQ(SetupModule->ImportColumns(), sj("普通預金") + "\tdate=1,text=2,amount=3\n");
    d.shown.clear();
    d.log.clear();
    TImportDlg again(CurrentBook, file);
    // The same headerless file now reads without an error because the remembered columns apply,
    // and both rows are duplicates of the slips just imported.
    EXPECT_TRUE(d.ShownOf(ScriptedDialogs::Kind::Error).empty());
    EXPECT_EQ(again.Preview().Count(RowState::Duplicate), 2);
}

TEST_F(ImportDlgTest, RulesEditedAsText) {
    Write(Csv());
    TImportDlg w(CurrentBook, file);
    using M = TImportRowsModel;
    EXPECT_EQ(Cell(w, 0, M::StateCol), Qs("科目なし"));
    // A line holds the text to find, the subject and an optional summary, separated by tabs. The
    // new rules act on the rows already loaded.
    w.SetRulesText(Qs("コンビニ\t消耗品費\nサンプル\t売上\t入金\n"));
    EXPECT_EQ(Cell(w, 0, M::SubjectCol), Qs("売上"));
    EXPECT_EQ(Cell(w, 0, M::SummaryCol), Qs("入金"));
    EXPECT_EQ(Cell(w, 1, M::SubjectCol), Qs("消耗品費"));
    ASSERT_EQ(BookRules(CurrentBook).size(), 2u);
    // Refused as a whole: the rules stay as they were.
    EXPECT_THROW(w.SetRulesText(Qs("コンビニ\n")), EImportRulesError);
    // This line is well formed, but the book has no such subject.
    EXPECT_THROW(w.SetRulesText(Qs("コンビニ\tない科目\n")), Exception);
    EXPECT_EQ(BookRules(CurrentBook).size(), 2u);
    // No rules at all: the book keeps none.
    w.SetRulesText("");
    EXPECT_TRUE(CurrentBook->ImportRules().empty());
    // A subject that came from a rule leaves the row again once the rule is gone.
    EXPECT_EQ(Cell(w, 0, M::StateCol), Qs("科目なし"));
}

} // namespace
} // namespace zf
