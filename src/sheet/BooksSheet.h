#pragma once
// The journal, the general ledger and the trial balance on paper: the report layer's rows laid
// out in pages with one QPainter, for the printer, the print preview and the PDF alike. Each page
// has a header with the title, the book's year, the filer's name and the page number; a ledger
// subject starts a new page; the journal prints its running totals at the foot of each page.
#include "report/Books.h"

#include <QString>

#include <vector>

class QPagedPaintDevice;

namespace zf::sheet {

struct BooksHeader {
    QString year;  // "1998年度"
    QString filer; // the filer's name; may be empty
};
BooksHeader BooksHeaderOf(const TAccountBook* book);

// The first row of each page for `rowsPerPage` rows a page, a new page at every page start.
std::vector<size_t> BooksPageBreaks(const BooksPrint& print, size_t rowsPerPage);

// Empty on success, else `cannotBegin` or `cannotEnd`.
QString PaintBooks(QPagedPaintDevice& device, int resolution, const BooksPrint& print,
                   const BooksHeader& header, const QString& cannotBegin = {},
                   const QString& cannotEnd = {});
// The pages as a PDF of vector text; empty on success, else the reason.
QString WriteBooksPdf(const QString& path, const BooksPrint& print, const BooksHeader& header);

} // namespace zf::sheet
