#pragma once
// The 消費税 page: the return's figures as the forms number them, drawn by one QPainter for the
// PDF beside the statements and for the window's own PDF.

#include "report/Vat.h"

#include <QRect>
#include <QString>

class QPainter;

namespace zf::sheet {

// The title, the notices and every row of the report in the box (120 dpi pixels), one line a
// row, the amounts right-aligned in the columns A, B and C.
void PaintVatPage(QPainter& p, const QRect& page, const VatReport& report, const QString& advice);

// A one-page PDF of the report; empty on success, else the reason.
QString WriteVatPdf(const QString& path, const VatReport& report, const QString& advice);

} // namespace zf::sheet
