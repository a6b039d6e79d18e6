#pragma once
// "取引先別の残高...": 売掛金, 買掛金 and 未払金 by partner at a date, each partner's unpaid
// entries below it.
#include "toolkit/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zf {

class TAccountBook;

class TPartnerBalanceDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TPartnerBalanceDlg(TAccountBook* book, QWidget* parent = nullptr);
    // Shows the balances at the date typed (m/d of the book's year; empty: the year's end).
    void ShowRows();

    QLineEdit* DateEdit;
    QTreeWidget* BalanceTree; // subject, partner, unpaid entry
    QLabel* DateLabel;
    QPushButton* CloseBtn;

private:
    TAccountBook* book_;
};

} // namespace zf
