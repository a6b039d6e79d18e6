/*
 * Shows how each subject's total divides into a business and a private part, sets a subject's
 * business share, and records the transfers that follow from the shares. SetBtnClick and
 * OkBtnClick write to the book at once and then call ShowRows, which rebuilds the table and the
 * total line from the book. Closing the dialog therefore undoes nothing. changed_ remembers
 * whether something was written, and Edit returns it.
 */
#include "settlement/HouseholdDlg.h"

#include "edit/HouseholdShare.h"
#include "platform/Sjis.h"
#include "toolkit/ButtonRow.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zf {

THouseholdDlg::THouseholdDlg(TAccountBook* book, QWidget* parent)
    : TDialogForm("HouseholdDlg", parent), book_(book) {
    setWindowTitle(Qs("家事按分の振替"));
    setFont(PGothic(15));
    resize(720, 320);
    auto* layout = new QVBoxLayout(this);
    SharesGrid = new QTableWidget(this);
    SharesGrid->setObjectName("SharesGrid");
    SharesGrid->setColumnCount(6);
    SharesGrid->setHorizontalHeaderLabels(
        {Qs("科目"), Qs("合計"), Qs("事業割合"), Qs("事業分"), Qs("家事分"), Qs("状態")});
    // The grid only displays; a share is changed through the fields below, which selecting a row
    // fills in.
    SharesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SharesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SharesGrid->verticalHeader()->hide();
    SharesGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(SharesGrid);
    TotalLabel = new QLabel(this);
    TotalLabel->setObjectName("TotalLabel");
    layout->addWidget(TotalLabel);

    auto* shareRow = new QHBoxLayout;
    auto* subjectLabel = new QLabel(Qs("科目(&S)"), this);
    SubjectEdit = new QLineEdit(this);
    SubjectEdit->setObjectName("SubjectEdit");
    subjectLabel->setBuddy(SubjectEdit);
    auto* shareLabel = new QLabel(Qs("事業割合(&P)"), this);
    ShareEdit = new QLineEdit(this);
    ShareEdit->setObjectName("ShareEdit");
    ShareEdit->setMaximumWidth(80);
    shareLabel->setBuddy(ShareEdit);
    SetBtn = new QPushButton(Qs("設定(&T)"), this);
    SetBtn->setObjectName("SetBtn");
    // Qt lets Enter in a dialog press an auto-default button. ShareEdit has its own returnPressed
    // connection, so with auto-default left on, one Enter could run SetBtnClick twice.
    SetBtn->setAutoDefault(false);
    shareRow->addWidget(subjectLabel);
    shareRow->addWidget(SubjectEdit, 1);
    shareRow->addWidget(shareLabel);
    shareRow->addWidget(ShareEdit);
    shareRow->addWidget(new QLabel(Qs("%"), this));
    shareRow->addWidget(SetBtn);
    layout->addLayout(shareRow);

    const ButtonRow buttons =
        AddButtonRow(this, layout, Qs("振替伝票を作成(&O)"), Qs("閉じる"), false);
    OkBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    connect(SetBtn, &QPushButton::clicked, this, [this] { Guarded([&] { SetBtnClick(); }); });
    // Enter in the share box sets it; it never stores the transfers by itself.
    connect(ShareEdit, &QLineEdit::returnPressed, this,
            [this] { Guarded([&] { SetBtnClick(); }); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
    // This button closes without taking anything back, so the dialog's result follows changed_:
    // accepted once a share or a transfer was written, rejected otherwise.
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        if (changed_)
            accept();
        else
            reject();
    });
    // Copies the selected row into the fields for editing. Row is -1 when no cell is current,
    // hence the test. chopped(1) drops the last character of the share text, since the label
    // beside the field already shows the percent sign: "80%" becomes "80".
    connect(SharesGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (const QTableWidgetItem* item = row >= 0 ? SharesGrid->item(row, 0) : nullptr) {
            SubjectEdit->setText(item->text());
            ShareEdit->setText(SharesGrid->item(row, 2)->text().chopped(1));
        }
    });
    ShowRows();
    SubjectEdit->setFocus();
}

void THouseholdDlg::ShowRows() {
    const HouseholdTable table = BuildHouseholdTable(book_);
    // Resizing the grid can move the current cell, and the currentCellChanged handler would then
    // overwrite what is typed in the fields. The grid's signals stay blocked until the method
    // returns.
    const QSignalBlocker quiet(SharesGrid);
    SharesGrid->setRowCount(int(table.rows.size()));
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const HouseholdRowTexts t = HouseholdTexts(table.rows[size_t(r)]);
        // The order must match the header labels set in the constructor; the selection handler
        // also relies on the subject being column 0 and the share column 2.
        const std::string* cells[] = {&t.subject,  &t.total,       &t.share,
                                      &t.business, &t.privatePart, &t.state};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(FromSjis(*cells[c]));
            // Columns 1 to 4 hold figures and are set to the right; the subject and the state keep
            // the default alignment.
            if (c >= 1 && c <= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid owns its items and deletes the one being replaced, so a refresh needs no
            // clearing first.
            SharesGrid->setItem(r, c, item);
        }
    }
    TotalLabel->setText(Qs("計　合計 ") + FromSjis(FormatYenGrouped(table.total)) +
                        Qs("　事業分 ") + FromSjis(FormatYenGrouped(table.business)) +
                        Qs("　家事分 ") + FromSjis(FormatYenGrouped(table.privatePart)) +
                        (table.UpToDate() ? Qs("　（振替済）") : Qs("　（未振替があります）")));
}

void THouseholdDlg::SetBtnClick() {
    const std::string text = ToSjisForBook(SubjectEdit->text().trimmed());
    TAcntLedger* ledger = Ledger(book_);
    // The text is tried as a name first and as a code only if that fails, so a name wins where
    // both would match. Without a ledger neither lookup runs and the message below appears.
    TAcntSubject* subject = ledger ? FindSubject(ledger, text) : nullptr;
    if (!subject && ledger)
        subject = FindSubjectByCode(ledger, text);
    if (!subject) {
        AppDialogs().Message(Qs("科目が見つかりません：") + SubjectEdit->text());
        SubjectEdit->setFocus();
        return;
    }
    // An exception here skips the lines below: changed_ stays as it was, and the typed text
    // remains in the fields to be corrected.
    SetBusinessShareText(book_, subject, ToSjisForBook(ShareEdit->text()));
    changed_ = true;
    ShowRows();
    // The fields are emptied and the focus goes back to the subject, ready for the next share.
    SubjectEdit->clear();
    ShareEdit->clear();
    SubjectEdit->setFocus();
}

// Leaves the dialog open, so the user sees the refreshed states and can go on. changed_ is only
// ever set to true here, so a run without changes doesn't hide a share that was set earlier.
void THouseholdDlg::OkBtnClick() {
    const HouseholdRecord r = RecordHouseholdTransfers(book_);
    if (r.Changed()) {
        changed_ = true;
        AppDialogs().Message(Qs("振替伝票：作成 %1 件、更新 %2 件、削除 %3 件")
                                 .arg(r.added)
                                 .arg(r.updated)
                                 .arg(r.removed));
    } else {
        AppDialogs().Message(Qs("振替伝票は最新です（変更はありません）"));
    }
    ShowRows();
}

bool THouseholdDlg::Edit() {
    // The result of exec is ignored: closing by the window frame rejects the dialog even after the
    // book was changed.
    exec();
    return changed_;
}

} // namespace zf
