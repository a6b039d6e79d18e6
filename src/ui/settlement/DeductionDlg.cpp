/*
 * Asks which special deduction for blue returns applies to the book's year. The constructor makes
 * one radio button for each entry of DeductionOptions, so Choices and options_ run in parallel,
 * and OkBtnClick passes the option at the checked button's index to ChooseDeduction. Choose runs
 * the dialog and returns true when it was accepted.
 */
#include "settlement/DeductionDlg.h"

#include "edit/DeductionChoice.h"
#include "platform/Sjis.h"
#include "toolkit/ButtonRow.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zf {

// book is read already in the initialiser list, so it must not be null.
TDeductionDlg::TDeductionDlg(TAccountBook* book, QWidget* parent)
    : TDialogForm("DeductionDlg", parent), book_(book), options_(DeductionOptions(book->Year())) {
    setWindowTitle(Qs("青色申告特別控除"));
    setFont(PGothic(15));
    auto* layout = new QVBoxLayout(this);
    YearLabel = new QLabel(QString::number(book->Year()) + Qs("年分の青色申告特別控除額"), this);
    YearLabel->setObjectName("YearLabel");
    layout->addWidget(YearLabel);
    const YearDeduction now = DeductionOf(book);
    for (const DeductionOption& o : options_) {
        auto* b =
            new QRadioButton(FromSjis(FormatYenGrouped(o.amount) + sj("円　") + o.label), this);
        b->setObjectName(QString("Choice%1").arg(int(o.choice)));
        // While no choice has been made, no button is checked; OK then asks for one instead of
        // taking a default.
        b->setChecked(now.chosen && int(o.choice) == book->BlueDeduction());
        layout->addWidget(b);
        // Every option gets a button, including one that is disabled just below; skipping one
        // would shift the indexes against options_.
        Choices.push_back(b);
        if (o.choice == DeductionChoice::Electronic && !now.electronicHeld) {
            b->setEnabled(false); // shown, with why it cannot be chosen
            auto* why = new QLabel(
                FromSjis(sj("　優良な電子帳簿の要件を満たしていません：") + now.electronicRefusal),
                this);
            why->setObjectName("ElectronicRefusal");
            why->setWordWrap(true);
            layout->addWidget(why);
        }
    }
    if (!now.chosen && now.offersChoice)
        layout->addWidget(new QLabel(Qs("選ぶまでは紙の決算書で控除できる額で計算します"), this));
    const ButtonRow buttons = AddButtonRow(this, layout, Qs("OK"), Qs("キャンセル"), true);
    OkBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDeductionDlg::OkBtnClick() {
    for (size_t i = 0; i < Choices.size(); ++i)
        if (Choices[i]->isChecked()) {
            // Stored before accept, so an exception here leaves the dialog unaccepted.
            ChooseDeduction(book_, options_[i].choice);
            accept();
            return;
        }
    // Reached only with no button checked; accept is not called, so the dialog stays open for a
    // choice.
    AppDialogs().Message(Qs("控除額を選んで下さい"));
}

bool TDeductionDlg::Choose() {
    return exec() == QDialog::Accepted;
}

} // namespace zf
