#pragma once
// "支払者ごとの源泉徴収税額...": the year's fees and withheld tax by payer with their total, the
// payer's 支払調書 typed beside them, printed as the books are.
#include "toolkit/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zf {

class TAccountBook;

class TWithholdingListDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TWithholdingListDlg(TAccountBook* book, QWidget* parent = nullptr);

    // Modal; true when a 支払調書 was stored.
    bool Edit();
    void ShowRows();
    // Stores the 支払調書 of the payer in PayerEdit from the three fields.
    void SetBtnClick();
    void PreviewBtnClick();
    void PrintBtnClick();

    QTableWidget* PayersGrid;
    QLineEdit* PayerEdit;
    QLineEdit* AddressEdit;
    QLineEdit* FeesEdit;
    QLineEdit* TaxEdit;
    QPushButton* SetBtn;
    QPushButton* PreviewBtn;
    QPushButton* PrintBtn;
    QPushButton* CloseBtn;

private:
    TAccountBook* book_;
    bool changed_ = false;
};

} // namespace zf
