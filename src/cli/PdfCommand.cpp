#include "PdfCommand.h"

#include "BooksText.h"
#include "sheet/BooksSheet.h"

#include "platform/Era.h"
#include "platform/Sjis.h"
#include "sheet/FormSheet.h"
#include "sheet/StatementSheet.h"

#include <QGuiApplication>

#include <cstdio>

namespace zf {

int WriteStatementsPdfFile(int argc, char** argv, const TAccountBook* book, const char* out) {
    // Without a display: the offscreen platform unless the caller names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    PLStatement statement;
    for (const std::string& message : statement.ComputeStatement(book))
        std::fprintf(stderr, "warning: %s\n", SjisToUtf8(message).c_str());
    for (const std::string& message : statement.Warnings())
        std::fprintf(stderr, "warning: %s\n", SjisToUtf8(message).c_str());

    sheet::PdfInput in;
    in.book = book;
    in.title = QString::fromStdString(SjisToUtf8(SettleTitleText(book->Year())));
    in.today = QString::fromStdString(SjisToUtf8(DayText(Today())));
    in.statement = &statement;
    in.header = sheet::HeaderFieldsOf(book);
    in.note = QString::fromStdString(SjisToUtf8(DeductionNote(statement.Deduction())));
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
        print = BooksPrintOf(book, args);
    } catch (const EBooksInput& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", SjisToUtf8(e.Message()).c_str());
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString error = sheet::WriteBooksPdf(QString::fromLocal8Bit(args.pdfOut.c_str()), print,
                                               sheet::BooksHeaderOf(book));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "zanflor-cli: %s\n", error.toStdString().c_str());
        return 1;
    }
    return 0;
}

} // namespace zf
