#pragma once
// "青色申告特別控除...": the amounts the book's year allows, one of them chosen and stored in the
// book.
#include "report/Deduction.h"
#include "toolkit/Form.h"

#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;

namespace zf {

class TDeductionDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TDeductionDlg(TAccountBook* book, QWidget* parent = nullptr);

    // Shows the dialog modally; OK stores the chosen amount in the book. True when it did.
    bool Choose();
    void OkBtnClick();

    QLabel* YearLabel;
    // One per amount of the year, highest first, named "Choice" + the DeductionChoice value.
    std::vector<QRadioButton*> Choices;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

private:
    TAccountBook* book_;
    std::vector<DeductionOption> options_;
};

} // namespace zf
