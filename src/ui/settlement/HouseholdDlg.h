#pragma once
// "家事按分の振替...": each subject with a business share, its total, business and private part,
// the share typed (a subject named or coded below gets one), and the transfer stored.
#include "toolkit/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zf {

class TAccountBook;

class THouseholdDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit THouseholdDlg(TAccountBook* book, QWidget* parent = nullptr);

    // Shows the dialog modally; true when it changed the book (a share or the transfers).
    bool Edit();
    // Sets the share of the subject named (or coded) in SubjectEdit from ShareEdit.
    void SetBtnClick();
    // Stores the transfers and tells what changed.
    void OkBtnClick();
    // Shows the table again from the book.
    void ShowRows();

    QTableWidget* SharesGrid; // 科目, 合計, 事業割合, 事業分, 家事分, 状態
    QLabel* TotalLabel;
    QLineEdit* SubjectEdit;
    QLineEdit* ShareEdit;
    QPushButton* SetBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

private:
    TAccountBook* book_;
    bool changed_ = false;
};

} // namespace zf
