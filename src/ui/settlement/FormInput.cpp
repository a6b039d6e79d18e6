/*
 * Holds three modal dialogs for what the filer types onto the form, and the widget that draws page
 * 2. Each dialog fills its fields from the global CurrentBook, and its OkBtnClick reads them back,
 * stores them and calls accept last, so an exception on the way skips accept. The page widget
 * keeps building apart from drawing: RefreshPage makes the content and paintEvent paints whatever
 * was made last.
 */
#include "settlement/FormInput.h"

#include "edit/FormEntry.h"
#include "platform/Era.h"
#include "platform/Sjis.h"
#include "settlement/PLPanel.h"
#include "settlement/StlForm.h"
#include "sheet/FormSheet.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/SubjectCompleter.h"
#include "toolkit/Text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zf {

namespace {
// Empty rows offered below the stored ones. To add more than five, the rows are stored and the
// dialog opened again.
constexpr int kBlankRows = 5;

// The field holds several names: the one being typed, after the last separator, completes, and
// the chosen name replaces only it.
class TNameListCompleter : public TSubjectCompleter {
public:
    using TSubjectCompleter::TSubjectCompleter;
    // Gives the completer the text to match: for "売上、雑" only "雑". The list has one element because
    // subject names form a flat list, not a path.
    QStringList splitPath(const QString& path) const override {
        return {path.mid(SeparatorEnd(path)).trimmed()};
    }
    // The completer replaces the field's whole text with this result, so the names before the last
    // separator are put back in front. The field is asked through widget() because one completer
    // can serve several fields, as in TIncomeRowsDlg.
    QString pathFromIndex(const QModelIndex& index) const override {
        const auto* field = qobject_cast<const QLineEdit*>(widget());
        const QString text = field ? field->text() : QString();
        return text.left(SeparatorEnd(text)) + TSubjectCompleter::pathFromIndex(index);
    }

private:
    // Index just after the last separator of any kind. lastIndexOf gives -1 for a missing one, so
    // +1 makes it 0 and the whole text counts as the name. In "A,B、C" the candidates are 2 and 4,
    // and 4 wins, leaving "C".
    static qsizetype SeparatorEnd(const QString& text) {
        qsizetype end = 0;
        for (const QString& sep : {Qs("、"), Qs("，"), QString(",")})
            end = std::max(end, text.lastIndexOf(sep) + 1);
        return end;
    }
};

// Creates both buttons and hands them back through the references, but connects only Cancel. Each
// dialog connects OK to its own handler afterwards, once its pointer is set.
void AddButtons(QDialog* dialog, QVBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = new QPushButton(Qs("OK(&O)"), dialog);
    ok->setObjectName("OkBtn");
    cancel = new QPushButton(Qs("キャンセル"), dialog);
    cancel->setObjectName("CancelBtn");
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
} // namespace

TFormRowsDlg::TFormRowsDlg(FormTableKind kind, QWidget* parent)
    : TDialogForm("FormRowsDlg", parent), kind_(kind) {
    setWindowTitle(FromSjis(FormTableCaption(kind)));
    setFont(PGothic(15));
    resize(860, 360);
    auto* layout = new QVBoxLayout(this);
    const auto& columns = FormTableColumns(kind);
    RowsGrid = new QTableWidget(this);
    RowsGrid->setObjectName("RowsGrid");
    RowsGrid->setColumnCount(int(columns.size()));
    QStringList heads;
    for (const FormColumnInfo& c : columns)
        heads << FromSjis(c.caption);
    RowsGrid->setHorizontalHeaderLabels(heads);
    RowsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const std::vector<FormRowValues> rows = FormRows(CurrentBook, kind);
    // Three stored rows give a grid of eight.
    RowsGrid->setRowCount(int(rows.size()) + kBlankRows);
    for (int r = 0; r < RowsGrid->rowCount(); ++r)
        for (int c = 0; c < int(columns.size()); ++c) {
            // Blank rows get items too, so that the alignment and the read-only flag below hold
            // for rows added by typing.
            auto* item = new QTableWidgetItem(
                r < int(rows.size())
                    ? FromSjis(FormCellText(columns[size_t(c)].column, rows[size_t(r)]))
                    : QString());
            const FormColumn col = columns[size_t(c)].column;
            if (IsAmountColumn(col) || col == FormColumn::Age || col == FormColumn::Months)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The total column can't be typed into, though ReadRows still passes its text to
            // SetFormCell like the other columns.
            if (col == FormColumn::Total)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            RowsGrid->setItem(r, c, item);
        }
    layout->addWidget(RowsGrid);
    AddButtons(this, layout, OkBtn, CancelBtn);
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
    RowsGrid->setCurrentCell(0, 0);
    RowsGrid->setFocus();
}

// Turns every grid row into values, blank ones included, in grid order; nothing is filtered here.
// A missing item reads as empty text.
std::vector<FormRowValues> TFormRowsDlg::ReadRows() const {
    const auto& columns = FormTableColumns(kind_);
    std::vector<FormRowValues> rows;
    for (int r = 0; r < RowsGrid->rowCount(); ++r) {
        FormRowValues v;
        for (int c = 0; c < int(columns.size()); ++c) {
            const QTableWidgetItem* item = RowsGrid->item(r, c);
            const std::string text = ToSjisForBook(item ? item->text().trimmed() : QString());
            try {
                SetFormCell(columns[size_t(c)].column, v, text);
            } catch (const Exception& e) {
                // Wraps the cell's error with its place, counting rows from 1: a bad cell at index
                // 2 is reported as "3行目", then the column caption and the original message. The
                // first bad cell ends the reading.
                throw Exception(std::to_string(r + 1) + sj("行目 ") + columns[size_t(c)].caption +
                                sj(": ") + e.Message());
            }
        }
        rows.push_back(v);
    }
    return rows;
}

void TFormRowsDlg::OkBtnClick() {
    RowsGrid->setCurrentItem(nullptr); // leaving the cell being typed commits it
    // ReadRows is evaluated before StoreFormRows is entered, so a bad cell throws while the book
    // still has its old rows.
    StoreFormRows(CurrentBook, kind_, ReadRows());
    accept();
}

bool TFormRowsDlg::Edit() {
    return exec() == QDialog::Accepted;
}

TIncomeRowsDlg::TIncomeRowsDlg(QWidget* parent) : TDialogForm("IncomeRowsDlg", parent) {
    setWindowTitle(Qs("家事消費等・雑収入の科目"));
    setFont(PGothic(15));
    resize(520, 150);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Writes the row's subjects in the form that OkBtnClick reads back. Entries without a subject
    // are skipped, and a row without a list gives an empty field.
    auto names = [](IncomeRow row) {
        QStringList list;
        if (const TSubjectRefList* l = FindIncomeRowList(CurrentBook, row))
            for (int i = 0; i < l->EntryCount(); ++i)
                if (const TAcntSubject* s = l->SubjectOf(i))
                    list << FromSjis(s->SubjectName());
        return list.join(Qs("、"));
    };
    HouseholdEdit = new QLineEdit(names(IncomeRow::Household), this);
    HouseholdEdit->setObjectName("HouseholdEdit");
    MiscEdit = new QLineEdit(names(IncomeRow::Miscellaneous), this);
    MiscEdit->setObjectName("MiscEdit");
    // Shared by both fields. The lambda looks up CurrentBook when it is called, not when the
    // dialog is built.
    auto* completer = new TNameListCompleter([] { return CurrentBook; }, this);
    completer->Attach(HouseholdEdit);
    completer->Attach(MiscEdit);
    form->addRow(Qs("家事消費等(&H)"), HouseholdEdit);
    form->addRow(Qs("雑収入(&M)"), MiscEdit);
    layout->addWidget(new QLabel(Qs("収入の科目の名前を「、」で区切って書きます"), this));
    layout->addLayout(form);
    AddButtons(this, layout, OkBtn, CancelBtn);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
}

// Works in two passes: the first resolves and checks each name of both fields and only collects
// subjects, the second changes the book. An exception from a check therefore leaves both rows as
// they were.
void TIncomeRowsDlg::OkBtnClick() {
    TAcntLedger* ledger = CurrentBook ? Ledger(CurrentBook) : nullptr;
    std::vector<TAcntSubject*> chosen[2];
    std::vector<TAcntSubject*> all;
    const QLineEdit* edits[2] = {HouseholdEdit, MiscEdit};
    for (int i = 0; i < 2; ++i) {
        QString text = edits[i]->text();
        // Both full-width separators become ",", so one split handles them all. Empty parts, as in
        // "A,,B", are dropped here, and parts of blanks only are skipped after trimming.
        text.replace(Qs("、"), ",").replace(Qs("，"), ",");
        for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
            const std::string name = ToSjisForBook(part.trimmed());
            if (name.empty())
                continue;
            TAcntSubject* s = FindSubject(ledger, name);
            if (!s)
                throw Exception(sj("科目名：") + name + sj(" が見つかりません"));
            if (!s->Is<TAcntProfit>())
                throw Exception(name + sj(" は収入の科目ではありません"));
            // The list spans both fields, so a subject is refused when it is repeated in one field
            // and also when it stands in both.
            if (std::find(all.begin(), all.end(), s) != all.end())
                throw Exception(name + sj("は既に表示されています"));
            all.push_back(s);
            chosen[i].push_back(s);
        }
    }
    // Both rows are emptied before anything is placed, so a subject can move from one row to the
    // other and a name deleted from a field leaves its row. An empty field leaves its row empty.
    for (IncomeRow row : {IncomeRow::Household, IncomeRow::Miscellaneous})
        ClearIncomeRow(CurrentBook, row);
    // The cast needs Household to be 0 and Miscellaneous to be 1, the order of the edits array
    // above.
    for (int i = 0; i < 2; ++i)
        for (TAcntSubject* s : chosen[i])
            PlaceOnIncomeRow(CurrentBook, IncomeRow(i), s);
    accept();
}

bool TIncomeRowsDlg::Edit() {
    return exec() == QDialog::Accepted;
}

TSubmitDateDlg::TSubmitDateDlg(QWidget* parent) : TDialogForm("SubmitDateDlg", parent) {
    setWindowTitle(Qs("提出日"));
    auto* layout = new QVBoxLayout(this);
    QString shown;
    // A stored date of 0 stands for no date and leaves the field empty.
    if (CurrentBook && CurrentBook->SubmitDate() != 0)
        shown = FromSjis(FormatDate("yyyy/m/d", CurrentBook->SubmitDate()));
    DateEdit = new QLineEdit(shown, this);
    DateEdit->setObjectName("DateEdit");
    layout->addWidget(
        new QLabel(Qs("決算書の提出日（例 2027/3/15、3/15）。空にすると空欄になります"), this));
    layout->addWidget(DateEdit);
    AddButtons(this, layout, OkBtn, CancelBtn);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
}

void TSubmitDateDlg::OkBtnClick() {
    // The text goes on as typed; SetSubmitDateText does the reading, and accept runs only if it
    // returns without an exception.
    SetSubmitDateText(CurrentBook, ToSjisForBook(DateEdit->text()));
    accept();
}

bool TSubmitDateDlg::Edit() {
    return exec() == QDialog::Accepted;
}

TPage2Sheet::TPage2Sheet(QWidget* parent) : QWidget(parent) {
    setObjectName("Page2Sheet");
    // The widget is fixed to the size of the layout that paintEvent draws.
    setFixedSize(sheet::Page2Layout().size);
}

// SettleForm can be null, or have no settlement yet. In both cases a temporary Settlement is
// computed from CurrentBook, and only the content made from it is kept.
void TPage2Sheet::RefreshPage(QObject*) {
    // The settlement the window shows; the figures of now where it has none.
    if (const Settlement* shown = SettleForm ? SettleForm->SettlementValue() : nullptr)
        content_ = sheet::Page2Content(*shown, true);
    else
        content_ = sheet::Page2Content(Settlement(CurrentBook), true);
    update();
}

// Paints the stored content and computes nothing, so a change in the book shows only after the
// next RefreshPage.
void TPage2Sheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    sheet::PaintSheet(p, sheet::Page2Layout(), content_);
}

} // namespace zf
