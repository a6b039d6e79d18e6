#pragma once
// The statement sheets as the paper form lays them out, drawn with one QPainter for the screen,
// the printer and the PDF alike. Needs only Qt's GUI library: the command line links it without
// the widgets.
//
// A sheet is a fixed layout (captions, borders, where the grids, amount boxes, labels and text
// fields lie) and a content (the texts of the grids' cells, the boxes, the labels and fields),
// built from the report layer's rows. On screen the grids, boxes, labels and fields are widgets
// that draw their parts through the same functions; PaintSheet draws a whole sheet at once.
#include "report/Settlement.h"
#include "report/Statements.h"
#include "sheet/TextFit.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace zf {
struct VatReport;

class TAccountBook;

namespace sheet {

inline const QColor kGreen{0, 128, 0};
inline const QColor kWindow{255, 255, 255};
inline const QColor kNavy{0, 0, 128};
inline const QColor kRed{255, 0, 0};
inline const QColor kGray{128, 128, 128};
inline const QColor kFace{240, 240, 240};

// The form's line number n as a circled numeral (① to ㊿; a plain number beyond).
QString CircledNumber(int n);
// The label the form prints for a subject on its fixed lines ("建物附属設備" for the chart's
// "建物付属設備"); otherwise the subject's name.
QString FormLabel(const QString& subjectName);

// "ＭＳ Ｐゴシック" at a pixel height (IPA P Gothic where that font is missing).
QFont Font(int pixelHeight, bool bold = false);

// A caption, a bordered box or a coloured strip.
struct Item {
    QRect rect;
    QString text;
    int fontPx = 15;
    bool bold = false;
    Qt::Alignment align = Qt::AlignCenter;
    QColor background; // invalid: transparent
    QColor color = Qt::black;
    bool border = false;
    bool vertical = false; // one character a line, top to bottom
    bool wrap = false;     // word-wrapped over several lines
    // A letter in a circle (the schedule's ㋑ to ㋦, which the fonts do not all hold).
    bool circled = false;
    // Drawn above the grids (a column header strip over a grid's first row).
    bool overlay = false;
};

struct GridPlace {
    QString name;
    QRect rect; // the grid's whole area
    std::vector<int> colWidths;
    int rows = 0;
    int rowHeight = 21;
    int fontPx = 17;
    StatementList list{};
    bool acceptsDrops = true;
    QString hint;
};

struct BoxPlace {
    int tag = 0;
    QRect rect;
};

// A single-line text that changes (TodayLabel, GoukeiLabel1) or a free-text field.
struct TextPlace {
    QString name;
    QRect rect;
    QString text; // design text
    int fontPx = 15;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    bool field = false;  // a multi-line free-text box
    bool amount = false; // an amount: whole or "****", never cut
};

struct Layout {
    QSize size;
    QColor background = kWindow;
    std::vector<Item> items;
    std::vector<GridPlace> grids;
    std::vector<BoxPlace> boxes;
    std::vector<TextPlace> texts;

    const GridPlace* Grid(const QString& name) const;
};

const Layout& PLLayout();     // 損益計算書
const Layout& BSLayout();     // 貸借対照表 and the manufacturing-cost block
const Layout& DPLayout();     // 減価償却費の計算 and the breakdown tables
const Layout& HeaderLayout(); // the taxpayer block above the profit and loss statement

// One cell's text as drawn.
struct Cell {
    QString text;
    Qt::Alignment align = Qt::AlignCenter;
    int fontPx = 15;
    // Rows without a subject: the text lies this far below the cell's top, 2 pixels from its
    // left edge, clipped to the cell; -1 centres it vertically like any other cell.
    int topOffset = -1;
    QColor color = Qt::black;
    Fit fit = Fit::Line;
};

struct Content {
    std::map<QString, std::vector<std::vector<Cell>>> grids; // rows of cells
    std::map<int, Cell> boxes;
    std::map<QString, QString> texts;
};

// Fills the cell with the painter's brush and draws the text centred vertically, 2 pixels in
// from the left and right edges, fitted to the cell (FitText from the painter's font).
void DrawCellText(QPainter& p, const QRect& cell, const QString& text, Qt::Alignment align,
                  Fit fit = Fit::Line);

// One grid cell: background, colours (navy and white when selected with the focus), font, text.
void PaintCell(QPainter& p, const QRect& rect, const Cell& cell, bool selected);
// The rectangle of a grid cell in the grid's own coordinates (1-pixel lines between cells).
QRect CellRect(const GridPlace& g, int col, int row);
// The lines between the cells and round the grid.
void PaintGridLines(QPainter& p, const GridPlace& g);
void PaintItem(QPainter& p, const Item& item);
// An amount box: its text right-aligned on the window colour.
void PaintBox(QPainter& p, const QRect& rect, const Cell& cell);
void PaintText(QPainter& p, const TextPlace& place, const QString& text);

// The layout's items that lie below (overlay false) or above (true) the grids.
void PaintItems(QPainter& p, const Layout& layout, bool overlay);
// The whole sheet at the painter's origin: background, items, grids, boxes, texts.
void PaintSheet(QPainter& p, const Layout& layout, const Content& content);

// Point sizes of the cell texts, one entry per grid column (ColFontSizeQuery1).
QStringList BSDesignFontSizes();
QStringList DPDesignFontSizes();
struct SizeEntry {
    int fontPx;
    int topOffset;
};
// The balance sheet's table: "8" 13/4, "9" 15/3, "10" 17/2, another number the grid's own font
// and 2. A missing entry or a text that is no integer draws like another number.
SizeEntry BSFontSize(const QStringList& sizes, int col, int gridFontPx);
// The schedule's table: 7 12, 8 13, 9 15, 10 17, else the grid's own font.
int DPFontSize(const QStringList& sizes, int col, int gridFontPx);

// The cells of one row, from figures of the book computed for the paint (or from the model now
// when none are given).
Cell PLCell(const TSubjectRefList* list, int col, int row, const BookFigures* figures = nullptr);
Cell BSCell(const TSubjectRefList* list, int col, int row, const QStringList& sizes,
            const BookFigures* figures = nullptr);
// With `columnPx`, the cell takes its column's size (DPColumnFonts).
Cell DPCell(const DeprecRow& row, int col, const QStringList& sizes,
            const std::array<int, kDeprecColumns>* columnPx = nullptr);
// One font size per column of a page's rows: for the amount columns the size at which the
// widest figure of the page fits its cell (so figures of a column match), for the others the
// size ColFontSizeQuery1 gives.
std::array<int, kDeprecColumns> DPColumnFonts(const std::vector<DeprecRow>& rows,
                                              const QStringList& sizes);
// The schedule's row of the list.
DeprecRow DPRow(const TSubjectRefList* list, int row, const BookFigures& figures);
// A computed amount as an amount box shows it.
Cell AmountCell(Currency amount, bool red = false);
// A cell of the schedule's totals row (13-pixel font; the sums right-aligned).
Cell DPTotalCell(const std::array<std::string, kDeprecColumns>& totals, int col);
// " 平成10年12月31日現在" of the book's year (1998 when the year gives no date).
std::string YearEndTextOf(const TAccountBook* book);

// Whole contents, for drawing a sheet at once.
// TodayLabel holds the 提出日 the filer entered (empty while none is).
Content PLContent(const Settlement& settlement);
// With `checks` (the screen), totals whose sides differ are red and labelled so; the pages
// handed in show the form's "合 計" and the figures alone.
Content BSContent(const Settlement& settlement, const QStringList& sizes, bool checks = false);
Content DPContent(const Settlement& settlement, const QStringList& sizes,
                  const QString& circumstances);
// One page of the schedule (0: the first; the others are continuation pages).
Content DPPageContent(const DeprecSchedule& schedule, int page, const QStringList& sizes,
                      const QString& circumstances);
// The totals row of a page: every asset on the first page, the running total ("累計") on a
// continuation page.
std::array<std::string, kDeprecColumns> DPPageTotals(const DeprecSchedule& schedule, int page);
// The height of the schedule's part of its sheet (title, headers, grid, totals row), which a
// continuation page shows without the breakdown tables.
int DPScheduleHeight();
// The schedule's part of its sheet alone, for the continuation pages.
const Layout& DPScheduleLayout();
// "減価償却費の計算（続き） 2/3" for page index 1 of 3.
QString ContinuationCaption(int page, int pages);
// The taxpayer block's field texts by field name; missing names take the design texts.
Content HeaderContent(const std::map<QString, QString>& fields);

// The page captions of the settlement window, index 0 to 3.
const QStringList& PageCaptions();

struct PdfInput {
    const TAccountBook* book = nullptr;
    QString title;                     // the window caption
    std::map<QString, QString> header; // taxpayer fields; missing: design texts
    // The figures of every page; none: computed from `book` for the paint.
    const Settlement* settlement = nullptr;
    QStringList bsSizes = BSDesignFontSizes();
    QStringList dpSizes = DPDesignFontSizes();
    QString circumstances; // "本年中における特殊事情"; empty: the design text
    // The program's notes (the deduction used) beside the first page's caption: only in the
    // print preview, never on the pages handed in.
    QString note;
    bool preview = false;
    const VatReport* vat = nullptr; // a 課税事業者's 消費税: a fifth page after the balance sheet
    QString vatAdvice;              // the method that gives the lower tax
};
// Writes the four pages of the form, each statement whole, as vector text. Empty on success,
// else the reason.
QString WriteStatementsPdf(const QString& path, const PdfInput& input);
// The same pages on any paged device (a printer, the print preview) at its resolution; empty on
// success, else `cannotBegin` or `cannotEnd`.
QString PaintStatements(QPagedPaintDevice& device, int resolution, const PdfInput& input,
                        const QString& cannotBegin = {}, const QString& cannotEnd = {});

} // namespace sheet
} // namespace zf
