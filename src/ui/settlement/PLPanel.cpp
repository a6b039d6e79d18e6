/*
 * Runs the profit and loss panel: amount boxes painted from the computed statement and four grids
 * linked to the book's row lists. RefreshPage ties it together by ensuring the lists, linking
 * them, recomputing and repainting. Dropping a subject or deleting rows edits the lists, calls
 * RefreshPage and then announces the change. Painting only reads, taking amounts from statement_
 * or Figures and warnings from the settlement that SettleForm shows.
 */
#include "settlement/PLPanel.h"

#include "BookBinding.h"
#include "edit/ListPlacement.h"
#include "model/AcntCls.h"
#include "platform/Era.h"
#include "settlement/StlForm.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace zf {

TPLPanelFm* PLPanelFm = nullptr;

TPLPanelFm::TPLPanelFm(QWidget* parent) : TStatementPanelFm("PLPanelFm", parent) {
    resize(902, 514);
    BuildSheet(sheet::PLLayout());
    Grid1 = GridNamed("Grid1");
    Grid2 = GridNamed("Grid2");
    Grid3 = GridNamed("Grid3");
    Grid4 = GridNamed("Grid4");
    TodayLabel = LabelNamed("TodayLabel");
    BuildDeletePopup(Grids(), PopupMenu1, Delete1,
                     [this](TStatementGrid* grid) { Delete1Click(grid); });
    for (TStatementGrid* g : Grids()) {
        // g is captured by value, so each grid's callbacks keep passing that grid after the loop
        // has moved on.
        g->DrawCell = [this, g](QPainter& p, int col, int row, const QRect& r, bool sel) {
            GridDrawCell(g, p, col, row, r, sel);
        };
        g->DragOver = [this, g](const QMimeData* m, const QPoint& at) {
            return GridDragOver(g, m, at);
        };
        g->DragDrop = [this, g](const QMimeData* m, const QPoint& at) { GridDragDrop(g, m, at); };
    }
    for (int line : kPLLines)
        if (TPaintBox* box = BoxTagged(line))
            box->OnPaint = [this](TPaintBox* b, QPainter& p) { PaintBoxPaint(b, p); };
}

void TPLPanelFm::RefreshPage(QObject*) {
    TodayLabel->setText(FromSjis(SubmitDateText(CurrentBook)));
    // The order is that of Grid1 to Grid4 below. Each list is ensured before the linking, so that
    // no grid is linked to a list the book lacks.
    static const StatementList lists[] = {StatementList::Expense0, StatementList::Expense1,
                                          StatementList::Reversal, StatementList::Provision};
    for (StatementList l : lists)
        EnsureRefList(CurrentBook, l);
    TStatementGrid* grids[] = {Grid1, Grid2, Grid3, Grid4};
    for (int i = 0; i < 4; ++i)
        grids[i]->SetListLink(lists[i]);
    // Recomputed before the repaint, since the boxes paint from statement_.
    ComputeStatement();
    RepaintDescendants(Panel1);
}

void TPLPanelFm::ComputeStatement() {
    const std::vector<std::string> messages = statement_.ComputeStatement(CurrentBook);
    // Warnings are read only when there are no messages, because the messages mean that the
    // previous amounts were kept. messagesShown_ is set before the first box opens and returns to
    // false on a run with neither.
    const std::vector<std::string> warnings =
        messages.empty() ? statement_.Warnings() : std::vector<std::string>();
    messagesShown_ = !messages.empty() || !warnings.empty();
    for (const std::string& m : messages)
        AppDialogs().Message(FromSjis(m));
    for (const std::string& w : warnings)
        AppDialogs().Warning(FromSjis(w));
}

sheet::Content TPLPanelFm::SheetContent() const {
    // Built from a new Settlement rather than from statement_, so the result doesn't depend on
    // when the panel was last refreshed.
    return sheet::PLContent(Settlement(CurrentBook));
}

namespace {
// Whether the settlement the window shows has a warning beside the form's line: its amount is
// drawn red there, the warning's text below the pages.
bool WarnedLine(int line) {
    if (const Settlement* s = SettleForm ? SettleForm->SettlementValue() : nullptr)
        for (const SettlementWarning& w : s->warnings)
            if (w.page == 0 && w.line == line)
                return true;
    return false;
}
} // namespace

void TPLPanelFm::PaintBoxPaint(TPaintBox* box, QPainter& p) {
    // The box's Tag is its line of the form; a tag outside kPLLines paints nothing.
    for (int line : kPLLines)
        if (line == box->Tag) {
            sheet::PaintBox(p, box->rect(),
                            sheet::AmountCell(statement_.Amount(line), WarnedLine(line)));
            return;
        }
}

void TPLPanelFm::GridDrawCell(TStatementGrid* grid, QPainter& p, int col, int row,
                              const QRect& rect, bool selected) {
    TSubjectRefList* list = grid->List();
    sheet::Cell cell = sheet::PLCell(list, col, row, &Figures());
    // A row without a subject shows the text held by the grid itself.
    if (!list || !list->SubjectAt(0, row))
        cell.text = grid->Cells(col, row);
    cell.fontPx = grid->Place().fontPx;
    for (const PLGridInfo& g : PLGrids())
        if (g.list == grid->Place().list && col > 0 && WarnedLine(g.firstLine + row))
            cell.color = sheet::kRed;
    sheet::PaintCell(p, rect, cell, selected);
}

bool TPLPanelFm::GridDragOver(TStatementGrid* grid, const QMimeData* source, const QPoint&) {
    return grid->Linked() && ListAccepts(grid->Place().list, ExplorerSubject(source));
}

void TPLPanelFm::GridDragDrop(TStatementGrid* grid, const QMimeData* source, const QPoint& at) {
    if (FromExplorer(source)) {
        TAcntSubject* s = ExplorerSubject(source);
        const int row = grid->RowAt(at);
        // A drop outside the rows gives a negative row and places nothing. The refresh and the
        // announcement below run for every drop.
        if (s && row >= 0)
            PlaceOnRow(EnsureRefList(CurrentBook, grid->Place().list), s, row);
    }
    RefreshPage(grid);
    AnnounceBookChange(BookChange::Lists);
}

void TPLPanelFm::Delete1Click(TStatementGrid* grid) {
    // When no row was cleared, nothing is refreshed or announced.
    if (!ClearSelectedRows(grid))
        return;
    RefreshPage(grid);
    AnnounceBookChange(BookChange::Lists);
}

} // namespace zf
