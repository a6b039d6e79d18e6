/*
 * Three windows over CurrentBook, the books (journal, ledger, trial balance), the slip search and
 * the slip change history, which show their rows through one table model and share the printing
 * code. A window turns its controls into a request, gets a BooksTable for it and hands that to its
 * TBooksTableModel, which fills cells only when the view asks for them; a double click leads from
 * a row back to its slip. Because such rows can lead into the book, BookChanged empties the table
 * on Discarding, before the old book goes, and reads again only after a later announcement. The
 * Open functions at the end make a window on first use and find it through its global afterwards.
 */
#include "books/BooksFm.h"

#include "BookBinding.h"
#include "entry/SlpEdtFm.h"
#include "platform/Sjis.h"
#include "report/History.h"
#include "report/SlipSearch.h"
#include "sheet/BooksSheet.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Menus.h"
#include "toolkit/Printing.h"
#include "toolkit/SubjectCompleter.h"
#include "toolkit/Text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace zf {

// Null until the matching Open function first makes the window, and null again once it is
// destroyed; the window belongs to its Qt parent, not to these pointers.
TBooksForm* BooksForm = nullptr;
TSlipSearchForm* SlipSearchForm = nullptr;
TSlipHistoryForm* SlipHistoryForm = nullptr;

namespace {

// The view does not own the model; the windows below make the model as their own child, so both
// live as long as the window. Editing is off and whole rows are selected, since a row stands for
// one entry that is changed only in the slip editor.
QTableView* MakeView(const char* name, TBooksTableModel* model) {
    auto* view = new QTableView;
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setToolTip(Qs("ダブルクリックで伝票を開きます"));
    return view;
}

// The slip of a row in the slip editor, which shows its number.
void OpenSlipOfRow(const TBooksTableModel* model, int row) {
    // Nothing happens for a row without a slip or while there is no slip editor. The tables hand
    // out const slips, as the lists only read them; the editor takes a changeable one, hence the
    // cast.
    const TSlip* slip = model->SlipOfRow(row);
    if (slip && SlipEdit)
        SlipEdit->EditSlip(const_cast<TSlip*>(slip));
}

// The three outputs of a book's table, shared by the books and the history windows.
void PreviewBooksPrint(QWidget* parent, const BooksPrint& print) {
    // The header is taken once, before the preview starts. The function given to Preview holds
    // references to it and to print, so it may run only while this call lasts.
    const sheet::BooksHeader header = sheet::BooksHeaderOf(CurrentBook);
    AppPrinting().Preview(parent, [&](QPrinter& printer) {
        sheet::PaintBooks(printer, printer.resolution(), print, header);
    });
}

// Suggests the print's title as the file name and writes nothing when the dialog is cancelled. The
// title is Shift-JIS and is converted for Qt first.
void SaveBooksPrintPdf(const BooksPrint& print) {
    FileDialogOptions o;
    o.fileName = FromSjis(print.title) + ".pdf";
    o.defaultExt = ".pdf";
    o.filter = Qs("PDFファイル|*.pdf|すべてのファイル|*.*");
    const std::optional<QString> path = AppDialogs().SaveFile(o);
    if (!path)
        return;
    // WriteBooksPdf reports failure by its text; an empty one means there is nothing to say.
    const QString error = sheet::WriteBooksPdf(WithDefaultExt(*path, o.defaultExt), print,
                                               sheet::BooksHeaderOf(CurrentBook));
    if (!error.isEmpty())
        AppDialogs().Error(error);
}

// Without a printer the PDF is offered instead.
void PrintBooksPrint(QWidget* parent, const std::function<BooksPrint()>& print) {
    // The pages come as a function rather than finished, so that they are built only after the
    // user has accepted the PDF or confirmed the print dialog. A cancelled dialog costs no
    // computation and shows no complaint about the input.
    if (!AppPrinting().HasPrinter()) {
        if (OfferPdfWithoutPrinter())
            SaveBooksPrintPdf(print());
        return;
    }
    if (!AppPrinting().PrintDialog(parent))
        return;
    // Built before PrintPages is entered: when the input is refused, the exception leaves from
    // here and no print job has been started.
    const BooksPrint pages = print();
    const sheet::BooksHeader header = sheet::BooksHeaderOf(CurrentBook);
    // Carries the painter's failure out of the callback, so that the error dialog opens only after
    // PrintPages has returned.
    QString error;
    AppPrinting().PrintPages([&](QPrinter& printer) {
        error = sheet::PaintBooks(printer, printer.resolution(), pages, header,
                                  Qs("印刷を始められません"), Qs("印刷を終えられません"));
    });
    if (!error.isEmpty())
        AppDialogs().Error(error);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TBooksTableModel

void TBooksTableModel::SetTable(BooksTable table) {
    // The reset brackets the exchange, so the view drops its indexes and asks anew for row and
    // column counts; the table must not be replaced outside it.
    beginResetModel();
    table_ = std::move(table);
    // Without this, a new table's row 5 would be answered with the cells of the old table's row 5
    // if that was the last one filled.
    cachedRow_ = -1;
    endResetModel();
}

// Null for a row out of range and for a table that has no slipOf function, so callers must check.
// The pointer leads into the book and must not be kept past BookChange::Discarding.
const TSlip* TBooksTableModel::SlipOfRow(int row) const {
    if (row < 0 || size_t(row) >= table_.rowCount || !table_.slipOf)
        return nullptr;
    return table_.slipOf(size_t(row));
}

// A valid parent is a cell, and cells have no children: Qt expects 0 there from a flat table, here
// as in columnCount.
int TBooksTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.rowCount);
}

int TBooksTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.header.size());
}

// Cells are made on demand: fill writes a whole row into cells_, and the row's other columns are
// then answered from there. Only the last row filled is kept, which suits a view that paints row
// by row.
QVariant TBooksTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= table_.rowCount)
        return {};
    const size_t col = size_t(index.column());
    // rightAligned may be shorter than the header; columns beyond its end are aligned left.
    // Answered before the fill, so that asking for alignment computes no cells.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((col < table_.rightAligned.size() && table_.rightAligned[col]
                                        ? Qt::AlignRight
                                        : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The row number is noted only after fill has returned, so a row whose fill threw is filled
    // again at the next request.
    if (cachedRow_ != index.row()) {
        table_.fill(size_t(index.row()), cells_);
        cachedRow_ = index.row();
    }
    // A row may have fewer cells than the header has columns; the rest show as empty.
    return col < cells_.size() ? FromSjis(cells_[col]) : QString();
}

// Only column titles are given; they come from the table, so changing the kind of book changes
// them with the reset in SetTable.
QVariant TBooksTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        size_t(section) >= table_.header.size())
        return {};
    return FromSjis(table_.header[size_t(section)]);
}

// ---------------------------------------------------------------------------------------------
// TBooksForm

TBooksForm::TBooksForm(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName("BooksForm");
    setWindowTitle(Qs("帳簿"));
    setFont(PGothic(15));
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    auto* bar = new QHBoxLayout;
    auto combo = [](const char* name) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        return c;
    };
    KindBox = combo("KindBox");
    // The entries must stay in the order of BooksKind's values, because the index is cast to the
    // kind in Refill and CurrentPrint, and the kind to the index in ShowKind.
    KindBox->addItems({Qs("仕訳帳"), Qs("総勘定元帳"), Qs("試算表")});
    FromMonth = combo("FromMonth");
    ToMonth = combo("ToMonth");
    for (int m = 1; m <= 12; ++m) {
        FromMonth->addItem(QString::number(m) + Qs("月"));
        ToMonth->addItem(QString::number(m) + Qs("月"));
    }
    // Index 11 is December; with FromMonth at its first entry the window starts with the whole
    // year, months 1 to 12.
    ToMonth->setCurrentIndex(11);
    SubjectBox = combo("SubjectBox");
    SubjectBox->setMinimumWidth(180);
    TotalLabel = new QLabel;
    TotalLabel->setObjectName("TotalLabel");
    bar->addWidget(KindBox);
    bar->addSpacing(12);
    bar->addWidget(FromMonth);
    bar->addWidget(new QLabel(Qs("～")));
    bar->addWidget(ToMonth);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(Qs("科目")));
    bar->addWidget(SubjectBox);
    bar->addStretch(1);
    bar->addWidget(TotalLabel);
    outer->addLayout(bar);
    Rows = new TBooksTableModel(this);
    RowsView = MakeView("RowsView", Rows);
    outer->addWidget(RowsView, 1);
    setCentralWidget(central);
    resize(1000, 600);

    QMenu* file = menuBar()->addMenu(Qs("ファイル(&F)"));
    file->setObjectName("File1");
    AddMenuAction(file, "PrintPreview1", "印刷プレビュー(&V)", this,
                  &TBooksForm::PrintPreview1Click);
    AddMenuAction(file, "Print1", "印刷(&P)...", this, &TBooksForm::Print1Click);
    AddMenuAction(file, "SavePdf1", "PDFに保存(&D)...", this, &TBooksForm::SavePdf1Click);
    file->addSeparator();
    QAction* close1 = file->addAction(Qs("閉じる(&C)"));
    close1->setObjectName("Close1");
    connect(close1, &QAction::triggered, this, &QWidget::close);

    // Connected only after the boxes have their first entries, so that building the window does
    // not refill it. Later changes made by code set filling_ around them for the same reason.
    for (QComboBox* c : {KindBox, FromMonth, ToMonth, SubjectBox})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_)
                Guarded([&] { Refill(); });
        });
    connect(RowsView, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { Guarded([&] { RowsViewDblClick(i); }); });
    // Activation brings the keyboard, such as the Enter key, to the same handler as the double
    // click.
    connect(RowsView, &QTableView::activated, this,
            [this](const QModelIndex& i) { Guarded([&] { RowsViewDblClick(i); }); });
    connect(&TBookBinding::Instance(), &TBookBinding::BookChanged, this,
            [this](BookChange what) { Guarded([&] { BookChanged(what); }); });
}

// The kind is set under filling_, since its signal would otherwise refill the table while the
// subject list is still the old one. The subjects come next and then a single Refill, which reads
// both boxes.
void TBooksForm::ShowKind(BooksKind kind) {
    filling_ = true;
    KindBox->setCurrentIndex(int(kind));
    filling_ = false;
    FillSubjects();
    Refill();
    show();
    raise();
    activateWindow();
}

// Rebuilds the subject box and subjects_ together. Entry 0 means all subjects, so entry i belongs
// to subjects_[i - 1]; the two must never be changed apart while Refill can run. The former choice
// is remembered as a pointer that is only compared, never followed, and is selected again if the
// subject is still in the tree; otherwise the box falls back to entry 0.
void TBooksForm::FillSubjects() {
    const TAcntSubject* chosen = SubjectBox->currentIndex() > 0
                                     ? subjects_[size_t(SubjectBox->currentIndex() - 1)]
                                     : nullptr;
    filling_ = true;
    SubjectBox->clear();
    subjects_.clear();
    SubjectBox->addItem(Qs("（すべての科目）"));
    // The subjects in tree order, indented by depth.
    std::function<void(const TAcntSubject*, int)> add = [&](const TAcntSubject* parent, int depth) {
        for (const TAcntSubject* c : parent->Children()) {
            // Skips the note and also whatever lies below it, as the recursion comes after this
            // line.
            if (c->Is<TAllotNote>())
                continue;
            subjects_.push_back(c);
            // Two spaces for each level: a subject directly under the ledger has none, one two
            // levels further down has four.
            SubjectBox->addItem(QString(depth * 2, ' ') + FromSjis(c->SubjectName()));
            if (c == chosen)
                SubjectBox->setCurrentIndex(SubjectBox->count() - 1);
            add(c, depth + 1);
        }
    };
    // Without a book or a ledger only the entry for all subjects remains.
    if (const TAcntLedger* ledger = CurrentBook ? Ledger(CurrentBook) : nullptr)
        add(ledger, 0);
    filling_ = false;
}

// Builds the print from the controls and the book as they are now, not from the rows on screen;
// Refill, the preview, printing and the PDF all come through here and so agree. Needs an open
// book, which Refill checks before calling.
BooksPrint TBooksForm::CurrentPrint() const {
    const TAccountBook* book = CurrentBook;
    const BooksKind kind = BooksKind(KindBox->currentIndex());
    const int from = FromMonth->currentIndex() + 1, to = ToMonth->currentIndex() + 1;
    // The trial balance depends on the closing month alone, so it leaves before the months are
    // compared: June to March is refused for a journal, but gives a trial balance for March.
    if (kind == BooksKind::Trial)
        return TrialPrint(BuildTrialBalance(book, to));
    if (to < from)
        throw EBooksInput(sj("始めの月が終わりの月より後です"));
    const DateSpan span = MonthSpan(book, from, to);
    if (kind == BooksKind::Journal)
        return JournalPrint(BuildJournal(book, span), span);
    // Entry 0 and an empty box (index -1) both give null, meaning no single subject; entry 3 gives
    // subjects_[2].
    const TAcntSubject* subject = SubjectBox->currentIndex() > 0
                                      ? subjects_[size_t(SubjectBox->currentIndex() - 1)]
                                      : nullptr;
    return LedgerPrint(BuildGeneralLedger(book, span, subject), span);
}

// Enables only the controls that the chosen kind reads in CurrentPrint, then shows its table. The
// boxes are set before anything can throw, so the user can correct the input that was refused.
void TBooksForm::Refill() {
    const BooksKind kind = BooksKind(KindBox->currentIndex());
    FromMonth->setEnabled(kind != BooksKind::Trial);
    SubjectBox->setEnabled(kind == BooksKind::Ledger);
    if (!CurrentBook) {
        Rows->SetTable({});
        return;
    }
    BooksPrint print;
    try {
        print = CurrentPrint();
    } catch (...) {
        // The old rows no longer match the controls, so they are removed before the exception goes
        // on to the caller, which has the message to show.
        Rows->SetTable({});
        TotalLabel->clear();
        throw;
    }
    setWindowTitle(FromSjis(print.title) + Qs("　") + QString::number(CurrentBook->Year()) +
                   Qs("年度　") + FromSjis(print.span));
    // The count must be read before the next line moves the table out of print.
    TotalLabel->setText(QString::number(print.table.rowCount) + Qs("行"));
    Rows->SetTable(std::move(print.table));
    RowsView->resizeColumnsToContents();
}

void TBooksForm::BookChanged(BookChange what) {
    // The rows and subjects_ point into the book about to go. filling_ is set because clearing the
    // box changes its index, and the Refill that follows from that would read the very book being
    // discarded.
    if (what == BookChange::Discarding) {
        Rows->SetTable({});
        subjects_.clear();
        filling_ = true;
        SubjectBox->clear();
        filling_ = false;
        return;
    }
    // A hidden window does no work here; ShowKind fills the subjects and the rows when it is
    // opened again.
    if (!isVisible())
        return;
    FillSubjects();
    Refill();
}

void TBooksForm::PrintPreview1Click() {
    // CurrentPrint runs first, so months in the wrong order are refused before a preview opens.
    PreviewBooksPrint(this, CurrentPrint());
}

void TBooksForm::Print1Click() {
    PrintBooksPrint(this, [this] { return CurrentPrint(); });
}

void TBooksForm::SavePdf1Click() {
    SaveBooksPrintPdf(CurrentPrint());
}

void TBooksForm::RowsViewDblClick(const QModelIndex& index) {
    if (index.isValid())
        OpenSlipOfRow(Rows, index.row());
}

// ---------------------------------------------------------------------------------------------
// TSlipSearchForm

TSlipSearchForm::TSlipSearchForm(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName("SlipSearchForm");
    setWindowTitle(Qs("伝票の検索"));
    setFont(PGothic(15));
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    auto* grid = new QGridLayout;
    // A width of 0 leaves the field free to grow with the window; the date and amount fields have
    // a fixed one.
    auto edit = [](const char* name, int width) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        if (width)
            e->setFixedWidth(width);
        return e;
    };
    FromEdit = edit("FromEdit", 110);
    ToEdit = edit("ToEdit", 110);
    MinEdit = edit("MinEdit", 110);
    MaxEdit = edit("MaxEdit", 110);
    PartnerEdit = edit("PartnerEdit", 0);
    TextEdit = edit("TextEdit", 0);
    SubjectEdit = edit("SubjectEdit", 0);
    FromEdit->setToolTip(Qs("例：3/1 または 2026-03-01"));
    // Given a function instead of the book itself, so that the completer gets the present book
    // after CurrentBook has been replaced.
    Completer = new TSubjectCompleter([] { return CurrentBook; }, this);
    Completer->Attach(SubjectEdit);
    SearchBtn = new QPushButton(Qs("検索"));
    SearchBtn->setObjectName("SearchBtn");
    SearchBtn->setDefault(true);
    CountLabel = new QLabel;
    CountLabel->setObjectName("CountLabel");
    grid->addWidget(new QLabel(Qs("日付")), 0, 0);
    grid->addWidget(FromEdit, 0, 1);
    grid->addWidget(new QLabel(Qs("～")), 0, 2);
    grid->addWidget(ToEdit, 0, 3);
    grid->addWidget(new QLabel(Qs("取引先")), 0, 4);
    grid->addWidget(PartnerEdit, 0, 5);
    grid->addWidget(new QLabel(Qs("科目")), 0, 6);
    grid->addWidget(SubjectEdit, 0, 7);
    grid->addWidget(new QLabel(Qs("金額")), 1, 0);
    grid->addWidget(MinEdit, 1, 1);
    grid->addWidget(new QLabel(Qs("～")), 1, 2);
    grid->addWidget(MaxEdit, 1, 3);
    grid->addWidget(new QLabel(Qs("摘要")), 1, 4);
    grid->addWidget(TextEdit, 1, 5);
    grid->addWidget(SearchBtn, 1, 7);
    outer->addLayout(grid);
    outer->addWidget(CountLabel);
    Results = new TBooksTableModel(this);
    ResultView = MakeView("ResultView", Results);
    outer->addWidget(ResultView, 1);
    setCentralWidget(central);
    resize(900, 500);
    // Follows the criteria by meaning, with both ends of a range next to each other, and not the
    // order across the grid's rows, where the partner would come before the amounts.
    setTabOrder(FromEdit, ToEdit);
    setTabOrder(ToEdit, MinEdit);
    setTabOrder(MinEdit, MaxEdit);
    setTabOrder(MaxEdit, PartnerEdit);
    setTabOrder(PartnerEdit, TextEdit);
    setTabOrder(TextEdit, SubjectEdit);
    setTabOrder(SubjectEdit, SearchBtn);
    setTabOrder(SearchBtn, ResultView);

    connect(SearchBtn, &QPushButton::clicked, this, [this] { Guarded([&] { SearchBtnClick(); }); });
    // Enter in a field searches because of these connections: Qt lets a default button react to
    // Enter only in a dialog, and this is a main window.
    for (QLineEdit* e : {FromEdit, ToEdit, MinEdit, MaxEdit, PartnerEdit, TextEdit, SubjectEdit})
        connect(e, &QLineEdit::returnPressed, this, [this] { Guarded([&] { SearchBtnClick(); }); });
    connect(ResultView, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { Guarded([&] { ResultViewDblClick(i); }); });
    connect(ResultView, &QTableView::activated, this,
            [this](const QModelIndex& i) { Guarded([&] { ResultViewDblClick(i); }); });
    connect(&TBookBinding::Instance(), &TBookBinding::BookChanged, this,
            [this](BookChange what) { Guarded([&] { BookChanged(what); }); });
}

// Turns the filled fields into a query, checks it and shows the hits. A field left empty does not
// touch its part of the query. The readers may throw on bad input; that happens before the table
// is set, so the former results then stay.
void TSlipSearchForm::SearchBtnClick() {
    const TAccountBook* book = CurrentBook;
    if (!book)
        return;
    SlipQuery q;
    // Trimmed, so a field holding only blanks counts as empty.
    auto text = [](const QLineEdit* e) { return ToSjis(e->text().trimmed()); };
    if (!text(FromEdit).empty())
        q.from = ReadBooksDate(book, text(FromEdit));
    if (!text(ToEdit).empty())
        q.to = ReadBooksDate(book, text(ToEdit));
    if (!text(MinEdit).empty())
        q.minAmount = ReadYenAmount(text(MinEdit));
    if (!text(MaxEdit).empty())
        q.maxAmount = ReadYenAmount(text(MaxEdit));
    q.partner = text(PartnerEdit);
    q.text = text(TextEdit);
    if (!text(SubjectEdit).empty())
        q.subject = ReadBooksSubject(book, text(SubjectEdit));
    CheckQuery(book, q);
    const std::vector<SlipHit> hits = SearchSlips(book, q);
    CountLabel->setText(QString::number(hits.size()) + Qs("件の伝票"));
    Results->SetTable(SearchTable(hits, {true}));
    ResultView->resizeColumnsToContents();
    // Set only once a search has got through; BookChanged repeats the search on this condition.
    searched_ = true;
    // With hits the keyboard goes to the first row, ready to open it; without any it stays where
    // it was, so that the criteria can be changed.
    if (!hits.empty()) {
        ResultView->setFocus();
        ResultView->selectRow(0);
    }
}

void TSlipSearchForm::ResultViewDblClick(const QModelIndex& index) {
    if (index.isValid())
        OpenSlipOfRow(Results, index.row());
}

void TSlipSearchForm::BookChanged(BookChange what) {
    // Clearing searched_ also means that a replaced book is not searched by itself: the Replaced
    // that follows finds it false. Changes that come without Discarding repeat the search.
    if (what == BookChange::Discarding) {
        Results->SetTable({});
        CountLabel->clear();
        searched_ = false;
        return;
    }
    if (searched_ && isVisible()) {
        // The same criteria over the book as it is now; a refusal leaves the list empty.
        Results->SetTable({});
        SearchBtnClick();
    }
}

// ---------------------------------------------------------------------------------------------
// TSlipHistoryForm

TSlipHistoryForm::TSlipHistoryForm(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName("SlipHistoryForm");
    setWindowTitle(Qs("伝票の訂正・削除履歴"));
    setFont(PGothic(15));
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    auto* bar = new QHBoxLayout;
    auto edit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setFixedWidth(110);
        return e;
    };
    SlipNoEdit = edit("SlipNoEdit");
    FromEdit = edit("FromEdit");
    ToEdit = edit("ToEdit");
    FromEdit->setToolTip(Qs("伝票の日付．例：3/1 または 2027-03-01"));
    ShowBtn = new QPushButton(Qs("表示"));
    ShowBtn->setObjectName("ShowBtn");
    ShowBtn->setDefault(true);
    CountLabel = new QLabel;
    CountLabel->setObjectName("CountLabel");
    bar->addWidget(new QLabel(Qs("伝票番号")));
    bar->addWidget(SlipNoEdit);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(Qs("伝票の日付")));
    bar->addWidget(FromEdit);
    bar->addWidget(new QLabel(Qs("～")));
    bar->addWidget(ToEdit);
    bar->addWidget(ShowBtn);
    bar->addStretch(1);
    bar->addWidget(CountLabel);
    outer->addLayout(bar);
    Rows = new TBooksTableModel(this);
    RowsView = MakeView("RowsView", Rows);
    outer->addWidget(RowsView, 1);
    setCentralWidget(central);
    resize(1000, 500);

    QMenu* file = menuBar()->addMenu(Qs("ファイル(&F)"));
    file->setObjectName("File1");
    AddMenuAction(file, "PrintPreview1", "印刷プレビュー(&V)", this,
                  &TSlipHistoryForm::PrintPreview1Click);
    AddMenuAction(file, "Print1", "印刷(&P)...", this, &TSlipHistoryForm::Print1Click);
    AddMenuAction(file, "SavePdf1", "PDFに保存(&D)...", this, &TSlipHistoryForm::SavePdf1Click);
    file->addSeparator();
    QAction* close1 = file->addAction(Qs("閉じる(&C)"));
    close1->setObjectName("Close1");
    connect(close1, &QAction::triggered, this, &QWidget::close);

    connect(ShowBtn, &QPushButton::clicked, this, [this] { Guarded([&] { ShowBtnClick(); }); });
    for (QLineEdit* e : {SlipNoEdit, FromEdit, ToEdit})
        connect(e, &QLineEdit::returnPressed, this, [this] { Guarded([&] { ShowBtnClick(); }); });
    connect(&TBookBinding::Instance(), &TBookBinding::BookChanged, this,
            [this](BookChange what) { Guarded([&] { BookChanged(what); }); });
}

// Reads the fields into the filter and at the same time words them in span_, which CurrentPrint
// puts on the printed page as the description of the rows.
void TSlipHistoryForm::ShowBtnClick() {
    const TAccountBook* book = CurrentBook;
    if (!book)
        return;
    auto text = [](const QLineEdit* e) { return ToSjis(e->text().trimmed()); };
    HistoryFilter f;
    span_.clear();
    if (!text(SlipNoEdit).empty()) {
        bool ok = false;
        // toInt fails on text such as "12a" and on numbers too large for an int; zero and negative
        // numbers are refused as well, so a slip number in the filter is always positive.
        f.slipNo = SlipNoEdit->text().trimmed().toInt(&ok);
        if (!ok || f.slipNo <= 0)
            throw Exception(sj("伝票番号を正しく入力して下さい"));
        span_ = sj("伝票番号 ") + std::to_string(f.slipNo);
    }
    if (!text(FromEdit).empty())
        f.from = ReadBooksDate(book, text(FromEdit));
    if (!text(ToEdit).empty())
        f.to = ReadBooksDate(book, text(ToEdit));
    // A date of 0 is an open end and leaves its side of the ～ blank. With slip number 12 and only
    // a first date, span_ becomes the number, a comma, then that date followed by ～ and nothing.
    if (f.from != 0 || f.to != 0)
        span_ += (span_.empty() ? std::string() : sj("，")) + sj("伝票の日付 ") +
                 (f.from ? HistoryDateText(f.from) : std::string()) + sj("～") +
                 (f.to ? HistoryDateText(f.to) : std::string());
    if (span_.empty())
        span_ = sj("すべて");
    const std::vector<HistoryRow> rows = HistoryRows(book, f);
    CountLabel->setText(QString::number(rows.size()) + Qs("件"));
    Rows->SetTable(HistoryTable(rows));
    RowsView->resizeColumnsToContents();
}

// Unlike TBooksForm, this prints a copy of the rows shown and does not read the fields again:
// criteria typed since the last ShowBtnClick have no effect on the pages.
BooksPrint TSlipHistoryForm::CurrentPrint() const {
    BooksPrint p;
    p.title = sj("伝票の訂正・削除履歴");
    p.span = span_.empty() ? sj("すべて") : span_;
    p.table = Rows->Table();
    // A single start at row 0: no later row is made to begin a new page.
    p.pageStarts = {0};
    return p;
}

void TSlipHistoryForm::PrintPreview1Click() {
    PreviewBooksPrint(this, CurrentPrint());
}

void TSlipHistoryForm::Print1Click() {
    PrintBooksPrint(this, [this] { return CurrentPrint(); });
}

void TSlipHistoryForm::SavePdf1Click() {
    SaveBooksPrintPdf(CurrentPrint());
}

void TSlipHistoryForm::BookChanged(BookChange what) {
    // The fields keep their contents, so after a replacement the visible window applies the same
    // filter to the new book, where the search window would wait for the user.
    if (what == BookChange::Discarding) {
        Rows->SetTable({});
        CountLabel->clear();
        return;
    }
    // A hidden window stays as it is, since OpenSlipHistory calls ShowBtnClick at the next
    // opening.
    if (isVisible()) {
        Rows->SetTable({}); // a refused filter leaves the list empty
        ShowBtnClick();
    }
}

void OpenSlipHistory(QWidget* owner) {
    // One window serves every call and keeps the fields as they were left. When it is destroyed,
    // for instance with its owner, the handler clears the global, so that the next call makes a
    // new one instead of using a dead pointer.
    if (!SlipHistoryForm) {
        SlipHistoryForm = new TSlipHistoryForm(owner);
        QObject::connect(SlipHistoryForm, &QObject::destroyed, [] { SlipHistoryForm = nullptr; });
    }
    SlipHistoryForm->show();
    SlipHistoryForm->raise();
    SlipHistoryForm->activateWindow();
    // Comes after the window is shown: a filter left from before may be refused with an exception,
    // and the user then has the window in front to correct it.
    SlipHistoryForm->ShowBtnClick();
    SlipHistoryForm->SlipNoEdit->setFocus();
}

void OpenBooks(QWidget* owner, BooksKind kind) {
    if (!BooksForm) {
        BooksForm = new TBooksForm(owner);
        QObject::connect(BooksForm, &QObject::destroyed, [] { BooksForm = nullptr; });
    }
    // ShowKind fills the window before it shows it, so no show call is needed here.
    BooksForm->ShowKind(kind);
}

void OpenSlipSearch(QWidget* owner) {
    if (!SlipSearchForm) {
        SlipSearchForm = new TSlipSearchForm(owner);
        QObject::connect(SlipSearchForm, &QObject::destroyed, [] { SlipSearchForm = nullptr; });
    }
    // Nothing is searched on opening; the results of an earlier search remain, and the cursor goes
    // to the first criterion.
    SlipSearchForm->show();
    SlipSearchForm->raise();
    SlipSearchForm->activateWindow();
    SlipSearchForm->FromEdit->setFocus();
}

} // namespace zf
