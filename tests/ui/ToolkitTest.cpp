/*
 * Tests the toolkit's dialogs, fonts and saved form state with no person to answer. The dialog
 * tests queue answers in a ScriptedDialogs, used directly or installed behind AppDialogs() by a
 * DialogsScope, then check what it returned and recorded. Two of them swap the static
 * ScriptedDialogs::Unscripted handler and put it back, since the whole process shares it. The form
 * tests load an ObjectRecord into a TTestFm: one record comes from another form's written stream,
 * the other is built by hand with unfit values.
 */
#include "platform/Sjis.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Form.h"

#include <QAction>
#include <QFontInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace zf;

TEST(ToolkitDialogs, FilterAndDefaultExtension) {
    // Labels and masks alternate between the bars; each pair becomes "label (mask)" and pairs are
    // joined with ";;", the form Qt's file dialogs take.
    EXPECT_EQ(QtFileFilter(Qs("Zanflorデータファイル|*.dfm|すべてのファイル|*.*")),
              Qs("Zanflorデータファイル (*.dfm);;すべてのファイル (*.*)"));
    EXPECT_EQ(WithDefaultExt("/a/book", ".dfm"), "/a/book.dfm");
    EXPECT_EQ(WithDefaultExt("/a/book.txt", ".dfm"), "/a/book.txt");
    // The dot in the directory name a.b does not count as an extension, and "dfm" given without
    // its dot gains one.
    EXPECT_EQ(WithDefaultExt("/a.b/book", "dfm"), "/a.b/book.dfm");
}

TEST(ToolkitDialogs, ScriptedAnswersInOrderAndRecordsTexts) {
    ScriptedDialogs d;
    d.AnswerConfirm(DialogResult::No).AnswerOpenFile(Qs("/x/y.dfm")).AnswerSaveFile(Qs("/x/z"));
    DialogsScope scope(d);
    // A message uses up no queued answer, but its text is still recorded ahead of the question's.
    AppDialogs().Message(Qs("データを新規作成します"));
    EXPECT_FALSE(AppDialogs().YesNo(Qs("質問")));
    EXPECT_EQ(AppDialogs().OpenFile({"", "Data1.dfm", ".dfm", ""}), Qs("/x/y.dfm"));
    // The queued "/x/z" has no extension, so it comes back with the request's ".dfm" added.
    EXPECT_EQ(AppDialogs().SaveFile({"", "Data1.dfm", ".dfm", ""}), Qs("/x/z.dfm"));
    EXPECT_TRUE(d.Done());
    EXPECT_EQ(d.shown, (std::vector<QString>{Qs("データを新規作成します"), Qs("質問")}));
    ASSERT_EQ(d.fileDialogs.size(), 2u);
    EXPECT_EQ(d.fileDialogs[0].fileName, "Data1.dfm");
    EXPECT_EQ(d.confirmButtons.at(0), ConfirmButtons::YesNo);
}

TEST(ToolkitDialogs, ScriptedDefaultAnswerIsTheQuestionsDefaultButton) {
    std::vector<QString> failures;
    auto saved = ScriptedDialogs::Unscripted;
    // The lambda holds a reference to the local failures, so the saved handler must be restored
    // before this test returns.
    ScriptedDialogs::Unscripted = [&](const QString& m) { failures.push_back(m); };
    ScriptedDialogs d;
    d.AnswerConfirmDefault().AnswerConfirmDefault().AnswerConfirmDefault().AnswerConfirmDefault();
    // The default passed in decides: Cancel gives false here, while the next call names none and
    // gets Ok, hence true.
    EXPECT_FALSE(d.OkCancel(Qs("上書きしますか？"), DialogResult::Cancel));
    EXPECT_TRUE(d.OkCancel(Qs("計算し直します")));
    EXPECT_EQ(d.YesNoCancel(Qs("データを保存しますか？")), DialogResult::Yes);
    EXPECT_TRUE(failures.empty());
    d.OkCancel(Qs("a"), DialogResult::No); // a default that is not a button is a fault
    ScriptedDialogs::Unscripted = saved;
    // The unfit No is recorded like the other defaults, and it alone adds a failure.
    EXPECT_EQ(d.confirmDefaults, (std::vector<DialogResult>{DialogResult::Cancel, DialogResult::Ok,
                                                            DialogResult::Yes, DialogResult::No}));
    EXPECT_EQ(failures.size(), 1u);
}

TEST(ToolkitDialogs, UnscriptedOrMismatchedQuestionIsReported) {
    std::vector<QString> failures;
    auto saved = ScriptedDialogs::Unscripted;
    ScriptedDialogs::Unscripted = [&](const QString& m) { failures.push_back(m); };
    ScriptedDialogs d;
    d.AnswerOpenFile(Qs("/f"));
    // The queued open answer does not fit a confirmation or a save, so each call reports one
    // failure and falls back to Cancel or an empty result.
    EXPECT_EQ(d.YesNoCancel(Qs("データを保存しますか？")), DialogResult::Cancel);
    EXPECT_FALSE(d.SaveFile({}).has_value());
    ScriptedDialogs::Unscripted = saved;
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_TRUE(failures[0].contains("confirmation"));
    EXPECT_FALSE(d.Done()); // the open answer is still waiting
}

TEST(ToolkitDialogs, GuardedShowsTheErrorTextAndStops) {
    ScriptedDialogs d;
    DialogsScope scope(d);
    bool after = false;
    EXPECT_FALSE(Guarded([&] {
        throw EFileError(sj("保存できません"));
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("plain"); }));
    EXPECT_TRUE(Guarded([] {}));
    // Both exception types end up as error texts, in the order thrown; the call that succeeded
    // adds none.
    EXPECT_EQ(d.ShownOf(ScriptedDialogs::Kind::Error),
              (std::vector<QString>{Qs("保存できません"), Qs("plain")}));
}

TEST(ToolkitFonts, DesignFontsResolveToIpaGothic) {
    InstallFontSubstitutions();
    // QFontInfo tells which font was really matched, not the one asked for, so the IPA fonts must
    // be installed where this runs.
    QFontInfo p(PGothic(15));
    QFontInfo g(Gothic(17));
    EXPECT_EQ(p.family(), "IPAPGothic");
    EXPECT_EQ(g.family(), "IPAGothic");
    EXPECT_EQ(p.pixelSize(), 15);
}

namespace {
// A form with one control of each kind whose state the tests keep and restore. Q_OBJECT inside a
// .cpp is why the file ends by including its own moc output.
class TTestFm : public TForm {
    Q_OBJECT
public:
    TTestFm() : TForm("TestFm") {
        auto* split = new QSplitter(this);
        split->setObjectName("Splitter1");
        // Making the splitter the parent also adds the widget as its next pane, so creation order
        // fixes the panes: tree, tabs, memo.
        auto* tree = new QTreeView(split);
        tree->setObjectName("ListView1");
        // Three columns without rows are enough to give the header a section 1 to resize.
        auto* model = new QStandardItemModel(0, 3, tree);
        tree->setModel(model);
        auto* tabs = new QTabWidget(split);
        tabs->setObjectName("PageControl1");
        for (const char* n : {"TabSheet1", "TabSheet2"}) {
            auto* page = new QPlainTextEdit;
            page->setObjectName(n);
            tabs->addTab(page, n);
        }
        auto* memo = new QPlainTextEdit(split);
        memo->setObjectName("Memo1");
        setCentralWidget(split);
        auto* menu = menuBar()->addMenu("Show");
        auto* act = menu->addAction("grid");
        act->setObjectName("ShowViewLine");
        act->setCheckable(true);
        act->setChecked(true);
        setFont(PGothic(15));
        resize(600, 400);
        KeepControls({"Splitter1", "ListView1", "PageControl1", "Memo1", "ShowViewLine", "Gone"});
    }
};
} // namespace

TEST(ToolkitFormState, KeptStateSurvivesAStream) {
    TTestFm a;
    a.move(40, 30);
    a.resize(640, 420);
    a.setFont(Gothic(19));
    auto* split = a.findChild<QSplitter*>("Splitter1");
    split->setSizes({100, 300, 200});
    a.findChild<QTreeView*>("ListView1")->header()->resizeSection(1, 77);
    a.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    a.findChild<QPlainTextEdit*>("Memo1")->setPlainText(Qs("摘要\n二行目"));
    a.findChild<QAction*>("ShowViewLine")->setChecked(false);
    // The splitter fits the requested 100, 300, 200 to its real width, so the sizes it reports are
    // what the second form is compared with.
    const QList<int> sizes = split->sizes();

    ValueWriter w;
    a.WriteStateStream(w);
    ValueReader r(w.Bytes());
    // The signature precedes the record and must be read first; AtEnd then proves the record used
    // up the rest.
    r.ReadSignature();
    ObjectRecord rec = ReadRecord(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(rec.className, "TTestFm");
    EXPECT_EQ(rec.name, "TestFm");
    EXPECT_EQ(rec.children.size(), 5u); // "Gone" does not exist and is not written

    TTestFm b;
    // The new form starts at 600 by 400, font size 15, first tab and checked action, so the
    // differing values below can only come from the record.
    b.LoadState(rec);
    EXPECT_EQ(b.pos(), QPoint(40, 30));
    EXPECT_EQ(b.size(), QSize(640, 420));
    // QFont keeps the family name it was given, so this is the design name and not the substituted
    // IPA font.
    EXPECT_EQ(b.font().family(), Qs("ＭＳ ゴシック"));
    EXPECT_EQ(b.font().pixelSize(), 19);
    EXPECT_EQ(b.findChild<QSplitter*>("Splitter1")->sizes(), sizes);
    EXPECT_EQ(b.findChild<QTreeView*>("ListView1")->header()->sectionSize(1), 77);
    EXPECT_EQ(b.findChild<QTabWidget*>("PageControl1")->currentWidget()->objectName(), "TabSheet2");
    EXPECT_EQ(b.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), Qs("摘要\n二行目"));
    EXPECT_FALSE(b.findChild<QAction*>("ShowViewLine")->isChecked());
}

TEST(ToolkitFormState, ValuesOfTheWrongKindAreSkipped) {
    TTestFm b;
    const QSize before = b.size();
    ObjectRecord rec;
    rec.className = "TTestFm";
    rec.name = "TestFm";
    // A string width and a negative height are both ignored, yet the valid Left of 12 still
    // applies: one bad value does not spoil the rest.
    rec.props = {{"Width", Value::String("wide")},
                 {"Height", Value::Integer(-5)},
                 {"Left", Value::Integer(12)}};
    ObjectRecord split{"QSplitter", "Splitter1", {{"Sizes", Value::Integer(3)}}, {}};
    // Integer 0 is not taken as false, so the action keeps the checked state set by the
    // constructor.
    ObjectRecord act{"QAction", "ShowViewLine", {{"Checked", Value::Integer(0)}}, {}};
    ObjectRecord unknown{"QWidget", "NotKept", {{"Text", Value::String("x")}}, {}};
    rec.children = {split, act, unknown};
    b.LoadState(rec);
    EXPECT_EQ(b.size(), before);
    EXPECT_EQ(b.pos().x(), 12);
    EXPECT_TRUE(b.findChild<QAction*>("ShowViewLine")->isChecked());
}

#include "ToolkitTest.moc"
