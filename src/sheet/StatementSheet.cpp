/*
 * Turns a settlement into the statement pages, on a PDF or another paged device. The Make
 * functions describe each sheet once as a Layout of items, grids, tagged boxes and named texts;
 * the Content functions format the settlement's figures under the same grid names, box tags and
 * text names; PaintSheet joins the two. PaintStatements drives the pages in order, scaling each
 * group of sheets to the paper. The drawing helpers take what they need from a Layout and a
 * Content, so geometry and figures can change separately as long as names and tags agree.
 */
#include "sheet/StatementSheet.h"

#include "sheet/FormSheet.h"
#include "sheet/SheetText.h"
#include "sheet/TextFit.h"
#include "sheet/VatSheet.h"

#include "model/AcntCls.h"
#include "platform/Era.h"
#include "platform/Sjis.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <numeric>
#include <optional>

namespace zf::sheet {

namespace {

// Horizontal part only; the drawing code adds the vertical centring.
Qt::Alignment AlignOf(CellAlign a) {
    switch (a) {
    case CellAlign::Left:
        return Qt::AlignLeft;
    case CellAlign::Centre:
        return Qt::AlignHCenter;
    case CellAlign::Right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

// Builders of the fixed layouts.
struct Builder {
    // The qualified call matters: a plain CircledNumber here would find this member and recurse
    // without end.
    static QString CircledNumber(int n) { return sheet::CircledNumber(n); }
    Layout l;

    // Returns a reference into l.items that the next Add may invalidate, so set extra properties
    // at once.
    Item& Add(QRect r, const char* text, int px = 15, bool border = true) {
        Item it;
        it.rect = r;
        it.text = U(text);
        it.fontPx = px;
        it.border = border;
        l.items.push_back(it);
        return l.items.back();
    }
    // The title bar: a green strip with white texts.
    void Bar(int width, int height) {
        // Must come before the bar's captions, since items are drawn in the order they were added.
        Item it;
        it.rect = QRect(0, 0, width, height);
        it.background = kGreen;
        l.items.push_back(it);
    }
    Item& BarText(QRect r, const char* text, int px, bool bold = false) {
        Item& it = Add(r, text, px, false);
        it.color = Qt::white;
        it.bold = bold;
        return it;
    }
    Item& Vertical(QRect r, const char* text) {
        Item& it = Add(r, text, 13);
        it.vertical = true;
        return it;
    }
    // A fixed line: the form's line number, a centred caption and the amount box of the line.
    void Line(int x, int y, int captionWidth, int amountWidth, int height, const char* caption,
              int tag, int px = 15) {
        Add(QRect(x, y, captionWidth, height), "");
        Item& number = Add(QRect(x + 1, y + 1, 16, height - 2), "", 13, false);
        number.text = CircledNumber(tag);
        Add(QRect(x + 17, y, captionWidth - 17, height), caption, px, false).wrap = true;
        Add(QRect(x + captionWidth, y, amountWidth, height), "");
        // One unit smaller on each side than its frame, because PaintBox fills the whole rectangle
        // and would otherwise erase the border.
        l.boxes.push_back({tag, QRect(x + captionWidth + 1, y + 1, amountWidth - 2, height - 2)});
    }
    GridPlace& Grid(const char* name, QPoint at, std::vector<int> widths, int rows, int rowHeight,
                    int fontPx, StatementList list) {
        GridPlace g;
        g.name = U(name);
        g.colWidths = std::move(widths);
        g.rows = rows;
        g.rowHeight = rowHeight;
        g.fontPx = fontPx;
        g.list = list;
        // Each column has one unit of line after it, plus one at the left edge: {177, 94} gives
        // 271 + 2 + 1 = 274. Rows work the same way, so nine rows of 22 are 9 * 23 + 1 = 208 high.
        const int w = std::accumulate(g.colWidths.begin(), g.colWidths.end(), 0) +
                      int(g.colWidths.size()) + 1;
        g.rect = QRect(at, QSize(w, rows * (rowHeight + 1) + 1));
        l.grids.push_back(g);
        return l.grids.back();
    }
    // The form's line numbers over the first column of a grid's rows, from `first`.
    void RowNumbers(const GridPlace& g, int first) {
        for (int r = 0; r < g.rows; ++r) {
            const QRect cell = CellRect(g, 0, r).translated(g.rect.topLeft());
            // Marked overlay because PaintSheet fills the grid's area after the ordinary items,
            // which would hide the number. Adding items does not touch l.grids, so `g` stays valid
            // when it refers to an element there.
            Item& it = Add(QRect(cell.left(), cell.top(), 16, cell.height()), "", 13, false);
            it.text = CircledNumber(first + r);
            it.overlay = true;
        }
    }
    TextPlace& Text(const char* name, QRect r, const char* text, int px) {
        TextPlace t;
        t.name = U(name);
        t.rect = r;
        // Only a default: PaintSheet draws it when the content has no text of this name.
        t.text = U(text);
        t.fontPx = px;
        l.texts.push_back(t);
        return l.texts.back();
    }
    TextPlace& Field(const char* name, QRect r, const char* text) {
        TextPlace& t = Text(name, r, text, 13);
        // Makes PaintText wrap the text over several lines instead of fitting it on one.
        t.field = true;
        t.align = Qt::AlignLeft | Qt::AlignTop;
        return t;
    }
};

const char* const kGridHint = "元帳から科目をドラッグして追加できます";

Layout MakePL() {
    Builder b;
    const int lx = 0, mx = 292, rx = 584;
    b.l.size = QSize(881, 462);
    b.Bar(881, 22);
    b.Text("TodayLabel", QRect(6, 0, 180, 22), "平成10年3月10日", 13).color = Qt::white;
    b.BarText(QRect(300, 0, 200, 22), "損　益　計　算　書", 17, true);
    b.BarText(QRect(500, 0, 220, 22), "　(自1月1日 至 12月31日)", 13).align =
        Qt::AlignLeft | Qt::AlignVCenter;

    // Left column: lines 1 to 7, then the first expense grid.
    b.Add(QRect(lx, 22, 196, 22), "科　目");
    b.Add(QRect(lx + 196, 22, 96, 22), "金　額");
    b.Line(lx, 44, 196, 96, 46, "　　　　売上(収入)金額　　　　（雑収入を含む）", 1);
    const char* costLines[] = {"期首商品(製品)棚卸高", "仕入金額(製品製造原価)", "小　計",
                               "期末商品(製品)棚卸高", "差引原価"};
    b.Vertical(QRect(lx, 90, 18, 110), "売上原価");
    for (int i = 0; i < 5; ++i)
        b.Line(lx + 18, 90 + 22 * i, 178, 96, 22, costLines[i], 2 + i);
    b.Line(lx, 200, 196, 96, 45, "差引金額", 7);
    b.Vertical(QRect(lx, 245, 18, 208), "経　　　　費");
    b.Grid("Grid1", {lx + 18, 245}, {177, 94}, 9, 22, 15, StatementList::Expense0).hint =
        U(kGridHint);
    // back() is the grid just added; the numbers must be made before another grid follows.
    b.RowNumbers(b.l.grids.back(), 8);

    // Middle column: the second expense grid, line 32 and line 33.
    b.Add(QRect(mx, 22, 196, 22), "科　目");
    b.Add(QRect(mx + 196, 22, 96, 22), "金　額");
    b.Vertical(QRect(mx, 44, 18, 368), "経　　　　　　　　　費");
    b.Grid("Grid2", {mx + 18, 44}, {177, 94}, 15, 22, 15, StatementList::Expense1).hint =
        U(kGridHint);
    b.RowNumbers(b.l.grids.back(), 17);
    b.Line(mx + 18, 390, 178, 96, 22, "計", 32);
    b.Line(mx, 412, 196, 96, 47, "差引金額", 33);

    // Right column: the provisions block, then lines 43 to 45.
    b.Add(QRect(rx, 22, 204, 22), "科　目");
    b.Add(QRect(rx + 204, 22, 93, 22), "金　額");
    b.Vertical(QRect(rx, 44, 17, 207), "各種引当金　準備金等");
    b.Vertical(QRect(rx + 17, 44, 17, 70), "繰戻額等");
    b.Grid("Grid3", {rx + 34, 44}, {166, 94}, 3, 22, 15, StatementList::Reversal).hint =
        U(kGridHint);
    // Three rows make 34 to 36, so the total below is 37; Grid4 continues with 38 to 41 before the
    // total 42.
    b.RowNumbers(b.l.grids.back(), 34);
    b.Line(rx + 17, 114, 187, 93, 22, "　　　計", 37);
    b.Vertical(QRect(rx + 17, 136, 17, 93), "繰入額等");
    b.Grid("Grid4", {rx + 34, 136}, {166, 94}, 4, 22, 15, StatementList::Provision).hint =
        U(kGridHint);
    b.RowNumbers(b.l.grids.back(), 38);
    b.Line(rx + 17, 229, 187, 93, 22, "　　　計", 42);
    b.Line(rx, 251, 204, 93, 22, "青色申告特別控除前の所得金額", 43, 13);
    b.Line(rx, 273, 204, 93, 22, "青色申告特別控除額", 44);
    b.Line(rx, 295, 204, 93, 45, "所得金額", 45);
    return b.l;
}

// Box tags here are not line numbers but the ones BSTotals answers to: 11 and 12 for the assets'
// opening and closing totals, 22 for the income line, 31 and 32 for the totals of the right side.
Layout MakeBS() {
    Builder b;
    b.l.size = QSize(1017, 617);
    b.Bar(1017, 22);
    b.BarText(QRect(10, 0, 190, 22), "貸　借　対　照　表", 17, true);
    b.BarText(QRect(200, 0, 100, 22), "(資産負債調)", 15);
    b.Text("LastDayLabel", QRect(300, 0, 220, 22), "(平成9年12月31日現在)", 13).color = Qt::white;
    b.BarText(QRect(725, 0, 292, 22), "製造原価の計算", 17);

    // Assets.
    b.Add(QRect(0, 22, 362, 22), "資　　産　　の　　部");
    b.Grid("GridL", {2, 44}, {173, 92, 91}, kBSLeftRows, 21, 17, StatementList::Assets);
    // The column captions lie on the grid's first row and are overlay so that the grid's fill does
    // not cover them.
    b.Add(QRect(2, 44, 174, 22), "科　目").overlay = true;
    b.Add(QRect(176, 44, 93, 22), "1月１日期首", 13).overlay = true;
    b.Add(QRect(269, 44, 92, 22), "12月31日期末", 13).overlay = true;
    b.Add(QRect(2, 595, 174, 22), "");
    // A placeholder; BSContent replaces it with a label that depends on whether the two sides
    // agree.
    b.Text("GoukeiLabel1", QRect(3, 596, 172, 20), "合　計", 15).align = Qt::AlignCenter;
    b.Add(QRect(176, 595, 93, 22), "");
    b.l.boxes.push_back({11, QRect(177, 596, 91, 20)});
    b.Add(QRect(269, 595, 92, 22), "");
    b.l.boxes.push_back({12, QRect(270, 596, 90, 20)});

    // Liabilities and capital, the income line and the right totals.
    b.Add(QRect(362, 22, 360, 22), "負　債　・　資　本　の　部");
    b.Grid("GridR", {362, 44}, {172, 93, 90}, kBSRightRows, 21, 17, StatementList::DebtsCapital);
    b.Add(QRect(362, 44, 173, 22), "科　目").overlay = true;
    b.Add(QRect(535, 44, 94, 22), "1月１日期首", 13).overlay = true;
    b.Add(QRect(629, 44, 91, 22), "12月31日期末", 13).overlay = true;
    b.Add(QRect(362, 573, 173, 22), "青色申告特別控除前の所得金額", 12);
    // The income line has no opening figure, so this cell is fixed text and has no tagged box.
    b.Add(QRect(535, 573, 94, 22), "---").align = Qt::AlignRight | Qt::AlignVCenter;
    b.Add(QRect(629, 573, 91, 22), "");
    b.l.boxes.push_back({22, QRect(630, 574, 89, 20)});
    b.Add(QRect(362, 595, 173, 22), "");
    b.Text("GoukeiLabel2", QRect(363, 596, 171, 20), "合　計", 15).align = Qt::AlignCenter;
    b.Add(QRect(535, 595, 94, 22), "");
    b.l.boxes.push_back({31, QRect(536, 596, 92, 20)});
    b.Add(QRect(629, 595, 91, 22), "");
    b.l.boxes.push_back({32, QRect(630, 596, 89, 20)});

    // The manufacturing-cost block shows no figures.
    b.Add(QRect(743, 22, 178, 22), "科　目");
    b.Add(QRect(921, 22, 96, 22), "金　額");
    b.Vertical(QRect(725, 44, 18, 132), "原 材 料 費");
    b.Vertical(QRect(725, 176, 18, 308), "そ　の　他　の　製　造　経　費");
    // BSContent skips this grid, so PaintSheet draws only its background and lines. The captions
    // come from the overlay items below.
    GridPlace& c = b.Grid("GridC", {743, 44}, {177, 94}, 26, 21, 17, StatementList::RawMaterial);
    c.acceptsDrops = false;
    // The form's lines of the computation, numbered; the grid shows no figures.
    const char* costLines[26] = {"期首原材料棚卸高",
                                 "原材料仕入高",
                                 "小　計",
                                 "期末原材料棚卸高",
                                 "差引原材料費",
                                 "労務費",
                                 "外注工賃",
                                 "電力費",
                                 "水道光熱費",
                                 "修繕費",
                                 "減価償却費",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "雑　費",
                                 "計",
                                 "総製造費",
                                 "期首半製品・仕掛品棚卸高",
                                 "小　計",
                                 "期末半製品・仕掛品棚卸高",
                                 "製品製造原価"};
    const GridPlace grid = c;
    // The 26 rows of the grid match the 26 captions by index. Rows 12 to 19 have an empty caption
    // and show only their number.
    for (int r = 0; r < grid.rows; ++r) {
        const QRect cell = CellRect(grid, 0, r).translated(grid.rect.topLeft());
        Item& number = b.Add(QRect(cell.left(), cell.top(), 18, cell.height()), "", 13, false);
        number.text = CircledNumber(r + 1);
        number.overlay = true;
        Item& caption = b.Add(cell.adjusted(18, 0, 0, 0), costLines[r], 13, false);
        caption.align = Qt::AlignLeft | Qt::AlignVCenter;
        caption.overlay = true;
    }
    return b.l;
}

// The form's letters of the schedule's columns, ㋑ to ㋦, each drawn as a katakana in a circle
// (the book's texts are Shift-JIS and the fonts lack ㋷ and ㋦).
const char* DPColumnLetter(int col) {
    static const std::map<int, const char*> letters = {
        {3, "イ"},  {4, "ロ"},  {7, "ハ"},  {8, "ニ"},  {9, "ホ"},
        {10, "ヘ"}, {11, "ト"}, {12, "チ"}, {13, "リ"}, {14, "ヌ"}};
    // A column without a letter gives null, and MakeDP then lets its caption use the full height
    // of the heading.
    const auto it = letters.find(col);
    return it == letters.end() ? nullptr : it->second;
}
Layout MakeDP() {
    Builder b;
    b.l.size = QSize(1133, 610);
    b.Bar(1133, 21);
    b.BarText(QRect(0, 0, 1133, 21), "減価償却費の計算", 17);
    // One width for each of the schedule's columns; the loop below runs to kDeprecColumns and
    // expects the list to be that long.
    const std::vector<int> widths = {149, 51, 46, 77, 77, 43, 39, 39,
                                     43,  77, 77, 77, 32, 79, 77, 125};
    GridPlace& g =
        b.Grid("DPGrid", {4, 61}, widths, kDeprecRows, 21, 17, StatementList::DeprecAssets);
    g.hint = U("科目を元帳からドラッグして来ます");
    const GridPlace grid = g;
    for (int col = 0; col < kDeprecColumns; ++col) {
        const QRect cell = CellRect(grid, col, 0).translated(grid.rect.topLeft());
        const char* letter = DPColumnLetter(col);
        // One unit wider than the cell on each side, so that the frame falls on the grid's
        // vertical lines and neighbours share a border.
        b.Add(QRect(cell.left() - 1, 21, cell.width() + 2, 40), "", 13);
        // With a letter the caption starts at 34, below the 12-unit mark placed at 22; without one
        // it starts at 22 and is 38 high.
        Item& head = b.Add(QRect(cell.left(), letter ? 34 : 22, cell.width(), letter ? 26 : 38), "",
                           13, false);
        head.text = FromSj(DeprecColumnCaption(col));
        head.wrap = true;
        if (letter) {
            Item& mark = b.Add(QRect(cell.center().x() - 6, 22, 12, 12), letter, 9, false);
            mark.circled = true;
        }
        // The totals row: one box per column, drawn by the panel (tags 100 to 115).
        b.Add(QRect(cell.left() - 1, grid.rect.bottom() + 1, cell.width() + 2, 22), "", 13);
        // DPPageContent fills these by the same 100 + column. The inner rectangle is 20 of the 22
        // units high, which leaves the border standing.
        b.l.boxes.push_back(
            {100 + col, QRect(cell.left(), grid.rect.bottom() + 2, cell.width(), 20)});
    }

    // The breakdown tables of the form's page, with the rows the filer typed.
    AddDetailTables(b.l);
    return b.l;
}

Layout MakeHeader() {
    Builder b;
    b.l.size = QSize(943, 108);
    auto caption = [&](QRect r, const char* text) { b.Add(r, text, 13).wrap = true; };
    // Draws the frame and lays the editable text inside it. The names follow FilerFieldName, so
    // HeaderContent can hand over the filer's fields without a mapping.
    auto box = [&](const char* name, QRect r, const char* text) {
        b.Add(r, "");
        b.Field(name, r.adjusted(2, 1, -2, -1), text);
    };
    // Left part: the taxpayer.
    caption(QRect(0, 0, 52, 35), "住　所");
    box("Memo1", QRect(52, 0, 250, 35), "");
    caption(QRect(302, 0, 56, 35), "ﾌﾘｶﾞﾅ 氏名 ");
    box("Memo2", QRect(358, 0, 247, 35), "");
    caption(QRect(0, 35, 52, 35), "事業所 所在地");
    box("Memo3", QRect(52, 35, 250, 35), "");
    caption(QRect(302, 35, 56, 35), "電　話 番　号");
    box("Memo4", QRect(358, 35, 247, 35), "");
    caption(QRect(0, 70, 52, 34), "業種名");
    box("Memo5", QRect(52, 70, 150, 34), "");
    caption(QRect(202, 70, 40, 34), "屋号");
    box("Memo6", QRect(242, 70, 140, 34), "");
    caption(QRect(382, 70, 56, 34), "加　入 団体名");
    box("Memo7", QRect(438, 70, 167, 34), "");
    // Right part: the tax accountant.
    b.Vertical(QRect(605, 0, 20, 104), "依頼税理士等");
    caption(QRect(625, 0, 60, 35), "事務所 所在地");
    box("Memo8", QRect(685, 0, 258, 35), "");
    caption(QRect(625, 35, 60, 35), "氏  名");
    box("Memo9", QRect(685, 35, 258, 35), "");
    caption(QRect(625, 70, 60, 34), "電　話  番　号");
    box("Memo10", QRect(685, 70, 258, 34), "");
    return b.l;
}

// Calls `cell` with column first, then row, for each place of the grid. It appends to the rows, so
// a grid must be filled only once per Content; a second call would add cells to the right of the
// first ones.
void FillGrid(Content& c, const GridPlace& g, const std::function<Cell(int, int)>& cell) {
    auto& rows = c.grids[g.name];
    rows.resize(size_t(g.rows));
    for (int r = 0; r < g.rows; ++r)
        for (size_t col = 0; col < g.colWidths.size(); ++col)
            rows[size_t(r)].push_back(cell(int(col), r));
}

} // namespace

// Numbers 1 to 50 become one character: 8 gives U+2467, 21 gives U+3251, 37 gives U+32B2. Others,
// such as 0 or 51, come back as plain digits.
QString CircledNumber(int n) {
    // ① to ⑳, ㉑ to ㉟ and ㊱ to ㊿ lie in three runs of Unicode; ㉑ on have no Shift-JIS code.
    if (n >= 1 && n <= 20)
        return QString(QChar(char16_t(0x2460 + n - 1)));
    if (n >= 21 && n <= 35)
        return QString(QChar(char16_t(0x3251 + n - 21)));
    if (n >= 36 && n <= 50)
        return QString(QChar(char16_t(0x32B1 + n - 36)));
    return QString::number(n);
}

QFont Font(int pixelHeight, bool bold) {
    // A handful of sizes, asked for by every cell of every paint.
    static std::map<std::pair<int, bool>, QFont> fonts;
    // Zero or a negative height falls back to 15, since a font cannot take such a pixel size.
    // Sizes are in pixels so that they scale with the painter like the rest of the sheet.
    const int px = pixelHeight > 0 ? pixelHeight : 15;
    auto it = fonts.find({px, bold});
    if (it == fonts.end()) {
        QFont f;
        f.setFamilies({U("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
        f.setPixelSize(px);
        f.setBold(bold);
        it = fonts.emplace(std::make_pair(px, bold), f).first;
    }
    return it->second;
}

// Answers null for an unknown name. The schedule's code dereferences the result for "DPGrid"
// directly, so that name must stay in MakeDP. The pointer is into the layout's own vector.
const GridPlace* Layout::Grid(const QString& name) const {
    for (const GridPlace& g : grids)
        if (g.name == name)
            return &g;
    return nullptr;
}

// Built on first use and then shared. PaintStatements keeps pointers to these layouts while it
// paints, which works because each is a static object.
const Layout& PLLayout() {
    static const Layout l = MakePL();
    return l;
}
const Layout& BSLayout() {
    static const Layout l = MakeBS();
    return l;
}
const Layout& DPLayout() {
    static const Layout l = MakeDP();
    return l;
}
const Layout& HeaderLayout() {
    static const Layout l = MakeHeader();
    return l;
}

// Font, pen and brush come from the painter, so the caller sets them first; the brush is the
// background. Whatever vertical alignment is passed, the text is centred vertically.
void DrawCellText(QPainter& p, const QRect& cell, const QString& text, Qt::Alignment align,
                  Fit fit) {
    p.fillRect(cell, p.brush());
    DrawFittedText(p, cell, text, p.font(), fit,
                   (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void PaintCell(QPainter& p, const QRect& rect, const Cell& cell, bool selected) {
    // A grid is filled with the window colour before its cells: an unselected cell draws only
    // its text (a PDF of many schedule pages would otherwise hold a rectangle for every cell).
    if (!selected && cell.text.isEmpty())
        return;
    p.save();
    p.setFont(Font(cell.fontPx));
    const QColor bg = selected ? kNavy : kWindow;
    p.setBrush(bg);
    p.setPen(selected ? QColor(Qt::white) : cell.color);
    // A topOffset of 0 or more puts the text at a fixed distance from the top and bypasses the
    // fitting. A negative one leaves the placing to DrawFittedText.
    if (cell.topOffset >= 0) {
        if (selected)
            p.fillRect(rect, bg);
        // Intersecting keeps the clip a caller has set, such as the one around each sheet in
        // PaintStatements.
        p.setClipRect(rect, Qt::IntersectClip);
        p.drawText(
            QPoint(rect.left() + 2, rect.top() + cell.topOffset + QFontMetrics(p.font()).ascent()),
            cell.text);
    } else if (selected) {
        DrawCellText(p, rect, cell.text, cell.align, cell.fit);
    } else {
        DrawFittedText(p, rect, cell.text, p.font(), cell.fit,
                       (cell.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
    p.restore();
}

// Relative to the grid's own corner. With widths {177, 94} and rows of 22, column 1 of row 2 is at
// x 1 + 178 = 179 and y 1 + 2 * 23 = 47, 94 wide. A column past the end gets width 0.
QRect CellRect(const GridPlace& g, int col, int row) {
    int x = 1;
    for (int c = 0; c < col && c < int(g.colWidths.size()); ++c)
        x += g.colWidths[size_t(c)] + 1;
    const int w = col < int(g.colWidths.size()) ? g.colWidths[size_t(col)] : 0;
    return QRect(x, 1 + row * (g.rowHeight + 1), w, g.rowHeight);
}

// Expects the painter to be translated to the grid's corner. The steps of width + 1 and rowHeight
// + 1 are those of CellRect, so the lines fall in the gaps between cells.
void PaintGridLines(QPainter& p, const GridPlace& g) {
    p.save();
    p.setPen(QColor(Qt::black));
    const int w = g.rect.width(), h = g.rect.height();
    int x = 0;
    p.drawLine(0, 0, 0, h - 1);
    for (int width : g.colWidths) {
        x += width + 1;
        p.drawLine(x, 0, x, h - 1);
    }
    // Runs to g.rows inclusive to draw the line that closes the last row.
    for (int r = 0; r <= g.rows; ++r) {
        const int y = r * (g.rowHeight + 1);
        p.drawLine(0, y, w - 1, y);
    }
    p.restore();
}

void PaintItem(QPainter& p, const Item& it) {
    p.save();
    if (it.background.isValid())
        p.fillRect(it.rect, it.background);
    if (it.border) {
        p.setPen(QColor(Qt::black));
        p.setBrush(Qt::NoBrush);
        // drawRect strokes a one-unit pen one unit beyond width and height, so the rectangle is
        // shrunk to keep the border inside the item.
        p.drawRect(it.rect.adjusted(0, 0, -1, -1));
    }
    if (it.circled) {
        p.setPen(it.color);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a unit so that the stroke, centred on the outline, stays inside the
        // rectangle.
        p.drawEllipse(QRectF(it.rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (!it.text.isEmpty()) {
        p.setPen(it.color);
        const QFont font = Font(it.fontPx, it.bold);
        if (it.vertical) {
            // One character a line, spread over the height.
            const QRect r = it.rect.adjusted(0, 1, 0, -1);
            QString chars;
            // Spaces in the caption are dropped, since the spread comes from the height. Each
            // QChar gets its own line, so captions must stay within characters of one UTF-16 unit.
            for (QChar ch : it.text)
                if (!ch.isSpace())
                    chars += ch;
            const int n = int(chars.size());
            // For 売上原価 in a height of 110, 108 / 4 gives 27 units a character. The test for zero
            // covers a text made only of spaces.
            const int lineH = n ? r.height() / n : 0;
            for (int i = 0; i < n; ++i)
                DrawFittedText(p, QRect(r.left(), r.top() + i * lineH, r.width(), lineH),
                               QString(chars[i]), font, Fit::Line, Qt::AlignCenter, 1);
        } else if (it.wrap) {
            DrawFittedText(p, it.rect, it.text, font, Fit::Wrap, it.align);
        } else {
            DrawFittedText(p, it.rect.adjusted(0, 1, 0, -1), it.text, font, Fit::Line, it.align);
        }
    }
    p.restore();
}

// Fills the rectangle before writing, so an empty Cell paints a blank box.
void PaintBox(QPainter& p, const QRect& rect, const Cell& cell) {
    p.save();
    p.setFont(Font(cell.fontPx));
    p.setBrush(kWindow);
    p.setPen(cell.color);
    DrawCellText(p, rect, cell.text, cell.align, cell.fit);
    p.restore();
}

void PaintText(QPainter& p, const TextPlace& place, const QString& text) {
    p.save();
    p.setPen(place.color);
    // A field wraps even if it is also marked as an amount, because that test comes first.
    const Fit fit = place.field ? Fit::Wrap : place.amount ? Fit::Amount : Fit::Line;
    DrawFittedText(p, place.rect, text, Font(place.fontPx), fit, place.align, 1);
    p.restore();
}

// PaintSheet calls this twice: ordinary items go under the grids, overlay items on top of
// everything else.
void PaintItems(QPainter& p, const Layout& layout, bool overlay) {
    for (const Item& it : layout.items)
        if (it.overlay == overlay)
            PaintItem(p, it);
}

// The order is the stacking: background, items, grids, boxes, texts, overlay items. Content
// missing for a grid or box leaves it blank; content that matches no place in the layout is
// ignored.
void PaintSheet(QPainter& p, const Layout& layout, const Content& content) {
    p.fillRect(QRect(QPoint(0, 0), layout.size), layout.background);
    PaintItems(p, layout, false);
    for (const GridPlace& g : layout.grids) {
        p.save();
        p.translate(g.rect.topLeft());
        p.fillRect(QRect(QPoint(0, 0), g.rect.size()), kWindow);
        auto it = content.grids.find(g.name);
        if (it != content.grids.end())
            for (int r = 0; r < g.rows && r < int(it->second.size()); ++r)
                for (int c = 0; c < int(it->second[size_t(r)].size()); ++c)
                    PaintCell(p, CellRect(g, c, r), it->second[size_t(r)][size_t(c)], false);
        // After the cells, so that no cell covers a line.
        PaintGridLines(p, g);
        p.restore();
    }
    for (const BoxPlace& b : layout.boxes) {
        auto it = content.boxes.find(b.tag);
        PaintBox(p, b.rect, it != content.boxes.end() ? it->second : Cell{});
    }
    for (const TextPlace& t : layout.texts) {
        auto it = content.texts.find(t.name);
        // An entry with an empty string counts as present and blanks the place; only a missing
        // entry brings back the layout's default.
        PaintText(p, t, it != content.texts.end() ? it->second : t.text);
    }
    PaintItems(p, layout, true);
}

// One size per column, kept as text and translated to pixels by BSFontSize: "9" becomes 15.
QStringList BSDesignFontSizes() {
    return {"9", "9", "9"};
}

QStringList DPDesignFontSizes() {
    return {"8", "9", "9", "8", "8", "8", "9", "9", "9", "9", "9", "9", "9", "9", "8", "8"};
}

namespace {
// Columns fitted as one amount, with △ for a minus sign. DPTotalCell has a narrower set, without 3
// and 4.
bool DeprecColumnIsAmount(int col) {
    return col == 3 || col == 4 || col == 9 || col == 10 || col == 11 || col == 13 || col == 14;
}

// Gives nothing for a column outside the list or a text that is not a whole number. Both callers
// turn that into 0, which selects the grid's own font size.
std::optional<int> SizeAt(const QStringList& sizes, int col) {
    if (col < 0 || col >= sizes.size())
        return std::nullopt;
    bool ok = false;
    const int v = sizes[col].trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

// Answers the pixel height and the top offset. The heights are those of 8, 9 and 10 points at 120
// pixels an inch: 9 * 120 / 72 = 15.
SizeEntry BSFontSize(const QStringList& sizes, int col, int gridFontPx) {
    switch (SizeAt(sizes, col).value_or(0)) {
    case 8:
        return {13, 4};
    case 9:
        return {15, 3};
    case 10:
        return {17, 2};
    default:
        return {gridFontPx, 2};
    }
}

// The same scale as BSFontSize, with a step for 7 and no offset. Sizes not listed take the grid's
// size.
int DPFontSize(const QStringList& sizes, int col, int gridFontPx) {
    switch (SizeAt(sizes, col).value_or(0)) {
    case 7:
        return 12;
    case 8:
        return 13;
    case 9:
        return 15;
    case 10:
        return 17;
    default:
        return gridFontPx;
    }
}

// Red marks a figure that differs from its counterpart; BSContent passes it only when checks are
// on.
Cell AmountCell(Currency amount, bool red) {
    Cell c;
    c.text = FormAmountText(FromSj(FormatAmount(amount)));
    c.align = Qt::AlignRight;
    c.color = red ? kRed : QColor(Qt::black);
    c.fit = Fit::Amount;
    return c;
}

StatementRow RowOf(const TSubjectRefList* list, int row, const BookFigures* figures) {
    return figures ? ListRow(list, row, *figures) : ListRow(list, row);
}

// A row without a subject gives a blank cell. Column 0 is the subject's name and may wrap; any
// other column shows the row's amount.
Cell PLCell(const TSubjectRefList* list, int col, int row, const BookFigures* figures) {
    const StatementRow r = RowOf(list, row, figures);
    if (!r.subject)
        return Cell{};
    if (col == 0) {
        Cell c{FromSj(r.caption), Qt::AlignHCenter};
        c.fit = Fit::Wrap;
        return c;
    }
    return AmountCell(r.amount);
}

QString FormLabel(const QString& subjectName) {
    // The default chart's subject keeps its name; the form writes the word with 附.
    if (subjectName == U("建物付属設備"))
        return U("建物附属設備");
    return subjectName;
}

Cell BSCell(const TSubjectRefList* list, int col, int row, const QStringList& sizes,
            const BookFigures* figures) {
    const SizeEntry size = BSFontSize(sizes, col, 17);
    const StatementRow r = RowOf(list, row, figures);
    Cell c;
    c.fontPx = size.fontPx;
    if (!r.subject) {
        // Only rows without a subject take the fixed offset; filled rows leave it at its default
        // and are fitted.
        c.topOffset = size.topOffset;
        return c;
    }
    if (col == 0) {
        c.text = FormLabel(FromSj(r.caption));
        c.align = Qt::AlignHCenter;
        c.fit = Fit::Wrap;
    } else {
        // Column 1 is the opening balance, the remaining one the closing balance.
        c.text = FormAmountText(FromSj(FormatAmount(col == 1 ? r.opening : r.amount)));
        c.align = Qt::AlignRight;
        c.fit = Fit::Amount;
    }
    return c;
}

// Finds one font size for each amount column, so that its figures line up in equal digits. Each
// amount is fitted at the size reached so far, and the smallest result wins: if one figure at 15
// only fits at 13, the whole column uses 13. The result holds for the rows passed in, which for
// the printed schedule means one page.
std::array<int, kDeprecColumns> DPColumnFonts(const std::vector<DeprecRow>& rows,
                                              const QStringList& sizes) {
    std::array<int, kDeprecColumns> px{};
    const GridPlace& g = *DPLayout().Grid(U("DPGrid"));
    for (int col = 0; col < kDeprecColumns; ++col) {
        px[size_t(col)] = DPFontSize(sizes, col, 17);
        if (!DeprecColumnIsAmount(col))
            continue;
        // Row 0 can stand for the others because cells of a column have the same size.
        const QRect cell = CellRect(g, col, 0);
        for (const DeprecRow& r : rows) {
            const QString text = FormAmountText(FromSj(r.text[size_t(col)])).trimmed();
            if (!r.subject || text.isEmpty())
                continue;
            const Fitted f =
                FitText(cell, text, Font(px[size_t(col)]), Fit::Amount, Qt::AlignRight);
            px[size_t(col)] = std::min(px[size_t(col)], f.font.pixelSize());
        }
    }
    return px;
}

Cell DPCell(const DeprecRow& row, int col, const QStringList& sizes,
            const std::array<int, kDeprecColumns>* columnPx) {
    Cell c;
    // Without columnPx the cell starts from its configured size and is not matched to its
    // neighbours.
    c.fontPx = columnPx ? (*columnPx)[size_t(col)] : DPFontSize(sizes, col, 17);
    if (!row.subject) {
        c.align = Qt::AlignRight;
        return c;
    }
    c.text = FromSj(row.text[size_t(col)]);
    if (DeprecColumnIsAmount(col))
        c.text = FormAmountText(c.text);
    c.align = AlignOf(DeprecColumnAlign(col));
    // The first and last columns hold longer texts and may wrap; the amounts and the other columns
    // stay on one line.
    c.fit = DeprecColumnIsAmount(col)               ? Fit::Amount
            : col == 0 || col == kDeprecColumns - 1 ? Fit::Wrap
                                                    : Fit::Line;
    if (col == 3 && !row.guaranteeText.empty() && !c.text.isEmpty()) {
        // The form's 取得価額 box holds the 償却保証額 below it, in parentheses.
        c.text = c.text.trimmed() + QLatin1Char('\n') + FromSj(row.guaranteeText);
        c.fit = Fit::Wrap;
    }
    return c;
}

DeprecRow DPRow(const TSubjectRefList* list, int row, const BookFigures& figures) {
    // Without a list the row is built from a null subject, the same as for a list without a
    // subject there.
    return DeprecRowOf(list ? list->SubjectAt(0, row) : nullptr, row, figures);
}

// Walks the layout's own grids, so a grid added to MakePL is filled here through its StatementList
// without another change. The lambda is used at once, which makes capturing the local list by
// reference sound.
Content PLContent(const Settlement& s) {
    Content c;
    for (const GridPlace& g : PLLayout().grids) {
        const TSubjectRefList* list = FindStatementList(s.book, g.list);
        FillGrid(c, g, [&](int col, int row) { return PLCell(list, col, row, &s.figures); });
    }
    for (int line : kPLLines)
        c.boxes[line] = AmountCell(s.statement.Amount(line));
    c.texts[U("TodayLabel")] = FromSj(s.submitDate);
    return c;
}

// With `checks`, boxes whose totals differ turn red and the two total labels change; without it
// both stay neutral, as PaintStatements wants them on paper.
Content BSContent(const Settlement& s, const QStringList& sizes, bool checks) {
    Content c;
    for (const GridPlace& g : BSLayout().grids) {
        if (g.list == StatementList::RawMaterial)
            continue; // the manufacturing-cost grid shows only its lines
        const TSubjectRefList* list = FindStatementList(s.book, g.list);
        FillGrid(c, g, [&](int col, int row) { return BSCell(list, col, row, sizes, &s.figures); });
    }
    const BSTotals& t = s.balanceSheet.totals;
    for (int tag : {11, 12, 22, 31, 32})
        c.boxes[tag] = AmountCell(t.BoxAmount(tag), checks && t.BoxDiffers(tag));
    c.texts[U("GoukeiLabel1")] = FromSj(BSTotalsLabel(checks && t.OpeningDiffers()));
    c.texts[U("GoukeiLabel2")] = FromSj(BSTotalsLabel(checks && t.ClosingDiffers()));
    c.texts[U("LastDayLabel")] = FromSj(YearEndTextOf(s.book));
    return c;
}

// The first schedule page together with the breakdown tables. FillDetailTables runs without checks
// here, so no rent warning is written.
Content DPContent(const Settlement& s, const QStringList& sizes, const QString& circumstances) {
    Content c = DPPageContent(s.schedule, 0, sizes, circumstances);
    FillDetailTables(c, s);
    return c;
}

// `page` counts from 0, and its rows start at page * kDeprecRows. Past the last asset, an empty
// DeprecRow fills the grid with blank cells in the column's font.
Content DPPageContent(const DeprecSchedule& s, int page, const QStringList& sizes,
                      const QString& circumstances) {
    Content c;
    const GridPlace& g = *DPLayout().Grid(U("DPGrid"));
    const size_t first = size_t(page) * kDeprecRows;
    std::vector<DeprecRow> rows;
    for (size_t i = first; i < first + size_t(kDeprecRows) && i < s.rows.size(); ++i)
        rows.push_back(s.rows[i]);
    const std::array<int, kDeprecColumns> px = DPColumnFonts(rows, sizes);
    FillGrid(c, g, [&](int col, int row) {
        const size_t i = first + size_t(row);
        return i < s.rows.size() ? DPCell(s.rows[i], col, sizes, &px)
                                 : DPCell(DeprecRow{}, col, sizes, &px);
    });
    for (int col = 0; col < kDeprecColumns; ++col)
        c.boxes[100 + col] = DPTotalCell(DPPageTotals(s, page), col);
    // With no circumstances given, the entry is left out so that the layout's 特になし appears.
    if (!circumstances.isEmpty())
        c.texts[U("Memo1")] = circumstances;
    return c;
}

// Page 0 shows the schedule's totals with their own label. Later pages show the running total up
// to that page, relabelled 累計; a page without one falls back to the schedule's totals under the
// same label.
std::array<std::string, kDeprecColumns> DPPageTotals(const DeprecSchedule& s, int page) {
    if (page <= 0)
        return s.totals;
    std::array<std::string, kDeprecColumns> t =
        page < int(s.runningTotals.size()) ? s.runningTotals[size_t(page)] : s.totals;
    t[0] = sj("累計");
    return t;
}

int DPScheduleHeight() {
    // The totals row begins at bottom + 1 and is 22 high, so 24 takes it in with a small margin.
    return DPLayout().Grid(U("DPGrid"))->rect.bottom() + 24;
}

// The upper part of the schedule's page, for continuation pages. Items, grids and boxes are kept
// only if they end above the cut. Texts are not copied, so the breakdown tables' texts and the
// circumstances cannot appear there.
const Layout& DPScheduleLayout() {
    static const Layout l = [] {
        const Layout& all = DPLayout();
        const int h = DPScheduleHeight();
        Layout part;
        part.size = QSize(all.size.width(), h);
        part.background = all.background;
        for (const Item& it : all.items)
            if (it.rect.bottom() < h)
                part.items.push_back(it);
        for (const GridPlace& g : all.grids)
            if (g.rect.bottom() < h)
                part.grids.push_back(g);
        for (const BoxPlace& b : all.boxes)
            if (b.rect.bottom() < h)
                part.boxes.push_back(b);
        return part;
    }();
    return l;
}

Content HeaderContent(const std::map<QString, QString>& fields) {
    Content c;
    for (const auto& [name, text] : fields)
        c.texts[name] = text;
    return c;
}

// Only the five summed columns are treated as amounts; the rest, such as the label in column 0, is
// centred text.
Cell DPTotalCell(const std::array<std::string, kDeprecColumns>& totals, int col) {
    Cell c;
    c.fontPx = 13;
    const bool sum = col == 9 || col == 10 || col == 11 || col == 13 || col == 14;
    c.text = sum ? FormAmountText(FromSj(totals[size_t(col)])) : FromSj(totals[size_t(col)]);
    c.align = sum ? Qt::AlignRight : Qt::AlignHCenter;
    c.fit = sum ? Fit::Amount : Fit::Line;
    return c;
}

std::string YearEndTextOf(const TAccountBook* book) {
    // Without a book the year passed on is 0.
    return YearEndText(book ? book->Year() : 0);
}

QString ContinuationCaption(int page, int pages) {
    // `page` counts from 0 and `pages` includes the first page, so page 1 of 3 reads "2/3".
    return U("減価償却費の計算（続き） %1/%2").arg(page + 1).arg(pages);
}

// PaintStatements picks these by position, so their order must follow the order of the pages.
const QStringList& PageCaptions() {
    static const QStringList captions = {U("損益計算書等 -1-"), U("月別売上(収入)等 -2-"),
                                         U("減価償却費等 -3-"), U("貸借対照表，製造原価 -4-")};
    return captions;
}

QString WriteStatementsPdf(const QString& path, const PdfInput& in) {
    QPdfWriter pdf(path);
    pdf.setCreator(QStringLiteral("Zanflor"));
    pdf.setTitle(in.title.trimmed());
    // At 120 per inch one device pixel equals one sheet unit, so PaintStatements scales by exactly
    // 1.
    pdf.setResolution(120);
    return PaintStatements(pdf, pdf.resolution(), in, U("PDFファイルを作成できません: ") + path,
                           U("PDFファイルを書き込めません: ") + path);
}

QString PaintStatements(QPagedPaintDevice& device, int resolution, const PdfInput& in,
                        const QString& cannotBegin, const QString& cannotEnd) {
    // Before begin, so that the first page already has the landscape A4 format.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device))
        return cannotBegin;
    // The sheets' units are pixels at 120 per inch, whatever the device's resolution.
    const double unit = resolution / 120.0;
    p.scale(unit, unit);
    // Measured at 120 per inch to match the scaled painter, not in the device's own pixels.
    const QRect page(QPoint(0, 0), device.pageLayout().paintRectPixels(120).size());
    QPagedPaintDevice& pdf = device;
    // Computes a settlement only if the caller brought none. It is declared out here because
    // `settlement` refers to it until the last page is painted.
    std::optional<Settlement> own;
    if (!in.settlement)
        own.emplace(in.book);
    const Settlement& settlement = in.settlement ? *in.settlement : *own;
    // Each page: the window caption and the page's caption, then its sheets scaled to fill the
    // page (the form uses the whole sheet of paper). `clipHeight` keeps only the top of a sheet.
    bool firstPage = true;
    auto pageOf = [&](const QString& caption, std::vector<std::pair<const Layout*, Content>> sheets,
                      int clipHeight = 0) {
        // begin has already opened the first page; asking for a new one there would leave a blank
        // sheet in front.
        if (!firstPage)
            pdf.newPage();
        p.save();
        p.setPen(Qt::black);
        DrawFittedText(p, QRect(0, 0, page.width(), 24), in.title.trimmed(), Font(17, true),
                       Fit::Line, Qt::AlignLeft | Qt::AlignVCenter, 0);
        DrawFittedText(p, QRect(0, 24, page.width(), 22), caption, Font(15), Fit::Line,
                       Qt::AlignLeft | Qt::AlignVCenter, 0);
        if (firstPage && in.preview && !in.note.isEmpty())
            DrawFittedText(p, QRect(page.width() / 2, 24, page.width() / 2, 22), in.note, Font(13),
                           Fit::Line, Qt::AlignRight | Qt::AlignVCenter, 0);
        // Cleared only after the note, which depends on it and belongs to the first page of a
        // preview.
        firstPage = false;
        int width = 0, height = 0;
        for (const auto& s : sheets) {
            width = std::max(width, s.first->size.width());
            height += (clipHeight ? clipHeight : s.first->size.height()) + 8;
        }
        if (width > 0 && height > 0) {
            const double room = page.height() - 54;
            // The smaller ratio wins so that the sheets fit both ways; it may also enlarge them.
            // The header and the income statement need 943 by 108 + 8 + 462 + 8 = 586 units, below
            // the 54 kept for the captions.
            const double scale = std::min(double(page.width()) / width, room / height);
            // Translated before scaling, so that the 54 units are not scaled along.
            p.translate(0, 54);
            p.scale(scale, scale);
        }
        for (const auto& [layout, content] : sheets) {
            const int h = clipHeight ? clipHeight : layout->size.height();
            p.save();
            // The clip ends with the inner restore, while the translation after it stays and moves
            // the next sheet below this one.
            p.setClipRect(QRect(0, 0, layout->size.width(), h));
            PaintSheet(p, *layout, content);
            p.restore();
            p.translate(0, h + 8);
        }
        p.restore();
    };
    const QStringList& captions = PageCaptions();
    pageOf(captions[0],
           {{&HeaderLayout(), HeaderContent(in.header)}, {&PLLayout(), PLContent(settlement)}});
    pageOf(captions[1], {{&Page2Layout(), Page2Content(settlement)}});
    const DeprecSchedule& schedule = settlement.schedule;
    Content firstSchedulePage = DPPageContent(schedule, 0, in.dpSizes, in.circumstances);
    // Only the first schedule page has places for the breakdown tables and the circumstances; the
    // continuation pages pass an empty text for the latter.
    FillDetailTables(firstSchedulePage, settlement);
    pageOf(captions[2], {{&DPLayout(), firstSchedulePage}});
    // The schedule's continuation pages, each with the running total.
    for (int k = 1; k < schedule.Pages(); ++k)
        pageOf(ContinuationCaption(k, schedule.Pages()),
               {{&DPScheduleLayout(), DPPageContent(schedule, k, in.dpSizes, QString())}});
    pageOf(captions[3], {{&BSLayout(), BSContent(settlement, in.bsSizes)}});
    if (in.vat) {
        // This page does not go through pageOf, so it asks for its own sheet of paper. The restore
        // at the end of pageOf has left the painter in plain 120-per-inch units, in which `page`
        // is measured.
        pdf.newPage();
        PaintVatPage(p, page, *in.vat, in.vatAdvice);
    }
    // Ending the painter finishes the output, so a failure at this point is reported apart from
    // one at the start.
    if (!p.end())
        return cannotEnd;
    return {};
}

} // namespace zf::sheet
