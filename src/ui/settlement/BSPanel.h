#pragma once
// The balance sheet: assets on the left, liabilities and capital on the right, opening and
// closing columns, totals computed while they are painted and shown in red when they disagree.
#include "settlement/StatementPanel.h"

#include <QStringList>

class QAction;
class QLabel;
class QMenu;

namespace zf {

class TBSPanelFm : public TStatementPanelFm {
    Q_OBJECT
public:
    explicit TBSPanelFm(QWidget* parent = nullptr);

    TStatementGrid* GridL;
    TStatementGrid* GridR;
    TStatementGrid* GridC;
    QLabel* LastDayLabel;
    QLabel* GoukeiLabel1;
    QLabel* GoukeiLabel2;
    QMenu* PopupMenu1;
    QAction* Delete1;
    // The caption lines of the manufacturing-cost computation; held, never shown or read.
    const QStringList CostCaptionLines;

    void RefreshPage(QObject* sender) override;
    sheet::Content SheetContent() const override;

    void GridDrawCell(TStatementGrid* grid, QPainter& p, int col, int row, const QRect& rect,
                      bool selected);
    void PaintBoxPaint(TPaintBox* box, QPainter& p);
    bool BSGridDragOver(TStatementGrid* grid, const QMimeData* source, const QPoint& at);
    void GridDragDrop(TStatementGrid* grid, const QMimeData* source, const QPoint& at);
    void Delete1Click(TStatementGrid* grid);
    void GridExit(TStatementGrid* grid);
};

extern TBSPanelFm* BSPanelFm;

} // namespace zf
