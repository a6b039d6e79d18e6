#pragma once
// "明細の取り込み": a bank or card statement's rows as the slips they would become, editable, made
// into rules, stored as one change (取り込む) and the last import taken back (元に戻す).
#include "import/ImportPreview.h"
#include "toolkit/Form.h"

#include <QAbstractTableModel>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zf {

// The preview's rows: 行, 日付, 金額, 科目, 摘要, 状態. 科目 and 摘要 are edited in place; a
// duplicate's 状態 is a check box that stores it anyway.
class TImportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { LineCol, DateCol, AmountCol, SubjectCol, SummaryCol, StateCol, ColumnCount };
    TImportRowsModel(const TAccountBook* book, ImportPreview* preview, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void Reset();

signals:
    void RowsChanged();

private:
    const TAccountBook* book_;
    ImportPreview* preview_;
};

class TImportDlg : public TDialogForm {
    Q_OBJECT
public:
    // Reads the file's bytes now; the book is only read until 取り込む or 元に戻す.
    TImportDlg(TAccountBook* book, const QString& file, QWidget* parent = nullptr);

    const ImportPreview& Preview() const { return preview_; }
    // The row shown in the subject and summary fields; -1 when none.
    int CurrentRow() const;
    void SelectRow(int row);

    void ReadBtnClick();
    void SetRowBtnClick();
    void MakeRuleBtnClick();
    void ImportBtnClick();
    void UndoBtnClick();
    // The book's rules as TSV lines (pattern, subject, summary, partner) in a text box; OK stores
    // them in the book and the rows take them.
    void RulesBtnClick();
    // Stores the rules typed as the book's; throws, changing nothing, for a line that is no rule
    // or a subject the book does not have.
    void SetRulesText(const QString& tsv);

    QComboBox* AccountCombo;
    QComboBox* EncodingCombo; // 自動, UTF-8, CP932
    QComboBox* EraCombo;      // the era of a year of one or two digits: 令和, 平成
    QLineEdit* ColumnsEdit;   // "date=1,text=2,out=3,in=4,balance=5"
    QPushButton* ReadBtn;
    QTableView* RowsView;
    QLineEdit* SubjectEdit;
    QLineEdit* SummaryEdit;
    QPushButton* SetRowBtn;
    QPushButton* MakeRuleBtn;
    QPushButton* RulesBtn;
    QLabel* CountsLabel;
    QLabel* BalanceLabel;
    QPushButton* ImportBtn;
    QPushButton* UndoBtn;
    QPushButton* CloseBtn;

private:
    void Reread();
    void Rebuild();
    void ShowFigures();
    void ShowRow(int row);
    TAcntSubject* Account() const;

    TAccountBook* book_;
    std::string bytes_;
    Statement statement_;
    ImportPreview preview_;
    TImportRowsModel* model_;
    // The columns field holds the user's choice (typed, or remembered for the account) rather
    // than what was guessed from the header: it is read as given and remembered on 取り込む.
    bool columnsChosen_ = false;
};

// 元に戻す of the last import, asked first (No is the default): its unchanged slips removed, the
// changed ones named and kept. True when the book changed (the caller announces it).
bool UndoLastImportAsked(TAccountBook* book);

} // namespace zf
