#pragma once
// The depreciation schedule: one row per depreciable asset placed by the book's row list, with
// the parameters and the year's figures of its depreciation, and the form page's breakdown
// tables.
#include "report/Statements.h"
#include "settlement/StatementPanel.h"

#include <QStringList>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace zf {

class TDPPanelFm : public TStatementPanelFm {
    Q_OBJECT
public:
    explicit TDPPanelFm(QWidget* parent = nullptr);

    TStatementGrid* DPGrid;
    QMenu* DPPopup;
    QAction* Edit1;
    QAction* Delete1;
    // Paging through the schedule's continuation pages.
    QToolButton* PrevPage1;
    QToolButton* NextPage1;
    QLabel* PageLabel1;
    // The page shown (0 the first) and how many the user can turn to: the schedule's pages and
    // an empty one after them, to drop further assets on.
    int Page() const { return page_; }
    int PageCount();
    void SetPage(int page);
    // The list row of the shown page's first grid row.
    int PageStart();
    // Turns to the page that holds that list row.
    void ShowListRow(int row);

    void RefreshPage(QObject* sender) override;
    sheet::Content SheetContent() const override;

    void DPGridDrawCell(QPainter& p, int col, int row, const QRect& rect, bool selected);
    // The totals row under the grid (boxes tagged 100 + column).
    void PaintBoxPaint(TPaintBox* box, QPainter& p);
    bool DPGridDragOver(const QMimeData* source, const QPoint& at);
    void DPGridDragDrop(const QMimeData* source, const QPoint& at);
    void Edit1Click();
    // A row with an asset opens it; an empty row asks which asset to put there.
    void DPGridDblClick();
    void Delete1Click();

protected:
    void FiguresChanged() override;

private:
    // The rows of one paint of the sheet, computed from its figures.
    const std::vector<DeprecRow>& PaintRows();
    const DeprecSchedule& Schedule();
    void ShowPageLabel();
    std::vector<DeprecRow> rows_;
    // One font size per column of the shown rows (sheet::DPColumnFonts).
    std::array<int, kDeprecColumns> columnPx_{};
    std::optional<DeprecSchedule> schedule_;
    bool rowsValid_ = false;
    int page_ = 0;
};

extern TDPPanelFm* DPPanelFm;

} // namespace zf
