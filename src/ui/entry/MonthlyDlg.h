#pragma once
// "毎月の伝票を作成...": a template, a range of months and a day; the slips the core would store
// are previewed, and OK stores them.
#include "toolkit/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zf {

class TAccountBook;

class TMonthlyDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TMonthlyDlg(TAccountBook* book, QWidget* parent = nullptr);

    // Modal; the count of slips stored.
    int Run();
    // Shows the slips of the fields typed; the refusal of a field is shown in its place.
    void ShowPreview();
    void OkBtnClick();

    QComboBox* TemplateBox;
    QLineEdit* FromEdit;
    QLineEdit* ToEdit;
    QLineEdit* DayEdit;
    QTableWidget* PreviewGrid;
    QLabel* PreviewLabel;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

private:
    TAccountBook* book_;
    int stored_ = 0;
};

} // namespace zf
