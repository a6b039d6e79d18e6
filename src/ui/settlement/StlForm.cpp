/*
 * Runs the window that shows the four pages of the settlement statement, prints them, and exports
 * them as PDF or e-Tax data. Every refresh draws on one kept Settlement: it is computed for a
 * visible window, handed by pointer to the borrowed panels, and dropped again when the book
 * announces a change. ReloadData rebuilds everything on show or on a new book, while
 * RefreshVisiblePage renews just the current page on activation or tab change. The dialogs opened
 * from the menus store into CurrentBook, and what they stored reaches the pages through an
 * announced change or a refresh afterwards. Pointers into the Settlement must be withdrawn before
 * it is reset.
 */
#include "settlement/StlForm.h"

#include "Setups.h"
#include "edit/FormEntry.h"
#include "filing/KessanFile.h"
#include "model/AcntCls.h"
#include "platform/Era.h"
#include "report/Deduction.h"
#include "report/Vat.h"
#include "settlement/BSPanel.h"
#include "settlement/DPPanel.h"
#include "settlement/DPRegister.h"
#include "settlement/DeductionDlg.h"
#include "settlement/EtaxDlg.h"
#include "settlement/FormInput.h"
#include "settlement/HouseholdDlg.h"
#include "settlement/PLPanel.h"
#include "settlement/VatForm.h"
#include "settlement/WithholdingListDlg.h"
#include "sheet/FormSheet.h"
#include "sheet/StatementSheet.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Menus.h"
#include "toolkit/Printing.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zf {

TSettleForm* SettleForm = nullptr;

namespace {
// Fixed-size gaps of a page.
void Spacer(QVBoxLayout* layout, int height) {
    layout->addSpacing(height);
}

// The header's boxes of two lines: the address, reading and name, home and office numbers.
bool TwoLineField(FilerField f) {
    // Fields named here keep Enter as a line break; BuildPages gives the remaining ones the Enter
    // filter and lets Tab leave the box.
    return f == FilerField::Address || f == FilerField::FilerName || f == FilerField::Phone;
}

// In a one-line box Enter moves on to the next field, as Tab does, instead of starting a line.
class NextFieldOnEnter : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key, so the box never sees the Enter; returning false passes the
    // event on as usual.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // Enter on the numeric keypad arrives with KeypadModifier set, so that bit is masked out
        // before the test. Plain Enter and keypad Enter both pass, whereas Shift+Enter or
        // Ctrl+Enter goes to the box unchanged.
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
            (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        // The Tab is sent to the same box and so runs through this filter again, which lets it by
        // because its key is not Enter. The box then moves the focus, but only because BuildPages
        // called setTabChangesFocus(true) on it; otherwise a tab character would be typed.
        // sendEvent returns after delivery, so an event on the stack is enough.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }
};
} // namespace

TSettleForm::TSettleForm(QWidget* parent) : TForm("SettleForm", parent) {
    setWindowTitle(Qs("青色申告決算書"));
    setFont(PGothic(15));
    resize(990, 701);
    BuildMenus();
    BuildPages();
    // The header's texts belong to the book, not to the window state.
    KeepControls({"PageControl1"});
    // Passing this as the context ends the connection when the window is destroyed, so the lambda
    // cannot run on a dead window.
    connect(&TBookBinding::Instance(), &TBookBinding::BookChanged, this,
            [this](BookChange what) { Guarded([&] { BookChanged(what); }); });
}

// Reacts to each kind of change with as little work as it allows. The kept figures go in every
// case, visible or not; a visible window then computes new ones, and a hidden one waits for
// showEvent. Discarding is the exception: nothing is computed until Replaced arrives, whatever the
// visibility.
void TSettleForm::BookChanged(BookChange what) {
    switch (what) {
    case BookChange::Discarding:
        // From here until Replaced, HandFigures, TakeIn and RefreshVisiblePage return early, so an
        // activation or tab change in between does not compute from a book that is going away.
        bookDiscarded_ = true;
        DropFigures();
        return;
    case BookChange::Replaced:
        bookDiscarded_ = false;
        DropFigures();
        // A hidden window is brought up to date when shown (showEvent reloads).
        if (isVisible())
            ReloadData();
        return;
    case BookChange::Subjects:
    case BookChange::Contents:
        DropFigures();
        if (isVisible()) {
            HandFigures();
            ShowDeduction(); // the year, or its choice, may have changed
        }
        return;
    case BookChange::Lists:
        // The balances stay, but what the rows count and the warnings change.
        DropFigures();
        if (isVisible()) {
            HandFigures();
            ShowWarnings();
        }
        return;
    }
}

// The panels hold plain pointers into settlement_, so they are set to null first and the
// Settlement is destroyed after. In the reverse order a panel repainting in between would read
// freed figures.
void TSettleForm::DropFigures() {
    for (TStatementPanelFm* panel : pagePanels_)
        if (panel)
            panel->SetFigures(nullptr);
    settlement_.reset();
}

// Computes at most once per change: as long as settlement_ is filled, a further call just hands
// out the same address again. Page 1 has no entry in pagePanels_, so its sheet gets nothing from
// here and is refreshed through its own handler.
void TSettleForm::HandFigures() {
    if (bookDiscarded_)
        return;
    if (!settlement_)
        settlement_.emplace(CurrentBook);
    for (TStatementPanelFm* panel : pagePanels_)
        if (panel)
            panel->SetFigures(&settlement_->figures);
}

void TSettleForm::BuildMenus() {
    menuBar()->setObjectName("MainMenu1");
    auto action = [this](QMenu* menu, const char* name, const char* caption,
                         void (TSettleForm::*handler)()) {
        return AddMenuAction(menu, name, caption, this, handler);
    };
    File1 = menuBar()->addMenu(Qs("ファイル"));
    File1->setObjectName("File1");
    Print1 = action(File1, "Print1", "印刷", &TSettleForm::Print1Click);
    Print2 = action(File1, "Print2", "印刷プレビュー", &TSettleForm::Print2Click);
    SavePdf1 = action(File1, "SavePdf1", "PDFに保存...", &TSettleForm::SavePdf1Click);
    Etax1 = action(File1, "Etax1", "電子申告用データの作成(e-Tax)...", &TSettleForm::Etax1Click);
    View1 = menuBar()->addMenu(Qs("表示(&V)"));
    View1->setObjectName("View1");
    R1 = action(View1, "R1", "最新の情報に更新(&R)", &TSettleForm::R1Click);
    Settle1 = menuBar()->addMenu(Qs("決算"));
    Settle1->setObjectName("Settle1");
    Deduction1 =
        action(Settle1, "Deduction1", "青色申告特別控除...", &TSettleForm::Deduction1Click);
    // Between the two: scenarios reach 減価償却資産の登録 as the menu's last item.
    VatSettings1 =
        action(Settle1, "VatSettings1", "消費税の設定...", &TSettleForm::VatSettings1Click);
    Vat1 = action(Settle1, "Vat1", "消費税の計算...", &TSettleForm::Vat1Click);
    Household1 =
        action(Settle1, "Household1", "家事按分の振替(&H)...", &TSettleForm::Household1Click);
    Withholding1 = action(Settle1, "Withholding1", "支払者ごとの源泉徴収税額(&W)...",
                          &TSettleForm::Withholding1Click);
    DPRegister1 =
        action(Settle1, "DPRegister1", "減価償却資産の登録...", &TSettleForm::DPRegister1Click);
    Input1 = menuBar()->addMenu(Qs("入力(&I)"));
    Input1->setObjectName("Input1");
    // The order must follow FormTableKind, since the index i serves as caption index, as the kind
    // passed to FormRowsClick and as the slot in FormRows1. The object names count from one: i = 0
    // becomes "FormRows1", i = 4 "FormRows5".
    const char* const captions[] = {"給料賃金の内訳(&W)...", "専従者給与の内訳(&F)...",
                                    "利子割引料の内訳(&I)...", "地代家賃の内訳(&R)...",
                                    "税理士・弁護士等の報酬・料金の内訳(&T)..."};
    for (int i = 0; i < kFormTableCount; ++i) {
        QAction* a = Input1->addAction(Qs(captions[i]));
        a->setObjectName(QString("FormRows%1").arg(i + 1));
        connect(a, &QAction::triggered, this,
                [this, i] { Guarded([&] { FormRowsClick(FormTableKind(i)); }); });
        FormRows1[size_t(i)] = a;
    }
    Input1->addSeparator();
    IncomeRows1 = action(Input1, "IncomeRows1", "家事消費等・雑収入の科目(&S)...",
                         &TSettleForm::IncomeRows1Click);
    SubmitDate1 = action(Input1, "SubmitDate1", "提出日(&D)...", &TSettleForm::SubmitDate1Click);
    Input1->addSeparator();
    EtaxFiler1 =
        action(Input1, "EtaxFiler1", "申告者の情報(e-Tax)(&E)...", &TSettleForm::EtaxFiler1Click);
}

void TSettleForm::BuildPages() {
    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(9, 0, 7, 0);
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName("PageControl1");
    outer->addWidget(PageControl1);
    setCentralWidget(client);
    WarningsLabel = new QLabel(client);
    WarningsLabel->setObjectName("WarningsLabel");
    WarningsLabel->setFont(PGothic(13));
    WarningsLabel->setWordWrap(true);
    QPalette red = WarningsLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    WarningsLabel->setPalette(red);
    WarningsLabel->hide();
    outer->addWidget(WarningsLabel);
    DeductionLabel = new QLabel(this);
    DeductionLabel->setObjectName("DeductionLabel");
    statusBar()->addWidget(DeductionLabel, 1);

    QWidget** pages[] = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4};
    // Tab indexes count from zero and object names from one, so page index 2 is TabSheet3. The
    // handler and panel arrays use the tab index.
    for (int i = 0; i < 4; ++i) {
        QWidget* page = new QWidget(PageControl1);
        page->setObjectName(QString("TabSheet%1").arg(i + 1));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Spacer(layout, 10);
        PageControl1->addTab(page, sheet::PageCaptions()[i]);
        *pages[i] = page;
    }
    auto* first = static_cast<QVBoxLayout*>(TabSheet1->layout());
    HeaderPanel = new QFrame(TabSheet1);
    HeaderPanel->setObjectName("HeaderPanel");
    HeaderPanel->setFrameShape(QFrame::Box);
    const sheet::Layout& header = sheet::HeaderLayout();
    HeaderPanel->setFixedHeight(header.size.height());
    auto* headerSheet = new TSheetWidget(header, HeaderPanel);
    headerSheet->move(0, 0);
    for (const sheet::TextPlace& t : header.texts) {
        auto* memo = new QPlainTextEdit(t.text, headerSheet);
        memo->setObjectName(t.name);
        memo->setGeometry(t.rect);
        memo->setFrameShape(QFrame::NoFrame);
        memo->setFont(sheet::Font(t.fontPx));
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->document()->setDocumentMargin(1);
        // The field is the memo's position in the header layout, taken before the push_back below.
        // The layout's texts therefore have to stand in the order of FilerField; ShowFilerTexts
        // relies on the same match when it reads headerFields_[i] as FilerField(i).
        const auto field = FilerField(headerFields_.size());
        if (!TwoLineField(field)) {
            memo->setTabChangesFocus(true);
            // The filter is a child of its memo and is deleted with it.
            memo->installEventFilter(new NextFieldOnEnter(memo));
        }
        // Typing goes into the book at each change of the text. The connection is made after the
        // constructor has set the layout's text, so that text is not written to the book, and
        // showingHeader_ keeps out the changes ShowFilerTexts makes itself.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field] {
            if (!showingHeader_)
                Guarded(
                    [&] { SetFilerText(CurrentBook, field, ToSjisForBook(memo->toPlainText())); });
        });
        headerFields_.push_back(memo);
    }
    first->addWidget(HeaderPanel);
    Spacer(first, 8);
    auto* page2 = new QScrollArea(TabSheet2);
    page2->setObjectName("ScrollBox2");
    page2->setFrameShape(QFrame::NoFrame);
    Page2 = new TPage2Sheet(page2);
    page2->setWidget(Page2);
    static_cast<QVBoxLayout*>(TabSheet2->layout())->addWidget(page2, 1);
    // These stretches fill the pages until a panel is taken in; TakeIn removes them.
    for (QWidget* page : {TabSheet3, TabSheet4})
        static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    // Connected last because QTabWidget emits currentChanged as soon as the first tab is added,
    // when the remaining pages do not exist yet.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { Guarded([&] { PageControl1Change(); }); });
}

QPlainTextEdit* TSettleForm::HeaderField(const QString& name) const {
    for (QPlainTextEdit* f : headerFields_)
        if (f->objectName() == name)
            return f;
    return nullptr;
}

// Null for page 1, which has no panel, and for an index outside 0 to 3, such as the -1 QTabWidget
// gives when no tab is current.
TStatementPanelFm* TSettleForm::PanelOfPage(int page) const {
    return page >= 0 && page < 4 ? pagePanels_[size_t(page)] : nullptr;
}

// Borrows the panel's Panel1 for the page, binds the page's refresh to it and, in a visible
// window, refreshes it. It can be called repeatedly: the move happens only if Panel1 is not on the
// page already, for instance after PrepareStateWrite gave it back. For a visible window with a
// usable book the caller must have filled settlement_ first, as ReloadData does, because its
// address is taken below.
void TSettleForm::TakeIn(TStatementPanelFm* panel, int page) {
    if (!panel)
        return;
    QWidget* sheetPage = PageControl1->widget(page);
    auto* layout = static_cast<QVBoxLayout*>(sheetPage->layout());
    if (panel->Panel1->parentWidget() != sheetPage) {
        // The panel's stretch replaces the page's own trailing stretch.
        const int last = layout->count() - 1;
        // Page 0 is left out because its last item is the fixed gap under the header, also a
        // spacer. On pages 2 and 3 the items are the top gap (0) and the stretch (1), so item 1
        // goes. If the panel is borrowed a second time only the top gap is left, last is 0, and
        // nothing is removed. takeAt hands over ownership, hence the delete.
        if (page != 0 && last > 0 && layout->itemAt(last)->spacerItem())
            delete layout->takeAt(last);
        layout->addWidget(panel->Panel1, 1);
        panel->Panel1->show();
    }
    pagePanels_[size_t(page)] = panel;
    pageHandlers_[size_t(page)] = [panel](QObject* sender) { panel->RefreshPage(sender); };
    // A hidden window is brought up to date when shown (showEvent reloads): refreshing it now
    // would only put the statements' messages over a window nobody sees, at every book change.
    if (!isVisible() || bookDiscarded_)
        return;
    panel->SetFigures(&settlement_->figures);
    panel->RefreshPage(this);
    if (panel->RefreshShowedMessages())
        skipActivation_ = true;
}

// Copies the book's filer texts into the header boxes, or empties them when no book is open. The
// flag stops textChanged from storing these texts straight back into the book.
void TSettleForm::ShowFilerTexts() {
    showingHeader_ = true;
    for (size_t i = 0; i < headerFields_.size(); ++i) {
        const QString text =
            CurrentBook ? FromSjis(CurrentBook->Filer()->Text(FilerField(i))) : QString();
        // An unchanged box is left alone, since setPlainText would reset its cursor and undo
        // history.
        if (headerFields_[i]->toPlainText() != text)
            headerFields_[i]->setPlainText(text);
    }
    showingHeader_ = false;
}

void TSettleForm::ReloadData() {
    ShowFilerTexts();
    pageHandlers_[1] = [this](QObject* sender) { Page2->RefreshPage(sender); };
    // The old figures go before the new ones are computed, and those before TakeIn hands out their
    // address. HandFigures is not used here because on the first run pagePanels_ is still empty.
    DropFigures();
    if (isVisible() && !bookDiscarded_)
        settlement_.emplace(CurrentBook);
    if (isVisible())
        Page2->RefreshPage(this);
    TakeIn(PLPanelFm, 0);
    TakeIn(DPPanelFm, 2);
    TakeIn(BSPanelFm, 3);
    setWindowTitle(FromSjis(SettleTitleText(CurrentBook ? CurrentBook->Year() : 0)));
    ShowDeduction();
}

void TSettleForm::ShowDeduction() {
    DeductionLabel->setText(FromSjis(DeductionNote(DeductionOf(CurrentBook))));
    ShowWarnings();
}

void TSettleForm::ShowWarnings() {
    QStringList lines;
    if (settlement_)
        for (const std::string& m : settlement_->missing)
            lines << Qs("決算書を計算できません: ") + FromSjis(m);
    if (settlement_)
        for (const SettlementWarning* w : settlement_->WarningsOfPage(PageControl1->currentIndex()))
            lines << (w->line ? sheet::CircledNumber(w->line) + ' ' : QString()) +
                         FromSjis(w->text);
    WarningsLabel->setText(lines.join('\n'));
    WarningsLabel->setVisible(!lines.isEmpty());
}

void TSettleForm::Deduction1Click() {
    if (!CurrentBook)
        return;
    TDeductionDlg dialog(CurrentBook, this);
    dialog.Choose(); // the choice announces itself
    // Runs after a cancelled dialog too, and passes false so that a pending skipActivation_ does
    // not suppress it.
    RefreshVisiblePage(false);
}

// An accepted dialog goes through AfterInput, which also refreshes the schedule panel and the
// sheet of page 1; the announcement alone would not call their RefreshPage.
void TSettleForm::Household1Click() {
    if (!CurrentBook)
        return;
    THouseholdDlg dialog(CurrentBook, this);
    if (dialog.Edit())
        AfterInput();
}

void TSettleForm::Withholding1Click() {
    if (!CurrentBook)
        return;
    TWithholdingListDlg dialog(CurrentBook, this);
    if (dialog.Edit())
        AnnounceBookChange(BookChange::Contents);
}

void TSettleForm::VatSettings1Click() {
    if (!CurrentBook)
        return;
    TVatSettingsDlg dialog(CurrentBook, this);
    if (dialog.Edit())
        AnnounceBookChange(BookChange::Contents);
}

void TSettleForm::Vat1Click() {
    if (!CurrentBook)
        return;
    TVatForm form(CurrentBook, this);
    form.exec();
}

// Refreshes the current page with its figures, deduction note and warnings. The activation
// argument tells a mere return of the focus, which may be skipped once, from a request such as a
// tab change or the refresh command, which always clears the skip.
void TSettleForm::RefreshVisiblePage(bool activation) {
    // A message shown during a refresh can activate the window and lead back here; that nested
    // call ends at once. It returns before skipActivation_ is looked at, so it does not use up the
    // skip.
    if (refreshing_ || bookDiscarded_)
        return;
    if (activation && skipActivation_) {
        skipActivation_ = false;
        return;
    }
    skipActivation_ = false;
    const int page = PageControl1->currentIndex();
    // The handlers are empty until ReloadData has run, so an activation before that does nothing.
    if (page < 0 || page >= 4 || !pageHandlers_[size_t(page)])
        return;
    // Clears refreshing_ on every way out, an exception included; a flag left set would block all
    // later refreshes.
    struct Flag {
        bool& f;
        explicit Flag(bool& b) : f(b) { f = true; }
        ~Flag() { f = false; }
    } running(refreshing_);
    HandFigures();
    pageHandlers_[size_t(page)](PageControl1->currentWidget());
    ShowDeduction();
    if (TStatementPanelFm* panel = PanelOfPage(page); panel && panel->RefreshShowedMessages())
        skipActivation_ = true;
}

void TSettleForm::FormActivate() {
    RefreshVisiblePage(true);
}

void TSettleForm::PageControl1Change() {
    RefreshVisiblePage(false);
}

void TSettleForm::R1Click() {
    DropFigures(); // figures of now, whatever was announced
    RefreshVisiblePage(false);
}

void TSettleForm::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    // Qt marks the widget visible before it delivers the show event, so the isVisible tests in
    // ReloadData and TakeIn already succeed here.
    if (!e->spontaneous()) // not when the window manager restores a minimised window
        Guarded([&] { ReloadData(); });
}

void TSettleForm::changeEvent(QEvent* e) {
    TForm::changeEvent(e);
    // Qt sends ActivationChange on losing the focus as well as on gaining it; only the gain
    // refreshes.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Guarded([&] { FormActivate(); });
}

void TSettleForm::Print1Click() {
    if (!AppPrinting().HasPrinter()) {
        if (OfferPdfWithoutPrinter())
            SavePdf1Click();
        return;
    }
    if (!AppPrinting().PrintDialog(this))
        return;
    // The client area as displayed: below the menu bar, the active page as scrolled.
    QWidget* client = centralWidget();
    // The warnings label lies inside the central widget and is printed along with the page. The
    // deduction note sits in the status bar and is not.
    const QImage image = client->grab().toImage();
    AppPrinting().PrintImage(image, QSizeF(logicalDpiX(), logicalDpiY()));
}

void TSettleForm::Print2Click() {
    // The preview paints the pages again whenever it is asked (a change of zoom or paper).
    AppPrinting().Preview(this, [this](QPrinter& printer) {
        WithPdfInput([&](const sheet::PdfInput& in) {
            // The input arrives const, so a copy carries the preview flag. The pointers in the
            // copy still lead to objects WithPdfInput holds, which live until this callback
            // returns.
            sheet::PdfInput shown = in;
            shown.preview = true; // the notes in the margin, as the print does not have them
            sheet::PaintStatements(printer, printer.resolution(), shown);
        });
    });
}

QString TSettleForm::WritePdf(const QString& path) const {
    QString error;
    WithPdfInput([&](const sheet::PdfInput& in) { error = sheet::WriteStatementsPdf(path, in); });
    return error;
}

// Gathers the input and passes it to a callback instead of returning it, because in points to
// locals of this method: own, when the window keeps no settlement, and vat. The callback must
// finish with the input before it returns and must not store it.
void TSettleForm::WithPdfInput(const std::function<void(const sheet::PdfInput&)>& use) const {
    sheet::PdfInput in;
    in.book = CurrentBook;
    in.title = windowTitle();
    for (QPlainTextEdit* f : headerFields_)
        in.header[f->objectName()] = f->toPlainText();
    // The settlement the window shows, or the figures of now where it has none.
    std::optional<Settlement> own;
    // own is declared outside the expression so that a settlement computed here lives until use
    // has returned. It is not put into settlement_, so the window's own state stays as it was.
    in.settlement = settlement_ ? &*settlement_ : &own.emplace(CurrentBook);
    QStringList notes;
    if (!in.settlement->deductionNote.empty())
        notes << FromSjis(in.settlement->deductionNote);
    for (const SettlementWarning& w : in.settlement->warnings)
        notes << FromSjis(w.text);
    // The deduction note comes first, then the warnings of all pages, not only of the current one,
    // joined in one line by full-width spaces.
    in.note = notes.join(Qs("　"));
    const std::optional<BookVat> vat = VatOfBook(CurrentBook);
    if (vat) {
        in.vat = &vat->report;
        in.vatAdvice = FromSjis(vat->advice);
    }
    if (BSPanelFm)
        in.bsSizes = BSPanelFm->ColFontSizeQuery1;
    if (DPPanelFm) {
        in.dpSizes = DPPanelFm->ColFontSizeQuery1;
        in.circumstances = DPPanelFm->FieldNamed("Memo1")->toPlainText();
    }
    use(in);
}

void TSettleForm::SavePdf1Click() {
    FileDialogOptions o;
    o.fileName = SetupModule ? SetupModule->BesideBook(".pdf", Qs("決算書.pdf")) : Qs("決算書.pdf");
    o.defaultExt = ".pdf";
    o.filter = Qs("PDFファイル|*.pdf|すべてのファイル|*.*");
    const std::optional<QString> path = AppDialogs().SaveFile(o);
    if (!path)
        return;
    const QString error = WritePdf(WithDefaultExt(*path, o.defaultExt));
    if (!error.isEmpty())
        AppDialogs().Error(error);
}

QString TSettleForm::EtaxFileName() const {
    return SetupModule ? SetupModule->BesideBook("-kessan.xtx", Qs("決算書-kessan.xtx"))
                       : Qs("決算書-kessan.xtx");
}

// Uses the kept settlement only if it belongs to CurrentBook, so that the file agrees with the
// pages; otherwise the figures are computed from the book. A text for the circumstances already in
// the input wins, and the schedule's memo is read only when there is none.
filing::KessanInput TSettleForm::EtaxInput() const {
    // The settlement the pages show, when the window keeps one of the book.
    const Settlement* shown = SettlementValue();
    filing::KessanInput in = shown && shown->book == CurrentBook
                                 ? filing::KessanFromSettlement(*shown)
                                 : filing::KessanFromReport(CurrentBook);
    // 本年中における特殊事情 as the schedule's page shows and prints it.
    std::string& circumstances = in.filer.circumstances;
    if (circumstances.empty() && DPPanelFm)
        if (QPlainTextEdit* memo = DPPanelFm->FieldNamed("Memo1"))
            circumstances = ToSjisForBook(memo->toPlainText().trimmed());
    return in;
}

namespace {

// One message for all refusals: a heading line, then a line with a leading "・" for each. Two
// refusals give three lines.
QString Refusals(const filing::KessanXml& written) {
    QStringList why;
    for (const std::string& r : written.refusals)
        why << Qs("・") + FromSjis(r);
    return Qs("電子申告用データを作成できません：\n") + why.join("\n");
}

// Writes a checked file; empty on success, else the reason; the summary of what was written.
QString WriteChecked(const filing::KessanXml& written, const filing::KessanInput& in,
                     const QString& path, QString* summary) {
    const std::string error = filing::WriteTextFile(path.toStdString(), written.xml);
    if (!error.empty())
        return QString::fromStdString(error);
    if (summary) {
        QStringList lines{path};
        for (const std::string& l : filing::KessanSummary(written, in))
            lines << QString::fromStdString(l);
        for (const std::string& n : written.notes)
            lines << Qs("注意：") + FromSjis(n);
        *summary = lines.join("\n");
    }
    return {};
}

} // namespace

// Path without dialogs: the reasons come back as the result, and the path is used exactly as
// given, with no default extension added.
QString TSettleForm::WriteEtax(const QString& path, QString* summary) const {
    if (!CurrentBook)
        return Qs("帳簿がありません");
    const filing::KessanInput in = EtaxInput();
    const filing::KessanXml written = filing::WriteKessanXml(in);
    if (!written.Written())
        return Refusals(written);
    return WriteChecked(written, in, path, summary);
}

void TSettleForm::Etax1Click() {
    if (!CurrentBook)
        return;
    // Checked before the file dialog: a book that cannot be written asks for no file name.
    const filing::KessanInput in = EtaxInput();
    const filing::KessanXml written = filing::WriteKessanXml(in);
    if (!written.Written()) {
        AppDialogs().Error(Refusals(written));
        return;
    }
    FileDialogOptions o;
    o.fileName = EtaxFileName();
    o.defaultExt = ".xtx";
    o.filter = Qs("e-Taxデータ|*.xtx|すべてのファイル|*.*");
    const std::optional<QString> path = AppDialogs().SaveFile(o);
    if (!path)
        return;
    QString summary;
    // Writes the same data that passed the check above, rather than building it again after the
    // file dialog.
    const QString error = WriteChecked(written, in, WithDefaultExt(*path, o.defaultExt), &summary);
    if (!error.isEmpty())
        AppDialogs().Error(error);
    else
        AppDialogs().Message(summary);
}

void TSettleForm::EtaxFiler1Click() {
    if (!CurrentBook)
        return;
    TEtaxFilerDlg dialog(CurrentBook, this);
    if (!dialog.Edit())
        return;
    AnnounceBookChange(BookChange::Contents);
}

// Collects the header texts found in the window state. A field without a record, or whose Lines
// value is not a string, stays nullopt, which differs from an empty text that was really kept. If
// a name occurs twice, the later record wins.
void TSettleForm::LoadState(const ObjectRecord& record) {
    TForm::LoadState(record);
    std::array<std::optional<std::string>, kFilerFieldCount> kept{};
    for (const ObjectRecord& child : record.children)
        for (int i = 0; i < kFilerFieldCount; ++i)
            if (QString::fromStdString(child.name) == sheet::FilerFieldName(FilerField(i)))
                if (const Value* v = FindProp(child, "Lines"))
                    if (auto text = ValueAsString(*v))
                        kept[size_t(i)] = *text;
    // Only into the book open at start: a book made or opened later starts without texts.
    TakeOverFilerTexts(CurrentBook, kept);
}

// The announcement comes first: in a visible window BookChanged then replaces the figures, and the
// refreshes below work with the new ones.
void TSettleForm::AfterInput() {
    AnnounceBookChange(BookChange::Contents);
    // Pages 2 and 3 show what was typed, beside the figures the announcement recomputes.
    if (DPPanelFm)
        DPPanelFm->RefreshPage(this);
    Page2->RefreshPage(this);
}

void TSettleForm::FormRowsClick(FormTableKind kind) {
    TFormRowsDlg dialog(kind, this);
    if (dialog.Edit())
        AfterInput();
}

void TSettleForm::SubmitDate1Click() {
    TSubmitDateDlg dialog(this);
    if (!dialog.Edit())
        return;
    AfterInput();
    // AfterInput does not refresh the panel of page 0, so that is done here.
    if (PLPanelFm)
        PLPanelFm->RefreshPage(this);
}

void TSettleForm::IncomeRows1Click() {
    TIncomeRowsDlg dialog(this);
    if (dialog.Edit())
        AfterInput();
}

// Returns each Panel1 to its own window before the window states are written. The next ReloadData
// borrows them again through TakeIn, which sees that the parent is no longer the page.
void TSettleForm::PrepareStateWrite() {
    for (TStatementPanelFm* panel :
         std::initializer_list<TStatementPanelFm*>{BSPanelFm, DPPanelFm, PLPanelFm})
        if (panel)
            panel->TakeBackPanel();
}

void TSettleForm::DPRegister1Click() {
    // A null asset means none was chosen, and nothing is registered.
    if (TDeprecProperty* asset = ChooseDeprecAsset(this))
        RegisterDeprecAsset(this, asset);
}

} // namespace zf
