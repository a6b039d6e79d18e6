/*
 * Sends messages, questions and file, font and print dialogs through one replaceable object.
 * AppDialogs gives the installed one, or the Qt implementation when none is installed. The
 * scripted implementation opens no window: it logs each request and answers from a queue, so the
 * answers must be queued beforehand in the order the requests will come. Both apply the same
 * extension rule to a saved file and the same check that a default button is among those offered.
 * ShowException ends at AppDialogs too, so exceptions take the same route as other errors.
 */
#include "toolkit/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

namespace zf {

namespace {
// Null stands for the Qt dialogs. The pointer does not own: an installed object must stay alive
// until another replaces it.
Dialogs* installed = nullptr;

// Never the splash window: it releases itself while the dialog runs.
QWidget* DialogParent() {
    QWidget* w = QApplication::activeWindow();
    return w && w->windowType() == Qt::SplashScreen ? nullptr : w;
}

QString KindName(ScriptedDialogs::Kind k) {
    using K = ScriptedDialogs::Kind;
    switch (k) {
    case K::Message:
        return "message";
    case K::Warning:
        return "warning";
    case K::Error:
        return "error";
    case K::Confirm:
        return "confirmation";
    case K::OpenFile:
        return "file-open dialog";
    case K::SaveFile:
        return "file-save dialog";
    case K::Font:
        return "font dialog";
    case K::Print:
        return "print dialog";
    case K::PrinterSetup:
        return "printer setup dialog";
    case K::NewBook:
        return "new-book question";
    }
    return {};
}
bool HasButton(ConfirmButtons buttons, DialogResult r) {
    switch (buttons) {
    case ConfirmButtons::YesNo:
        return r == DialogResult::Yes || r == DialogResult::No;
    case ConfirmButtons::OkCancel:
        return r == DialogResult::Ok || r == DialogResult::Cancel;
    case ConfirmButtons::YesNoCancel:
        return r != DialogResult::Ok;
    }
    return false;
}
} // namespace

// Turns pairs of name and pattern into Qt's form: "PDF|*.pdf|Pictures|*.png;*.jpg" becomes "PDF
// (*.pdf);;Pictures (*.png *.jpg)". A last part without a partner is dropped, and an empty filter
// stays empty.
QString QtFileFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out.join(";;");
}

// Adds the extension only to a name with no suffix, and takes it with or without the dot: book
// with .pdf or pdf becomes book.pdf, while book.txt stays as it is.
QString WithDefaultExt(const QString& name, const QString& defaultExt) {
    if (name.isEmpty() || defaultExt.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return defaultExt.startsWith('.') ? name + defaultExt : name + '.' + defaultExt;
}

Dialogs& AppDialogs() {
    static QtDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

void SetAppDialogs(Dialogs* dialogs) {
    installed = dialogs;
}

// Scopes nest: each puts back what it found, so they must end in the reverse order of their start.
DialogsScope::DialogsScope(Dialogs& d) : previous_(installed) {
    installed = &d;
}
DialogsScope::~DialogsScope() {
    installed = previous_;
}

// Rethrows to get the type back, so e must not be null. The message of Exception is Shift-JIS and
// is decoded as such; what() of a standard exception is taken as local 8-bit text.
void ShowException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Exception& ex) {
        AppDialogs().Error(FromSjis(ex.Message()));
    } catch (const std::exception& ex) {
        AppDialogs().Error(QString::fromLocal8Bit(ex.what()));
    } catch (...) {
        AppDialogs().Error(QStringLiteral("Unknown error"));
    }
}

// --- Qt -----------------------------------------------------------------------------------

namespace {
// With ZANFLOR_DIALOG_LOG naming a file, the text of every message box is appended to it as the
// box opens: the window scenarios read what a box says there (no X tool reads a box's text).
void LogShown(const QString& text) {
    // Read once, at the first message; changing the variable later has no effect.
    static const QString path = qEnvironmentVariable("ZANFLOR_DIALOG_LOG");
    if (path.isEmpty())
        return;
    QFile log(path);
    // A file that cannot be opened is passed over silently, and the box still appears.
    if (log.open(QIODevice::Append))
        log.write(text.toUtf8() + '\n');
}
} // namespace

void QtDialogs::Message(const QString& text) {
    // Logged first because the call below returns only when the box is closed.
    LogShown(text);
    QMessageBox::information(DialogParent(), QApplication::applicationName(), text);
}

void QtDialogs::Warning(const QString& text) {
    LogShown(text);
    QApplication::beep();
    QMessageBox::warning(DialogParent(), QApplication::applicationName(), text);
}

void QtDialogs::Error(const QString& text) {
    LogShown(text);
    QMessageBox::critical(DialogParent(), QApplication::applicationName(), text);
}

DialogResult QtDialogs::Confirm(const QString& text, ConfirmButtons buttons,
                                DialogResult defaultButton) {
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case ConfirmButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case ConfirmButtons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case ConfirmButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox::StandardButton def = QMessageBox::Cancel;
    switch (defaultButton) {
    case DialogResult::Ok:
        def = QMessageBox::Ok;
        break;
    case DialogResult::Cancel:
        def = QMessageBox::Cancel;
        break;
    case DialogResult::Yes:
        def = QMessageBox::Yes;
        break;
    case DialogResult::No:
        def = QMessageBox::No;
        break;
    }
    // A wrong pair is a mistake of the caller, for example YesNo with Cancel as default, and is
    // thrown before a box is shown.
    if (!HasButton(buttons, defaultButton))
        throw std::logic_error("Confirm: the default is not one of the buttons");
    LogShown(text);
    switch (
        QMessageBox::question(DialogParent(), QApplication::applicationName(), text, set, def)) {
    case QMessageBox::Yes:
        return DialogResult::Yes;
    case QMessageBox::No:
        return DialogResult::No;
    case QMessageBox::Ok:
        return DialogResult::Ok;
    // Cancel, and whatever else the box may return, counts as Cancel.
    default:
        return DialogResult::Cancel;
    }
}

// Runs the dialog until it is cancelled or the year passes q.refusal. The widgets are children of
// the dialog on the stack and go with it; the lambda may hold locals by reference because it runs
// only inside exec().
std::optional<NewBookAnswer> QtDialogs::AskNewBook(const NewBookQuestion& q) {
    QDialog dialog(DialogParent());
    dialog.setObjectName("NewBookDlg");
    dialog.setWindowTitle(QStringLiteral("新規作成"));
    auto* year = new QComboBox(&dialog);
    year->setObjectName("YearBox");
    // The listed years are suggestions: others can be typed, limited by the validator to 0 to
    // 9999, and NoInsert keeps them out of the list.
    year->setEditable(true);
    year->setInsertPolicy(QComboBox::NoInsert);
    year->lineEdit()->setValidator(new QIntValidator(0, 9999, year));
    for (int y : q.years)
        year->addItem(QString::number(y));
    auto* standard = new QRadioButton(QStringLiteral("標準の勘定科目"), &dialog);
    standard->setObjectName("StandardChart");
    standard->setChecked(true);
    auto* freelance = new QRadioButton(
        QStringLiteral("フリーランス向け（標準の科目に支払手数料・新聞図書費・研修費・会議費・"
                       "車両費を加えます）"),
        &dialog);
    freelance->setObjectName("FreelanceChart");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* refusal = new QLabel(&dialog);
    refusal->setObjectName("YearRefusal");
    refusal->setStyleSheet(QStringLiteral("color: #c00000"));
    refusal->hide();
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("帳簿の年度(&Y)"), year);
    form->addRow(QString(), refusal);
    form->addRow(QStringLiteral("勘定科目"), standard);
    form->addRow(QString(), freelance);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // Without a refusal function the year is accepted unchecked. An empty box gives 0 through
        // toInt, and that is the year asked about.
        const QString refused = q.refusal ? q.refusal(year->currentText().toInt()) : QString();
        if (refused.isEmpty()) {
            dialog.accept();
            return;
        }
        // Said in the dialog itself, which stays open on the year typed.
        QApplication::beep();
        refusal->setText(refused);
        refusal->show();
        year->setFocus();
        year->lineEdit()->selectAll();
    });
    // The editable box keeps Return to itself: there it means OK, as elsewhere in the dialog.
    QObject::connect(year->lineEdit(), &QLineEdit::returnPressed,
                     buttons->button(QDialogButtonBox::Ok), &QPushButton::click);
    year->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return NewBookAnswer{year->currentText().toInt(), freelance->isChecked()};
}

std::optional<QString> QtDialogs::OpenFile(const FileDialogOptions& o) {
    const QString name =
        QFileDialog::getOpenFileName(DialogParent(), o.title, o.fileName, QtFileFilter(o.filter));
    // Qt returns an empty name on cancel.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> QtDialogs::SaveFile(const FileDialogOptions& o) {
    // The callers ask their own overwrite question.
    const QString name =
        QFileDialog::getSaveFileName(DialogParent(), o.title, o.fileName, QtFileFilter(o.filter),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return std::nullopt;
    // The extension is added after the dialog has closed, so a test for an existing file has to
    // use the returned name, not the one typed.
    return WithDefaultExt(name, o.defaultExt);
}

std::optional<QFont> QtDialogs::ChooseFont(const QFont& initial) {
    // The dialog lists installed families in whole points: a substituted design family
    // ("ＭＳ Ｐゴシック") or a pixel height would start it on some other font, so it starts on
    // the font actually used, and OK on that unchanged keeps the font as it was.
    const QFontInfo used(initial);
    QFont start(initial);
    start.setFamily(used.family());
    start.setPointSize(used.pointSize());
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, start, DialogParent());
    if (!ok)
        return std::nullopt;
    const QFontInfo chosen(f);
    // The chosen font is compared in resolved form, since f carries the family and size put into
    // start and would differ from a substituted initial even when nothing was changed.
    if (chosen.family() == used.family() && chosen.pointSize() == used.pointSize() &&
        chosen.weight() == used.weight() && chosen.italic() == used.italic() &&
        f.underline() == initial.underline() && f.strikeOut() == initial.strikeOut())
        return initial;
    return f;
}

bool QtDialogs::Print() {
    QPrinter printer;
    QPrintDialog dlg(&printer, DialogParent());
    return dlg.exec() == QDialog::Accepted;
}

bool QtDialogs::PrinterSetup() {
    QPrinter printer;
    QPageSetupDialog dlg(&printer, DialogParent());
    return dlg.exec() == QDialog::Accepted;
}

// --- scripted -----------------------------------------------------------------------------

ScriptedDialogs& ScriptedDialogs::AnswerConfirm(DialogResult r) {
    // The fields are kind, result, file, font, ok, byDefault and newBook; an entry fills the ones
    // its request reads, and the others are not looked at. Returning *this lets answers be chained
    // in the order they will be asked for.
    script_.push_back({Kind::Confirm, r, {}, {}, false, false, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerConfirmDefault() {
    // byDefault makes Confirm return the default its caller passed; the Cancel here is not used.
    script_.push_back({Kind::Confirm, DialogResult::Cancel, {}, {}, false, true, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerOpenFile(std::optional<QString> file) {
    // nullopt plays a cancelled dialog.
    script_.push_back({Kind::OpenFile, DialogResult::Ok, std::move(file), {}, false, false, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerSaveFile(std::optional<QString> file) {
    script_.push_back({Kind::SaveFile, DialogResult::Ok, std::move(file), {}, false, false, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerFont(std::optional<QFont> font) {
    script_.push_back({Kind::Font, DialogResult::Ok, {}, std::move(font), false, false, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerPrint(bool ok) {
    script_.push_back({Kind::Print, DialogResult::Ok, {}, {}, ok, false, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::AnswerPrinterSetup(bool ok) {
    script_.push_back({Kind::PrinterSetup, DialogResult::Ok, {}, {}, ok, false, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::AnswerNewBook(std::optional<NewBookAnswer> answer) {
    script_.push_back({Kind::NewBook, DialogResult::Cancel, {}, {}, bool(answer), false, answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::AnswerNewBookDefault() {
    // Stands for OK on the first year offered and the standard chart.
    script_.push_back({Kind::NewBook, DialogResult::Ok, {}, {}, true, true, {}});
    return *this;
}

// Answers without a window. A year that q.refusal rejects is recorded and ends as a cancel, where
// the Qt dialog would stay open for another try.
std::optional<NewBookAnswer> ScriptedDialogs::AskNewBook(const NewBookQuestion& q) {
    QStringList years;
    for (int y : q.years)
        years << QString::number(y);
    const QString what = years.join(' ');
    // Logged before Take, so a request without a script entry is on record too.
    log.push_back({Kind::NewBook, what});
    newBookYears.push_back(q.years);
    const Answer a = Take(Kind::NewBook, what);
    std::optional<NewBookAnswer> answer = a.newBook;
    // With no years offered there is nothing to default to, and answer stays empty, as if
    // cancelled.
    if (a.byDefault && !q.years.empty())
        answer = NewBookAnswer{q.years.front(), false};
    if (answer && q.refusal) {
        const QString refused = q.refusal(answer->year);
        if (!refused.isEmpty()) {
            newBookRefusals.push_back(refused);
            return std::nullopt;
        }
    }
    return answer;
}

// Hands out the front entry, which must be of the kind asked for; the queue is not searched. With
// Confirm, SaveFile queued, a SaveFile request that comes first is reported and leaves both
// entries in place.
ScriptedDialogs::Answer ScriptedDialogs::Take(Kind kind, const QString& what) {
    if (script_.empty() || script_.front().kind != kind) {
        const QString msg =
            "Unscripted " + KindName(kind) + ": " + what +
            (script_.empty() ? QString(" (script empty)")
                             : " (next scripted: " + KindName(script_.front().kind) + ")");
        // The handler may return, and the request then counts as cancelled; without a handler
        // qFatal ends the program.
        if (Unscripted)
            Unscripted(msg);
        else
            qFatal("%s", msg.toLocal8Bit().constData());
        // A failure already reported: answer as if cancelled and go on.
        return Answer{kind, DialogResult::Cancel, std::nullopt, std::nullopt, false, false, {}};
    }
    Answer a = std::move(script_.front());
    script_.pop_front();
    return a;
}

std::vector<QString> ScriptedDialogs::ShownOf(Kind kind) const {
    std::vector<QString> out;
    for (const Shown& s : log)
        if (s.kind == kind)
            out.push_back(s.text);
    return out;
}

// Messages, warnings and errors need no script entry. shown keeps the texts of these and of
// confirmations, while log also has the file, font, print and new-book requests with their kind.
void ScriptedDialogs::Message(const QString& text) {
    shown.push_back(text);
    log.push_back({Kind::Message, text});
}
void ScriptedDialogs::Warning(const QString& text) {
    shown.push_back(text);
    log.push_back({Kind::Warning, text});
}
void ScriptedDialogs::Error(const QString& text) {
    shown.push_back(text);
    log.push_back({Kind::Error, text});
}

DialogResult ScriptedDialogs::Confirm(const QString& text, ConfirmButtons buttons,
                                      DialogResult defaultButton) {
    shown.push_back(text);
    log.push_back({Kind::Confirm, text});
    confirmButtons.push_back(buttons);
    confirmDefaults.push_back(defaultButton);
    // The Qt version throws here. This one reports, and if the handler returns, still takes its
    // scripted answer.
    if (!HasButton(buttons, defaultButton)) {
        const QString msg = "Default button not among the buttons: " + text;
        if (Unscripted)
            Unscripted(msg);
        else
            qFatal("%s", msg.toLocal8Bit().constData());
    }
    const Answer a = Take(Kind::Confirm, text);
    return a.byDefault ? defaultButton : a.result;
}

std::optional<QString> ScriptedDialogs::OpenFile(const FileDialogOptions& o) {
    log.push_back({Kind::OpenFile, o.fileName});
    fileDialogs.push_back(o);
    return Take(Kind::OpenFile, o.fileName).file;
}

std::optional<QString> ScriptedDialogs::SaveFile(const FileDialogOptions& o) {
    log.push_back({Kind::SaveFile, o.fileName});
    fileDialogs.push_back(o);
    std::optional<QString> f = Take(Kind::SaveFile, o.fileName).file;
    // Same completion as in the Qt dialog: a scripted name without a suffix gets the default one,
    // and a cancel stays a cancel.
    if (f)
        *f = WithDefaultExt(*f, o.defaultExt);
    return f;
}

std::optional<QFont> ScriptedDialogs::ChooseFont(const QFont& initial) {
    log.push_back({Kind::Font, initial.family()});
    // Returned as scripted; initial only names the request in the log.
    return Take(Kind::Font, initial.family()).font;
}

bool ScriptedDialogs::Print() {
    log.push_back({Kind::Print, {}});
    return Take(Kind::Print, {}).ok;
}

bool ScriptedDialogs::PrinterSetup() {
    log.push_back({Kind::PrinterSetup, {}});
    return Take(Kind::PrinterSetup, {}).ok;
}

} // namespace zf
