/*
 * Shows one row per payer with a total row below, four fields to enter a payer's statement, and
 * preview and print of the same list. The list is not kept: the grid, the fields and the printout
 * each build it anew from the book, so they follow what was last stored. A selected payer row is
 * copied into the fields; SetBtnClick takes the fields to the book and has ShowRows refill the
 * grid. changed_ remembers that something was stored and is the result of Edit.
 */
#include "settlement/WithholdingListDlg.h"

#include "edit/Withholding.h"
#include "platform/Sjis.h"
#include "sheet/BooksSheet.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Printing.h"
#include "toolkit/Text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zf {

// ShowRows blocks the grid's signals, so filling the grid here does not run the row handler; the
// fields start empty, with the focus on the payer.
TWithholdingListDlg::TWithholdingListDlg(TAccountBook* book, QWidget* parent)
    : TDialogForm("WithholdingListDlg", parent), book_(book) {
    setWindowTitle(Qs("支払者ごとの収入金額と源泉徴収税額"));
    setFont(PGothic(15));
    resize(900, 400);
    auto* layout = new QVBoxLayout(this);
    PayersGrid = new QTableWidget(this);
    PayersGrid->setObjectName("PayersGrid");
    PayersGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PayersGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PayersGrid->verticalHeader()->hide();
    layout->addWidget(PayersGrid);
    auto* form = new QFormLayout;
    PayerEdit = new QLineEdit(this);
    PayerEdit->setObjectName("PayerEdit");
    AddressEdit = new QLineEdit(this);
    AddressEdit->setObjectName("AddressEdit");
    FeesEdit = new QLineEdit(this);
    FeesEdit->setObjectName("FeesEdit");
    TaxEdit = new QLineEdit(this);
    TaxEdit->setObjectName("TaxEdit");
    form->addRow(Qs("支払者(&N)"), PayerEdit);
    form->addRow(Qs("所在地(&A)"), AddressEdit);
    form->addRow(Qs("支払調書の支払金額(&F)"), FeesEdit);
    form->addRow(Qs("支払調書の源泉徴収税額(&X)"), TaxEdit);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(Qs(caption), this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, and Enter in a line edit would press one.
        // With that off, Enter is left to TaxEdit, where it stores the statement.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(SetBtn, "SetBtn", "支払調書を設定(&S)");
    buttons->addStretch(1);
    button(PreviewBtn, "PreviewBtn", "印刷プレビュー(&V)");
    button(PrintBtn, "PrintBtn", "印刷(&P)");
    button(CloseBtn, "CloseBtn", "閉じる");
    layout->addLayout(buttons);
    connect(SetBtn, &QPushButton::clicked, this, [this] { Guarded([&] { SetBtnClick(); }); });
    connect(TaxEdit, &QLineEdit::returnPressed, this, [this] { Guarded([&] { SetBtnClick(); }); });
    connect(PreviewBtn, &QPushButton::clicked, this,
            [this] { Guarded([&] { PreviewBtnClick(); }); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { Guarded([&] { PrintBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(PayersGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        const WithholdingList list = BuildWithholdingList(book_);
        // With 3 payers, row 3 is the total; it and -1, no current cell, leave the fields as they
        // are.
        if (row < 0 || row >= int(list.rows.size()))
            return;
        const PayerRow& r = list.rows[size_t(row)];
        PayerEdit->setText(FromSjis(r.payer));
        AddressEdit->setText(FromSjis(r.address));
        // A payer without a statement blanks both amounts, so none is left over from the row
        // selected before.
        FeesEdit->setText(r.statement ? FromSjis(FormatYenGrouped(r.statement->Fees())) : "");
        TaxEdit->setText(r.statement ? FromSjis(FormatYenGrouped(r.statement->Tax())) : "");
    });
    ShowRows();
    PayerEdit->setFocus();
}

void TWithholdingListDlg::ShowRows() {
    const WithholdingList list = BuildWithholdingList(book_);
    const std::vector<std::string> headings = WithholdingHeadings();
    // Resizing and refilling can move the current cell; unblocked, that would overwrite the four
    // fields.
    const QSignalBlocker quiet(PayersGrid);
    PayersGrid->setColumnCount(int(headings.size()));
    QStringList labels;
    for (const std::string& h : headings)
        labels << FromSjis(h);
    PayersGrid->setHorizontalHeaderLabels(labels);
    // One more than the payers, for the total, which is there even when the list is empty.
    PayersGrid->setRowCount(int(list.rows.size()) + 1);
    for (int r = 0; r <= int(list.rows.size()); ++r) {
        const std::vector<std::string> cells = r < int(list.rows.size())
                                                   ? WithholdingTexts(list.rows[size_t(r)])
                                                   : WithholdingTotalTexts(list);
        for (int c = 0; c < int(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(FromSjis(cells[size_t(c)]));
            if (c >= 2 && c <= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            PayersGrid->setItem(r, c, item);
        }
    }
    PayersGrid->resizeColumnsToContents();
}

// If SetPayerStatement throws, the rest is skipped: changed_ keeps its value and the typed text
// stays for correction. On success the fields are emptied for the next payer.
void TWithholdingListDlg::SetBtnClick() {
    SetPayerStatement(book_, ToSjisForBook(PayerEdit->text().trimmed()),
                      ToSjisForBook(AddressEdit->text().trimmed()),
                      ToSjis(FeesEdit->text().trimmed()), ToSjis(TaxEdit->text().trimmed()));
    changed_ = true;
    ShowRows();
    for (QLineEdit* e : {PayerEdit, AddressEdit, FeesEdit, TaxEdit})
        e->clear();
    PayerEdit->setFocus();
}

void TWithholdingListDlg::PreviewBtnClick() {
    // The painter holds these two by reference, so it may run only while this method does.
    const BooksPrint print = WithholdingPrint(BuildWithholdingList(book_));
    const sheet::BooksHeader header = sheet::BooksHeaderOf(book_);
    AppPrinting().Preview(this, [&](QPrinter& printer) {
        sheet::PaintBooks(printer, printer.resolution(), print, header);
    });
}

void TWithholdingListDlg::PrintBtnClick() {
    if (!AppPrinting().HasPrinter() || !AppPrinting().PrintDialog(this)) {
        // The condition above stops for two reasons. Without a printer the user is pointed to the
        // preview; a cancelled print dialog says nothing.
        if (!AppPrinting().HasPrinter())
            AppDialogs().Message(Qs("プリンタがありません．印刷プレビューをお使い下さい"));
        return;
    }
    const BooksPrint print = WithholdingPrint(BuildWithholdingList(book_));
    const sheet::BooksHeader header = sheet::BooksHeaderOf(book_);
    // Filled by the painter and shown only after PrintPages has returned.
    QString error;
    AppPrinting().PrintPages([&](QPrinter& printer) {
        error = sheet::PaintBooks(printer, printer.resolution(), print, header,
                                  Qs("印刷を始められません"), Qs("印刷を終えられません"));
    });
    if (!error.isEmpty())
        AppDialogs().Error(error);
}

bool TWithholdingListDlg::Edit() {
    exec();
    return changed_;
}

} // namespace zf
