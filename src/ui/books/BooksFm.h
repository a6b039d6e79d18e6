#pragma once
// The books on screen: 仕訳帳, 総勘定元帳 and 試算表 in one window (TBooksForm) with a month range
// and the ledger's subject, printed and saved as PDF through the books' painter; and 伝票の検索
// (TSlipSearchForm). Both show the report layer's rows through one table model; a double click
// on a row opens its slip in the slip editor.
#include "report/Books.h"

#include <QAbstractTableModel>
#include <QMainWindow>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zf {

enum class BookChange;
class TSubjectCompleter;

// A BooksTable as a model: each row's texts made when the view asks for them.
class TBooksTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetTable(BooksTable table);
    const BooksTable& Table() const { return table_; }
    const TSlip* SlipOfRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    BooksTable table_;
    mutable int cachedRow_ = -1;
    mutable std::vector<std::string> cells_;
};

enum class BooksKind { Journal = 0, Ledger = 1, Trial = 2 };

class TBooksForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TBooksForm(QWidget* parent = nullptr);
    // Shows the window with that book.
    void ShowKind(BooksKind kind);
    // The pages as printed now.
    BooksPrint CurrentPrint() const;

    QComboBox* KindBox;
    QComboBox* FromMonth;
    QComboBox* ToMonth;
    QComboBox* SubjectBox;
    QLabel* TotalLabel;
    QTableView* RowsView;
    TBooksTableModel* Rows;

public slots:
    void Refill();
    void PrintPreview1Click();
    void Print1Click();
    void SavePdf1Click();
    void RowsViewDblClick(const QModelIndex& index);

private:
    void BookChanged(BookChange what);
    void FillSubjects();
    std::vector<const TAcntSubject*> subjects_; // SubjectBox's items after the first
    bool filling_ = false;
};

class TSlipSearchForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSlipSearchForm(QWidget* parent = nullptr);

    QLineEdit* FromEdit;
    QLineEdit* ToEdit;
    QLineEdit* MinEdit;
    QLineEdit* MaxEdit;
    QLineEdit* PartnerEdit;
    QLineEdit* TextEdit;
    QLineEdit* SubjectEdit;
    QPushButton* SearchBtn;
    QLabel* CountLabel;
    QTableView* ResultView;
    TBooksTableModel* Results;
    TSubjectCompleter* Completer;

public slots:
    void SearchBtnClick();
    void ResultViewDblClick(const QModelIndex& index);

private:
    void BookChanged(BookChange what);
    bool searched_ = false;
};

// 伝票の訂正・削除履歴: the book's record as rows of the report layer, kept to one slip number
// or a span of slip dates, printed and saved as PDF through the books' painter.
class TSlipHistoryForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSlipHistoryForm(QWidget* parent = nullptr);

    QLineEdit* SlipNoEdit;
    QLineEdit* FromEdit;
    QLineEdit* ToEdit;
    QPushButton* ShowBtn;
    QLabel* CountLabel;
    QTableView* RowsView;
    TBooksTableModel* Rows;

    // The pages as printed now (the rows shown).
    BooksPrint CurrentPrint() const;

public slots:
    void ShowBtnClick();
    void PrintPreview1Click();
    void Print1Click();
    void SavePdf1Click();

private:
    void BookChanged(BookChange what);
    std::string span_;
};

// The windows, made on first use as windows of the explorer.
extern TBooksForm* BooksForm;
extern TSlipSearchForm* SlipSearchForm;
extern TSlipHistoryForm* SlipHistoryForm;
void OpenSlipHistory(QWidget* owner);
void OpenBooks(QWidget* owner, BooksKind kind);
void OpenSlipSearch(QWidget* owner);

} // namespace zf
