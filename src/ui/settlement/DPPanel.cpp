/*
 * Shows the book's depreciation schedule one page at a time and lets the user drop, edit and
 * remove asset rows. Schedule() builds the schedule on demand and keeps it; PaintRows() derives
 * the visible page's rows and column font sizes from it, and the cell drawing reads those.
 * FiguresChanged drops both caches, SetPage only the rows. Grid rows count from the top of the
 * page, so access to the book's row list adds PageStart(). Dropping and deleting end alike: caches
 * dropped, label renewed, sheet repainted, change announced.
 */
#include "settlement/DPPanel.h"

#include "BookBinding.h"
#include "edit/ListPlacement.h"
#include "model/AcntCls.h"
#include "settlement/DPEdit.h"
#include "settlement/DPRegister.h"
#include "settlement/StlForm.h"
#include "sheet/FormSheet.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>

namespace zf {

TDPPanelFm* DPPanelFm = nullptr;

TDPPanelFm::TDPPanelFm(QWidget* parent) : TStatementPanelFm("DPPanelFm", parent) {
    resize(1149, 677);
    KeepFontSizes(sheet::DPDesignFontSizes());
    BuildSheet(sheet::DPLayout());
    KeepControls({"Memo1"});
    DPGrid = GridNamed("DPGrid");
    DPGrid->RangeSelect = false;
    DPPopup = new QMenu(this);
    DPPopup->setObjectName("DPPopup");
    Edit1 = DPPopup->addAction(Qs("編集"));
    Edit1->setObjectName("Edit1");
    Delete1 = DPPopup->addAction(Qs("削除"));
    Delete1->setObjectName("Delete1");
    connect(Edit1, &QAction::triggered, this, [this] { Guarded([&] { Edit1Click(); }); });
    connect(Delete1, &QAction::triggered, this, [this] { Guarded([&] { Delete1Click(); }); });
    connect(DPGrid, &TStatementGrid::DoubleClicked, this,
            [this] { Guarded([&] { DPGridDblClick(); }); });
    DPGrid->PopupMenu = DPPopup;
    // Brings rows_ and columnPx_ up to date before the cells are drawn; the PaintRows call in each
    // cell then just returns the cached rows.
    DPGrid->BeforePaint = [this] { PaintRows(); };
    DPGrid->DrawCell = [this](QPainter& p, int col, int row, const QRect& r, bool sel) {
        DPGridDrawCell(p, col, row, r, sel);
    };
    DPGrid->DragOver = [this](const QMimeData* m, const QPoint& at) {
        return DPGridDragOver(m, at);
    };
    DPGrid->DragDrop = [this](const QMimeData* m, const QPoint& at) { DPGridDragDrop(m, at); };
    for (int col = 0; col < kDeprecColumns; ++col)
        BoxTagged(100 + col)->OnPaint = [this](TPaintBox* b, QPainter& p) { PaintBoxPaint(b, p); };
    // The page buttons sit at the left end of the title bar, in sight without scrolling.
    auto button = [this](const char* name, const char* text, int x, int step) {
        auto* b = new QToolButton(Sheet);
        b->setObjectName(name);
        b->setText(Qs(text));
        b->setGeometry(x, 1, 24, 19);
        b->setFocusPolicy(Qt::NoFocus);
        // No range check is needed here, as SetPage clamps the number it is given.
        connect(b, &QToolButton::clicked, this, [this, step] { SetPage(page_ + step); });
        return b;
    };
    PrevPage1 = button("PrevPage1", "◀", 4, -1);
    NextPage1 = button("NextPage1", "▶", 88, 1);
    PageLabel1 = new QLabel(Sheet);
    PageLabel1->setObjectName("PageLabel1");
    PageLabel1->setGeometry(30, 0, 56, 21);
    PageLabel1->setAlignment(Qt::AlignCenter);
    PageLabel1->setFont(sheet::Font(13));
    QPalette pal = PageLabel1->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    PageLabel1->setPalette(pal);
    // Needs the page count and so builds the schedule: CurrentBook is already read during
    // construction.
    ShowPageLabel();
}

const DeprecSchedule& TDPPanelFm::Schedule() {
    // Has to come before the test of schedule_, or a schedule built for another book could be
    // returned. The reference handed out holds only until FiguresChanged resets the optional.
    const BookFigures& figures = Figures(); // may drop the schedule of another book
    if (!schedule_)
        schedule_ = BuildDeprecSchedule(CurrentBook, figures);
    return *schedule_;
}

int TDPPanelFm::PageCount() {
    return Schedule().Pages() + 1;
}

int TDPPanelFm::PageStart() {
    const DeprecSchedule& s = Schedule();
    // The start is looked up, not computed from the page number, because pageStarts holds the list
    // row at which each schedule page begins.
    if (page_ < s.Pages())
        return s.pageStarts[size_t(page_)];
    // The extra page continues right after the last page's block of rows. back() requires
    // pageStarts to hold at least one entry.
    return s.pageStarts.back() + kDeprecRows;
}

void TDPPanelFm::SetPage(int page) {
    // With three pages to turn to, a request for -1 ends at 0 and one for 5 at 2. The cached rows
    // belong to the page just left, so they go, while the schedule itself stays.
    page_ = std::clamp(page, 0, PageCount() - 1);
    rowsValid_ = false;
    ShowPageLabel();
    RepaintDescendants(Panel1);
}

// The caches are dropped first because callers come here after changing the row list, and an old
// schedule would not have the new row's page.
void TDPPanelFm::ShowListRow(int row) {
    FiguresChanged();
    const std::vector<int>& starts = Schedule().pageStarts;
    // Integer division rounds the row down to the start of its block: if a page had 10 rows, row
    // 23 would look for 20. A block that no page starts with yields the index pageStarts.size(),
    // which SetPage then clamps.
    const auto page = std::find(starts.begin(), starts.end(), row / kDeprecRows * kDeprecRows);
    SetPage(int(page - starts.begin()));
}

void TDPPanelFm::ShowPageLabel() {
    const int pages = PageCount();
    // page_ counts from 0 and the label from 1: the first of three pages reads 1/3, with the back
    // button disabled and the forward button enabled.
    PageLabel1->setText(QString("%1/%2").arg(page_ + 1).arg(pages));
    PrevPage1->setEnabled(page_ > 0);
    NextPage1->setEnabled(page_ + 1 < pages);
}

const std::vector<DeprecRow>& TDPPanelFm::PaintRows() {
    // Called before rowsValid_ is tested, since fetching the figures can drop the caches.
    const DeprecSchedule& s = Schedule();
    if (!rowsValid_) {
        rows_.clear();
        if (page_ < s.Pages()) {
            // s.rows is packed page after page with kDeprecRows entries each, so the index here is
            // page_ * kDeprecRows and not PageStart(), which is a row of the book's list.
            const auto first = s.rows.begin() + ptrdiff_t(page_) * kDeprecRows;
            rows_.assign(first, first + kDeprecRows);
        } else {
            const int start = PageStart();
            for (int row = 0; row < kDeprecRows; ++row) {
                // The rows of the extra page are blank except for their list row number.
                rows_.emplace_back();
                rows_.back().row = start + row;
            }
        }
        // The sizes depend on the rows shown, so they are renewed together with them under the
        // same flag.
        columnPx_ = sheet::DPColumnFonts(rows_, ColFontSizeQuery1);
        rowsValid_ = true;
    }
    return rows_;
}

void TDPPanelFm::FiguresChanged() {
    // Both go together, because rows_ holds copies taken from the schedule.
    schedule_.reset();
    rowsValid_ = false;
}

void TDPPanelFm::RefreshPage(QObject*) {
    // The list is ensured before the grid is linked to it.
    EnsureRefList(CurrentBook, StatementList::DeprecAssets);
    DPGrid->SetListLink(StatementList::DeprecAssets);
    FiguresChanged();
    // The schedule may have fewer pages than at the last refresh, so the page kept from then is
    // brought back into range.
    page_ = std::clamp(page_, 0, PageCount() - 1);
    ShowPageLabel();
    rowsValid_ = false;
    // The typed breakdown rows, and the warning when the rent differs from line 23.
    sheet::Content typed;
    // Uses the settlement window's figures when it has them; otherwise one is built in own, which
    // lives to the end of the function and so keeps the pointer valid.
    const Settlement* shown = SettleForm ? SettleForm->SettlementValue() : nullptr;
    std::optional<Settlement> own;
    if (!shown)
        shown = &own.emplace(CurrentBook);
    sheet::FillDetailTables(typed, *shown, true);
    // A label with no typed text is set to an empty string, so nothing from an earlier refresh
    // stays in it.
    for (const sheet::TextPlace& t : Sheet->Layout().texts)
        if (sheet::IsDetailTableText(t.name))
            if (QLabel* label = LabelNamed(t.name))
                label->setText(typed.texts.count(t.name) ? typed.texts.at(t.name) : QString());
    RepaintDescendants(Panel1);
}

sheet::Content TDPPanelFm::SheetContent() const {
    // Computed from a new Settlement and not from the paint caches, so the page turned to on
    // screen has no influence on it.
    return sheet::DPContent(Settlement(CurrentBook), ColFontSizeQuery1,
                            FieldNamed("Memo1")->toPlainText());
}

void TDPPanelFm::DPGridDrawCell(QPainter& p, int col, int row, const QRect& rect, bool selected) {
    // Must run before columnPx_ is passed on, as it is what refreshes those sizes.
    const std::vector<DeprecRow>& rows = PaintRows();
    sheet::Cell cell = sheet::DPCell(rows[size_t(row)], col, ColFontSizeQuery1, &columnPx_);
    // A row without an asset shows the text the grid holds for that cell.
    if (!rows[size_t(row)].subject)
        cell.text = DPGrid->Cells(col, row);
    sheet::PaintCell(p, rect, cell, selected);
}

void TDPPanelFm::PaintBoxPaint(TPaintBox* box, QPainter& p) {
    // Tag 103 gives column 3; a box whose tag falls outside the columns is left unpainted.
    const int col = box->Tag - 100;
    if (col < 0 || col >= kDeprecColumns)
        return;
    const DeprecSchedule& s = Schedule();
    sheet::PaintBox(p, box->rect(), sheet::DPTotalCell(sheet::DPPageTotals(s, page_), col));
}

bool TDPPanelFm::DPGridDragOver(const QMimeData* source, const QPoint&) {
    return DPGrid->Linked() && ListAccepts(StatementList::DeprecAssets, ExplorerSubject(source));
}

void TDPPanelFm::DPGridDragDrop(const QMimeData* source, const QPoint& at) {
    if (TAcntSubject* s = ExplorerSubject(source)) {
        // RowAt gives a row of the page: a drop on row 2 goes to list row PageStart() + 2. A
        // negative result places nothing.
        const int row = DPGrid->RowAt(at);
        if (row >= 0)
            PlaceAssetOnRow(EnsureRefList(CurrentBook, StatementList::DeprecAssets), s,
                            PageStart() + row);
    }
    // Comes before the label and the repaint, since both read the schedule and would otherwise
    // show it without the dropped asset.
    FiguresChanged();
    ShowPageLabel();
    RepaintDescendants(Panel1);
    AnnounceBookChange(BookChange::Lists);
}

void TDPPanelFm::Edit1Click() {
    TSubjectRefList* list = DPGrid->List();
    if (!list)
        return;
    // As yields null for a subject that is not a depreciable asset, and the command then ends
    // without opening the dialog.
    auto* asset = As<TDeprecProperty>(list->SubjectAt(0, PageStart() + DPGrid->Selection().top));
    if (!asset)
        return;
    TDPEditFm dialog(this);
    dialog.Asset = asset;
    dialog.EditDeprec();
}

void TDPPanelFm::DPGridDblClick() {
    TSubjectRefList* list = DPGrid->List();
    const int row = DPGrid->Selection().top;
    // The selection may lie outside the page's rows; without this check the sum with PageStart()
    // would point at a row of another page.
    if (!list || row < 0 || row >= kDeprecRows)
        return;
    if (list->SubjectAt(0, PageStart() + row)) {
        Edit1Click();
        return;
    }
    // The chosen asset goes to the very row that was double-clicked, not to the first empty one. A
    // null choice ends the command.
    if (TDeprecProperty* asset = ChooseDeprecAsset(this))
        RegisterDeprecAsset(this, asset, PageStart() + row);
}

void TDPPanelFm::Delete1Click() {
    if (TSubjectRefList* list = DPGrid->List())
        ClearRow(list, PageStart() + DPGrid->Selection().top);
    // The caches go before the label is renewed, because removing a row can change the page count.
    FiguresChanged();
    ShowPageLabel();
    RepaintDescendants(Panel1);
    AnnounceBookChange(BookChange::Lists);
}

} // namespace zf
