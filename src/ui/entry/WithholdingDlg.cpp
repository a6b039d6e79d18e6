/*
 * Asks for one amount, works out fee, withheld tax and received sum from it, and turns them into a
 * slip grid for the caller. Propose runs the dialog modally and hands back the lines only when it
 * was accepted. Each change of amount or mode goes through ShowFigures, which refreshes the shared
 * proposal and the labels; OkBtnClick runs it once more before building the lines from that
 * proposal.
 */
#include "entry/WithholdingDlg.h"

#include "model/BookText.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "toolkit/ButtonRow.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zf {

TWithholdingDlg::TWithholdingDlg(TAccountBook* book, QWidget* parent)
    : TDialogForm("WithholdingDlg", parent), book_(book) {
    setWindowTitle(Qs("源泉徴収ありの入金"));
    setFont(PGothic(15));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ModeBox = new QComboBox(this);
    ModeBox->setObjectName("ModeBox");
    // The order matters: ShowFigures takes index 0 as a fee and any other index as the received
    // sum.
    ModeBox->addItems({Qs("報酬の額から"), Qs("入金額から")});
    AmountEdit = new QLineEdit(this);
    AmountEdit->setObjectName("AmountEdit");
    AmountEdit->setAlignment(Qt::AlignRight);
    ReceiptEdit = new QLineEdit(Qs("普通預金"), this);
    ReceiptEdit->setObjectName("ReceiptEdit");
    SalesEdit = new QLineEdit(Qs("売上"), this);
    SalesEdit->setObjectName("SalesEdit");
    FeeLabel = new QLabel(this);
    FeeLabel->setObjectName("FeeLabel");
    TaxLabel = new QLabel(this);
    TaxLabel->setObjectName("TaxLabel");
    ReceivedLabel = new QLabel(this);
    ReceivedLabel->setObjectName("ReceivedLabel");
    form->addRow(Qs("計算(&M)"), ModeBox);
    form->addRow(Qs("金額(&A)"), AmountEdit);
    form->addRow(Qs("入金先の科目(&R)"), ReceiptEdit);
    form->addRow(Qs("売上の科目(&S)"), SalesEdit);
    form->addRow(Qs("報酬の額"), FeeLabel);
    form->addRow(Qs("源泉徴収税額"), TaxLabel);
    form->addRow(Qs("入金額"), ReceivedLabel);
    layout->addLayout(form);
    const WithholdingRate& rate = WithholdingRateOf(book->Year());
    // The rates are held in hundredths of a percent, so a value of 1021 is shown as 10.21.
    layout->addWidget(new QLabel(Qs("%1年の税率：%2 円まで %3%、超える部分 %4%（1円未満切捨て）")
                                     .arg(book->Year())
                                     .arg(FromSjis(FormatGrouped(rate.threshold)))
                                     .arg(QString::number(double(rate.low) / 100, 'f', 2))
                                     .arg(QString::number(double(rate.high) / 100, 'f', 2)),
                                 this));
    const ButtonRow buttons =
        AddButtonRow(this, layout, Qs("伝票に入れる(&O)"), Qs("キャンセル"), true);
    OkBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    // Connected only after the labels exist and the modes are added, because filling the empty
    // combo box already moves its index from -1 to 0.
    connect(AmountEdit, &QLineEdit::textChanged, this, [this] { ShowFigures(); });
    connect(ModeBox, &QComboBox::currentIndexChanged, this, [this] { ShowFigures(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    AmountEdit->setFocus();
    ShowFigures();
}

// Text that cannot be read gives an empty proposal instead of an error, so half-typed input raises
// nothing. True needs both readable text and a fee above zero.
bool TWithholdingDlg::ShowFigures() {
    Currency amount;
    bool read = true;
    try {
        amount = AmountTextToCurr(ToSjis(AmountEdit->text().trimmed()));
    } catch (const Exception&) {
        read = false;
    }
    proposal_ = !read                          ? WithholdingProposal{}
                : ModeBox->currentIndex() == 0 ? ProposeFromFee(book_, amount)
                                               : ProposeFromReceived(book_, amount);
    FeeLabel->setText(FromSjis(FormatYenGrouped(proposal_.fee)));
    TaxLabel->setText(FromSjis(FormatYenGrouped(proposal_.tax)));
    ReceivedLabel->setText(FromSjis(FormatYenGrouped(proposal_.received)));
    return read && proposal_.fee > Currency();
}

// A throw here comes before accept, so the dialog stays open and the input can be corrected.
void TWithholdingDlg::OkBtnClick() {
    if (!ShowFigures())
        throw Exception(sj("金額を正しく入れて下さい"));
    const TAcntLedger* ledger = Ledger(book_);
    TAcntSubject* receipt =
        FindSlipSubject(ledger, ToSjisForBook(ReceiptEdit->text().trimmed()), false);
    TAcntSubject* sales =
        FindSlipSubject(ledger, ToSjisForBook(SalesEdit->text().trimmed()), false);
    // Looked up before WithholdingLines runs, so it records whether the subject was absent
    // beforehand.
    SubjectMade = !WithholdingSubject(book_);
    lines_ = WithholdingLines(book_, proposal_, receipt, sales, byCode_);
    accept();
}

std::optional<SlipGrid> TWithholdingDlg::Propose(bool byCode) {
    // Set before exec, since OkBtnClick passes it to WithholdingLines while the dialog is still
    // running.
    byCode_ = byCode;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return lines_;
}

} // namespace zf
