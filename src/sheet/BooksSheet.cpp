/*
 * Lays a table of any length out on A4 landscape pages and draws it on a paged device, a PDF file
 * being one case. The painter measures the columns over all rows, asks for the row index that
 * opens each page, then draws each page from its title down to the page number. Rows come from the
 * table's fill callback, once for measuring and again for drawing, so it must give the same cells
 * both times. Success is an empty string; otherwise the caller's own message comes back.
 */
#include "sheet/BooksSheet.h"

#include "platform/Sjis.h"
#include "sheet/StatementSheet.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace zf::sheet {
namespace {

// For table and book texts, which are Shift-JIS; the literals of this source are UTF-8 and go
// through U instead.
QString Q(const std::string& sjis) {
    return QString::fromStdString(SjisToUtf8(sjis));
}
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The page in units of 120 per inch: A4 landscape less 10 mm margins.
constexpr int kRowHeight = 20;
// Title and span take 26 + 20 units; the heading row runs from 48 to 68, leaving 2 spare.
constexpr int kHeaderHeight = 70; // title, span and the column heading
constexpr int kFooterHeight = 46; // the running totals and the page number

} // namespace

// Without a book both texts stay empty, and the pages print with blank corners.
BooksHeader BooksHeaderOf(const TAccountBook* book) {
    BooksHeader h;
    if (!book)
        return h;
    h.year = QString::number(book->Year()) + U("年度");
    h.filer = Q(FilerNameOf(book));
    return h;
}

// Returns the first row of each page, in rising order. pageStarts must be ascending, as it is
// walked once with a single index. An empty table still yields one break at 0, so one page with
// its heading is printed.
std::vector<size_t> BooksPageBreaks(const BooksPrint& print, size_t rowsPerPage) {
    std::vector<size_t> breaks;
    const size_t n = print.table.rowCount;
    size_t nextStart = 0; // index into pageStarts
    for (size_t row = 0; row < n || breaks.empty();) {
        breaks.push_back(row);
        // Starts at or before this row are already honoured; the next one left over caps the
        // page's end.
        while (nextStart < print.pageStarts.size() && print.pageStarts[nextStart] <= row)
            ++nextStart;
        size_t end = std::min(n, row + std::max<size_t>(rowsPerPage, 1));
        if (nextStart < print.pageStarts.size())
            end = std::min(end, print.pageStarts[nextStart]);
        // A slip's lines stay together unless one slip needs more than the page.
        const auto& keep = print.keepWithPrevious;
        // Walks the end back to the first row of the slip it would cut. With 10 rows a page and
        // keep set for rows 9 and 10 but not 8, the end goes from 10 to 8 and row 8 opens the next
        // page. An end at the last row of the table is left alone, and an empty keep list means no
        // grouping.
        size_t kept = end;
        while (kept > row + 1 && kept < n && kept < keep.size() && keep[kept])
            --kept;
        // When the walk runs back to row + 1, the shortened end is dropped and the page is filled
        // to its full length.
        if (kept > row + 1 || kept == end)
            end = kept;
        // Each pass must advance by at least a row, or the loop would not end; with no rows at all
        // this is what applies.
        if (end <= row)
            end = row + 1;
        row = end;
        if (n == 0)
            break;
    }
    return breaks;
}

QString PaintBooks(QPagedPaintDevice& device, int resolution, const BooksPrint& print,
                   const BooksHeader& header, const QString& cannotBegin,
                   const QString& cannotEnd) {
    // The layout has to be set before painting begins, since the first page takes its size from
    // it.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device))
        return cannotBegin;
    // All drawing below is in units of 120 per inch; a 1200 dpi device gets a scale of 10.
    const double unit = resolution / 120.0;
    p.scale(unit, unit);
    const QRect page(QPoint(0, 0), device.pageLayout().paintRectPixels(120).size());
    const BooksTable& t = print.table;
    const size_t cols = t.header.size();

    // Column widths by the longest text of each column (Shift-JIS bytes are half-width columns),
    // within bounds, spread over the page's width.
    std::vector<double> weight(cols, 4);
    for (size_t c = 0; c < cols; ++c)
        weight[c] = std::max<double>(weight[c], double(t.header[c].size()));
    std::vector<std::string> row;
    for (size_t i = 0; i < t.rowCount; ++i) {
        t.fill(i, row);
        // A cell counts for at most 36 bytes, so one long description cannot squeeze the other
        // columns; headings are not capped.
        for (size_t c = 0; c < cols && c < row.size(); ++c)
            weight[c] = std::max<double>(weight[c], double(std::min<size_t>(row[c].size(), 36)));
    }
    double sum = 0;
    for (double w : weight)
        sum += w;
    // left[c] and left[c + 1] are the edges of column c, hence one entry more than columns.
    std::vector<int> left(cols + 1, 0);
    for (size_t c = 0; c < cols; ++c)
        left[c + 1] = left[c] + int(page.width() * weight[c] / sum);
    // Each width was cut to whole units, so the last edge is set to the page's to take up the
    // remainder.
    left[cols] = page.width();

    // The journal gives a page's first row to the totals carried from the page before.
    const int rowsPerPage =
        (print.running ? -1 : 0) +
        std::max(1, (page.height() - kHeaderHeight - kFooterHeight) / kRowHeight);
    // The printable height is about 897 units: (897 - 70 - 46) / 20 gives 39 rows, or 38 with
    // running totals. Page one gives up that row too, though it carries nothing over. A count of 0
    // on a very low page is raised to 1 by the page breaker.
    const std::vector<size_t> breaks = BooksPageBreaks(print, size_t(rowsPerPage));
    std::vector<QString> headerTexts;
    for (const std::string& h : t.header)
        headerTexts.push_back(Q(h));
    const QString title = Q(print.title);
    const QString span = Q(print.span);
    const QFont titleFont = Font(19, true);
    const QFont textFont = Font(13);
    const QFont headFont = Font(13, true);
    const int pages = int(breaks.size());
    for (int pg = 0; pg < pages; ++pg) {
        // The painter's begin has already opened the first page.
        if (pg > 0)
            device.newPage();
        const size_t first = breaks[size_t(pg)];
        const size_t end = pg + 1 < pages ? breaks[size_t(pg) + 1] : t.rowCount;
        p.setPen(Qt::black);
        p.setFont(titleFont);
        p.drawText(QRect(0, 0, page.width(), 26), Qt::AlignCenter, title);
        p.setFont(textFont);
        p.drawText(QRect(0, 0, page.width() / 3, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   header.year);
        p.drawText(QRect(page.width() * 2 / 3, 0, page.width() / 3, 26),
                   Qt::AlignRight | Qt::AlignVCenter, header.filer);
        p.drawText(QRect(0, 26, page.width(), 20), Qt::AlignCenter, span);
        // The column heading.
        const int headTop = kHeaderHeight - kRowHeight - 2;
        p.setFont(headFont);
        p.fillRect(QRect(0, headTop, page.width(), kRowHeight), QColor(235, 235, 235));
        for (size_t c = 0; c < cols; ++c)
            p.drawText(QRect(left[c] + 3, headTop, left[c + 1] - left[c] - 6, kRowHeight),
                       Qt::AlignCenter, headerTexts[c]);
        p.drawLine(0, headTop, page.width(), headTop);
        p.drawLine(0, headTop + kRowHeight, page.width(), headTop + kRowHeight);
        // The rows.
        p.setFont(textFont);
        int y = headTop + kRowHeight;
        if (print.running && pg > 0 && print.debitColumn > 0) {
            // Totals through the last row of the page before, the same figures that page shows at
            // its foot. Past page one, first is at least 1, so the index cannot wrap. The label
            // takes the column left of the debit.
            const auto run = print.running(first - 1);
            const size_t dc = size_t(print.debitColumn), cc = size_t(print.creditColumn);
            p.setFont(headFont);
            p.drawText(QRect(left[dc - 1] + 3, y, left[dc] - left[dc - 1] - 6, kRowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, U("前頁より"));
            p.drawText(QRect(left[dc] + 3, y, left[dc + 1] - left[dc] - 6, kRowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, Q(run.first));
            p.drawText(QRect(left[cc] + 3, y, left[cc + 1] - left[cc] - 6, kRowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, Q(run.second));
            p.setFont(textFont);
            y += kRowHeight;
        }
        for (size_t r = first; r < end; ++r, y += kRowHeight) {
            t.fill(r, row);
            for (size_t c = 0; c < cols && c < row.size(); ++c) {
                if (row[c].empty())
                    continue;
                // rightAligned needs an entry for every heading, as it is read without a bounds
                // check.
                const Qt::Alignment align =
                    (t.rightAligned[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                p.drawText(QRect(left[c] + 3, y, left[c + 1] - left[c] - 6, kRowHeight), align,
                           Q(row[c]));
            }
            p.setPen(QColor(180, 180, 180));
            p.drawLine(0, y + kRowHeight, page.width(), y + kRowHeight);
            p.setPen(Qt::black);
        }
        // y now stands below the last row, so the rules end there and the totals at the foot stay
        // outside the grid. The outer edge is pulled in by one unit to remain on the page.
        for (size_t c = 0; c <= cols; ++c)
            p.drawLine(std::min(left[c], page.width() - 1), headTop,
                       std::min(left[c], page.width() - 1), y);
        // The foot: the journal's totals through the page, then the page number.
        if (print.running && end > first && print.debitColumn >= 0) {
            // The total through this page's last row, labelled as carried forward, or as the
            // cumulative total on the last page. It fits in the footer height above the page
            // number's 20 units.
            const auto run = print.running(end - 1);
            p.setFont(headFont);
            const int dc = print.debitColumn, cc = print.creditColumn;
            p.drawText(QRect(left[size_t(dc) - 1] + 3, y,
                             left[size_t(dc)] - left[size_t(dc) - 1] - 6, kRowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, pg + 1 < pages ? U("次頁へ") : U("累計"));
            p.drawText(QRect(left[size_t(dc)] + 3, y, left[size_t(dc) + 1] - left[size_t(dc)] - 6,
                             kRowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, Q(run.first));
            p.drawText(QRect(left[size_t(cc)] + 3, y, left[size_t(cc) + 1] - left[size_t(cc)] - 6,
                             kRowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, Q(run.second));
        }
        p.setFont(textFont);
        p.drawText(QRect(0, page.height() - 20, page.width(), 20), Qt::AlignCenter,
                   QString::number(pg + 1) + U(" / ") + QString::number(pages));
    }
    // Ending the painter finishes the output, so a failure to write can first show here, after
    // every page was drawn.
    if (!p.end())
        return cannotEnd;
    return {};
}

QString WriteBooksPdf(const QString& path, const BooksPrint& print, const BooksHeader& header) {
    QPdfWriter pdf(path);
    pdf.setCreator(QStringLiteral("Zanflor"));
    pdf.setTitle(Q(print.title));
    // Set before painting starts; at 120 the painter's scale is exactly 1.
    pdf.setResolution(120);
    return PaintBooks(pdf, pdf.resolution(), print, header,
                      U("PDFファイルを作成できません: ") + path,
                      U("PDFファイルを書き込めません: ") + path);
}

} // namespace zf::sheet
