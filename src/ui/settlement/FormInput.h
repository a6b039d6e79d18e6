#pragma once
// What the filer types onto the form besides the header: the rows of the breakdown tables, the
// subjects of page 2's 家事消費等 and 雑収入 rows, and page 2 as the painter draws it.
#include "report/FormTables.h"
#include "sheet/StatementSheet.h"
#include "toolkit/Form.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zf {

// The typed rows of one table: one grid row per row, blank rows to add more.
class TFormRowsDlg : public TDialogForm {
    Q_OBJECT
public:
    TFormRowsDlg(FormTableKind kind, QWidget* parent = nullptr);

    QTableWidget* RowsGrid;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // The grid's rows as values; a cell that is no number fails with its message, naming the
    // row.
    std::vector<FormRowValues> ReadRows() const;
    // Stores the rows in the current book and closes; on a failure the dialog stays open.
    void OkBtnClick();
    // Shows the dialog until it is closed; answers whether the rows were stored.
    bool Edit();

private:
    FormTableKind kind_;
};

// The revenue subjects placed on 家事消費等 and 雑収入, by name, separated by "," or "、".
class TIncomeRowsDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TIncomeRowsDlg(QWidget* parent = nullptr);

    QLineEdit* HouseholdEdit;
    QLineEdit* MiscEdit;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // Places the named subjects, after checking every name ("科目名：<name> が見つかりません",
    // "<name> は収入の科目ではありません", "<name>は既に表示されています"); nothing changes on a
    // failure.
    void OkBtnClick();
    bool Edit();
};

// The 提出日 of the form: year/month/day, or month/day of the year after the book's; empty
// leaves the box empty.
class TSubmitDateDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TSubmitDateDlg(QWidget* parent = nullptr);

    QLineEdit* DateEdit;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // Stores the date in the current book and closes; a text that is no date keeps it open.
    void OkBtnClick();
    bool Edit();
};

// Page 2 of the form, drawn from the book at each refresh.
class TPage2Sheet : public QWidget {
    Q_OBJECT
public:
    explicit TPage2Sheet(QWidget* parent = nullptr);
    void RefreshPage(QObject* sender);
    const sheet::Content& SheetContent() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    sheet::Content content_;
};

} // namespace zf
