// Prints where the statement painter puts each text of a book's PDF, one line a text:
//   PAGE KIND X0 Y0 X1 Y1 TEXT   (KIND: amount or text; the box in PDF points from the page's
//                                 top left, as pdftotext -bbox gives its words)
//   zanflor_e2e_boxes BOOK
// The pages are those `zanflor-cli pdf` and "PDFに保存..." write for the book.
#include "model/AcntCls.h"
#include "platform/Era.h"
#include "platform/Sjis.h"
#include "sheet/StatementSheet.h"
#include "storage/BookStream.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace zf;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zanflor_e2e_boxes BOOK\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    InitModel();
    TAccountBook* book = ReplaceCurrentBook();
    ReadResourceStream(std::string_view(bytes.constData(), size_t(bytes.size())), *book);

    sheet::PdfInput in;
    in.book = book;
    in.title = QString::fromStdString(SjisToUtf8(SettleTitleText(book->Year())));
    // Device pixels of the writer (120 an inch, inside margins of 10 mm) in points.
    const double margin = 10 / 25.4 * 120, pt = 72.0 / 120;
    const QString title = in.title.trimmed();
    int page = -1;
    sheet::SetDrawObserver([&](const sheet::DrawnText& t) {
        if (t.text == title)
            ++page; // every page begins with the title
        std::printf("%d %s %.2f %.2f %.2f %.2f %s\n", page,
                    t.fit == sheet::Fit::Amount ? "amount" : "text", (t.box.left() + margin) * pt,
                    (t.box.top() + margin) * pt, (t.box.right() + margin) * pt,
                    (t.box.bottom() + margin) * pt, t.text.simplified().toUtf8().constData());
    });
    QTemporaryDir dir;
    const QString error = sheet::WriteStatementsPdf(dir.filePath("boxes.pdf"), in);
    sheet::SetDrawObserver({});
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
