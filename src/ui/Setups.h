#pragma once
// The setup module: the files beside the program, the binding of the current book to its data
// file, the registered windows and their kept states.
#include "model/DataCmpo.h"
#include "platform/SharedFile.h"
#include "storage/BookFile.h"
#include "storage/SettingsFile.h"
#include "storage/ValueStream.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zf {

class FormState;
class TAccountBook;

// Shows the dialog through AppDialogs(); on OK its FileName becomes the chosen name. A FileName
// without a folder starts the dialog in `folder` (when given).
std::optional<QString> Execute(TFileDialog& dialog, const QString& folder = {});

// One entry of the window registry: the class and object name a window stream must carry, and
// how the window is made from its design (it also sets the window's global). The program's
// registry is made above the windows, by what creates them (src/app).
struct WindowClass {
    const char* className;
    const char* objectName;
    std::function<FormState*()> create;
    std::function<void()> clearGlobal;
};
class TSetupModule : public TComponent {
    ZF_CLASS(TSetupModule)
public:
    // folder: where the settings, window-state and default data files lie (with or without a
    // trailing '/'); the program folder unless a test gives another. windows: what CreateWindows
    // makes, in registry order. Nothing is read yet.
    explicit TSetupModule(const std::string& folder, std::vector<WindowClass> windows);

    // Start-up: settings, the book, the windows. A failure is shown with the error dialog and
    // ends start-up there (MainWindow() may then be null).
    void SetUp1Create();
    // Begins start-up's reads of the settings and the book on a thread of their own, so that they
    // overlap the start of Qt; nothing else may touch the model until SetUp1Create, which waits
    // for them (paying Qt's first-use costs of the windows meanwhile). Only reads that needed no
    // message are kept: one that warned, failed or found no data file is done again by
    // SetUp1Create, which then shows what it has to say. The read warnings must be installed first
    // (InstallReadErrorWarnings).
    void BeginEarlyRead();

    // A name with characters that Shift-JIS cannot hold is refused before anything changes. Every
    // replacement of CurrentBook, also one that fails halfway, is announced (BookChange::Replaced)
    // once the new book is as whole as it gets.
    virtual void OpenBook(const QString& fileName);
    // The default book of the clock's year, without a question.
    virtual void NewBook();
    // Asks the new book's year and chart, then makes it; false (nothing changed) when cancelled.
    bool AskNewBook();
    virtual void CloseBookFile();
    virtual void BindBookFile(const QString& fileName);
    // True when the book was written; false when the save dialog or a question about replacing
    // a file was cancelled (an existing file from an unbound book, a file changed since read).
    virtual bool SaveBook();
    // The bound file holds what SaveBook would write now: replacing the book loses nothing.
    // False for a book without a file, and when the file cannot be read.
    bool BookSavedAsIs() const;
    // The last SaveBook wrote nothing because the user would not replace a file (as opposed to
    // cancelling the save dialog).
    bool ReplaceDeclined() const { return replaceDeclined_; }
    // Tells every window that CurrentBook was replaced.
    virtual void ReloadAllWindows();
    // A failure is shown once with the error dialog.
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual void CreateWindows();
    virtual void SaveWindowStates();
    // Empties the main window's views (PrepareOrderlyEnd), writes the settings and the window
    // states and asks the application to quit; what could not be written is said in one error
    // dialog, and the end goes on.
    void OrderlyEnd();

    // A file named after the bound book, beside it: its path without the extension, then
    // `tail` ("/d/honyaku2026" + ".pdf"). With no book bound, `otherwise` in the folder where
    // file dialogs start.
    QString BesideBook(const QString& tail, const QString& otherwise) const;
    // The full path of the current data file; kept when no file is bound.
    QString DumDataFile() const;
    // The published property: the same as Shift-JIS bytes.
    const std::string& DumDataFileBytes() const { return dumDataFile_; }
    void SetDumDataFileBytes(const std::string& sjis) { dumDataFile_ = sjis; }

    BookFile::Access BookBinding() const { return bookStream_.Mode(); }
    TOpenDialog* OpenDialog1() const { return openDialog_; }
    TSaveDialog* SaveDialog1() const { return saveDialog_; }
    const std::vector<FormState*>& WindowRegistry() const { return windows_; }
    FormState* MainWindow() const { return windows_.empty() ? nullptr : windows_.front(); }
    // The registered window of that class, or null.
    FormState* FindWindow(const QString& className) const;

    const std::string& Folder() const { return folder_; }
    // Set (and then kept in the settings file) when the user keeps the files beside the program
    // rather than moving them into the data folder: the question is not asked again.
    // The columns of each account's statements chosen in 明細の取り込み (import/Statement.h's
    // RememberColumns); empty, and then not written, until one is chosen.
    const std::string& ImportColumns() const { return importColumns_; }
    void SetImportColumns(const std::string& text) { importColumns_ = text; }
    int32_t StayInProgramFolder() const { return stayInProgramFolder_; }
    void SetStayInProgramFolder(int32_t stay) { stayInProgramFolder_ = stay; }
    // The files were moved here from that folder before start-up: the paths the settings name
    // in it are taken as paths here.
    void SetMovedFrom(const std::string& folder) { movedFrom_ = folder; }
    std::string SettingsFileName() const { return folder_ + "Zanflorini.dfi"; }
    std::string StateFileName() const { return folder_ + "ZanflorFm.df1"; }

    static constexpr int kWindowCount = 8;

protected:
    ~TSetupModule() override; // SetupModuleDestroy: the data file is closed, windows released

private:
    void CreateDialogs();
    void FindDialogs();
    // The settings file read into this module; throws what the read throws.
    void ReadSettingsFile(const std::string& path);
    // Settings and book read without any message; false (and nothing read) when a message would
    // have been due.
    bool ReadQuietly();
    // OpenBook without the check of the name.
    void OpenBookFile(const QString& fileName);
    // A backup opened and read read-only, said; false (unbound) when it could not be read.
    bool OpenBackupFile(const std::string& path);
    // SaveBook of an open backup: offers the save under another name.
    bool SaveBackupAs();
    // The save dialog's file, asked before an existing one is replaced; nullopt when cancelled
    // or declined (ReplaceDeclined then tells which).
    std::optional<std::string> AskSaveTarget();
    // Reads the data file open in BookStream into a fresh CurrentBook, then ReloadAllWindows.
    void ReadBoundBook();
    // Discards CurrentBook and fills a new one. The windows are told before the old book goes
    // (BookChange::Discarding: none keeps pointers into it while the read shows its warnings) and
    // once the new one is filled, also when filling fails (BookChange::Replaced): never in
    // between, so that none computes on a book that is not yet whole.
    void ReplaceBook(const std::function<void(TAccountBook&)>& fill);
    // The paths the settings read name in movedFrom_, as paths in this folder.
    void FollowMovedFiles();
    // The settings file written; the failure's text, if any.
    std::optional<QString> WriteSettings();
    // Where a file dialog starts: the folder of DumDataFile, else the program's.
    QString DialogFolder() const;
    // The window-state file parsed whole: one record per registered window, or nothing when it
    // is missing or cannot be read.
    std::vector<ObjectRecord> ReadStateFile() const;
    void CreateRegisteredWindow(const WindowClass& cls, const ObjectRecord* state);

    std::string folder_;
    std::string dumDataFile_;
    TOpenDialog* openDialog_ = nullptr;
    TSaveDialog* saveDialog_ = nullptr;
    BookFile bookStream_;
    std::vector<WindowClass> windowClasses_;
    std::vector<FormState*> windows_;
    bool replaceDeclined_ = false;
    // The data file's name before BindBookFile, until the save that follows it.
    std::string nameBeforeBind_;
    int32_t stayInProgramFolder_ = 0;
    std::string importColumns_;
    std::string movedFrom_;
    // No settings file at start-up: the new book's message says where the files go.
    bool firstStart_ = false;
    std::thread earlyRead_;
    std::atomic<bool> earlyReadDone_ = false;
    bool earlyReadKept_ = false;
};

extern TSetupModule* SetupModule;

// Recoverable stream reading errors are shown as warnings through AppDialogs(). Within a read of
// the setup module, every few warnings the user is offered to see no more of that read; how many
// were not shown is said when it ends.
void InstallReadErrorWarnings();
// Warnings shown before each offer.
constexpr int kReadWarningsPerOffer = 5;

} // namespace zf
