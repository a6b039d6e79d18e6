/*
 * Previews and stores one template's slips over a range of months. Both the preview and the OK
 * button read the fields through ReadPlan, so what is stored follows the same reading as what was
 * shown. Each change of a field rebuilds the preview, where a refusal appears as text instead of
 * being thrown. Run returns the count of slips stored, which the caller needs even when storing
 * stopped partway.
 */
#include "entry/MonthlyDlg.h"

#include "edit/SlipTemplates.h"
#include "model/BookYear.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "toolkit/ButtonRow.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zf {

namespace {
// What the fields ask for once read. The template is only borrowed, so a plan is made afresh for
// each use and not kept.
struct Plan {
    const TSlipTemplate* slipTemplate;
    std::vector<TDateTime> dates;
};
} // namespace

TMonthlyDlg::TMonthlyDlg(TAccountBook* book, QWidget* parent)
    : TDialogForm("MonthlyDlg", parent), book_(book) {
    setWindowTitle(Qs("毎月の伝票を作成"));
    setFont(PGothic(15));
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    TemplateBox = new QComboBox(this);
    TemplateBox->setObjectName("TemplateBox");
    for (const TSlipTemplate* t : SlipTemplates(book))
        TemplateBox->addItem(FromSjis(t->TemplateName()));
    FromEdit = new QLineEdit("1", this);
    FromEdit->setObjectName("FromEdit");
    ToEdit = new QLineEdit("12", this);
    ToEdit->setObjectName("ToEdit");
    DayEdit = new QLineEdit("15", this);
    DayEdit->setObjectName("DayEdit");
    DayEdit->setToolTip(Qs("月末を過ぎる日はその月の末日になります"));
    form->addRow(Qs("定型仕訳(&T)"), TemplateBox);
    form->addRow(Qs("開始月(&F)"), FromEdit);
    form->addRow(Qs("終了月(&E)"), ToEdit);
    form->addRow(Qs("日(&D)"), DayEdit);
    layout->addLayout(form);
    PreviewGrid = new QTableWidget(this);
    PreviewGrid->setObjectName("PreviewGrid");
    PreviewGrid->setColumnCount(3);
    PreviewGrid->setHorizontalHeaderLabels({Qs("日付"), Qs("摘要"), Qs("金額")});
    PreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewGrid->verticalHeader()->hide();
    PreviewGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    PreviewGrid->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(PreviewGrid);
    PreviewLabel = new QLabel(this);
    PreviewLabel->setObjectName("PreviewLabel");
    layout->addWidget(PreviewLabel);
    const ButtonRow buttons = AddButtonRow(this, layout, Qs("作成(&O)"), Qs("キャンセル"), false);
    OkBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    // Connected after the starting texts are set, so building the dialog does not trigger a
    // preview per field; the single call at the end shows the first one.
    for (QLineEdit* e : {FromEdit, ToEdit, DayEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { ShowPreview(); });
    connect(TemplateBox, &QComboBox::currentIndexChanged, this, [this] { ShowPreview(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ShowPreview();
}

namespace {
// Throws when no template has the chosen name, which includes a book without templates, or when a
// field is refused. The template is looked up by name each time, so no pointer is held between
// calls.
Plan ReadPlan(const TAccountBook* book, const QComboBox* box, const QLineEdit* from,
              const QLineEdit* to, const QLineEdit* day) {
    const TSlipTemplate* t = FindSlipTemplate(book, ToSjisForBook(box->currentText()));
    if (!t)
        throw Exception(sj("定型仕訳がありません．伝票画面で登録して下さい"));
    auto number = [](const QLineEdit* e) { return ReadWholeNumber(ToSjis(e->text().trimmed())); };
    return {t, MonthlyDates(book, number(from), number(to), number(day))};
}
} // namespace

void TMonthlyDlg::ShowPreview() {
    // Emptied first, so that a refusal leaves no rows of an earlier plan beside its message.
    PreviewGrid->setRowCount(0);
    try {
        const Plan plan = ReadPlan(book_, TemplateBox, FromEdit, ToEdit, DayEdit);
        const std::vector<MonthlyPreviewRow> rows = MonthlyPreview(plan.slipTemplate, plan.dates);
        // The rows must exist before setItem, which does not place an item outside the table. The
        // table then owns the items.
        PreviewGrid->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            const MonthlyPreviewRow& row = rows[size_t(r)];
            PreviewGrid->setItem(r, 0, new QTableWidgetItem(FromSjis(row.date)));
            PreviewGrid->setItem(r, 1, new QTableWidgetItem(FromSjis(row.summary)));
            auto* amount = new QTableWidgetItem(FromSjis(row.amount));
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            PreviewGrid->setItem(r, 2, amount);
        }
        PreviewLabel->setText(Qs("%1 件の伝票を作成します").arg(rows.size()));
    } catch (const Exception& e) {
        PreviewLabel->setText(FromSjis(e.Message()));
    }
}

// Reads the fields again rather than trusting the preview. An exception skips accept(), so the
// dialog stays open with its fields.
void TMonthlyDlg::OkBtnClick() {
    const Plan plan = ReadPlan(book_, TemplateBox, FromEdit, ToEdit, DayEdit);
    const TSlipFolder* folder = SlipFolder(book_);
    // Taken before storing so that a partial run can be counted: with 40 slips before and 43 when
    // the fourth month is refused, stored_ becomes 3.
    const int before = folder ? folder->SlipCount() : 0;
    try {
        stored_ = int(StoreMonthlySlips(book_, plan.slipTemplate, plan.dates).size());
    } catch (...) {
        // A refusal after the first month: the months before it are stored and are told.
        stored_ = (folder ? folder->SlipCount() : 0) - before;
        throw;
    }
    accept();
}

// The dialog's result code is not used: closing by cancel after a partial run still returns the
// slips already stored, so the caller can announce them.
int TMonthlyDlg::Run() {
    exec();
    return stored_;
}

} // namespace zf
