/*
 * Shows an inventory subject's figures at a count date and turns the edited fields into a recorded
 * count. EditInventory picks the asset and its default cost subject, then ShowCountValues fills
 * the fields; leaving the date field fills them again for the date typed. OkBtnClick hands the
 * texts to RecordInventoryCount, while OnlyNoteSummaryClick stores just the memo. The two kept
 * subject pointers belong to the book, so a watcher clears them when a subject is destroyed, and
 * the handlers check the asset before using it. Enter, focus changes and drops reach the handlers
 * through eventFilter.
 */
#include "entry/InvEdit.h"

#include "BookBinding.h"
#include "edit/InventoryCount.h"
#include "model/BookText.h"
#include "model/Costs.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/SubjectCompleter.h"
#include "toolkit/Text.h"

#include <QDropEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zf {

// The destructor clears this when it points at the window being destroyed, so it is not left
// dangling.
TInvEditFm* InvEditFm = nullptr;

namespace {

// The memo keeps the line breaks of the book's texts (CR LF); the editor works with LF.
QString MemoText(const std::string& sjis) {
    // Only the pair is replaced: "a\r\nb" becomes "a\nb", and a lone LF stays as it is.
    return FromSjis(sjis).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
std::string MemoSjis(const QString& text) {
    // The text is copied first because replace changes the string in place. The input must hold
    // bare LF, as toPlainText gives it; a CR LF here would come out as CR CR LF.
    return ToSjisForBook(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

// Null gives false, so callers may pass a payload's subject untested and may use it without a null
// check once this is true.
bool IsCostClass(const TAcntSubject* s) {
    return s && (s->Is<TConsumption>() || s->Is<TBuyingCost>());
}

} // namespace

// Forgets the asset or the cost subject when it is destroyed (a subject deleted, a book
// replaced) while the window keeps it.
class TInvEditFm::Watcher : public TComponent {
public:
    // The watcher has no owning component, so the window has to free it in its destructor.
    explicit Watcher(TInvEditFm* owner) : TComponent(nullptr), form_(owner) {}
    // Compares addresses only and reads nothing from the component, which is being removed at this
    // moment.
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove) {
            if (c == form_->asset_) {
                // Its figures are no longer the book's, and its buttons would do nothing.
                form_->asset_ = nullptr;
                form_->hide();
            }
            // Losing the cost subject does not close the window: OkBtnClick sends the text of
            // CostSbjEdit, not this pointer.
            if (c == form_->costSubject_)
                form_->costSubject_ = nullptr;
        }
        TComponent::Notification(c, op);
    }

private:
    TInvEditFm* form_;
};

// The watcher is created before anything can be kept in asset_ or costSubject_, because Rewatch
// uses it without a check.
TInvEditFm::TInvEditFm(QWidget* parent) : TForm("InvEditFm", parent) {
    setWindowTitle(Qs("棚卸の記録"));
    setFont(PGothic(15));
    resize(470, 420);
    watch_ = new Watcher(this);

    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    // Puts a caption and its edit on one grid row. Read-only fields also refuse the focus, so that
    // Tab and Enter pass over them to the next field that can be typed in.
    auto field = [&](int row, const char* caption, const char* name, bool readOnly) {
        auto* label = new QLabel(Qs(caption));
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (readOnly) {
            edit->setReadOnly(true);
            edit->setAlignment(Qt::AlignRight);
            edit->setFocusPolicy(Qt::NoFocus);
        }
        return std::pair{label, edit};
    };
    CarryoverLabel = field(0, "前回棚卸時の残高", "CarryoverLabel", true).second;
    InputValueLabel = field(1, "棚卸日までの仕入金額", "InputValueLabel", true).second;
    DateEdit = field(2, "棚卸実施日", "DateEdit", false).second;
    DateEdit->setText("12/31");
    InvValueEdit = field(3, "在庫価額（棚卸高)", "InvValueEdit", false).second;
    InvValueEdit->setAlignment(Qt::AlignRight);
    // Figures are typed directly, without an input method composition in between.
    InvValueEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto [costLabel, costEdit] = field(4, "費用振替科目", "CostSbjEdit", false);
    CostSbjEdit = costEdit;
    CostSbjEdit->setText(Qs("売上原価"));
    for (QWidget* w : {static_cast<QWidget*>(costLabel), static_cast<QWidget*>(CostSbjEdit)})
        w->setToolTip(Qs("元帳から科目をドラッグ，または科目名を記入"));
    CostSbjEdit->setAcceptDrops(true);
    (new TSubjectCompleter([] { return CurrentBook; }, this))->Attach(CostSbjEdit);

    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const char* caption, void (TInvEditFm::*handler)()) {
        auto* b = new QPushButton(Qs(caption));
        b->setObjectName(name);
        // The member pointer is captured by copy, since the connection outlives this helper's
        // parameters.
        connect(b, &QPushButton::clicked, this,
                [this, handler] { Guarded([&] { (this->*handler)(); }); });
        buttons->addWidget(b);
        return b;
    };
    OkBtn = button("OkBtn", "棚卸を振替伝票に記録", &TInvEditFm::OkBtnClick);
    OnlyNoteSummary =
        button("OnlyNoteSummary", "メモ(棚卸票)の記録のみ", &TInvEditFm::OnlyNoteSummaryClick);
    CancelBtn = button("CancelBtn", "閉じる", &TInvEditFm::CancelBtnClick);
    FontBtn = button("FontBtn", "文字の変更", &TInvEditFm::FontBtnClick);
    FontBtn->setFocusPolicy(Qt::ClickFocus); // not in the tab order
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 5, 1);

    grid->addWidget(new QLabel(Qs("メモ（棚卸票：自由記入）")), 5, 0, 1, 3);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(Gothic(15));
    // Tab leaves the memo instead of entering a tab character. Enter still breaks the line there,
    // because FormKeyPress leaves the memo's keys alone.
    Memo1->setTabChangesFocus(true);
    grid->addWidget(Memo1, 6, 0, 1, 3);
    grid->setRowStretch(6, 1);
    central->setMinimumSize(1, 1); // a kept size smaller than the layout's wish is restored as is
    setCentralWidget(central);

    // Neighbours are linked in pairs, so seven controls take six calls. This is also the order
    // Enter follows, since FormKeyPress moves by focusNextChild.
    QWidget* order[] = {DateEdit,        InvValueEdit, CostSbjEdit, OkBtn,
                        OnlyNoteSummary, CancelBtn,    Memo1};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // Memo1 is not filtered: its Enter and its drops are ordinary text editing.
    for (QWidget* w : {static_cast<QWidget*>(DateEdit), static_cast<QWidget*>(InvValueEdit),
                       static_cast<QWidget*>(CostSbjEdit), static_cast<QWidget*>(OkBtn),
                       static_cast<QWidget*>(OnlyNoteSummary), static_cast<QWidget*>(CancelBtn),
                       static_cast<QWidget*>(FontBtn)})
        w->installEventFilter(this);
}

TInvEditFm::~TInvEditFm() {
    if (InvEditFm == this)
        InvEditFm = nullptr;
    // Nothing else owns the watcher.
    watch_->Free();
}

// Must run before the kept field is overwritten, as it needs the old pointer to end that watch.
// Either side may be null, and an unchanged subject returns early so that it is not registered a
// second time.
void TInvEditFm::Rewatch(TComponent* old, TComponent* now) {
    if (old == now)
        return;
    if (old)
        watch_->RemoveFreeNotification(old);
    if (now)
        watch_->FreeNotification(now);
}

void TInvEditFm::EditInventory(TAcntSubject* subject) {
    auto* asset = As<TInventoryProperty>(subject);
    if (!asset)
        return;
    Rewatch(asset_, asset);
    asset_ = asset;
    // Must be settled before ShowCountValues, which writes the kept cost subject's name into
    // CostSbjEdit.
    TAcntSubject* cost =
        DefaultCostSubject(CurrentBook, asset); // its message ends the command: not shown
    Rewatch(costSubject_, cost);
    costSubject_ = cost;
    setWindowTitle(FromSjis(asset->SubjectName()) + Qs(" の棚卸を実施"));
    const TDateTime end = CurrentBook->EndDate();
    ShowCountValues(end);
    DateEdit->setText(FromSjis(MonthDayText(end)));
    show();
    raise();
    activateWindow();
    DateEdit->setFocus(); // each opening starts at the first field of the tab order
}

// Fills every field except the date from the book, so a counted value, memo or cost subject typed
// before the call is replaced. Without a kept cost subject its field becomes empty.
void TInvEditFm::ShowCountValues(TDateTime date) {
    if (!asset_)
        return;
    const CountValues v = InventoryCountValues(asset_, date);
    CarryoverLabel->setText(FromSjis(FormatYenGrouped(v.carryover)));
    InputValueLabel->setText(FromSjis(FormatYenGrouped(v.purchases)));
    InvValueEdit->setText(FromSjis(FormatYenGrouped(v.balance)));
    Memo1->setPlainText(MemoText(v.memo));
    CostSbjEdit->setText(costSubject_ ? FromSjis(costSubject_->SubjectName()) : QString());
}

// Reads the typed date against the current book and shows the figures for it; the date text itself
// stays as typed.
void TInvEditFm::DateEditExit() {
    if (!asset_ || !CurrentBook)
        return;
    ShowCountValues(ToBookDate(CurrentBook, ToSjis(DateEdit->text())));
}

void TInvEditFm::OkBtnClick() {
    if (!asset_)
        return;
    const CountEntry entry{ToSjis(DateEdit->text()), ToSjis(InvValueEdit->text()),
                           ToSjis(CostSbjEdit->text()), MemoSjis(Memo1->toPlainText())};
    // Filled in by RecordInventoryCount and kept below as the window's cost subject.
    TAcntSubject* cost = nullptr;
    try {
        RecordInventoryCount(CurrentBook, asset_, entry, &cost);
    } catch (const ECountValue& e) {
        // A refused value keeps the window open with the caret on the field to correct. Other
        // exceptions leave this method before close(), so the window stays open for them too.
        AppDialogs().Message(FromSjis(e.Message()));
        InvValueEdit->setFocus();
        return;
    }
    Rewatch(costSubject_, cost);
    costSubject_ = cost;
    close();
}

// Makes no slip and leaves the window open; the other fields are not read.
void TInvEditFm::OnlyNoteSummaryClick() {
    if (asset_)
        asset_->SetInvSummary(MemoSjis(Memo1->toPlainText()));
}

void TInvEditFm::CancelBtnClick() {
    close();
}

void TInvEditFm::FontBtnClick() {
    if (std::optional<QFont> f = AppDialogs().ChooseFont(font()))
        setFont(*f);
}

// False leaves the key to the control itself. From DateEdit, for example, Enter moves to
// InvValueEdit, the next in the tab order.
bool TInvEditFm::FormKeyPress(QWidget* field, int key) {
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || field == Memo1)
        return false;
    // A button is no field: Enter on it presses it, as in the slip editor.
    if (auto* button = qobject_cast<QPushButton*>(field)) {
        button->click();
        return true;
    }
    focusNextChild();
    return true;
}

bool TInvEditFm::CostSbjEditDragOver(const DragPayload& payload) const {
    return payload.window == QLatin1String("SbjExplr") && IsCostClass(PayloadSubject(payload));
}

// The drop event is accepted for any readable payload, so the source and the class are tested
// again here. A subject of the wrong class gets a message, and a payload from another window is
// ignored silently.
void TInvEditFm::CostSbjEditDragDrop(const DragPayload& payload) {
    if (payload.window != QLatin1String("SbjExplr"))
        return;
    TAcntSubject* s = PayloadSubject(payload);
    if (IsCostClass(s))
        CostSbjEdit->setText(FromSjis(s->SubjectName()));
    else
        AppDialogs().Message(Qs("振替先は消耗品費,売上原価またはその子科目にして下さい"));
}

// Returning true keeps the event from the control. It matters for drops, where QLineEdit would
// otherwise insert the dragged text itself.
bool TInvEditFm::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::KeyPress:
        return FormKeyPress(w, static_cast<QKeyEvent*>(e)->key());
    case QEvent::FocusOut:
        // Leaving the field for another control; not a dialog or another window taking over.
        if (w == DateEdit) {
            // Recalculating when a dialog or a context menu takes the focus would overwrite values
            // the user has typed but not recorded.
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
                Guarded([&] { DateEditExit(); });
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (w == CostSbjEdit) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* d = static_cast<QDragMoveEvent*>(e);
            std::optional<DragPayload> p = DragPayloadOf(d->mimeData());
            if (p && CostSbjEditDragOver(*p))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        return false;
    case QEvent::Drop:
        if (w == CostSbjEdit) {
            auto* d = static_cast<QDropEvent*>(e);
            if (std::optional<DragPayload> p = DragPayloadOf(d->mimeData())) {
                // A copy action tells the drag's source that its data was not moved away.
                d->setDropAction(Qt::CopyAction);
                d->accept();
                Guarded([&] { CostSbjEditDragDrop(*p); });
            } else {
                d->ignore();
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace zf
