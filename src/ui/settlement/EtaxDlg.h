#pragma once
// "申告者の情報(e-Tax)...": what the e-Tax data needs of the filer besides the header's boxes
// (利用者識別番号, 提出先の税務署, 生年月日, 郵便番号), kept in the book; and how the
// header's name and telephone boxes will be read into the file.
#include "toolkit/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zf {

class TAccountBook;

class TEtaxFilerDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TEtaxFilerDlg(TAccountBook* book, QWidget* parent = nullptr);

    // Shows the dialog modally; OK stores the fields in the book. True when it did.
    bool Edit();
    // Stores the fields, or says what is wrong with one (and keeps the dialog open).
    void OkBtnClick();

    QLineEdit* UserIdEdit;
    QLineEdit* TaxOfficeEdit; // "01101 麹町", completed from the table of tax offices
    QLineEdit* BirthdayEdit;
    QLineEdit* PostalCodeEdit;
    QLabel* NameLabel;  // フリガナ and 氏名 as the file will take them
    QLabel* PhoneLabel; // the numbers' three parts
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

private:
    TAccountBook* book_;
};

} // namespace zf
