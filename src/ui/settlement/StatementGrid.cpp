/*
 * Provides the widgets a statement sheet is made of. The grid handles selection, focus and cell
 * geometry itself, and leaves cell contents and drag decisions to callbacks that its panel sets.
 * Mouse and keyboard both move the selection through MoveTo, and the row list is looked up in the
 * current book at each use. The sheet widget paints a cached background under the grids and boxes,
 * while overlays cover parts of them.
 */
#include "settlement/StatementGrid.h"

#include "model/AcntCls.h"
#include "toolkit/Dialogs.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPainter>

namespace zf {

TStatementGrid::TStatementGrid(const sheet::GridPlace& place, QWidget* parent)
    : QWidget(parent), place_(place) {
    setObjectName(place.name);
    setGeometry(place.rect);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(place.acceptsDrops);
    setFont(sheet::Font(place.fontPx));
    if (!place.hint.isEmpty())
        setToolTip(place.hint);
    cells_.assign(size_t(place.rows), std::vector<QString>(place.colWidths.size()));
    // Only the first cell is selected at the start; the selection becomes whole rows with the
    // first MoveTo.
    selection_ = {0, 0, 0, 0};
}

// Takes the rectangle as given, without clamping. The cursor and anchor go to its top row, so
// after rows 2 to 5 are set, Shift+Down selects rows 2 to 3 across all columns.
void TStatementGrid::SetSelection(GridRect r) {
    selection_ = r;
    anchor_ = current_ = r.top;
    update();
}

// The first call sets the anchor and the second extends from it, whatever RangeSelect says. The
// bounds may come in either order: (4, 1) selects rows 1 to 4.
void TStatementGrid::SelectRows(int top, int bottom) {
    MoveTo(top, false);
    MoveTo(bottom, true);
}

bool TStatementGrid::InSelection(int col, int row) const {
    return col >= selection_.left && col <= selection_.right && row >= selection_.top &&
           row <= selection_.bottom;
}

QString TStatementGrid::Cells(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return {};
    return cells_[size_t(row)][size_t(col)];
}

void TStatementGrid::SetCells(int col, int row, const QString& text) {
    if (row >= 0 && row < RowCount() && col >= 0 && col < ColCount())
        cells_[size_t(row)][size_t(col)] = text;
}

TSubjectRefList* TStatementGrid::List() const {
    return link_ ? FindStatementList(CurrentBook, *link_) : nullptr;
}

int TStatementGrid::RowAt(const QPoint& p) const {
    if (p.x() < 0 || p.x() >= width() || p.y() < 0)
        return -1;
    // Rows repeat every rowHeight + 1 pixels, after one pixel at the top. With a rowHeight of 20,
    // y from 1 to 21 is row 0 and y 22 starts row 1. For y 0 the division truncates -1 / 21 to 0,
    // hence the separate test for y >= 1 below.
    const int row = (p.y() - 1) / (place_.rowHeight + 1);
    return p.y() >= 1 && row < RowCount() ? row : -1;
}

void TStatementGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), sheet::kWindow);
    // Runs before the first cell is drawn, so whatever it prepares is ready for the whole paint.
    if (BeforePaint)
        Guarded([&] { BeforePaint(); });
    const bool focused = hasFocus();
    for (int row = 0; row < RowCount(); ++row)
        for (int col = 0; col < ColCount(); ++col) {
            const QRect r = CellRect(col, row);
            // The selection shows only while the grid has the focus, which is why both focus
            // handlers ask for a repaint.
            const bool selected = focused && InSelection(col, row);
            // A disabled grid keeps its lines but shows no cell contents.
            if (DrawCell && isEnabled())
                Guarded([&] { DrawCell(p, col, row, r, selected); });
        }
    // Drawn last, so that no cell painted above can cover the lines.
    sheet::PaintGridLines(p, place_);
}

void TStatementGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    // The focus is taken before the row is looked up: a click below the last row still enters the
    // grid but leaves the selection as it was.
    const int row = RowAt(e->position().toPoint());
    if (row < 0)
        return;
    MoveTo(row, RangeSelect && (e->modifiers() & Qt::ShiftModifier));
}

void TStatementGrid::MoveTo(int row, bool extend) {
    // Stepping past either end stays on the end row. The clamp needs a grid of at least one row,
    // as its upper bound must not lie below 0.
    current_ = std::clamp(row, 0, RowCount() - 1);
    if (!extend)
        anchor_ = current_;
    // The anchor may lie on either side of the cursor: anchor 5 and cursor 2 select rows 2 to 5.
    selection_ = {0, std::min(anchor_, current_), ColCount() - 1, std::max(anchor_, current_)};
    update();
}

void TStatementGrid::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const int row = RowAt(e->position().toPoint());
    // Dragging extends from the pressed row without Shift; with RangeSelect off, the single
    // selected row follows the pointer. Off the rows the last selection stays.
    if (row >= 0)
        MoveTo(row, RangeSelect);
}

void TStatementGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        emit DoubleClicked();
}

void TStatementGrid::keyPressEvent(QKeyEvent* e) {
    int step = 0;
    if (e->key() == Qt::Key_Up)
        step = -1;
    else if (e->key() == Qt::Key_Down)
        step = 1;
    else
        return QWidget::keyPressEvent(e);
    MoveTo(current_ + step, RangeSelect && (e->modifiers() & Qt::ShiftModifier));
}

void TStatementGrid::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void TStatementGrid::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // A context menu takes the focus for a moment; the grid has not been left.
    if (e->reason() != Qt::PopupFocusReason)
        emit Exited();
    update();
}

void TStatementGrid::contextMenuEvent(QContextMenuEvent* e) {
    if (!PopupMenu)
        return;
    // Must precede exec, which does not return until the menu closes: the panel notes the grid
    // here, and the shared menu's command needs it.
    emit PopupOpening(this);
    PopupMenu->exec(e->globalPos());
}

void TStatementGrid::dragEnterEvent(QDragEnterEvent* e) {
    bool ok = false;
    // Without a handler the drag is refused. Qt sends no move events after a refused enter, so
    // this first answer also decides whether later points are asked about.
    if (DragOver)
        Guarded([&] { ok = DragOver(e->mimeData(), e->position().toPoint()); });
    ok ? e->acceptProposedAction() : e->ignore();
}

void TStatementGrid::dragMoveEvent(QDragMoveEvent* e) {
    bool ok = false;
    if (DragOver)
        Guarded([&] { ok = DragOver(e->mimeData(), e->position().toPoint()); });
    ok ? e->acceptProposedAction() : e->ignore();
}

void TStatementGrid::dropEvent(QDropEvent* e) {
    if (DragDrop)
        Guarded([&] { DragDrop(e->mimeData(), e->position().toPoint()); });
    e->acceptProposedAction();
}

TPaintBox::TPaintBox(int tag, QWidget* parent) : QWidget(parent), Tag(tag) {}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (OnPaint)
        Guarded([&] { OnPaint(this, p); });
}

// The layout is held by reference, not copied, so it must outlive the widget.
TSheetWidget::TSheetWidget(const sheet::Layout& layout, QWidget* parent)
    : QWidget(parent), layout_(layout) {
    setFixedSize(layout.size);
}

void TSheetWidget::paintEvent(QPaintEvent*) {
    if (BeginPaint)
        BeginPaint();
    // The captions and borders never change: drawn once, then copied.
    const qreal ratio = devicePixelRatioF();
    // A window moved to a screen of another scale needs a new pixmap. At ratio 1.5 a 900 by 500
    // sheet gets 1350 by 750 pixels, and setting the ratio on the pixmap keeps the drawing in
    // sheet coordinates.
    if (background_.isNull() || background_.devicePixelRatio() != ratio) {
        background_ = QPixmap(size() * ratio);
        background_.setDevicePixelRatio(ratio);
        QPainter bp(&background_);
        bp.fillRect(rect(), layout_.background);
        sheet::PaintItems(bp, layout_, false);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

TSheetOverlay::TSheetOverlay(const sheet::Item& item, QWidget* parent)
    : QWidget(parent), item_(item) {
    setGeometry(item.rect);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The widget already sits at the item's place, so the copy is moved to the origin: an item at
    // (40, 60) would otherwise be drawn 40 and 60 pixels too far inside its own widget.
    item_.rect = QRect(QPoint(0, 0), item.rect.size());
}

void TSheetOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The fill hides the part of the grid that lies underneath.
    p.fillRect(rect(), sheet::kWindow);
    sheet::PaintItem(p, item_);
}

} // namespace zf
