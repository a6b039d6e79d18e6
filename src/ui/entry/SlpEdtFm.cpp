/*
 * Runs the transfer slip window, where a slip is typed, called up, changed and saved. editedSlip_
 * decides the mode: null means the fields will become a new slip, otherwise saving changes that
 * slip. EditSlip switches modes and ShowSlipLines fills the fields; SaveSlip gathers their texts
 * for SaveSlipLines and then lets the slip go. Field texts outlive a switch to a new slip on
 * purpose of that path, so only NewBtnClick empties them. The event filter on the child controls
 * handles keys, totals and subject drops, and ByCodeChk decides whether subject fields are read as
 * codes or names.
 */
#include "entry/SlpEdtFm.h"
#include "edit/SlipTemplates.h"
#include "entry/MonthlyDlg.h"
#include "entry/WithholdingDlg.h"

#include "BookBinding.h"
#include "model/BookYear.h"
#include "model/TaxClass.h"
#include "platform/Sjis.h"
#include "report/Books.h"
#include "toolkit/Dialogs.h"
#include "toolkit/DragPayload.h"
#include "toolkit/Fonts.h"
#include "toolkit/SubjectCompleter.h"
#include "toolkit/Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace zf {

// Cleared by the destructor when it points at the window being destroyed.
TSlipEdit* SlipEdit = nullptr;

namespace {

// Input method on: anything may be typed, the Japanese input method included; off: direct
// Latin input.
constexpr Qt::InputMethodHints kImeOn = Qt::ImhNone;
// Used for the amounts, and for the subject fields while they take codes.
constexpr Qt::InputMethodHints kImeOff = Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;

QString NewCaption() {
    return Qs("振替伝票の新規入力");
}
QString EditCaption() {
    return Qs("入力済みの振替伝票を編集");
}

} // namespace

// Clears the link when the edited slip is destroyed anywhere in the program.
class TSlipEdit::SlipWatch : public TComponent {
public:
    // Created without an owning component, so the window frees it.
    explicit SlipWatch(TSlipEdit* owner) : TComponent(nullptr), edit_(owner) {}
    // Tests the address only, since the slip is already being removed. A component that is no
    // longer the edited slip changes nothing.
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove && c == edit_->editedSlip_)
            edit_->SlipDestroyed();
        TComponent::Notification(c, op);
    }

private:
    TSlipEdit* edit_;
};

// The watcher and the completer come before BuildControls, which attaches the completer to the
// subject fields.
TSlipEdit::TSlipEdit(QWidget* parent) : TForm("SlipEdit", parent) {
    // A fixed dialog frame without a close button: the window is left through its buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(Qs("振替伝票編集"));
    setFont(PGothic(15));
    watch_ = new SlipWatch(this);
    // The book is passed as a function, so the completer finds the book that is current when it
    // asks, even after another one was opened.
    Completer = new TSubjectCompleter([] { return CurrentBook; }, this);
    BuildControls();
    // These must match the object names given in BuildControls. In EditXY the first digit is the
    // column (0 debit, 1 amount, 2 credit) and the second the line, so Edit13 is the amount of the
    // fourth line.
    KeepControls({"DateEdit", "SummEdit", "SlipNoEdit", "ByCodeChk", "Edit00", "Edit01", "Edit02",
                  "Edit03",   "Edit04",   "Edit05",     "Edit06",    "Edit07", "Edit10", "Edit11",
                  "Edit12",   "Edit13",   "Edit14",     "Edit15",    "Edit16", "Edit17", "Edit20",
                  "Edit21",   "Edit22",   "Edit23",     "Edit24",    "Edit25", "Edit26", "Edit27"});
}

TSlipEdit::~TSlipEdit() {
    if (SlipEdit == this)
        SlipEdit = nullptr;
    watch_->Free();
}

// Builds the controls in dependent steps: the fields are created and named, the central widget is
// set, the column arrays are filled by looking those names up, and only then are the tab order and
// the event filters set.
void TSlipEdit::BuildControls() {
    auto* central = new QWidget;
    central->setObjectName("ClientArea");
    auto* outer = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);

    auto label = [](const char* text, const char* name = nullptr) {
        auto* l = new QLabel(Qs(text));
        if (name)
            l->setObjectName(name);
        return l;
    };
    auto edit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        return e;
    };

    auto* top = new QHBoxLayout;
    DateEdit = edit("DateEdit");
    DateEdit->setFixedWidth(70);
    SlipNoEdit = edit("SlipNoEdit");
    SlipNoEdit->setFixedWidth(70);
    SlipNoEdit->setToolTip(Qs("番号は自動的に付きます"));
    // Click focus keeps the number out of the Tab and Enter walk, which would otherwise stop here
    // between date and summary.
    SlipNoEdit->setFocusPolicy(Qt::ClickFocus);
    CallByNoBtn = new QPushButton(Qs("番号で呼び出し"));
    CallByNoBtn->setObjectName("CallByNoBtn");
    CallByNoBtn->setFocusPolicy(Qt::ClickFocus);
    ByCodeChk = new QCheckBox(Qs("科目コード入力"));
    ByCodeChk->setObjectName("ByCodeChk");
    ByCodeChk->setFocusPolicy(Qt::ClickFocus);
    top->addWidget(label("日付"));
    top->addWidget(DateEdit);
    top->addSpacing(12);
    top->addWidget(label("伝票番号"));
    top->addWidget(SlipNoEdit);
    top->addWidget(CallByNoBtn);
    top->addSpacing(12);
    top->addWidget(ByCodeChk);
    top->addStretch(1);
    left->addLayout(top);

    auto* summary = new QHBoxLayout;
    SummEdit = edit("SummEdit");
    // QLineEdit stops at 32767 characters by default.
    SummEdit->setMaxLength(std::numeric_limits<int>::max());
    SummEdit->setToolTip(Qs("書き込み長さに制限はありません"));
    SummEdit->setInputMethodHints(kImeOn);
    summary->addWidget(label("摘要"));
    summary->addWidget(SummEdit, 1);
    PartnerEdit = edit("PartnerEdit");
    PartnerEdit->setFixedWidth(180);
    PartnerEdit->setInputMethodHints(kImeOn);
    // The list starts empty; eventFilter fills it from the book each time the field gets the
    // focus.
    PartnerEdit->setCompleter(new QCompleter(new QStringListModel(PartnerEdit), PartnerEdit));
    PartnerEdit->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    PartnerEdit->completer()->setFilterMode(Qt::MatchContains);
    // Outside the tab order, reached by Alt+T or a click; Enter goes on to line 1, so the keys
    // of date, summary and lines stay as they were.
    PartnerEdit->setFocusPolicy(Qt::ClickFocus);
    QLabel* partnerLabel = label("取引先(&T)");
    partnerLabel->setBuddy(PartnerEdit);
    summary->addWidget(partnerLabel);
    summary->addWidget(PartnerEdit);
    left->addLayout(summary);

    GridPanel = new QFrame;
    GridPanel->setObjectName("GridPanel");
    GridPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    GridPanel->setToolTip(Qs("科目を元帳からドラッグできます"));
    auto* grid = new QGridLayout(GridPanel);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const char* headings[3] = {"借方科目", "金額", "貸方科目"};
    for (int c = 0; c < 3; ++c) {
        QLabel* h = label(headings[c]);
        h->setAlignment(Qt::AlignCenter);
        h->setFrameStyle(QFrame::Panel | QFrame::Raised);
        grid->addWidget(h, 0, c);
    }
    const char* classHeadings[2] = {"借方の消費税区分", "貸方の消費税区分"};
    for (int c = 0; c < 2; ++c) {
        QLabel* h = label(classHeadings[c]);
        h->setAlignment(Qt::AlignCenter);
        h->setFrameStyle(QFrame::Panel | QFrame::Raised);
        grid->addWidget(h, 0, 3 + c);
    }
    QStringList classTexts;
    for (const std::string& t : LineClassTexts())
        classTexts << FromSjis(t);
    // One completer serves the class fields of every line and both sides. Its parent is the
    // window, so it does not depend on the life of a single field.
    auto* classCompleter = new QCompleter(classTexts, this);
    classCompleter->setObjectName("ClassCompleter");
    classCompleter->setFilterMode(Qt::MatchContains);
    classCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    for (int r = 0; r < kSlipLines; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* e = new QLineEdit;
            // The name is how the arrays find the field further down, so its pattern and the
            // lookups there must change together.
            e->setObjectName(QString("Edit%1%2").arg(c).arg(r));
            e->setProperty("Tag", r);
            e->setFixedWidth(c == colAmount ? 120 : 170);
            if (c == colAmount) {
                e->setAlignment(Qt::AlignRight);
                e->setInputMethodHints(kImeOff);
            } else {
                e->setInputMethodHints(kImeOn);
                Completer->Attach(e);
            }
            grid->addWidget(e, r + 1, c);
        }
        // Off the Enter and Tab walk of the grid: reached by F4 or the mouse.
        for (int c = 0; c < 2; ++c) {
            auto* e = new QLineEdit;
            e->setObjectName(QString(c == 0 ? "DebitClass%1" : "CreditClass%1").arg(r));
            e->setFixedWidth(190);
            e->setFocusPolicy(Qt::ClickFocus);
            e->setCompleter(classCompleter);
            grid->addWidget(e, r + 1, 3 + c);
            (c == 0 ? DebitClassEdits : CreditClassEdits)[size_t(r)] = e;
        }
    }
    auto* totals = new QHBoxLayout;
    VLabelL = label("0", "VLabelL");
    VLabelR = label("0", "VLabelR");
    for (QLabel* v : {VLabelL, VLabelR}) {
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setMinimumWidth(110);
        v->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    totals->addWidget(label("借方合計"));
    totals->addWidget(VLabelL);
    totals->addStretch(1);
    totals->addWidget(label("貸方合計"));
    totals->addWidget(VLabelR);
    grid->addLayout(totals, kSlipLines + 1, 0, 1, 3);
    auto* classHint = label("F4で区分へ（空欄は科目の区分）");
    classHint->setObjectName("ClassHint");
    grid->addWidget(classHint, kSlipLines + 1, 3, 1, 2);
    // The panel's hint is also the hint of every part of the grid that has none of its own.
    for (QWidget* child : GridPanel->findChildren<QWidget*>())
        if (child->toolTip().isEmpty())
            child->setToolTip(GridPanel->toolTip());
    left->addWidget(GridPanel);

    PartLabel = label("", "PartLabel");
    PartLabel->setStyleSheet("color: #c00000;");
    PartLabel->setWordWrap(true);
    PartLabel->hide();
    left->addWidget(PartLabel);

    auto* buttons = new QVBoxLayout;
    // Takes the member by reference and sets it, then connects the click. The handler is captured
    // by copy because it must outlive this helper.
    auto button = [&](QPushButton*& b, const char* name, const char* caption,
                      void (TSlipEdit::*handler)()) {
        b = new QPushButton(Qs(caption));
        b->setObjectName(name);
        b->setAutoDefault(true); // Enter on a focused button presses it
        connect(b, &QPushButton::clicked, this,
                [this, handler] { Guarded([&] { (this->*handler)(); }); });
        buttons->addWidget(b);
    };
    button(TakeOverBtn, "TakeOverBtn", "新規入力", &TSlipEdit::TakeOverBtnClick);
    button(SaveNewBtn, "SaveNewBtn", "保存 + 新規入力", &TSlipEdit::SaveNewBtnClick);
    button(SaveCloseBtn, "SaveCloseBtn", "保存して閉じる", &TSlipEdit::SaveCloseBtnClick);
    button(CloseBtn, "CloseBtn", "閉じる", &TSlipEdit::CloseBtnClick);
    button(NewBtn, "NewBtn", "クリアして新規", &TSlipEdit::NewBtnClick);
    button(Button1, "Button1", "文字変更", &TSlipEdit::Button1Click);
    Button1->setFocusPolicy(Qt::ClickFocus);
    // A press builds the menu anew, so it lists the templates the book has at that moment.
    button(AidBtn, "AidBtn", "源泉・定型(&W)", &TSlipEdit::BuildAidMenu);
    AidBtn->setFocusPolicy(Qt::ClickFocus);
    AidMenu = new QMenu(AidBtn);
    AidMenu->setObjectName("AidMenu");
    QLabel* endNote = label("      Endキーで    保存 + 新規入力");
    endNote->setWordWrap(true);
    endNote->setMaximumWidth(150);
    QLabel* minusNote = label("金額欄に[－]文字を入力すると，自動的に残額が入ります");
    minusNote->setWordWrap(true);
    minusNote->setMaximumWidth(150);
    buttons->addSpacing(8);
    buttons->addWidget(endNote);
    buttons->addWidget(minusNote);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    connect(CallByNoBtn, &QPushButton::clicked, this,
            [this] { Guarded([&] { CallByNoBtnClick(); }); });
    connect(ByCodeChk, &QCheckBox::clicked, this, [this] { Guarded([&] { ByCodeChkClick(); }); });
    setCentralWidget(central);
    // Ties the window to the size its contents need, so it grows and shrinks when PartLabel is
    // shown or hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The column lists, by the fields' names.
    for (int r = 0; r < kSlipLines; ++r) {
        // findChild searches below the window, so this works only after setCentralWidget has made
        // the fields its descendants.
        DebitEdits[size_t(r)] = findChild<QLineEdit*>(QString("Edit0%1").arg(r));
        AmountEdits[size_t(r)] = findChild<QLineEdit*>(QString("Edit1%1").arg(r));
        CreditEdits[size_t(r)] = findChild<QLineEdit*>(QString("Edit2%1").arg(r));
        // textChanged also fires for texts set by code, so the placeholder follows a loaded slip
        // or a dropped subject as well as typing.
        for (TDrCr side : {dcDebtor, dcCreditor})
            connect(side == dcDebtor ? DebitEdits[size_t(r)] : CreditEdits[size_t(r)],
                    &QLineEdit::textChanged, this,
                    [this, r, side] { Guarded([&] { ShowClassPlaceholder(r, side); }); });
    }

    QWidget* order[] = {DateEdit, SummEdit};
    QWidget* previous = nullptr;
    // Links each widget behind the one given before it; the first call only remembers its widget.
    auto chain = [&previous](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (QWidget* w : order)
        chain(w);
    // Line by line: debit, amount and credit of the first line, then debit of the second. Enter
    // and Tab in the grid follow this order.
    for (int r = 0; r < kSlipLines; ++r)
        for (int c = 0; c < 3; ++c)
            chain(LineField(c, r));
    for (QWidget* w : {static_cast<QWidget*>(TakeOverBtn), static_cast<QWidget*>(SaveNewBtn),
                       static_cast<QWidget*>(SaveCloseBtn), static_cast<QWidget*>(CloseBtn),
                       static_cast<QWidget*>(NewBtn)})
        chain(w);

    // The window sees the keys, focus changes and drops of its controls first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Gives null for a line outside the grid or an unknown column, so a caller that computes a
// position has to allow for it.
QLineEdit* TSlipEdit::LineField(int column, int line) const {
    if (line < 0 || line >= kSlipLines)
        return nullptr;
    const size_t r = size_t(line);
    return column == colDebit    ? DebitEdits[r]
           : column == colAmount ? AmountEdits[r]
           : column == colCredit ? CreditEdits[r]
                                 : nullptr;
}

// Compares the object with each grid field. The two results are written only on a match; class
// fields are not part of this search.
bool TSlipEdit::FindLineField(const QObject* o, int& column, int& line) const {
    for (int r = 0; r < kSlipLines; ++r)
        for (int c = 0; c < 3; ++c)
            if (LineField(c, r) == o) {
                column = c;
                line = r;
                return true;
            }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Modes

void TSlipEdit::SetEditedSlip(TSlip* slip) {
    // Counted even when the slip stays the same, so that the delayed step of SlipDestroyed can
    // tell that the window was used for something else meanwhile.
    ++editGeneration_;
    if (slip == editedSlip_)
        return;
    // The old slip's watch ends before the pointer is replaced; otherwise slips edited earlier
    // would go on notifying the window.
    if (editedSlip_)
        watch_->RemoveFreeNotification(editedSlip_);
    editedSlip_ = slip;
    if (slip)
        watch_->FreeNotification(slip);
}

void TSlipEdit::SlipDestroyed() {
    // Cleared at once, not in the delayed step, so that nothing can reach the destroyed slip in
    // between.
    editedSlip_ = nullptr;
    // The message and the new number wait until the deletion has run to its end: a dialog's
    // event loop must not run while the book is half way through it.
    const unsigned generation = ++editGeneration_;
    // Bound to the window as context, so the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, generation] {
        Guarded([&] {
            AppDialogs().Message(Qs("編集中の振替伝票が削除されたので新規作成します"));
            // Tested after the message, whose event loop can run other commands. If 7 was captured
            // and a slip is opened while the message stands, the counter is 8 and that slip's
            // title and fields are left alone.
            if (generation != editGeneration_ || editedSlip_)
                return; // another slip was called meanwhile
            setWindowTitle(NewCaption());
            // With no edited slip this refreshes only the number; the deleted slip's texts stay in
            // the fields and can be saved as a new slip.
            ShowSlipLines();
        });
    });
}

// Null starts a new slip but leaves the texts in the fields, apart from the number. The link is
// set first because ShowSlipLines decides by it what to show.
void TSlipEdit::EditSlip(TSlip* slip) {
    SetEditedSlip(slip);
    setWindowTitle(slip ? EditCaption() : NewCaption());
    ShowSlipLines();
    show();
    raise();
    activateWindow();
    DateEdit->setFocus();
}

// Notes that a slip has more placed lines than the grid can show. partLines_ is then that count
// and makes SaveSlip refuse; for kSlipLines lines or fewer it is 0 and the notice is hidden.
void TSlipEdit::ShowPart(int placedLines) {
    partLines_ = placedLines > kSlipLines ? placedLines : 0;
    PartLabel->setText(partLines_ ? FromSjis(SlipPartNotice(partLines_)) : QString());
    PartLabel->setVisible(partLines_ > 0);
}

void TSlipEdit::ShowSlipLines() {
    // A new slip gets just the next number. The other fields, the totals and a notice about cut
    // lines remain, so lines taken over from a cut slip still cannot be saved as if they were
    // whole.
    if (!editedSlip_) {
        TSlipFolder* folder = CurrentBook ? SlipFolder(CurrentBook) : nullptr;
        SlipNoEdit->setText(folder ? QString::number(folder->NextSlipNo()) : QString());
        return;
    }
    // The qualifier is needed: inside the class the plain name means this method, not the function
    // that reads the slip.
    const SlipView view = zf::ShowSlipLines(editedSlip_, ByCodeChk->isChecked());
    DateEdit->setText(FromSjis(view.date));
    SlipNoEdit->setText(FromSjis(view.slipNo));
    SummEdit->setText(FromSjis(view.summary));
    PartnerEdit->setText(FromSjis(view.partner));
    for (int r = 0; r < kSlipLines; ++r) {
        const SlipLine& line = view.lines[size_t(r)];
        DebitEdits[size_t(r)]->setText(FromSjis(line.debit));
        AmountEdits[size_t(r)]->setText(FromSjis(line.amount));
        CreditEdits[size_t(r)]->setText(FromSjis(line.credit));
        DebitClassEdits[size_t(r)]->setText(FromSjis(line.debitClass));
        CreditClassEdits[size_t(r)]->setText(FromSjis(line.creditClass));
    }
    VLabelL->setText(FromSjis(view.debitTotal));
    VLabelR->setText(FromSjis(view.creditTotal));
    ShowPart(view.placedLines);
}

// A subject without a code appears by name even in code mode. The subject must not be null.
QString TSlipEdit::SubjectText(const TAcntSubject* s) const {
    return FromSjis(ByCodeChk->isChecked() && !s->Code().empty() ? s->Code() : s->SubjectName());
}

// Puts the subject into the topmost empty field of its side; when the column is full nothing
// happens.
void TSlipEdit::SendSubjectToSlip(TAcntSubject* s, TDrCr side) {
    if (!s)
        return;
    const auto& column = side == dcDebtor ? DebitEdits : CreditEdits;
    for (QLineEdit* field : column)
        if (field->text().isEmpty()) {
            field->setText(SubjectText(s));
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Saving

void TSlipEdit::ShowGrid(const SlipGrid& lines) {
    // Writes subjects and amounts from proposed lines and takes the totals from those same lines,
    // since setting a text by code does not recompute them.
    for (int r = 0; r < kSlipLines; ++r) {
        const SlipLine& line = lines[size_t(r)];
        DebitEdits[size_t(r)]->setText(FromSjis(line.debit));
        AmountEdits[size_t(r)]->setText(FromSjis(line.amount));
        CreditEdits[size_t(r)]->setText(FromSjis(line.credit));
    }
    const SlipTotals totals = GridTotals(lines);
    VLabelL->setText(FromSjis(totals.debit));
    VLabelR->setText(FromSjis(totals.credit));
}

// ---------------------------------------------------------------------------------------------
// 源泉徴収ありの入金 and 定型仕訳

void TSlipEdit::BuildAidMenu() {
    // Clears and refills the menu, so entries of templates deleted or renamed since the last press
    // do not remain.
    AidMenu->clear();
    auto add = [this](QMenu* menu, const QString& caption, const char* name, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        // The handler is copied into the connection, because it runs long after this method has
        // returned.
        connect(a, &QAction::triggered, this, [handler] { Guarded(handler); });
        return a;
    };
    add(AidMenu, Qs("源泉徴収ありの入金(&G)..."), "Withholding1", [this] { WithholdingClick(); });
    AidMenu->addSeparator();
    const std::vector<TSlipTemplate*> templates = SlipTemplates(CurrentBook);
    QMenu* fill = AidMenu->addMenu(Qs("定型仕訳から入力(&L)"));
    fill->setObjectName("TemplateFill1");
    QMenu* remove = AidMenu->addMenu(Qs("定型仕訳の削除(&D)"));
    remove->setObjectName("TemplateDelete1");
    for (const TSlipTemplate* t : templates) {
        // The entries keep a copy of the name, not the template pointer, and look the template up
        // when chosen.
        const std::string name = t->TemplateName();
        add(fill, FromSjis(name), "", [this, name] { FillFromTemplate(name); });
        add(remove, FromSjis(name), "", [this, name] { DeleteTemplate(name); });
    }
    fill->setEnabled(!templates.empty());
    remove->setEnabled(!templates.empty());
    add(AidMenu, Qs("この伝票を定型仕訳として登録(&K)"), "TemplateKeep1",
        [this] { KeepTemplateClick(); });
    add(AidMenu, Qs("毎月の伝票を作成(&M)..."), "Monthly1", [this] { MonthlyClick(); });
    AidMenu->popup(AidBtn->mapToGlobal(QPoint(0, AidBtn->height())));
}

void TSlipEdit::WithholdingClick() {
    if (!CurrentBook)
        return;
    TWithholdingDlg dialog(CurrentBook, this);
    const std::optional<SlipGrid> lines = dialog.Propose(ByCodeChk->isChecked());
    // Announced before the result is tested: a subject may have been made in the dialog even
    // though no lines came back.
    if (dialog.SubjectMade)
        AnnounceBookChange(BookChange::Subjects);
    if (!lines)
        return;
    // The date and the edited slip stay untouched, and a summary already typed is kept.
    ShowGrid(*lines);
    if (SummEdit->text().isEmpty())
        SummEdit->setText(Qs("報酬（源泉徴収あり）"));
    // The payer is the partner: its field takes the caret when still empty.
    (PartnerEdit->text().isEmpty() ? static_cast<QWidget*>(PartnerEdit) : DateEdit)->setFocus();
}

void TSlipEdit::FillFromTemplate(const std::string& name) {
    const TSlipTemplate* t = FindSlipTemplate(CurrentBook, name);
    if (!t)
        return;
    // Lets go of any slip being edited before the fields are filled, so that saving stores a new
    // slip instead of overwriting that one.
    EditSlip(nullptr);
    // The subject texts are asked for in the mode of ByCodeChk, because SaveSlip will read them in
    // that mode.
    const SlipInput fields = TemplateFields(t, Ledger(CurrentBook), ByCodeChk->isChecked());
    SummEdit->setText(FromSjis(fields.summary));
    PartnerEdit->setText(FromSjis(fields.partner));
    ShowGrid(fields.lines);
    DateEdit->setFocus();
}

// Stores the window's present texts under the trimmed summary as name. Nothing is saved as a slip,
// and the fields stay as they are.
void TSlipEdit::KeepTemplateClick() {
    const std::string name = ToSjisForBook(SummEdit->text().trimmed());
    if (name.empty())
        throw Exception(sj("摘要を入れて下さい（定型仕訳の名前になります）"));
    // Asked only when the name is taken, with No as the default, since storing replaces the
    // earlier template.
    if (FindSlipTemplate(CurrentBook, name) &&
        !AppDialogs().YesNo(Qs("定型仕訳「%1」を置き換えますか？").arg(FromSjis(name)),
                            DialogResult::No))
        return;
    SlipInput fields;
    fields.summary = ToSjisForBook(SummEdit->text());
    fields.partner = ToSjisForBook(PartnerEdit->text().trimmed());
    fields.lines = GridTexts();
    fields.byCode = ByCodeChk->isChecked();
    StoreSlipTemplate(CurrentBook, name, fields);
    AnnounceBookChange(BookChange::Contents);
    AppDialogs().Message(Qs("定型仕訳「%1」を登録しました").arg(FromSjis(name)));
}

// Asks with No as the default and announces the change only after the deletion.
void TSlipEdit::DeleteTemplate(const std::string& name) {
    if (!AppDialogs().YesNo(Qs("定型仕訳「%1」を削除しますか？").arg(FromSjis(name)),
                            DialogResult::No))
        return;
    DeleteSlipTemplate(CurrentBook, name);
    AnnounceBookChange(BookChange::Contents);
}

void TSlipEdit::MonthlyClick() {
    if (!CurrentBook)
        return;
    // Tested before the dialog opens, so the user is told how to make a template instead of
    // meeting an empty list.
    if (SlipTemplates(CurrentBook).empty())
        throw Exception(
            sj("定型仕訳がありません．伝票を入れて「この伝票を定型仕訳として登録」を選んで下さい"));
    TMonthlyDlg dialog(CurrentBook, this);
    // Also counts the months stored before a refusal, so a run that stopped partway is announced
    // like a complete one.
    const int stored = dialog.Run();
    if (stored == 0)
        return;
    AnnounceBookChange(BookChange::Contents);
    ShowSlipLines(); // the next number
    AppDialogs().Message(Qs("%1 件の伝票を作成しました").arg(stored));
}

// Collects the texts as typed, without checking them. The order of the values must match the
// members of SlipLine: debit, amount, credit, debit class, credit class.
SlipGrid TSlipEdit::GridTexts() const {
    SlipGrid grid;
    for (int r = 0; r < kSlipLines; ++r) {
        grid[size_t(r)] = {
            ToSjis(DebitEdits[size_t(r)]->text()), ToSjis(AmountEdits[size_t(r)]->text()),
            ToSjis(CreditEdits[size_t(r)]->text()), ToSjis(DebitClassEdits[size_t(r)]->text()),
            ToSjis(CreditClassEdits[size_t(r)]->text())};
    }
    return grid;
}

// Shows the class the subject would give by itself. A placeholder is visible only while its field
// is empty, which is when that default applies. Without a book the ledger passed is null.
void TSlipEdit::ShowClassPlaceholder(int line, TDrCr side) {
    const size_t r = size_t(line);
    QLineEdit* subject = side == dcDebtor ? DebitEdits[r] : CreditEdits[r];
    QLineEdit* cls = side == dcDebtor ? DebitClassEdits[r] : CreditClassEdits[r];
    cls->setPlaceholderText(
        FromSjis(DefaultLineClassText(CurrentBook ? Ledger(CurrentBook) : nullptr,
                                      ToSjis(subject->text()), ByCodeChk->isChecked(), side)));
}

// Either returns with the slip stored or declined, or throws with the edited slip still linked, so
// that the user can correct the fields and save again.
void TSlipEdit::SaveSlip() {
    // The grid holds only the first part of such a slip; saving from it would drop the lines that
    // are not shown.
    if (partLines_)
        throw Exception(SlipTooLongMessage(partLines_));
    SlipInput input;
    input.date = ToSjis(DateEdit->text());
    input.summary = ToSjisForBook(SummEdit->text());
    input.partner = ToSjisForBook(PartnerEdit->text().trimmed());
    input.lines = GridTexts();
    input.byCode = ByCodeChk->isChecked();
    TSlip* saved = nullptr;
    try {
        // A null editedSlip_ asks for a new slip. The two callbacks put questions to the user for
        // the saving code and differ in their default: the second one starts on No.
        saved = SaveSlipLines(
            CurrentBook, editedSlip_, input,
            [](const std::string& question) { return AppDialogs().YesNo(FromSjis(question)); },
            [](const std::string& question) {
                return AppDialogs().YesNo(FromSjis(question), DialogResult::No);
            });
    } catch (const ESlipCheckError&) {
        // Puts the caret at the first amount, then passes the error on so that it is still
        // reported.
        AmountEdits[0]->setFocus();
        throw;
    }
    if (!saved)
        return; // the repeated store was declined: nothing changed
    // The stored slip is let go, so a later save cannot change it by accident.
    SetEditedSlip(nullptr);
}

// If SaveSlip throws, EditSlip is not reached and the slip stays open. After a save the texts
// remain as a start for the next slip, with a new number.
void TSlipEdit::SaveNewBtnClick() {
    SaveSlip();
    EditSlip(nullptr);
}

// An exception from SaveSlip leaves the window visible, with everything typed still in it.
void TSlipEdit::SaveCloseBtnClick() {
    SaveSlip();
    hide();
}

// Saves nothing. Letting the slip go first means that its deletion while the window is hidden
// brings up no message.
void TSlipEdit::CloseBtnClick() {
    SetEditedSlip(nullptr);
    hide();
}

void TSlipEdit::NewBtnClick() {
    // First, because it lets go of the edited slip and may still load the next number, which the
    // clearing below leaves in place.
    EditSlip(nullptr);
    DateEdit->clear();
    SummEdit->clear();
    PartnerEdit->clear();
    for (int r = 0; r < kSlipLines; ++r)
        for (QLineEdit* f :
             {LineField(colDebit, r), LineField(colAmount, r), LineField(colCredit, r),
              DebitClassEdits[size_t(r)], CreditClassEdits[size_t(r)]})
            f->clear();
    // Set by hand: totals are recomputed when a grid field loses the focus, not when it is
    // cleared.
    VLabelL->setText("0");
    VLabelR->setText("0");
    // The grid no longer shows a part of a slip, so saving is allowed again.
    ShowPart(0);
}

// Keeps all the texts and only changes the mode, which makes the slip on show the draft of a new
// one.
void TSlipEdit::TakeOverBtnClick() {
    EditSlip(nullptr);
}

void TSlipEdit::DelBtnClick() {
    SetEditedSlip(nullptr);
}

// Takes the number field as the search key. When no slip is found it throws before EditSlip, so
// the slip being edited and its fields stay as they are.
void TSlipEdit::CallByNoBtnClick() {
    const int32_t no = ReadWholeNumber(ToSjis(SlipNoEdit->text()));
    TSlip* slip = FindSlipByNo(CurrentBook ? SlipFolder(CurrentBook) : nullptr, no);
    if (!slip)
        throw Exception(sj("番号の合致する伝票が見つかりません"));
    EditSlip(slip);
}

// Sets the subject fields to Latin input in code mode and to free input otherwise. The amounts are
// not touched, as they have the Latin hints from the start.
void TSlipEdit::ApplyInputModes() {
    const Qt::InputMethodHints subjects = ByCodeChk->isChecked() ? kImeOff : kImeOn;
    for (int r = 0; r < kSlipLines; ++r) {
        DebitEdits[size_t(r)]->setInputMethodHints(subjects);
        CreditEdits[size_t(r)]->setInputMethodHints(subjects);
    }
    // A field that has the focus asks the input method again.
    if (QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->update(Qt::ImHints);
}

// Runs after the box has changed, so the texts still in the fields belong to the previous mode.
void TSlipEdit::ByCodeChkClick() {
    ApplyInputModes();
    Completer->SetByCode(ByCodeChk->isChecked());
    // The subject texts follow the mode: names become codes and back, where the book has them.
    TAcntLedger* ledger = CurrentBook ? Ledger(CurrentBook) : nullptr;
    if (!ledger)
        return;
    const bool byCode = ByCodeChk->isChecked();
    for (int r = 0; r < kSlipLines; ++r)
        for (QLineEdit* field : {DebitEdits[size_t(r)], CreditEdits[size_t(r)]}) {
            const std::string text = ToSjis(field->text());
            if (text.empty())
                continue;
            // Looked up by the previous mode: when codes were just switched on, the fields hold
            // names. A subject 現金 with code 101 turns into 101, and back into 現金 when the box is
            // cleared.
            const TAcntSubject* s =
                byCode ? FindSubject(ledger, text) : FindSubjectByCode(ledger, text);
            // A text that matches no subject, or a subject without a code, stays as it is rather
            // than becoming empty.
            if (s && (!byCode || !s->Code().empty()))
                field->setText(FromSjis(byCode ? s->Code() : s->SubjectName()));
        }
}

void TSlipEdit::Button1Click() {
    if (std::optional<QFont> f = AppDialogs().ChooseFont(font()))
        setFont(*f);
}

// Recomputes both totals from the texts as they stand. It runs when a grid field loses the focus
// and after a kept state is loaded.
void TSlipEdit::EditLRVExit() {
    const SlipTotals totals = GridTotals(GridTexts());
    VLabelL->setText(FromSjis(totals.debit));
    VLabelR->setText(FromSjis(totals.credit));
}

// A box set by code emits no clicked signal, so the input hints, the completer's mode and the
// totals are brought in line here. The subject texts are not converted as in ByCodeChkClick.
void TSlipEdit::LoadState(const ObjectRecord& record) {
    TForm::LoadState(record);
    ApplyInputModes();
    Completer->SetByCode(ByCodeChk->isChecked());
    EditLRVExit();
}

// ---------------------------------------------------------------------------------------------
// Keys, focus and drops

bool TSlipEdit::MoveFocus(int column, int line, QKeyEvent* e) {
    // Not null here, because the caller passes a position found by FindLineField.
    QLineEdit* field = LineField(column, line);
    auto go = [](QWidget* w) {
        if (w)
            w->setFocus(Qt::TabFocusReason);
    };
    switch (e->key()) {
    case Qt::Key_Up:
        // Up from the first line goes to the summary, and Down from the last line goes to the save
        // button.
        go(line > 0 ? static_cast<QWidget*>(LineField(column, line - 1)) : SummEdit);
        return true;
    case Qt::Key_Down:
        go(line < kSlipLines - 1 ? static_cast<QWidget*>(LineField(column, line + 1)) : SaveNewBtn);
        return true;
    case Qt::Key_Right:
        // Right leaves the field only from the end of the text: in "1200" the caret moves on to
        // the credit side from position 4, while from position 2 it stays inside the number. False
        // is returned in both cases, so the field also handles the key.
        if (column != colCredit && field->cursorPosition() == field->text().length())
            go(LineField(column + 1, line));
        return false;
    case Qt::Key_Left:
        // With text selected, Left first only drops the selection; leaving the field takes another
        // press.
        if (column != colDebit && field->cursorPosition() == 0 && !field->hasSelectedText())
            go(LineField(column - 1, line));
        return false;
    default:
        return false;
    }
}

// True when the key is consumed.
bool TSlipEdit::KeyDown(QWidget* w, QKeyEvent* e) {
    // The order of the tests matters: the class fields come before the general Enter rule, which
    // would catch them as well, and the arrows are left for last.
    const int key = e->key();
    if (key == Qt::Key_End) { // FormKeyDown: End saves from anywhere
        // A held key repeats: one slip per press, never a run of copies of it.
        if (!e->isAutoRepeat())
            Guarded([&] { SaveNewBtnClick(); });
        // Repeats are consumed too, so that a held End does not move the caret in the text.
        return true;
    }
    int column = 0, line = 0;
    const bool lineField = FindLineField(w, column, line);
    // Enter, F4 and Escape in a class field lead back to the subject field of the same line and
    // side, whose F4 opened it.
    for (int r = 0; r < kSlipLines; ++r)
        for (TDrCr side : {dcDebtor, dcCreditor})
            if (w == (side == dcDebtor ? DebitClassEdits : CreditClassEdits)[size_t(r)] &&
                (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4 ||
                 key == Qt::Key_Escape)) {
                (side == dcDebtor ? DebitEdits : CreditEdits)[size_t(r)]->setFocus(
                    Qt::TabFocusReason);
                return true;
            }
    // Not for the amount column, which has no class field.
    if (lineField && key == Qt::Key_F4 && column != colAmount) {
        (column == colDebit ? DebitClassEdits : CreditClassEdits)[size_t(line)]->setFocus(
            Qt::OtherFocusReason);
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QLineEdit*>(w)) {
        // The partner field lies outside the tab order, so its successor is named here instead of
        // being found by focusNextChild.
        if (w == PartnerEdit)
            DebitEdits[0]->setFocus(Qt::TabFocusReason);
        else
            focusNextChild(); // FormKeyPress: Enter never goes into the text
        return true;
    }
    // Tab and Shift+Tab walk the grid field by field as Enter does, never off to the buttons
    // halfway through a line.
    if (lineField && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        // Shift+Tab can arrive as Key_Backtab or as Tab with the modifier; both walk backwards.
        if (key == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier))
            focusNextChild();
        else
            focusPreviousChild();
        return true;
    }
    if (lineField)
        return MoveFocus(column, line, e);
    if (w == SummEdit) {
        if (key == Qt::Key_Down) {
            // Down from the summary enters the grid at the amount, while Enter goes to the debit
            // subject.
            AmountEdits[0]->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_Up) {
            DateEdit->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (w == DateEdit && key == Qt::Key_Down) {
        SummEdit->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

// The payload is copied into the delayed call, and the field is held by a QPointer, which turns
// null if the field is destroyed before the call runs.
void TSlipEdit::SubjectDrop(QLineEdit* field, TDrCr side, const DragPayload& payload) {
    // Asked once the drop has ended, outside the drag's own event handling.
    QPointer<QLineEdit> target(field);
    QTimer::singleShot(0, this, [this, target, side, payload] {
        TSlipEdit* edit = this;
        Guarded([&] {
            // The subject is resolved only now, so one that can no longer be found ends the drop
            // quietly.
            TAcntSubject* s = PayloadSubject(payload);
            if (!s || !target)
                return;
            // An empty question means that the subject fits this side without asking.
            const std::string question = SlipDropQuestion(s, side);
            if (!question.empty() && !AppDialogs().YesNo(FromSjis(question)))
                return;
            target->setText(edit->SubjectText(s));
        });
    });
}

// True stops an event before the control sees it; what is not handled goes on to the base class.
bool TSlipEdit::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return TForm::eventFilter(watched, e);
    int column = 0, line = 0;
    switch (e->type()) {
    case QEvent::KeyPress:
        if (KeyDown(w, static_cast<QKeyEvent*>(e)))
            return true;
        break;
    case QEvent::FocusIn:
        if (w == PartnerEdit && CurrentBook) { // the partners as the book has them now
            QStringList partners;
            for (const std::string& p : PartnersUsed(CurrentBook))
                partners << FromSjis(p);
            // The cast relies on BuildControls having given this completer a QStringListModel.
            static_cast<QStringListModel*>(PartnerEdit->completer()->model())
                ->setStringList(partners);
        }
        break;
    case QEvent::FocusOut:
        if (FindLineField(w, column, line))
            Guarded([&] { EditLRVExit(); });
        else if (w == SummEdit && QGuiApplication::inputMethod())
            QGuiApplication::inputMethod()->commit(); // SummEditExit: the composition ends here
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // The amount column is left out and keeps its ordinary drop behaviour. For the subject
        // columns true is returned even on refusal, so that QLineEdit does not take the drag as
        // text.
        if (FindLineField(w, column, line) && column != colAmount) {
            // SubjectDragOver: only the explorer's subject tree may drop here.
            auto* drag = static_cast<QDragMoveEvent*>(e);
            std::optional<DragPayload> p = DragPayloadOf(drag->mimeData());
            if (p && p->From("SbjExplr", "TreeView1"))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        break;
    case QEvent::Drop:
        if (FindLineField(w, column, line) && column != colAmount) {
            auto* drop = static_cast<QDropEvent*>(e);
            std::optional<DragPayload> p = DragPayloadOf(drop->mimeData());
            if (p && p->From("SbjExplr", "TreeView1")) {
                drop->acceptProposedAction();
                // The column decides the side used in the question; the text is set later, after
                // the drop has ended.
                SubjectDrop(LineField(column, line), column == colDebit ? dcDebtor : dcCreditor,
                            *p);
            } else {
                drop->ignore();
            }
            return true;
        }
        break;
    default:
        break;
    }
    return TForm::eventFilter(watched, e);
}

// Handles an End that reaches the window itself. One pressed in a filtered control was already
// consumed by KeyDown, so a press does not save twice.
void TSlipEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_End) {
        if (!e->isAutoRepeat())
            Guarded([&] { SaveNewBtnClick(); });
        return;
    }
    TForm::keyPressEvent(e);
}

// Each showing starts at the date, whichever control had the focus when the window was hidden.
void TSlipEdit::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    DateEdit->setFocus(); // FormShow
}

void TSlipEdit::closeEvent(QCloseEvent* e) {
    // A close from the window manager does what the close button does.
    SetEditedSlip(nullptr);
    // The close is accepted without a question, and texts not saved are not stored.
    e->accept();
}

} // namespace zf
