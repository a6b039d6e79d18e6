#pragma once
// The profit and loss statement: fourteen computed lines in amount boxes and four grids of
// expense, reversal and provision rows placed by the book's row lists.
#include "report/Statements.h"
#include "settlement/StatementPanel.h"

class QAction;
class QLabel;
class QMenu;

namespace zf {

class TPLPanelFm : public TStatementPanelFm {
    Q_OBJECT
public:
    explicit TPLPanelFm(QWidget* parent = nullptr);

    TStatementGrid* Grid1;
    TStatementGrid* Grid2;
    TStatementGrid* Grid3;
    TStatementGrid* Grid4;
    QLabel* TodayLabel;
    QMenu* PopupMenu1;
    QAction* Delete1;

    void RefreshPage(QObject* sender) override;
    // Recomputes the amount store; shows the missing-subject messages and keeps the previous
    // amounts when a named subject is missing.
    void ComputeStatement();
    const PLStatement& Statement() const { return statement_; }
    sheet::Content SheetContent() const override;

    void PaintBoxPaint(TPaintBox* box, QPainter& p);
    void GridDrawCell(TStatementGrid* grid, QPainter& p, int col, int row, const QRect& rect,
                      bool selected);
    bool GridDragOver(TStatementGrid* grid, const QMimeData* source, const QPoint& at);
    void GridDragDrop(TStatementGrid* grid, const QMimeData* source, const QPoint& at);
    // Removes the references of the selected rows of the grid.
    void Delete1Click(TStatementGrid* grid);

private:
    PLStatement statement_;
};

extern TPLPanelFm* PLPanelFm;

} // namespace zf
