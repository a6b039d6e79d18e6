/*
 * Lays a VAT report out on one page and writes that page to a PDF. PaintVatPage moves a running y
 * down the page, and every text goes through DrawFittedText, which shrinks it to its cell.
 * WriteVatPdf sets up the device, has PaintVatPage draw the printable area once, and answers a
 * failed start or finish as text.
 */
#include "sheet/VatSheet.h"

#include "sheet/SheetText.h"
#include "sheet/StatementSheet.h"
#include "sheet/TextFit.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace zf::sheet {

namespace {
QString Amount(int64_t v) {
    return FromSj(FormatGrouped(v));
}
} // namespace

void PaintVatPage(QPainter& p, const QRect& page, const VatReport& r, const QString& advice) {
    p.save();
    p.setPen(Qt::black);
    int y = page.top();
    const int w = page.width();
    DrawFittedText(
        p, QRect(page.left(), y, w, 22),
        U("消費税及び地方消費税の計算 %1年分 %2").arg(r.year).arg(FromSj(VatMethodName(r.method))),
        Font(16, true), Fit::Line, Qt::AlignLeft | Qt::AlignVCenter, 0);
    y += 24;
    QStringList lines;
    for (const std::string& n : r.notices)
        lines << FromSj(n);
    if (!advice.isEmpty())
        lines << advice;
    for (const QString& l : lines) {
        DrawFittedText(p, QRect(page.left(), y, w, 15), l, Font(12), Fit::Line,
                       Qt::AlignLeft | Qt::AlignVCenter, 0);
        y += 15;
    }
    // Rows share what is left; the columns: form, number, caption, A, B, C.
    const int rowH = std::max(9, std::min(15, (page.bottom() - y - 16) / int(r.rows.size() + 1)));
    // The row divisor counts the heading line, so it is not zero for an empty report. With bottom
    // 1308, y 69 and 100 rows, (1308 - 69 - 16) / 101 gives rows of 12 and a font of 9.
    const int fontPx = std::max(8, rowH - 3);
    const int colForm = 130, colNo = 40, colAmt = 105;
    const int colCaption = w - colForm - colNo - 3 * colAmt;
    const int xNo = page.left() + colForm, xCap = xNo + colNo, xA = xCap + colCaption;
    const QString heads[] = {U("様式"),          U("番号"),         U("項目"),
                             U("6.24%適用分 A"), U("7.8%適用分 B"), U("合計 C")};
    // From left 0 and w 900 the caption is 415 wide and the columns start at 0, 130, 170, 585, 690
    // and 795.
    const int xs[] = {page.left(), xNo, xCap, xA, xA + colAmt, xA + 2 * colAmt};
    const int ws[] = {colForm, colNo, colCaption, colAmt, colAmt, colAmt};
    for (int i = 0; i < 6; ++i)
        DrawFittedText(p, QRect(xs[i], y, ws[i], rowH), heads[i], Font(fontPx, true), Fit::Line,
                       (i >= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    y += rowH;
    p.drawLine(page.left(), y, page.left() + w, y);
    for (const VatRow& row : r.rows) {
        // An absent A or B becomes an empty string, for which DrawFitted draws nothing.
        const QString cells[] = {FromSj(row.form),
                                 FromSj(row.number),
                                 FromSj(row.caption),
                                 row.a ? Amount(*row.a) : QString(),
                                 row.b ? Amount(*row.b) : QString(),
                                 row.text.empty() ? Amount(row.c) : FromSj(row.text)};
        for (int i = 0; i < 6; ++i)
            DrawFittedText(p, QRect(xs[i], y, ws[i], rowH), cells[i], Font(fontPx),
                           i >= 3 ? Fit::Amount : Fit::Line,
                           (i >= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        y += rowH;
    }
    p.restore();
}

QString WriteVatPdf(const QString& path, const VatReport& report, const QString& advice) {
    QPdfWriter pdf(path);
    pdf.setCreator(QStringLiteral("Zanflor"));
    pdf.setTitle(U("消費税の計算"));
    pdf.setResolution(120);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&pdf))
        return U("PDFファイルを作成できません: ") + path;
    // The painter's origin lies inside the margins, hence 0, 0. The 120 must equal the resolution
    // set above, or the area would be measured in other pixels than it is drawn in.
    PaintVatPage(p, QRect(QPoint(0, 0), pdf.pageLayout().paintRectPixels(120).size()), report,
                 advice);
    // Ending completes the PDF; left to the destructor, a failure would go unnoticed.
    if (!p.end())
        return U("PDFファイルを書き込めません: ") + path;
    return {};
}

} // namespace zf::sheet
