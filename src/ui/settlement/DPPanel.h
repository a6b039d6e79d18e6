#pragma once
// The depreciation schedule: one row per depreciable asset placed by the book's row list, with
// the parameters and the year's figures of its depreciation, and the form page's breakdown
// tables.
#include "report/Statements.h"
#include "settlement/StatementPanel.h"

#include <QStringList>

class QAction;
class QMenu;

namespace zf {

class TDPPanelFm : public TStatementPanelFm {
    Q_OBJECT
public:
    explicit TDPPanelFm(QWidget* parent = nullptr);

    TStatementGrid* DPGrid;
    QMenu* DPPopup;
    QAction* Edit1;
    QAction* Delete1;

    void RefreshPage(QObject* sender) override;
    sheet::Content SheetContent() const override;

    void DPGridDrawCell(QPainter& p, int col, int row, const QRect& rect, bool selected);
    // The totals row under the grid (boxes tagged 100 + column).
    void PaintBoxPaint(TPaintBox* box, QPainter& p);
    bool DPGridDragOver(const QMimeData* source, const QPoint& at);
    void DPGridDragDrop(const QMimeData* source, const QPoint& at);
    void Edit1Click();
    void DPGridDblClick() { Edit1Click(); }
    void Delete1Click();

protected:
    void FiguresChanged() override { rowsValid_ = false; }

private:
    // The rows of one paint of the sheet, computed from its figures.
    const std::vector<DeprecRow>& PaintRows();
    std::vector<DeprecRow> rows_;
    bool rowsValid_ = false;
};

extern TDPPanelFm* DPPanelFm;

} // namespace zf
