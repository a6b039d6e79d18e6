#pragma once
// "源泉徴収ありの入金...": the fee (or the amount received) typed, the tax withheld and the other
// figure shown as the core works them out; OK hands the slip's lines to the slip editor, where
// every figure can still be changed before the slip is stored.
#include "edit/Withholding.h"
#include "toolkit/Form.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zf {

class TWithholdingDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TWithholdingDlg(TAccountBook* book, QWidget* parent = nullptr);

    // Modal; the lines on OK (源泉所得税 made below 事業主貸 if it was missing), none on cancel.
    std::optional<SlipGrid> Propose(bool byCode);
    // The figures shown for the texts typed; false when the amount cannot be read.
    bool ShowFigures();
    void OkBtnClick();

    QComboBox* ModeBox; // 0: 報酬の額から, 1: 入金額から
    QLineEdit* AmountEdit;
    QLineEdit* ReceiptEdit; // the subject debited with the amount received
    QLineEdit* SalesEdit;   // the subject credited with the fee
    QLabel* FeeLabel;
    QLabel* TaxLabel;
    QLabel* ReceivedLabel;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    bool SubjectMade = false; // 源泉所得税 was made by the last OK

private:
    TAccountBook* book_;
    WithholdingProposal proposal_;
    bool byCode_ = false;
    SlipGrid lines_{};
};

} // namespace zf
