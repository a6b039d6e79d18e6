/*
 * Writes two kinds of PDF, the yearly statements and the account books, and answers the exit code.
 * Both functions get and check their figures first and create Qt's application only when there is
 * something to draw. The sheet functions then report failure as a text, empty on success. Exit
 * code 1 means figures that cannot be computed or a PDF that was not written, 2 a refused input of
 * the books.
 */
#include "PdfCommand.h"

#include "BooksText.h"
#include "sheet/BooksSheet.h"

#include "platform/Era.h"
#include "platform/Sjis.h"
#include "report/Settlement.h"
#include "report/Vat.h"
#include "sheet/FormSheet.h"
#include "sheet/StatementSheet.h"

#include <QGuiApplication>

#include <cstdio>

namespace zf {

int WriteStatementsPdfFile(int argc, char** argv, const TAccountBook* book, const char* out) {
    const Settlement settlement(book);
    // A 決算書 whose figures cannot be computed is not written at all.
    if (!settlement.Computable()) {
        for (const std::string& m : settlement.missing)
            std::fprintf(stderr, "zanflor-cli: %s%s\n",
                         SjisToUtf8(sj("決算書を計算できません: ")).c_str(), SjisToUtf8(m).c_str());
        return 1;
    }
    // Warnings do not stop the PDF or change the exit code.
    for (const SettlementWarning& w : settlement.warnings)
        std::fprintf(stderr, "warning: %s\n", SjisToUtf8(w.text).c_str());

    // Without a display: the offscreen platform unless the caller names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reads QT_QPA_PLATFORM as it is constructed, so the variable is set before; Qt needs the
    // object for fonts and text.
    QGuiApplication app(argc, argv);

    sheet::PdfInput in;
    in.book = book;
    in.title = QString::fromStdString(SjisToUtf8(SettleTitleText(book->Year())));
    // The input holds pointers to settlement and, below, into vat; both must live until
    // WriteStatementsPdf returns.
    in.settlement = &settlement;
    in.header = sheet::HeaderFieldsOf(book);
    const std::optional<BookVat> vat = VatOfBook(book);
    if (vat) {
        in.vat = &vat->report;
        in.vatAdvice = QString::fromStdString(SjisToUtf8(vat->advice));
    }
    const QString error = sheet::WriteStatementsPdf(QString::fromLocal8Bit(out), in);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "zanflor-cli: %s\n", error.toStdString().c_str());
        return 1;
    }
    return 0;
}

int WriteBooksPdfFile(int argc, char** argv, const TAccountBook* book, const BooksArgs& args) {
    BooksPrint print;
    try {
        // Done before Qt starts, so a refused date or subject costs no application object.
        print = BooksPrintOf(book, args);
    } catch (const EBooksInput& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", SjisToUtf8(e.Message()).c_str());
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The path is converted from the local 8-bit encoding, as it came from the command line.
    const QString error = sheet::WriteBooksPdf(QString::fromLocal8Bit(args.pdfOut.c_str()), print,
                                               sheet::BooksHeaderOf(book));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "zanflor-cli: %s\n", error.toStdString().c_str());
        return 1;
    }
    return 0;
}

} // namespace zf
