#pragma once
// "消費税の計算...": the figures of the 申告書 and of the method's 付表, numbered as the forms
// number them; a double click on a figure lists the lines it sums. "消費税の設定...": the year's
// settings. The figures come from report/Vat, the changes go through edit/VatCommands.
#include "report/Vat.h"
#include "toolkit/Form.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace zf {

class TVatForm : public TDialogForm {
    Q_OBJECT
public:
    explicit TVatForm(const TAccountBook* book, QWidget* parent = nullptr);

    // Computes again from the book (the settings or the lines may have changed).
    void Refresh();
    // The lines of the figure on that row of FigureGrid, in a dialog of their own.
    void FigureGridDblClick(int row);
    void SavePdfBtnClick();

    QLabel* TitleLabel;
    QPlainTextEdit* NoticeMemo; // notices, the advice, the class check's warnings
    QTableWidget* FigureGrid;
    QPushButton* SavePdfBtn;
    QPushButton* CloseBtn;

    // What the last Refresh computed; empty rows when the return was refused.
    const VatReport& Report() const { return report_; }

private:
    const TAccountBook* book_;
    VatReport report_;
    std::string advice_;
};

// The lines of one figure: 伝票, 日付, 科目, 区分, インボイスなし, 金額, and their sum.
class TVatLinesDlg : public TDialogForm {
    Q_OBJECT
public:
    TVatLinesDlg(const QString& caption, const std::vector<VatLine>& lines,
                 QWidget* parent = nullptr);
    QTableWidget* LineGrid;
    QLabel* TotalLabel;
};

class TVatSettingsDlg : public TDialogForm {
    Q_OBJECT
public:
    explicit TVatSettingsDlg(TAccountBook* book, QWidget* parent = nullptr);
    // Modal; OK stores the settings. True when it did.
    bool Edit();
    void OkBtnClick();

    QComboBox* StatusBox;      // 未設定, 免税事業者, 課税事業者
    QComboBox* MethodBox;      // 未設定, 2割特例, 3割特例, 簡易課税, 本則課税
    QComboBox* KubunBox;       // 第一種 .. 第六種
    QCheckBox* FiledCheck;     // 簡易課税制度選択届出書
    QLineEdit* RegisteredEdit; // a 2023 book's registration date, m/d
    QLineEdit* InterimEdit;
    QLineEdit* InterimLocalEdit;
    QLabel* MethodNote;
    // Every subject of the ledger: its own 消費税 class (row 0 of the box: its default) and, for
    // a revenue subject, its 事業区分 (0: its owners' or the book's).
    QTableWidget* SubjectGrid;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

private:
    TAccountBook* book_;
    std::vector<TAcntSubject*> subjects_; // SubjectGrid's rows
};

} // namespace zf
