/*
 * Runs the balance sheet page of the settlement, two editable grids and one disabled grid on a
 * sheet built from a layout table. The constructor builds the sheet, looks its controls up by name
 * and hooks up drawing, dragging and deleting; RefreshPage then ties the grids to the lists of
 * CurrentBook. Totals are not stored but computed from the book whenever a total box paints. A
 * drop or delete that goes through ends by repainting Panel1 and announcing BookChange::Lists.
 */
#include "settlement/BSPanel.h"

#include "BookBinding.h"
#include "edit/ListPlacement.h"
#include "model/AcntCls.h"
#include "platform/Era.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>

namespace zf {

TBSPanelFm* BSPanelFm = nullptr;

namespace {
QStringList CostCaptions() {
    QStringList lines;
    for (const char* s : {"               科　目",
                          "　　期首原材料棚卸高",
                          "　　原材料仕入高",
                          "　　小　計",
                          "　　期末原材料棚卸高",
                          "　　差引原材料費　",
                          "　　労務費",
                          "　　外注工賃",
                          "　　電力費",
                          "　　水道光熱費",
                          "　　修繕費",
                          "　　減価償却費",
                          "",
                          "",
                          "",
                          "",
                          "",
                          "",
                          "",
                          "",
                          "　　雑　費",
                          "　　計",
                          "総製造費",
                          "期首半製品仕掛品棚卸高",
                          "小　計",
                          "期末半製品仕掛品棚卸高",
                          "製品製造原価"})
        lines << Qs(s);
    return lines;
}
} // namespace

TBSPanelFm::TBSPanelFm(QWidget* parent)
    : TStatementPanelFm("BSPanelFm", parent), CostCaptionLines(CostCaptions()) {
    resize(1036, 672);
    KeepFontSizes(sheet::BSDesignFontSizes());
    BuildSheet(sheet::BSLayout());
    Panel1->setToolTip(Qs("表示する科目は勘定科目ｴｸｽﾌﾟﾛｰﾗからドラッグしてきます"));
    ScrollBox1->setToolTip(Qs("元帳から科目をドラッグして追加できます"));
    // The lookups by name here and by tag below need the controls that BuildSheet has made, so
    // they come after it.
    GridL = GridNamed("GridL");
    GridR = GridNamed("GridR");
    GridC = GridNamed("GridC");
    // Disabled, this grid takes no mouse or keyboard input, and it gets none of the popup, drawing
    // and drag handlers given to GridL and GridR.
    GridC->setEnabled(false);
    LastDayLabel = LabelNamed("LastDayLabel");
    GoukeiLabel1 = LabelNamed("GoukeiLabel1");
    GoukeiLabel2 = LabelNamed("GoukeiLabel2");
    BuildDeletePopup({GridL, GridR}, PopupMenu1, Delete1,
                     [this](TStatementGrid* grid) { Delete1Click(grid); });
    for (TStatementGrid* g : {GridL, GridR}) {
        connect(g, &TStatementGrid::Exited, this, [this, g] { GridExit(g); });
        // The handlers outlive the loop, so they capture the grid pointer g by value.
        g->DrawCell = [this, g](QPainter& p, int col, int row, const QRect& r, bool sel) {
            GridDrawCell(g, p, col, row, r, sel);
        };
        g->DragOver = [this, g](const QMimeData* m, const QPoint& at) {
            return BSGridDragOver(g, m, at);
        };
        g->DragDrop = [this, g](const QMimeData* m, const QPoint& at) { GridDragDrop(g, m, at); };
    }
    for (int tag : {11, 12, 22, 31, 32})
        BoxTagged(tag)->OnPaint = [this](TPaintBox* b, QPainter& p) { PaintBoxPaint(b, p); };
}

void TBSPanelFm::RefreshPage(QObject*) {
    LastDayLabel->setText(FromSjis(sheet::YearEndTextOf(CurrentBook)));
    static const StatementList lists[] = {StatementList::Assets, StatementList::DebtsCapital,
                                          StatementList::RawMaterial};
    // Each list is ensured before a grid is linked to it.
    for (StatementList l : lists)
        EnsureRefList(CurrentBook, l);
    TStatementGrid* grids[] = {GridL, GridR, GridC};
    // Lists and grids pair by index: Assets with GridL, DebtsCapital with GridR, RawMaterial with
    // GridC. Reordering one array means reordering the other.
    for (int i = 0; i < 3; ++i)
        grids[i]->SetListLink(lists[i]);
    RepaintDescendants(Panel1);
}

sheet::Content TBSPanelFm::SheetContent() const {
    return sheet::BSContent(Settlement(CurrentBook), ColFontSizeQuery1);
}

void TBSPanelFm::GridDrawCell(TStatementGrid* grid, QPainter& p, int col, int row,
                              const QRect& rect, bool selected) {
    sheet::Cell cell = sheet::BSCell(grid->List(), col, row, ColFontSizeQuery1, &Figures());
    // A cell with a negative topOffset keeps the text BSCell gave it; from 0 up, the grid's own
    // text replaces it.
    if (cell.topOffset >= 0)
        cell.text = grid->Cells(col, row);
    sheet::PaintCell(p, rect, cell, selected);
}

void TBSPanelFm::PaintBoxPaint(TPaintBox* box, QPainter& p) {
    const BSTotals t = ComputeBSTotals(CurrentBook, Figures());
    // The captions beside the totals are set as boxes 31 (opening) and 32 (closing) paint, so they
    // change only when those boxes are drawn.
    if (box->Tag == 31)
        GoukeiLabel1->setText(FromSjis(BSTotalsLabel(t.OpeningDiffers())));
    if (box->Tag == 32)
        GoukeiLabel2->setText(FromSjis(BSTotalsLabel(t.ClosingDiffers())));
    sheet::PaintBox(p, box->rect(),
                    sheet::AmountCell(t.BoxAmount(box->Tag), t.BoxDiffers(box->Tag)));
}

// The answer holds for the whole grid, as the position is ignored; GridDragDrop checks the row.
// Linked is tested first because Place names the list to ask.
bool TBSPanelFm::BSGridDragOver(TStatementGrid* grid, const QMimeData* source, const QPoint&) {
    return grid->Linked() && ListAccepts(grid->Place().list, ExplorerSubject(source));
}

void TBSPanelFm::GridDragDrop(TStatementGrid* grid, const QMimeData* source, const QPoint& at) {
    if (!FromExplorer(source)) {
        RepaintDescendants(Panel1);
        return;
    }
    TAcntSubject* s = ExplorerSubject(source);
    if (!s)
        return;
    const int row = grid->RowAt(at);
    // A drop that hits no row changes nothing and announces nothing.
    if (row < 0)
        return;
    PlaceOnRow(EnsureRefList(CurrentBook, grid->Place().list), s, row);
    RepaintDescendants(Panel1);
    AnnounceBookChange(BookChange::Lists);
}

void TBSPanelFm::Delete1Click(TStatementGrid* grid) {
    // When ClearSelectedRows returns false, listeners are not told of a change.
    if (!ClearSelectedRows(grid))
        return;
    RepaintDescendants(Panel1);
    AnnounceBookChange(BookChange::Lists);
}

void TBSPanelFm::GridExit(TStatementGrid* grid) {
    if (grid == GridL || grid == GridR)
        grid->SetSelection({0, 0, 0, 0});
}

} // namespace zf
