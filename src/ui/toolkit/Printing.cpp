/*
 * Sends printing through one replaceable service: AppPrinting() returns the installed object, or a
 * shared one over a real QPrinter when none is installed. The print, setup and preview dialogs and
 * the jobs of that object all use the same QPrinter, so what a dialog sets on it carries over to
 * later jobs. The scripted counterpart shows no dialogs: it answers from a queue, records image
 * jobs and paints page jobs to a PDF printer.
 */
#include "toolkit/Printing.h"

#include "platform/Errors.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace zf {

namespace {
// Not owned; null selects the system printing.
Printing* current = nullptr;

// Built on first use, because a QPrinter needs the application object to exist.
QtPrinting& SystemPrinting() {
    static QtPrinting p;
    return p;
}

// May still be null when no window is active; the dialog then has no parent.
QWidget* ParentOr(QWidget* parent) {
    return parent ? parent : QApplication::activeWindow();
}
} // namespace

// Keeps the physical size, each axis on its own: 960 pixels at 96 dpi become 6000 at 600 dpi. A
// source resolution of zero or less leaves the pixel count as it is.
QRect PrintedRect(const QSize& image, const QSizeF& sourceDpi, const QSizeF& printerDpi) {
    auto scaled = [](int pixels, double to, double from) {
        return from > 0 ? int(std::lround(pixels * to / from)) : pixels;
    };
    return QRect(0, 0, scaled(image.width(), printerDpi.width(), sourceDpi.width()),
                 scaled(image.height(), printerDpi.height(), sourceDpi.height()));
}

Printing& AppPrinting() {
    return current ? *current : SystemPrinting();
}

void SetAppPrinting(Printing* printing) {
    current = printing;
}

QtPrinting::QtPrinting() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
QtPrinting::~QtPrinting() = default;

bool QtPrinting::PrintDialog(QWidget* parent) {
    QPrintDialog dlg(printer_.get(), ParentOr(parent));
    return dlg.exec() == QDialog::Accepted;
}

bool QtPrinting::PrinterSetupDialog(QWidget* parent) {
    QPageSetupDialog dlg(printer_.get(), ParentOr(parent));
    return dlg.exec() == QDialog::Accepted;
}

void QtPrinting::PrintImage(const QImage& image, const QSizeF& sourceDpi) {
    QPainter p;
    // A job that cannot start must not pass for a printed page.
    if (!p.begin(printer_.get()))
        throw Exception(
            ToSjis(QStringLiteral("プリンタ %1 に印刷できません").arg(printer_->printerName())));
    // Painter units of a printer are device pixels at its resolution.
    const QRect target = PrintedRect(image.size(), sourceDpi,
                                     QSizeF(printer_->logicalDpiX(), printer_->logicalDpiY()));
    p.drawImage(target, image);
    p.end();
}

bool QtPrinting::HasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void QtPrinting::Preview(QWidget* parent, const PaintPages& paint) {
    QPrintPreviewDialog dlg(printer_.get(), ParentOr(parent));
    dlg.setWindowTitle(Qs("印刷プレビュー"));
    // The preview can ask for painting repeatedly, so the callback must be repeatable. Capturing
    // it by reference works because exec() blocks until the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&paint](QPrinter* printer) { paint(*printer); });
    dlg.exec();
}

// No painter is opened here; the callback begins its own on the printer.
void QtPrinting::PrintPages(const PaintPages& paint) {
    paint(*printer_);
}

// Only asks; saving is left to the caller.
bool OfferPdfWithoutPrinter() {
    return AppDialogs().Confirm(Qs("プリンタが見つかりません。PDFに保存しますか？"),
                                ConfirmButtons::YesNo, DialogResult::Yes) == DialogResult::Yes;
}

void ScriptedPrinting::Preview(QWidget*, const PaintPages& paint) {
    ++previews;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (!previewPdf.isEmpty())
        printer.setOutputFileName(previewPdf);
    paint(printer);
}

void ScriptedPrinting::PrintPages(const PaintPages& paint) {
    ++pageJobs;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (!printPdf.isEmpty())
        printer.setOutputFileName(printPdf);
    paint(printer);
}

ScriptedPrinting& ScriptedPrinting::AnswerPrint(bool ok) {
    script_.emplace_back(Kind::Print, ok);
    return *this;
}

ScriptedPrinting& ScriptedPrinting::AnswerPrinterSetup(bool ok) {
    script_.emplace_back(Kind::Setup, ok);
    return *this;
}

// A mismatch leaves the queue untouched: with Setup then Print queued, asking for Print returns
// false and keeps doing so until Setup is taken.
bool ScriptedPrinting::Take(Kind kind) {
    if (script_.empty() || script_.front().first != kind) {
        ++unscripted;
        return false;
    }
    const bool ok = script_.front().second;
    script_.pop_front();
    return ok;
}

bool ScriptedPrinting::PrintDialog(QWidget*) {
    ++printDialogs;
    return Take(Kind::Print);
}

bool ScriptedPrinting::PrinterSetupDialog(QWidget*) {
    ++setupDialogs;
    return Take(Kind::Setup);
}

void ScriptedPrinting::PrintImage(const QImage& image, const QSizeF& sourceDpi) {
    jobs.push_back({image, sourceDpi, PrintedRect(image.size(), sourceDpi, printerDpi)});
}

// Saves the raw pointer, so a null comes back as null. Nested scopes must end in reverse order.
PrintingScope::PrintingScope(Printing& p) : previous_(current) {
    current = &p;
}

PrintingScope::~PrintingScope() {
    current = previous_;
}

} // namespace zf
