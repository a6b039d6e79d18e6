#pragma once
// The dialog service: every message box, question and standard dialog the windows show goes
// through AppDialogs(), so tests answer them with ScriptedDialogs.
#include "platform/Errors.h"
#include "toolkit/Text.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace zf {

enum class DialogResult { Ok, Cancel, Yes, No };
enum class ConfirmButtons { YesNo, OkCancel, YesNoCancel };

struct FileDialogOptions {
    QString title;
    QString fileName;   // initial name, may hold a folder
    QString defaultExt; // ".dfm"; appended when the chosen name has no extension
    // Pairs separated by '|': "Zanflorデータファイル|*.dfm|すべてのファイル|*.*".
    QString filter;
};

// The question of a new book: its year (one of `years` offered, the first the default, or one
// typed) and its chart. `refusal` answers the text that refuses a year ("" accepts it); a refused
// year keeps the question open.
struct NewBookQuestion {
    std::vector<int> years;
    std::function<QString(int year)> refusal;
};
struct NewBookAnswer {
    int year = 0;
    bool freelance = false;
};

// Turns "desc|pattern|desc|pattern" into Qt's "desc (pattern);;desc (pattern)".
QString QtFileFilter(const QString& pipeFilter);
// The name with defaultExt appended when it has no extension of its own.
QString WithDefaultExt(const QString& name, const QString& defaultExt);

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void Message(const QString& text) = 0; // information, OK
    virtual void Warning(const QString& text) = 0; // warning sound, then warning, OK
    virtual void Error(const QString& text) = 0;   // error, OK
    // defaultButton is what Enter chooses; it must be one of the buttons. Escape chooses
    // Cancel, or No where there is no Cancel.
    virtual DialogResult Confirm(const QString& text, ConfirmButtons buttons,
                                 DialogResult defaultButton) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> OpenFile(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> SaveFile(const FileDialogOptions& options) = 0;
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
    // True on OK; the printing itself belongs to the caller.
    virtual bool Print() = 0;
    virtual bool PrinterSetup() = 0;
    // nullopt when cancelled.
    virtual std::optional<NewBookAnswer> AskNewBook(const NewBookQuestion& question) = 0;

    // A question whose yes replaces a file or deletes data passes No or Cancel as its default.
    bool YesNo(const QString& text, DialogResult defaultButton = DialogResult::Yes) {
        return Confirm(text, ConfirmButtons::YesNo, defaultButton) == DialogResult::Yes;
    }
    bool OkCancel(const QString& text, DialogResult defaultButton = DialogResult::Ok) {
        return Confirm(text, ConfirmButtons::OkCancel, defaultButton) == DialogResult::Ok;
    }
    DialogResult YesNoCancel(const QString& text, DialogResult defaultButton = DialogResult::Yes) {
        return Confirm(text, ConfirmButtons::YesNoCancel, defaultButton);
    }
};

// The service in use; a QtDialogs until SetAppDialogs installs another. Not owned.
Dialogs& AppDialogs();
void SetAppDialogs(Dialogs* dialogs); // null: back to the Qt dialogs

class QtDialogs : public Dialogs {
public:
    void Message(const QString& text) override;
    void Warning(const QString& text) override;
    void Error(const QString& text) override;
    DialogResult Confirm(const QString& text, ConfirmButtons buttons,
                         DialogResult defaultButton) override;
    std::optional<QString> OpenFile(const FileDialogOptions& options) override;
    std::optional<QString> SaveFile(const FileDialogOptions& options) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    bool Print() override;
    bool PrinterSetup() override;
    std::optional<NewBookAnswer> AskNewBook(const NewBookQuestion& question) override;
};

// Answers from a script, in order; records everything shown. A dialog asked for without a
// scripted answer of its kind is a test failure: Unscripted is called (default: qFatal).
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind {
        Message,
        Warning,
        Error,
        Confirm,
        OpenFile,
        SaveFile,
        Font,
        Print,
        PrinterSetup,
        NewBook
    };
    struct Shown {
        Kind kind;
        QString text; // message text, or the initial file name of a file dialog
    };

    ScriptedDialogs& AnswerConfirm(DialogResult r);
    // The question answered with its default button, as Enter answers it.
    ScriptedDialogs& AnswerConfirmDefault();
    ScriptedDialogs& AnswerOpenFile(std::optional<QString> file);
    ScriptedDialogs& AnswerSaveFile(std::optional<QString> file);
    ScriptedDialogs& AnswerFont(std::optional<QFont> font);
    ScriptedDialogs& AnswerPrint(bool ok);
    ScriptedDialogs& AnswerPrinterSetup(bool ok);
    // A year the question refuses is recorded in `newBookRefusals` and answered as cancelled.
    ScriptedDialogs& AnswerNewBook(std::optional<NewBookAnswer> answer);
    // The year offered first and the standard chart, as Enter answers it.
    ScriptedDialogs& AnswerNewBookDefault();

    void Message(const QString& text) override;
    void Warning(const QString& text) override;
    void Error(const QString& text) override;
    DialogResult Confirm(const QString& text, ConfirmButtons buttons,
                         DialogResult defaultButton) override;
    std::optional<QString> OpenFile(const FileDialogOptions& options) override;
    std::optional<QString> SaveFile(const FileDialogOptions& options) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    bool Print() override;
    bool PrinterSetup() override;
    std::optional<NewBookAnswer> AskNewBook(const NewBookQuestion& question) override;

    // Every text shown, in order (messages, warnings, errors, questions).
    std::vector<QString> shown;
    std::vector<Shown> log;
    std::vector<FileDialogOptions> fileDialogs; // options of every file dialog shown
    std::vector<ConfirmButtons> confirmButtons; // buttons of every question
    std::vector<DialogResult> confirmDefaults;  // and its default button
    std::vector<std::vector<int>> newBookYears; // years offered by every new-book question
    std::vector<QString> newBookRefusals;
    bool Done() const { return script_.empty(); } // every scripted answer was used
    std::vector<QString> ShownOf(Kind kind) const;

    static inline std::function<void(const QString&)> Unscripted;

private:
    struct Answer {
        Kind kind;
        DialogResult result = DialogResult::Cancel;
        std::optional<QString> file;
        std::optional<QFont> font;
        bool ok = false;
        bool byDefault = false;
        std::optional<NewBookAnswer> newBook;
    };
    Answer Take(Kind kind, const QString& what);
    std::deque<Answer> script_;
};

// Installs a dialog service for a scope and puts the previous one back.
class DialogsScope {
public:
    explicit DialogsScope(Dialogs& d);
    ~DialogsScope();
    DialogsScope(const DialogsScope&) = delete;
    DialogsScope& operator=(const DialogsScope&) = delete;

private:
    Dialogs* previous_;
};

// The standard error dialog for an exception that ended a command.
void ShowException(std::exception_ptr e);

// Runs a command; an exception it raises ends it and is shown with the error dialog, so none
// crosses the event loop. True when the command ran to its end.
template <class F> bool Guarded(F&& command) noexcept {
    try {
        command();
        return true;
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

} // namespace zf
