// The slip editor on the default book of a set-up module in a scratch folder: keys, modes,
// drops and the explorer's refresh, with scripted dialogs.
#include "ProgramFixture.h"
#include "edit/SlipLines.h"
#include "entry/SlpEdtFm.h"
#include "explorer/SbjExpFm.h"
#include "model/AcntCls.h"
#include "model/Costs.h"
#include "platform/Sjis.h"
#include "toolkit/Dialogs.h"
#include "toolkit/DragPayload.h"
#include "toolkit/SubjectCompleter.h"
#include "toolkit/Text.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "../LongSlip.h"

#include <memory>

namespace zf {
namespace {

// Drives the program's own slip editor through key, mouse and drop events. The dialogs are
// answered in advance through d, which also records what was shown. Names are written as UTF-8
// here and turned to Shift-JIS for the model by S.
class SlipEditTest : public ProgramFixture {
protected:
    TSlipEdit* w = nullptr;

    // An ASSERT inside the base SetUp only leaves that function, so the wrapper is needed to stop
    // here as well. The records are cleared last, so that dialogs from the start of the program do
    // not count in a test.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        ASSERT_NE(SlipEdit, nullptr);
        w = SlipEdit;
        d.shown.clear();
        d.log.clear();
    }

    TAcntSubject* S(const char* name) { return FindSubject(Ledger(CurrentBook), sj(name)); }
    TSlipFolder* Folder() { return SlipFolder(CurrentBook); }
    // The date is fixed at March 5, which the editor shows as "3/5".
    TSlip* Post(const char* debit, const char* credit, int64_t yen, const char* summary = "") {
        return ProgramFixture::Post(3, 5, S(debit), S(credit), yen, summary);
    }
    // Line fields are named by column and then row, both from 0: Edit0r is the debit subject,
    // Edit1r the amount and Edit2r the credit subject. Edit12 is the amount of the third line. An
    // unknown name gives null.
    QLineEdit* F(const char* name) { return w->findChild<QLineEdit*>(name); }
    QWidget* Focused() { return QApplication::focusWidget(); }
    QString FocusName() { return Focused() ? Focused()->objectName() : QString("(none)"); }

    // Without a slip the editor opens for a new one. The wait is needed because the keys go to the
    // focus widget, which exists only in an active window. A failed ASSERT leaves this helper but
    // not the test that called it.
    void Open(TSlip* slip = nullptr) {
        w->EditSlip(slip);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // The key goes to whatever has the focus at this moment, so a run of calls follows the focus
    // as the editor moves it. Setting a field's text does not move the focus.
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        ASSERT_NE(Focused(), nullptr);
        QTest::keyClick(Focused(), Qt::Key(key), m);
    }
    // Types text into the focused field the way a keyboard (or an input method) delivers it.
    void Type(const char* utf8) {
        // Each character is sent as text with key code 0, so Japanese text can be typed that no
        // key stands for. The focus is asked for again with every event.
        for (QChar c : Qs(utf8)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Focused(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Focused(), &release);
        }
    }
    void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Gives the last error since d.shown was cleared, or an empty string if there was none. An old
    // error stays visible here, so a test that expects the same text twice has to clear d.shown in
    // between.
    QString Error() {
        auto errors = d.ShownOf(ScriptedDialogs::Kind::Error);
        return errors.empty() ? QString() : errors.back();
    }
};

// Follows one slip from the keyboard into the book and on to the explorer's open ledger, with no
// call that would refresh the explorer by hand.
TEST_F(SlipEditTest, TypedSlipIsSavedByEndFromInsideAField) {
    SbjExplr->show();
    SbjExplr->FormActivate();
    // The path relies on the tree of the default book. The ASSERT after it stops the test if
    // another subject stands there.
    SbjExplr->TreeView1->setCurrentItem(
        SbjExplr->TreeView1->topLevelItem(0)->child(0)->child(0)->child(0));
    ASSERT_EQ(SbjExplr->ShownSubject(), S("現金"));
    const int rowsBefore = SbjExplr->LedgerModel()->rowCount();

    SbjExplr->N1->trigger(); // 伝票画面を表示
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), Qs("振替伝票の新規入力"));
    EXPECT_EQ(w->SlipNoEdit->text(), "1");
    EXPECT_EQ(FocusName(), "DateEdit");

    // Typed without a year. The stored date must get the year of the book, which is checked
    // further down.
    Type("4/1");
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), "SummEdit");
    Type("売上代金");
    // Key_Enter is the one on the number pad and has to move on just as Key_Return does.
    Key(Qt::Key_Enter);
    EXPECT_EQ(FocusName(), "Edit00");
    Type("現金");
    Key(Qt::Key_Return);
    Type("1,000");
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), "Edit20");
    EXPECT_EQ(w->VLabelL->text(), "1,000"); // totals follow when a line field is left
    EXPECT_EQ(w->VLabelR->text(), "0");
    Type("売上");
    Key(Qt::Key_Left); // the caret is inside the field now
    // In a plain line edit End would move the caret behind 売上. Here it has to save the slip,
    // wherever the caret stands.
    Key(Qt::Key_End);

    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(d.shown.empty()) << d.shown.front().toStdString();
    ASSERT_EQ(Folder()->SlipCount(), 1);
    TSlip* slip = Folder()->GetSlip(0);
    EXPECT_EQ(slip->SlipNo(), 1);
    EXPECT_EQ(slip->Date(), EncodeDate(CurrentBook->Year(), 4, 1));
    EXPECT_EQ(SjisToUtf8(slip->Summary()), "売上代金");
    // One line with both subjects makes two notes, the debit first, and the amount typed once goes
    // to both.
    ASSERT_EQ(slip->NoteCount(), 2);
    EXPECT_EQ(slip->GetNote(0)->OwnerSubject(), S("現金"));
    EXPECT_EQ(slip->GetNote(1)->OwnerSubject(), S("売上"));
    EXPECT_EQ(slip->GetNote(1)->V(), Currency::FromYen(1000));
    // Enter and End went into no text; the next slip starts from the same texts.
    EXPECT_EQ(F("DateEdit")->text(), "4/1");
    EXPECT_EQ(F("Edit20")->text(), Qs("売上"));
    EXPECT_EQ(w->SlipNoEdit->text(), "2");
    EXPECT_EQ(w->windowTitle(), Qs("振替伝票の新規入力"));
    // The ledger of 現金 gains exactly one row, because only one of the two notes belongs to it.
    EXPECT_EQ(SbjExplr->LedgerModel()->rowCount(), rowsBefore + 1);
}

// The texts stay in the fields after a store, so a second End would store the same slip again. The
// editor has to ask first, with No as the default.
TEST_F(SlipEditTest, ASecondStoreOfTheSlipJustStoredAsksFirst) {
    Open();
    F("DateEdit")->setText("4/1");
    F("Edit00")->setText(Qs("現金"));
    F("Edit10")->setText("500");
    F("Edit20")->setText(Qs("売上"));
    // The texts above were set without moving the focus. End is sent to the focused widget, so a
    // line field gets it here.
    F("Edit10")->setFocus();
    Key(Qt::Key_End);
    ASSERT_EQ(Folder()->SlipCount(), 1);
    EXPECT_TRUE(d.shown.empty());
    const QString question = Qs("直前に保存した伝票と同じ内容です．もう一度保存しますか？");
    // The answer is laid down before the key is pressed, because the question comes up while the
    // key is being handled.
    d.AnswerConfirmDefault(); // Enter: いいえ
    Key(Qt::Key_End);
    ASSERT_EQ(d.ShownOf(ScriptedDialogs::Kind::Confirm), std::vector<QString>{question});
    EXPECT_EQ(d.confirmDefaults.back(), DialogResult::No);
    EXPECT_EQ(Folder()->SlipCount(), 1);
    EXPECT_EQ(Error(), QString());
    d.AnswerConfirm(DialogResult::Yes);
    Key(Qt::Key_End);
    EXPECT_EQ(Folder()->SlipCount(), 2);
    // A slip that differs in anything is stored without a question.
    d.shown.clear();
    // 501 in place of 500 is enough to make it another slip.
    F("Edit10")->setText("501");
    Key(Qt::Key_End);
    EXPECT_EQ(Folder()->SlipCount(), 3);
    EXPECT_TRUE(d.shown.empty());
}

// The popup is a widget of its own, so the keys that choose from it are sent to the list and not
// to the focused field.
TEST_F(SlipEditTest, SubjectFieldsCompleteNamesAndCodes) {
    Open();
    w->DebitEdits[0]->setFocus();
    Type("掛");
    QAbstractItemView* list = w->Completer->popup();
    ASSERT_TRUE(list->isVisible());
    QStringList shown;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        shown << list->model()->index(r, 0).data().toString();
    // 掛 stands in the middle of both names, so the match is not tied to the beginning. The entries
    // show the code in brackets, but only the name goes into the field.
    EXPECT_EQ(shown, (QStringList{Qs("売掛金　（106）"), Qs("買掛金　（202）")}));
    // The first Down marks 売掛金 and the second 買掛金, the one that is taken.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return); // takes the subject and moves on as Enter does
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(F("Edit00")->text(), Qs("買掛金"));
    EXPECT_EQ(FocusName(), "Edit10");

    // Part of a code, in code input: the code goes in.
    QTest::mouseClick(w->ByCodeChk, Qt::LeftButton);
    F("Edit20")->setFocus();
    Type("40");
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), Qs("売上原価　（401）"));
    QTest::keyClick(list, Qt::Key_Down);
    // Tab takes the marked entry as Return does. The credit field ends the line, so the focus goes
    // on to the debit field of the next one.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(F("Edit20")->text(), "401");
    EXPECT_EQ(FocusName(), "Edit01");
    // A subject made since is offered the next time a field gets the focus.
    new TAcntSubject(S("現金"));
    // The new subject hangs under 現金 as its last child and has no name until this line gives it
    // one.
    static_cast<TAcntSubject*>(S("現金")->Children().back())->SetSubjectName(sj("小口現金"));
    F("Edit21")->setFocus();
    Type("小口");
    ASSERT_TRUE(list->isVisible());
    // Without a code the entry is the bare name. Code input is still on here, yet a part of a name
    // is matched as before.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), Qs("小口現金"));
    // Escape closes the list and must leave the typed text as it is.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(F("Edit21")->text(), Qs("小口"));
}

// Compares Qt's whole focus chain with the expected order first, then presses the keys, since the
// editor may handle Tab in a way the chain does not show.
TEST_F(SlipEditTest, TabOrderAndTabThroughTheLines) {
    Open();
    QStringList chain;
    QWidget* start = w->DateEdit;
    QWidget* x = start;
    // The chain is a ring, so the walk ends when it is back at DateEdit. The limit of 60 names
    // stops it if it does not return.
    do {
        // Widgets that Tab cannot reach or that are hidden are in the ring too and must be left
        // out.
        if (x->focusPolicy() & Qt::TabFocus && x->isVisibleTo(w))
            chain << x->objectName();
        x = x->nextInFocusChain();
    } while (x != start && chain.size() < 60);
    QStringList expected = {"DateEdit", "SummEdit"};
    for (int r = 0; r < kSlipLines; ++r)
        expected << QString("Edit0%1").arg(r) << QString("Edit1%1").arg(r)
                 << QString("Edit2%1").arg(r);
    expected << "TakeOverBtn"
             << "SaveNewBtn"
             << "SaveCloseBtn"
             << "CloseBtn"
             << "NewBtn";
    EXPECT_EQ(chain, expected);

    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "SummEdit");
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "Edit00");
    Key(Qt::Key_Tab); // through the line as Enter goes
    EXPECT_EQ(FocusName(), "Edit10");
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "Edit20");
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "Edit01");
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "Edit20");
    // Shift and Tab can arrive as Key_Backtab or as Key_Tab with the modifier. Both have to lead
    // backwards.
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "Edit10");
    F("Edit27")->setFocus();
    Key(Qt::Key_Tab); // the grid's last field leads to the buttons
    EXPECT_EQ(FocusName(), "TakeOverBtn");
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "SaveNewBtn");
    F("Edit27")->setFocus();
    Key(Qt::Key_Return); // Enter follows the tab order
    EXPECT_EQ(FocusName(), "TakeOverBtn");
}

// Left and Right leave a field only when the caret is at that end of the text and nothing is
// selected: from the end of "100" Right goes to the next column, but from position 1 it stays. At
// the outer columns the focus does not move.
TEST_F(SlipEditTest, ArrowKeysMoveThroughTheGrid) {
    Open();
    struct Case {
        const char* from;
        Qt::Key key;
        const char* text;
        int caret;     // -1: end of the text
        bool selected; // the whole text selected, the caret at its start
        const char* to;
    };
    const Case cases[] = {
        {"Edit13", Qt::Key_Up, "", 0, false, "Edit12"},
        {"Edit10", Qt::Key_Up, "", 0, false, "SummEdit"},
        {"Edit20", Qt::Key_Up, "", 0, false, "SummEdit"},
        {"Edit05", Qt::Key_Down, "", 0, false, "Edit06"},
        {"Edit27", Qt::Key_Down, "", 0, false, "SaveNewBtn"},
        {"Edit01", Qt::Key_Right, "現金", -1, false, "Edit11"},
        {"Edit11", Qt::Key_Right, "100", -1, false, "Edit21"},
        {"Edit21", Qt::Key_Right, "売上", -1, false, "Edit21"},
        {"Edit11", Qt::Key_Right, "100", 1, false, "Edit11"},
        {"Edit11", Qt::Key_Left, "100", 0, false, "Edit01"},
        {"Edit21", Qt::Key_Left, "", 0, false, "Edit11"},
        {"Edit01", Qt::Key_Left, "", 0, false, "Edit01"},
        {"Edit11", Qt::Key_Left, "100", 0, true, "Edit11"},
        {"Edit11", Qt::Key_Left, "100", 2, false, "Edit11"},
        {"SummEdit", Qt::Key_Down, "", 0, false, "Edit10"},
        {"SummEdit", Qt::Key_Up, "", 0, false, "DateEdit"},
        {"DateEdit", Qt::Key_Down, "", 0, false, "SummEdit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        QLineEdit* from = F(c.from);
        from->setFocus();
        from->setText(Qs(c.text));
        // Selecting backwards from the end leaves the caret at 0 with the whole text marked. Left
        // must then only act inside the field, although the caret already stands at the start.
        if (c.selected)
            from->setSelection(int(from->text().size()), -int(from->text().size()));
        else
            from->setCursorPosition(c.caret < 0 ? int(from->text().size()) : c.caret);
        Key(c.key);
        EXPECT_EQ(FocusName(), c.to);
        // A key that moves the focus must not change the text it leaves. The field is emptied
        // afterwards so that the next case starts clean.
        EXPECT_EQ(from->text(), Qs(c.text));
        from->clear();
    }
}

// Goes through the buttons in one session, so each part starts from the texts and the slip count
// the part before left behind.
TEST_F(SlipEditTest, EditModeSaveNewTakeOverClearAndClose) {
    TSlip* slip = Post("現金", "売上", 1000, "売上A");
    Open(slip);
    EXPECT_EQ(w->windowTitle(), Qs("入力済みの振替伝票を編集"));
    EXPECT_EQ(w->EditedSlip(), slip);
    EXPECT_EQ(F("DateEdit")->text(), "3/5");
    EXPECT_EQ(F("SummEdit")->text(), Qs("売上A"));
    EXPECT_EQ(F("SlipNoEdit")->text(), "1");
    EXPECT_EQ(F("Edit00")->text(), Qs("現金"));
    EXPECT_EQ(F("Edit10")->text(), "1,000");
    EXPECT_EQ(F("Edit20")->text(), Qs("売上"));
    EXPECT_EQ(w->VLabelR->text(), "1,000");
    EXPECT_EQ(FocusName(), "DateEdit");

    // Saving an edited slip keeps its number and replaces its notes.
    F("Edit10")->setText("2,000");
    Click(w->SaveNewBtn);
    EXPECT_EQ(Error(), QString());
    EXPECT_EQ(Folder()->SlipCount(), 1);
    EXPECT_EQ(slip->SlipNo(), 1);
    EXPECT_EQ(slip->GetNote(0)->V(), Currency::FromYen(2000));
    // After the save the editor is in new slip mode with the next number, 2, while the texts stay
    // for the next entry.
    EXPECT_EQ(w->EditedSlip(), nullptr);
    EXPECT_EQ(w->windowTitle(), Qs("振替伝票の新規入力"));
    EXPECT_EQ(F("SlipNoEdit")->text(), "2");
    EXPECT_EQ(F("Edit10")->text(), "2,000");

    // Taken over, the called slip's lines make a new slip; the called one is untouched.
    Open(slip);
    // Taking over cuts the link to the slip but keeps the lines, so the save below adds a second
    // slip.
    Click(w->TakeOverBtn);
    EXPECT_EQ(w->EditedSlip(), nullptr);
    EXPECT_EQ(w->windowTitle(), Qs("振替伝票の新規入力"));
    EXPECT_EQ(F("Edit00")->text(), Qs("現金"));
    F("Edit10")->setText("300");
    Click(w->SaveCloseBtn);
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(Folder()->SlipCount(), 2);
    EXPECT_EQ(Folder()->GetSlip(1)->SlipNo(), 2);
    EXPECT_EQ(Folder()->GetSlip(1)->GetNote(0)->V(), Currency::FromYen(300));
    // The first slip keeps the 2,000 of its own edit. The 300 went only to the copy.
    EXPECT_EQ(slip->GetNote(0)->V(), Currency::FromYen(2000));

    Open(slip);
    // Closing lets go of the edited slip without storing. The texts survive it, so it takes NewBtn
    // to empty the fields.
    Click(w->CloseBtn);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->EditedSlip(), nullptr);
    EXPECT_EQ(F("Edit00")->text(), Qs("現金"));

    Open();
    Click(w->NewBtn);
    EXPECT_EQ(w->windowTitle(), Qs("振替伝票の新規入力"));
    // The slip number is the one field that is not emptied, because it shows the number the next
    // slip will get: 3 after two stored slips.
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        EXPECT_TRUE(e == w->SlipNoEdit || e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(w->VLabelL->text(), "0");
    EXPECT_EQ(w->VLabelR->text(), "0");
    EXPECT_EQ(F("SlipNoEdit")->text(), "3");
}

// Each refusal must leave three things as they were: the edit mode, the texts in the window and
// the notes of the stored slip.
TEST_F(SlipEditTest, RefusedSaveKeepsModeTextsAndBook) {
    TSlip* slip = Post("現金", "売上", 1000);
    Open(slip);
    F("Edit20")->clear();
    d.AnswerConfirm(DialogResult::No);
    Click(w->SaveNewBtn);
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Confirm).back(),
              Qs("金額が正の値になっていません．このまま続行しますか？"));
    EXPECT_EQ(Error(), Qs("金額を正しく設定して下さい"));
    EXPECT_EQ(w->EditedSlip(), slip);
    EXPECT_EQ(w->windowTitle(), Qs("入力済みの振替伝票を編集"));
    EXPECT_EQ(F("Edit00")->text(), Qs("現金"));
    EXPECT_EQ(slip->NoteCount(), 2);

    // A refusal of the checks puts the caret into line 1's amount.
    F("Edit11")->setText("900");
    F("Edit21")->setText(Qs("借入金"));
    // The focus starts elsewhere, so finding it in Edit10 shows that the refusal put it there.
    F("DateEdit")->setFocus();
    Click(w->SaveNewBtn);
    EXPECT_EQ(Error(), Qs("貸方と借方の合計が違います"));
    EXPECT_EQ(FocusName(), "Edit10");
    EXPECT_EQ(slip->NoteCount(), 2);
    EXPECT_EQ(Folder()->SlipCount(), 1);

    // A summary character without a Shift-JIS form is refused, not stored as "?"; the wave dash
    // and the minus sign of Japanese input methods have one.
    F("Edit11")->clear();
    F("Edit21")->clear();
    F("Edit20")->setText(Qs("売上"));
    F("SummEdit")->setText(Qs("Café 〜 −1 の仕入"));
    Click(w->SaveNewBtn);
    // Only the é has no Shift-JIS form and appears as "?". The wave dash and the minus sign
    // already show in the full-width forms in which they are stored.
    EXPECT_EQ(Error(), Qs("Caf? ～ －1 の仕入 は使えません（?の文字はシフトJISで表せません）"));
    EXPECT_EQ(slip->Summary(), "");
    F("SummEdit")->setText(Qs("〜 −1 の仕入"));
    Click(w->SaveNewBtn);
    EXPECT_EQ(Folder()->SlipCount(), 1);
    EXPECT_EQ(FromSjis(slip->Summary()), Qs("～ －1 の仕入"));
}

TEST_F(SlipEditTest, DestroyedSlipSwitchesToNewSlipMode) {
    // A first slip makes the edited one number 2. The number offered after the deletion is 3,
    // although only one slip is left.
    Post("現金", "売上", 1);
    TSlip* slip = Post("現金", "売上", 1000);
    Open(slip);
    slip->Delete();
    // The editor must drop its pointer at once, before the event loop runs, because the slip is
    // gone. The message is looked for only after the events have been processed.
    EXPECT_EQ(w->EditedSlip(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Message),
              std::vector<QString>{Qs("編集中の振替伝票が削除されたので新規作成します")});
    EXPECT_EQ(w->windowTitle(), Qs("振替伝票の新規入力"));
    EXPECT_EQ(F("SlipNoEdit")->text(), "3");
    // The lines of the deleted slip stay in the fields and can be saved as a new one.
    EXPECT_EQ(F("Edit00")->text(), Qs("現金"));
}

TEST_F(SlipEditTest, CallByNumber) {
    Post("現金", "売上", 1000);
    // An inventory slip is built by hand to show that the call works on more than transfer slips.
    // It joins the folder second and is found under number 2.
    auto* inventory = new TInventorySlip(nullptr);
    Folder()->InsertSlip(inventory);
    auto* n = new TAllotNote(S("売上原価"));
    n->SetSlip(inventory);
    n->SetV(Currency::FromYen(70));
    Open();
    struct Case {
        const char* text;
        const char* error;
    };
    // The first two texts are not whole numbers. The third is one, but no slip has it. The editor
    // must stay in new slip mode in all three cases.
    const Case cases[] = {
        {"x1", "'x1' は有効な整数値ではありません"},
        {"1.0", "'1.0' は有効な整数値ではありません"},
        {"77", "番号の合致する伝票が見つかりません"},
    };
    for (const Case& c : cases) {
        d.shown.clear();
        w->SlipNoEdit->setText(c.text);
        Click(w->CallByNoBtn);
        EXPECT_EQ(Error(), Qs(c.error));
        EXPECT_EQ(w->EditedSlip(), nullptr);
    }
    // A space before the number is accepted.
    w->SlipNoEdit->setText(" 2");
    Click(w->CallByNoBtn);
    EXPECT_EQ(w->EditedSlip(), inventory);
    EXPECT_EQ(F("Edit00")->text(), Qs("売上原価"));
    EXPECT_EQ(F("Edit10")->text(), "70");
}

TEST_F(SlipEditTest, DropsFromTheExplorersTreeOnly) {
    Open();
    // Plays a drag as Qt does: the field sees the enter event first and gets the drop only if it
    // accepted that. The result tells about the enter event alone, not whether the subject was
    // taken.
    auto drop = [this](const char* field, const char* subject, const char* control) {
        // The events carry only a plain pointer to the data, so this owner has to outlive both of
        // them.
        std::unique_ptr<QMimeData> mime(NewDragMime(SubjectDrag("SbjExplr", control, S(subject))));
        QLineEdit* target = F(field);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                               Qt::NoModifier);
            QApplication::sendEvent(target, &dropped);
            // Lets work that the drop has posted run before the field and the dialogs are looked
            // at.
            QApplication::processEvents();
        }
        return accepted;
    };
    struct Case {
        const char* field;
        const char* subject;
        const char* control;
        // No value means that no question may come. The size of d.log is checked against it, so a
        // question too many fails as well as one too few.
        std::optional<DialogResult> answer; // the question asked, and its answer
        bool accepted;
        const char* text; // the field's text afterwards
    };
    // The side decides whether the editor asks: 商品の売上 is questioned as a debit but not as a
    // credit, 通信費 the other way round. After No the drop still counts as accepted, but the field
    // stays empty. A drag from ListView1 is refused from the start.
    const Case cases[] = {
        {"Edit00", "現金", "TreeView1", std::nullopt, true, "現金"},
        {"Edit01", "現金", "ListView1", std::nullopt, false, ""},
        {"Edit02", "商品の売上", "TreeView1", DialogResult::No, true, ""},
        {"Edit03", "商品の売上", "TreeView1", DialogResult::Yes, true, "商品の売上"},
        {"Edit24", "商品の売上", "TreeView1", std::nullopt, true, "商品の売上"},
        {"Edit25", "通信費", "TreeView1", DialogResult::No, true, ""},
        {"Edit26", "売上原価", "TreeView1", DialogResult::Yes, true, "売上原価"},
        {"Edit05", "通信費", "TreeView1", std::nullopt, true, "通信費"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.subject);
        d.log.clear();
        if (c.answer)
            d.AnswerConfirm(*c.answer);
        EXPECT_EQ(drop(c.field, c.subject, c.control), c.accepted);
        EXPECT_EQ(F(c.field)->text(), Qs(c.text));
        EXPECT_EQ(d.log.size(), c.answer ? 1u : 0u);
    }
    // An amount field takes no subject.
    EXPECT_FALSE(drop("Edit14", "現金", "TreeView1"));

    // Sent subjects fill the first empty field of their column and ask nothing.
    d.log.clear();
    for (int i = 0; i < 9; ++i)
        w->SendSubjectToSlip(S("商品の売上"), dcDebtor);
    for (int r = 0; r < kSlipLines; ++r)
        EXPECT_FALSE(w->DebitEdits[size_t(r)]->text().isEmpty()) << r;
    EXPECT_EQ(F("Edit01")->text(), Qs("商品の売上"));
    EXPECT_EQ(F("Edit00")->text(), Qs("現金"));
    // 通信費 as a credit brought up the question when it was dropped. Sent from the explorer it goes
    // in without one.
    w->SendSubjectToSlip(S("通信費"), dcCreditor);
    EXPECT_EQ(F("Edit20")->text(), Qs("通信費"));
    EXPECT_TRUE(d.log.empty());
}

TEST_F(SlipEditTest, InputMethodPerFieldAndCodeInput) {
    // The Latin-only hint stands for a switched-off input method. Amounts have it from the start,
    // and subject fields get it only while codes are typed.
    const auto off = Qt::ImhLatinOnly;
    for (int r = 0; r < kSlipLines; ++r) {
        EXPECT_TRUE(w->AmountEdits[size_t(r)]->inputMethodHints() & off);
        EXPECT_FALSE(w->DebitEdits[size_t(r)]->inputMethodHints() & off);
        EXPECT_FALSE(w->CreditEdits[size_t(r)]->inputMethodHints() & off);
        EXPECT_EQ(w->AmountEdits[size_t(r)]->alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);
    }
    EXPECT_FALSE(w->SummEdit->inputMethodHints() & off);

    TSlip* slip = Post("現金", "売上", 1000);
    Open(slip);
    QTest::mouseClick(w->ByCodeChk, Qt::LeftButton);
    ASSERT_TRUE(w->ByCodeChk->isChecked());
    for (int r = 0; r < kSlipLines; ++r) {
        EXPECT_TRUE(w->DebitEdits[size_t(r)]->inputMethodHints() & off);
        EXPECT_TRUE(w->CreditEdits[size_t(r)]->inputMethodHints() & off);
    }
    // In code input a shown slip, a subject sent from the explorer and a dropped one are codes,
    // so a slip saved unchanged finds its subjects.
    Open(slip);
    // The open slip is loaded again after the switch, so its subjects now come up as codes: 101
    // for 現金 and 501 for 売上.
    EXPECT_EQ(F("Edit00")->text(), "101");
    EXPECT_EQ(F("Edit20")->text(), "501");
    Click(w->SaveNewBtn);
    EXPECT_EQ(Error(), QString());
    EXPECT_EQ(slip->GetNote(0)->OwnerSubject(), S("現金"));
    w->SendSubjectToSlip(S("当座預金"), dcDebtor);
    EXPECT_EQ(F("Edit01")->text(), "102");
    // Switching the mode turns the texts over, where the subjects have codes.
    QTest::mouseClick(w->ByCodeChk, Qt::LeftButton);
    EXPECT_EQ(F("Edit00")->text(), Qs("現金"));
    EXPECT_EQ(F("Edit01")->text(), Qs("当座預金"));
    QTest::mouseClick(w->ByCodeChk, Qt::LeftButton);
    EXPECT_EQ(F("Edit01")->text(), "102");
    // These changes are thrown away by opening the slip again, which reloads its own lines. Only
    // the 102 set after that reaches the save, and there it has to be read as the code of 当座預金.
    F("Edit00")->setText("102");
    F("Edit01")->clear();
    Open(slip);
    F("Edit00")->setText("102");
    Click(w->SaveNewBtn);
    EXPECT_EQ(slip->GetNote(0)->OwnerSubject(), S("当座預金"));

    QTest::mouseClick(w->ByCodeChk, Qt::LeftButton);
    EXPECT_FALSE(w->DebitEdits[0]->inputMethodHints() & off);
}

TEST_F(SlipEditTest, FontDialogStartsFromTheWindowsFont) {
    // Read before the click, because the chosen font replaces it. The scripted dialog logs the
    // family it was started with, and that must be this one.
    const QString before = w->font().family();
    QFont chosen(Qs("IPAGothic"));
    chosen.setPixelSize(21);
    d.AnswerFont(chosen);
    Click(w->Button1);
    ASSERT_EQ(d.log.size(), 1u);
    EXPECT_EQ(d.log[0].text, before);
    EXPECT_EQ(w->font().pixelSize(), 21);
    // The new size has to reach the fields too, not only the window.
    EXPECT_EQ(w->DateEdit->font().pixelSize(), 21);
}

// The slip has 10 notes, more than the grid can show. Saving what is visible would drop the rest,
// so the editor has to refuse for as long as it shows a part.
TEST_F(SlipEditTest, ASlipLongerThanTheGridIsNeverSavedBack) {
    TSlip* slip = test::InsertLongSlip(CurrentBook);

    Open(slip);
    EXPECT_TRUE(w->ShowsPartOfSlip());
    EXPECT_TRUE(w->PartLabel->isVisible());
    EXPECT_EQ(w->PartLabel->text(), FromSjis(SlipPartNotice(10)));
    EXPECT_EQ(w->VLabelL->text(), "9");
    Click(w->SaveNewBtn);
    EXPECT_EQ(Error(), FromSjis(SlipTooLongMessage(10)));
    Click(w->TakeOverBtn); // a copy of a part is no copy either
    Click(w->SaveNewBtn);
    // Taking over leaves the edit mode but must keep the mark of a partial slip, or the shown
    // lines would be stored as if they were the whole.
    EXPECT_EQ(Error(), FromSjis(SlipTooLongMessage(10)));
    EXPECT_EQ(slip->NoteCount(), 10);
    EXPECT_EQ(Folder()->SlipCount(), 1);

    // Emptying the editor lifts the refusal and hides the notice.
    Click(w->NewBtn);
    EXPECT_FALSE(w->ShowsPartOfSlip());
    EXPECT_FALSE(w->PartLabel->isVisible());
}

TEST_F(SlipEditTest, TotalsOnLeavingALineField) {
    Open();
    F("DateEdit")->setText("6/1");
    F("Edit00")->setText(Qs("現金"));
    F("Edit10")->setText("1,000");
    F("Edit21")->setText(Qs("売上"));
    F("Edit11")->setText("600");
    F("Edit22")->setText(Qs("借入金"));
    F("Edit12")->setFocus();
    Type("-");
    Key(Qt::Key_Up);
    EXPECT_EQ(w->VLabelL->text(), "1,000");
    // A lone "-" gives no number to add, so the credit total cannot be shown. The debit side has
    // no such line and keeps its 1,000.
    EXPECT_EQ(w->VLabelR->text(), Qs("計算不能"));
    d.shown.clear();
    Key(Qt::Key_End);
    EXPECT_EQ(d.shown, std::vector<QString>{});
    ASSERT_EQ(Folder()->SlipCount(), 1);
    // On saving, the open amount becomes what the other lines leave over: 1,000 - 600 = 400. It is
    // the third note, after the debit and the first credit.
    EXPECT_EQ(Folder()->GetSlip(0)->GetNote(2)->V(), Currency::FromYen(400));
    // The repeats of a held End key save nothing more.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier, QString(), true);
    // The last argument of the event marks it as an automatic repeat. It must neither store the
    // slip nor bring up the question about storing it twice.
    QApplication::sendEvent(Focused(), &repeat);
    EXPECT_EQ(Folder()->SlipCount(), 1);
    d.AnswerConfirm(DialogResult::Yes); // the same slip again: asked first
    Key(Qt::Key_End);
    EXPECT_EQ(Folder()->SlipCount(), 2);
}

// Carries the state from one editor to a second, separate one, so nothing can seem restored merely
// because it was still in the window.
TEST_F(SlipEditTest, WindowStateKeepsFieldsAndCodeInput) {
    F("Edit00")->setText(Qs("現金"));
    F("Edit10")->setText("5");
    F("SummEdit")->setText(Qs("摘要"));
    w->ByCodeChk->setChecked(true);
    const ObjectRecord state = w->StateRecord();
    TSlipEdit other;
    other.LoadState(state);
    // The subject is expected back as the name that was entered, even though code input is on in
    // the saved state.
    EXPECT_EQ(other.findChild<QLineEdit*>("Edit00")->text(), Qs("現金"));
    EXPECT_EQ(other.findChild<QLineEdit*>("SummEdit")->text(), Qs("摘要"));
    EXPECT_TRUE(other.ByCodeChk->isChecked());
    // Loading must apply code input to the subject fields as well, not just tick the box.
    EXPECT_TRUE(other.DebitEdits[0]->inputMethodHints() & Qt::ImhLatinOnly);
    // No field was left in the second window, so loading itself has to work out the total.
    EXPECT_EQ(other.VLabelL->text(), "5");
}

} // namespace
} // namespace zf
