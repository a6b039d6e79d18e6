/*
 * Edits one asset's depreciation parameters in a modal form and records the year's slip on
 * request. EditDeprec loads the fields through ShowDeprec and runs the dialog; the recording and
 * calculate-only buttons go through Run, and both read the typed texts back into Asset before they
 * act. An exception from either is parked in escaped_, ends the modal run and is shown by the loop
 * in EditDeprec, which then opens the dialog again with the typed texts intact. Asset must be set
 * before EditDeprec is called.
 */
#include "settlement/DPEdit.h"

#include "BookBinding.h"
#include "model/AcntCls.h"
#include "model/Deprec.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zf {

namespace {
// The modal run ends with this result when a command failed; the error is shown and the
// dialog shown again.
constexpr int kEscaped = -1;
} // namespace

TDPEditFm::TDPEditFm(QWidget* parent) : TDialogForm("DPEditFm", parent) {
    setFont(PGothic(15));
    auto* grid = new QGridLayout;
    int row = 0;
    // These helpers capture row by reference, so a label, its field and its unit share one grid
    // line until row is advanced; a missed ++row would stack two entries in the same cells.
    auto label = [&](const char* text) {
        auto* l = new QLabel(Qs(text), this);
        grid->addWidget(l, row, 0);
        return l;
    };
    auto unit = [&](const char* text) { grid->addWidget(new QLabel(Qs(text), this), row, 2); };
    // No field has a length limit: a limit would cut a longer amount, typed or shown, without a
    // word; the reader takes what the money range holds and refuses the rest.
    auto edit = [&](const char* name, bool right = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (right)
            e->setAlignment(Qt::AlignRight);
        // Only the summary takes Japanese input.
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        grid->addWidget(e, row, 1);
        return e;
    };
    label("減価償却資産の名称");
    NameLabel = new QLabel(this);
    NameLabel->setObjectName("NameLabel");
    grid->addWidget(NameLabel, row++, 1, 1, 2);
    label("分類");
    KindLabel = new QLabel(this);
    KindLabel->setObjectName("KindLabel");
    grid->addWidget(KindLabel, row++, 1, 1, 2);
    label("数量または面積");
    Edit1 = edit("Edit1");
    ++row;
    label("取得年月日");
    Edit2 = edit("Edit2");
    ++row;
    label("取得価額");
    Edit3 = edit("Edit3", true);
    unit("円");
    ++row;
    label("償却の基礎になる金額");
    Edit4 = edit("Edit4", true);
    // The base amount is display only. Without focus it stays out of both the tab chain and the
    // stepping by Enter.
    Edit4->setReadOnly(true);
    Edit4->setFocusPolicy(Qt::NoFocus);
    unit("円");
    ++row;
    label("償却方法");
    ComboBox5 = new QComboBox(this);
    ComboBox5->setObjectName("ComboBox5");
    // The items must keep the order of DeprecEntryModeLabels, because the bare index is what goes
    // in and out as DeprecFields::mode.
    for (const std::string& m : DeprecEntryModeLabels())
        ComboBox5->addItem(FromSjis(m));
    grid->addWidget(ComboBox5, row++, 1);
    label("耐用年数");
    Edit6 = edit("Edit6");
    unit("年");
    ++row;
    label("年度中の償却期間");
    Edit7 = edit("Edit7");
    unit("ヶ月/12");
    ++row;
    label("割増（特別）償却費");
    Edit8 = edit("Edit8", true);
    unit("円");
    ++row;
    label("改定取得価額（定率法）");
    Edit11 = edit("Edit11", true);
    Edit11->setToolTip(
        Qs("償却保証額を下回った年の期首の帳簿価額．空のときは取得からの償却で求めます"));
    unit("円");
    ++row;
    label("事業専用割合");
    Edit9 = edit("Edit9");
    unit("％");
    ++row;
    label("摘要");
    Edit10 = edit("Edit10");
    // Turns back on the input method that edit() switches off for each field.
    Edit10->setAttribute(Qt::WA_InputMethodEnabled, true);
    ++row;

    OkBtn = new QPushButton(Qs("減価償却費を伝票に記録"), this);
    OkBtn->setObjectName("OkBtn");
    OnlyNoteSummary = new QPushButton(Qs("償却の計算のみ"), this);
    OnlyNoteSummary->setObjectName("OnlyNoteSummary");
    CancelBtn = new QPushButton(Qs("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; with this off,
    // Enter alone cannot record a slip from a field.
    for (QPushButton* b : {OkBtn, OnlyNoteSummary, CancelBtn})
        b->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, [this] { Run([&] { OkBtnClick(); }); });
    connect(OnlyNoteSummary, &QPushButton::clicked, this,
            [this] { Run([&] { OnlyNoteSummaryClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkBtn);
    buttons->addWidget(OnlyNoteSummary);
    buttons->addWidget(CancelBtn);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog frame

    // Enter moves through focusNextChild, so this chain sets the path of Enter as well as of Tab.
    // Edit4 is left out as it takes no focus.
    QWidget* order[] = {Edit1,  Edit2, Edit3,  ComboBox5, Edit6,           Edit7,    Edit8,
                        Edit11, Edit9, Edit10, OkBtn,     OnlyNoteSummary, CancelBtn};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Keeps a command's exception from travelling out of a slot through Qt's event loop. While the
// dialog is visible, done(kEscaped) makes exec return, and EditDeprec shows the error; when it is
// not visible there is no modal run to end, so the error is shown here.
template <class F> void TDPEditFm::Run(F&& command) {
    try {
        command();
    } catch (...) {
        escaped_ = std::current_exception();
        if (isVisible())
            done(kEscaped);
        else
            ShowException(escaped_);
    }
}

bool TDPEditFm::EditDeprec() {
    // Stands outside the loop and outside Run, so an exception raised here goes to the caller
    // before a field is filled or the dialog opened.
    CheckDeprecEntry(CurrentBook);
    ShowDeprec();
    adjustSize();
    // Subtracting the dialog's own centre gives its top left corner: on an available area of 1920
    // x 1040 from the origin, a 400 x 300 dialog moves to (959 - 199, 519 - 149) = (760, 370). The
    // size must be settled first, hence adjustSize before it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) // centred on the screen
        move(screen->availableGeometry().center() - rect().center());
    for (;;) {
        // Cleared for each round; otherwise an error already shown would be taken for the outcome
        // of the next run.
        escaped_ = nullptr;
        setResult(0);
        const int result = exec();
        // Only Accepted gives true. Rejected and NoteOnlyResult both come back as false, so a
        // caller cannot tell them apart by the return value.
        if (!escaped_)
            return result == QDialog::Accepted;
        // The error is shown, then the dialog again with the texts as typed.
        ShowException(escaped_);
    }
}

// Runs once per EditDeprec, before the loop; calling it again after an error would overwrite what
// the user typed.
void TDPEditFm::ShowDeprec() {
    shown_ = DeprecFieldsOf(Asset);
    setWindowTitle(FromSjis(shown_.caption));
    NameLabel->setText(FromSjis(shown_.name));
    KindLabel->setText(FromSjis(shown_.kind));
    Edit1->setText(FromSjis(shown_.volume));
    Edit2->setText(FromSjis(shown_.acquisitionDate));
    Edit3->setText(FromSjis(shown_.acValue));
    Edit4->setText(FromSjis(shown_.baseValue));
    ComboBox5->setCurrentIndex(shown_.mode);
    Edit6->setText(FromSjis(shown_.durable));
    Edit7->setText(FromSjis(shown_.deprecTerm));
    Edit8->setText(FromSjis(shown_.specialDeprecValue));
    Edit11->setText(FromSjis(shown_.revisedAcValue));
    Edit9->setText(FromSjis(shown_.occRatio));
    Edit10->setText(FromSjis(shown_.summary));
}

DeprecFields TDPEditFm::Typed() const {
    // Starting from the shown set carries over the members that have no input field, such as
    // caption, name and kind.
    DeprecFields f = shown_;
    f.volume = ToSjis(Edit1->text());
    f.acquisitionDate = ToSjis(Edit2->text());
    f.acValue = ToSjis(Edit3->text());
    f.baseValue = ToSjis(Edit4->text());
    f.mode = ComboBox5->currentIndex();
    f.durable = ToSjis(Edit6->text());
    f.deprecTerm = ToSjis(Edit7->text());
    f.specialDeprecValue = ToSjis(Edit8->text());
    f.revisedAcValue = ToSjis(Edit11->text());
    f.occRatio = ToSjis(Edit9->text());
    f.summary = ToSjis(Edit10->text());
    return f;
}

void TDPEditFm::ReadDeprec() {
    // shown_ is not reloaded after a failed command, so a second try still passes the texts as
    // they stood when the dialog opened, next to the ones typed now.
    ReadDeprecFields(Asset, Typed(), shown_);
}

void TDPEditFm::OkBtnClick() {
    // The fields are read first so that the slip is recorded from the typed values. If either call
    // throws, done(Accepted) is skipped and the dialog does not count as recorded.
    ReadDeprec();
    RecordDeprec(CurrentBook, Asset);
    done(QDialog::Accepted);
}

// Takes over the typed parameters without calling RecordDeprec, and announces the changed contents
// itself.
void TDPEditFm::OnlyNoteSummaryClick() {
    ReadDeprec();
    AnnounceBookChange(BookChange::Contents);
    done(NoteOnlyResult);
}

void TDPEditFm::CancelBtnClick() {
    // Nothing is read back, so the typed texts are dropped and Asset keeps its values.
    done(QDialog::Rejected);
}

void TDPEditFm::keyPressEvent(QKeyEvent* e) {
    // Enter is taken over only while a line edit or a combo box has the focus; on a button it goes
    // on to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (qobject_cast<QLineEdit*>(focusWidget()) || qobject_cast<QComboBox*>(focusWidget()))) {
        focusNextChild();
        return;
    }
    TDialogForm::keyPressEvent(e);
}

} // namespace zf
