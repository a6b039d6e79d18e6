#pragma once
// The printing service: owns the printer, so the printer and page chosen in the set-up dialog are
// the ones the next print uses. Windows print through AppPrinting(); tests install a
// ScriptedPrinting that answers the dialogs and records the pages.
#include <QImage>
#include <QRect>
#include <QSizeF>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace zf {

// Where an image lands on the page: at the top left corner, scaled by the printer's resolution
// over the source's (pixels per inch, horizontally and vertically).
QRect PrintedRect(const QSize& image, const QSizeF& sourceDpi, const QSizeF& printerDpi);

class Printing {
public:
    virtual ~Printing() = default;
    // The print dialog, modal; true on OK.
    virtual bool PrintDialog(QWidget* parent) = 0;
    // The printer set-up dialog, modal; true on OK.
    virtual bool PrinterSetupDialog(QWidget* parent) = 0;
    // One print job of one page: the image at PrintedRect. Fails when the job cannot start.
    virtual void PrintImage(const QImage& image, const QSizeF& sourceDpi) = 0;
    // Whether the system offers a printer at all.
    virtual bool HasPrinter() = 0;
    // Qt's print preview, modal: `paint` draws the pages on the printer it is handed (the
    // preview needs no printer).
    using PaintPages = std::function<void(QPrinter&)>;
    virtual void Preview(QWidget* parent, const PaintPages& paint) = 0;
    // One print job of pages drawn as vectors on the printer chosen in the print dialog.
    virtual void PrintPages(const PaintPages& paint) = 0;
};

// Says that there is no printer and offers "PDFに保存..."; true when the user takes it.
bool OfferPdfWithoutPrinter();

Printing& AppPrinting();
void SetAppPrinting(Printing* printing); // null: back to the printer of the system

class QtPrinting : public Printing {
public:
    QtPrinting();
    ~QtPrinting() override;
    bool PrintDialog(QWidget* parent) override;
    bool PrinterSetupDialog(QWidget* parent) override;
    void PrintImage(const QImage& image, const QSizeF& sourceDpi) override;
    bool HasPrinter() override;
    void Preview(QWidget* parent, const PaintPages& paint) override;
    void PrintPages(const PaintPages& paint) override;
    QPrinter& Printer() { return *printer_; }

private:
    std::unique_ptr<QPrinter> printer_;
};

// Answers the dialogs from a script, in order; a dialog without a scripted answer answers
// Cancel and is counted in `unscripted`.
class ScriptedPrinting : public Printing {
public:
    struct Job {
        QImage image;
        QSizeF sourceDpi;
        QRect target; // PrintedRect at printerDpi
    };
    ScriptedPrinting& AnswerPrint(bool ok);
    ScriptedPrinting& AnswerPrinterSetup(bool ok);

    bool PrintDialog(QWidget* parent) override;
    bool PrinterSetupDialog(QWidget* parent) override;
    void PrintImage(const QImage& image, const QSizeF& sourceDpi) override;
    bool HasPrinter() override { return hasPrinter; }
    // Paints the pages into a PDF file of the preview's printer (`previewPdf`, when set).
    void Preview(QWidget* parent, const PaintPages& paint) override;
    // Paints the pages into a PDF file (`printPdf`, when set) and counts the job.
    void PrintPages(const PaintPages& paint) override;

    bool hasPrinter = true;
    int pageJobs = 0;
    QString printPdf;
    int previews = 0;
    QString previewPdf;
    QSizeF printerDpi{600, 600};
    std::vector<Job> jobs;
    int printDialogs = 0, setupDialogs = 0, unscripted = 0;
    bool Done() const { return script_.empty(); }

private:
    enum class Kind { Print, Setup };
    bool Take(Kind kind);
    std::deque<std::pair<Kind, bool>> script_;
};

class PrintingScope {
public:
    explicit PrintingScope(Printing& p);
    ~PrintingScope();
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;

private:
    Printing* previous_;
};

} // namespace zf
