#pragma once
// The widgets of a statement sheet: the owner-drawn string grid whose rows the row lists place,
// the amount box (a paint box selected by its Tag) and the sheet's background.
#include "sheet/StatementSheet.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QMimeData;

namespace zf {

class TSubjectRefList;

class TStatementGrid : public QWidget {
    Q_OBJECT
public:
    TStatementGrid(const sheet::GridPlace& place, QWidget* parent);

    const sheet::GridPlace& Place() const { return place_; }
    int ColCount() const { return int(place_.colWidths.size()); }
    int RowCount() const { return place_.rows; }

    // The selected cells; whole rows, so Left is 0 and Right the last column unless a caller set
    // another selection.
    struct GridRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    GridRect Selection() const { return selection_; }
    void SetSelection(GridRect r);
    void SelectRows(int top, int bottom);
    bool RangeSelect = true;
    bool InSelection(int col, int row) const;

    // The grid's own texts (the grid keeps them; the statements never put any there).
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);

    // The link to the row list, set by the panel's refresh; resolved in the current book when
    // used, so a replaced book never leaves the grid pointing at a freed list.
    void SetListLink(StatementList list) { link_ = list; }
    bool Linked() const { return link_.has_value(); }
    TSubjectRefList* List() const;

    // The row under a point of the grid, or -1.
    int RowAt(const QPoint& p) const;
    QRect CellRect(int col, int row) const { return sheet::CellRect(place_, col, row); }

    std::function<void()> BeforePaint;
    std::function<void(QPainter&, int col, int row, const QRect&, bool selected)> DrawCell;
    std::function<bool(const QMimeData*, const QPoint&)> DragOver;
    std::function<void(const QMimeData*, const QPoint&)> DragDrop;
    QMenu* PopupMenu = nullptr;

signals:
    void Exited();
    void DoubleClicked();
    // The context menu is about to open on this grid.
    void PopupOpening(TStatementGrid* grid);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // Moves the cursor to the row, selecting from the anchor when extending.
    void MoveTo(int row, bool extend);
    sheet::GridPlace place_;
    GridRect selection_;
    int anchor_ = 0;  // where a range selection started
    int current_ = 0; // the row the keyboard moves from
    std::optional<StatementList> link_;
    std::vector<std::vector<QString>> cells_;
};

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(int tag, QWidget* parent);
    int Tag;
    std::function<void(TPaintBox*, QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The sheet's background: its captions, borders and strips.
class TSheetWidget : public QWidget {
    Q_OBJECT
public:
    TSheetWidget(const sheet::Layout& layout, QWidget* parent);
    const sheet::Layout& Layout() const { return layout_; }
    // Called when a paint of the sheet begins, before its grids and boxes paint (a parent paints
    // before its children).
    std::function<void()> BeginPaint;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const sheet::Layout& layout_;
    QPixmap background_;
};

// A caption drawn over a grid (the column header strip over a grid's first row).
class TSheetOverlay : public QWidget {
    Q_OBJECT
public:
    TSheetOverlay(const sheet::Item& item, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    sheet::Item item_;
};

} // namespace zf
