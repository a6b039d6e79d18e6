#pragma once
// The settlement statement window: the four pages of the 青色申告決算書, the taxpayer block, and
// the three statement panels' contents shown on their pages.
#include "BookBinding.h"
#include "filing/KessanInput.h"
#include "model/FormData.h"
#include "report/Settlement.h"
#include "toolkit/Form.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace zf {
namespace sheet {
struct PdfInput;
}

class TStatementPanelFm;
class TPage2Sheet;

class TSettleForm : public TForm {
    Q_OBJECT
public:
    explicit TSettleForm(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QFrame* HeaderPanel; // the taxpayer block on page 0
    QMenu* File1;
    QAction* Print1;
    QAction* Print2;
    QAction* SavePdf1;
    QAction* Etax1;
    QMenu* View1;
    QAction* R1;
    QMenu* Input1;
    // The typed tables by FormTableKind, then 家事消費等・雑収入.
    std::array<QAction*, 5> FormRows1{};
    QAction* IncomeRows1;
    QAction* SubmitDate1;
    QAction* EtaxFiler1;
    TPage2Sheet* Page2 = nullptr; // page 1's sheet
    QMenu* Settle1;
    QAction* Deduction1;
    QAction* DPRegister1;
    QAction* Household1;
    QAction* Withholding1;
    QAction* VatSettings1;
    QAction* Vat1;
    // Which 青色申告特別控除 line 44 uses, and whether the year's choice is still to be made.
    QLabel* DeductionLabel;
    // In red, above the deduction's line: where the visible page's figures do not agree, each
    // led by the form's line it concerns (㉜, ⑱, ...).
    QLabel* WarningsLabel;

    // A page's refresh: the panel's RefreshPage bound to it; empty for a page without one.
    using PageHandler = std::function<void(QObject* sender)>;
    const std::array<PageHandler, 4>& PageHandlers() const { return pageHandlers_; }

    QPlainTextEdit* HeaderField(const QString& name) const;

    // The balances the panels show, computed once per change of the book while the window is
    // shown (a hidden window computes nothing); null before that.
    const BookFigures* Figures() const { return settlement_ ? &settlement_->figures : nullptr; }
    // The settlement the window shows, computed with the figures; null before that.
    const Settlement* SettlementValue() const { return settlement_ ? &*settlement_ : nullptr; }

    // Refreshes the page that is visible, if it has a handler.
    void FormActivate();
    void PageControl1Change();
    void R1Click();
    // Where the system has no printer, says so and offers the PDF.
    void Print1Click();
    // Qt's print preview of the four pages, drawn by the statement painter.
    void Print2Click();
    // Asks for a file name and writes the four pages of the form as a PDF.
    void SavePdf1Click();
    // "青色申告特別控除...": the year's amounts; the one chosen is stored in the book.
    void Deduction1Click();
    void Household1Click();
    void Withholding1Click();
    // "減価償却資産の登録...": asks which asset, places it on the schedule and opens it.
    void DPRegister1Click();
    void VatSettings1Click();
    void Vat1Click();
    // Writes the PDF; empty on success, else the reason.
    QString WritePdf(const QString& path) const;
    // "電子申告用データの作成(e-Tax)...": the checks first (what stops the file is said), then the
    // file dialog (<book stem>-kessan.xtx in the book's folder), then a summary and the next steps.
    void Etax1Click();
    // The e-Tax file of the book as the pages show it, into `path`; empty on success, else the
    // reasons (one a line). `summary` receives what is said about a written file.
    QString WriteEtax(const QString& path, QString* summary = nullptr) const;
    // The figures of the file: the book's, with the schedule page's 特殊事情.
    filing::KessanInput EtaxInput() const;
    // The file name the file dialog offers.
    QString EtaxFileName() const;
    // "申告者の情報(e-Tax)...": the filer's data the e-Tax file needs, stored in the book.
    void EtaxFiler1Click();

    void PrepareStateWrite() override;
    // The header's texts of the window-state file of earlier versions are taken over into the
    // book open at start if it has none of its own (see TakeOverFilerTexts), then forgotten.
    void LoadState(const ObjectRecord& record) override;

    // The typed rows of a table, in their dialog; the pages are refreshed after.
    void FormRowsClick(FormTableKind kind);
    void IncomeRows1Click();
    // "提出日...": the date the form carries, kept in the book.
    void SubmitDate1Click();

public slots:
    // Rebuilds all pages, their figures and the title from CurrentBook.
    void ReloadData();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The window's texts and the book's figures of now, as the PDF and the preview draw them.
    void WithPdfInput(const std::function<void(const sheet::PdfInput&)>& use) const;
    void BuildMenus();
    void BuildPages();
    void ShowDeduction();
    void TakeIn(TStatementPanelFm* panel, int page);
    void RefreshVisiblePage(bool activation);
    TStatementPanelFm* PanelOfPage(int page) const;
    void BookChanged(BookChange what);
    // Figures of CurrentBook computed (when none are kept) and handed to the panels on the pages.
    void HandFigures();
    // The kept figures dropped, and the panels' pointers to them.
    void DropFigures();

    std::array<PageHandler, 4> pageHandlers_;
    std::array<TStatementPanelFm*, 4> pagePanels_{};
    std::vector<QPlainTextEdit*> headerFields_;
    void ShowFilerTexts();
    void AfterInput();
    bool showingHeader_ = false;
    std::optional<Settlement> settlement_;
    void ShowWarnings();
    // Between BookChange::Discarding and Replaced: nothing is computed.
    bool bookDiscarded_ = false;
    bool refreshing_ = false;
    // Set when a refresh showed a message: closing it activates the window again, and that
    // activation must not refresh (and show the message) once more.
    bool skipActivation_ = false;
};

extern TSettleForm* SettleForm;

} // namespace zf
