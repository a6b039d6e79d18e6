#include "Setups.h"

#include "BookBinding.h"
#include "WarmUp.h"
#include "model/AcntCls.h"
#include "model/CorrectionRecord.h"
#include "model/DefaultBook.h"
#include "platform/DateTime.h"
#include "platform/Sjis.h"
#include "storage/BookBackup.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Form.h"
#include "toolkit/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>

namespace zf {

TSetupModule* SetupModule = nullptr;

// ---------------------------------------------------------------------------------------------
// File dialogs

std::optional<QString> Execute(TFileDialog& dialog, const QString& folder) {
    FileDialogOptions o;
    o.title = FromSjis(dialog.Title());
    o.fileName = FromSjis(dialog.FileName());
    // A bare name is put into the folder: "A.dfm" with "/books" gives "/books/A.dfm". A name that
    // has a '/' already keeps its own folder.
    if (!folder.isEmpty() && !o.fileName.contains('/'))
        o.fileName = folder + (folder.endsWith('/') ? "" : "/") + o.fileName;
    o.defaultExt = FromSjis(dialog.DefaultExt());
    o.filter = FromSjis(dialog.Filter());
    std::optional<QString> chosen =
        dialog.IsSave() ? AppDialogs().SaveFile(o) : AppDialogs().OpenFile(o);
    if (chosen)
        dialog.SetFileName(ToSjis(*chosen));
    return chosen;
}

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty())
        folder.push_back('.'); // not = "."; GCC 12 then warns falsely of an overlapping copy
    folder = ExpandFileName(folder);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Utf8Path(const QString& name) {
    return name.toStdString();
}

// A path goes into the caption, the settings file and the messages as Shift-JIS; one that does
// not survive the conversion would be another path at the next start.
void RefuseOutsideSjis(const QString& name) {
    // Converted there and back: a character that Shift-JIS lacks comes back as '?', the two names
    // differ and the name is refused.
    const std::string sjis = ToSjis(name);
    if (FromSjis(sjis) != name)
        throw EFileError(sjis + sj(" は使えません（?の文字はシフトJISで表せません）"));
}

// Warnings of the read in progress; outside a read of the setup module each one is shown.
struct ReadWarnings {
    bool inRead = false;
    // The user took the offer to stop the warnings: later messages are counted in notShown until
    // the scope ends.
    bool silent = false;
    int shown = 0;
    int notShown = 0;
};
ReadWarnings& CurrentReadWarnings() {
    static ReadWarnings w;
    return w;
}

// While the early read runs, warnings are only noted: that read is then done again with them
// shown.
struct QuietReads {
    bool on = false;
    bool warned = false;
};
QuietReads& CurrentQuietReads() {
    static QuietReads q;
    return q;
}

// Gives one read its own counters and puts the outer ones back at the end, so that a choice to
// silence warnings does not reach the next read.
class ReadWarningScope {
public:
    ReadWarningScope() : outer_(CurrentReadWarnings()) {
        CurrentReadWarnings() = ReadWarnings{true, false, 0, 0};
    }
    ~ReadWarningScope() {
        // Taken before the outer state replaces it. The message is Guarded because this destructor
        // may run while a failed read unwinds, and an exception leaving it then would end the
        // program.
        const int notShown = CurrentReadWarnings().notShown;
        CurrentReadWarnings() = outer_;
        if (notShown > 0)
            Guarded([&] {
                AppDialogs().Message(Qs("表示しなかった警告が") + QString::number(notShown) +
                                     Qs("件あります"));
            });
    }
    ReadWarningScope(const ReadWarningScope&) = delete;
    ReadWarningScope& operator=(const ReadWarningScope&) = delete;

private:
    ReadWarnings outer_;
};

// The save went on without a backup of the replaced file, or without a checksum file: said
// once it is done.
void WarnOfBackup(const BookFile::SaveReport& report) {
    for (const std::string* warning : {&report.backupFailure, &report.checksumFailure})
        if (!warning->empty())
            AppDialogs().Warning(FromSjis(*warning));
}

QString ErrorText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Exception& ex) {
        return FromSjis(ex.Message());
    } catch (const std::exception& ex) {
        return QString::fromLocal8Bit(ex.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Setup module

const ClassInfo& TSetupModule::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c("TSetupModule", &TComponent::StaticClass());
        PropInfo stay =
            MakeProp<&TSetupModule::StayInProgramFolder, &TSetupModule::SetStayInProgramFolder>(
                "StayInProgramFolder", PropKind::Integer);
        stay.skipWhenZero =
            true; // settings of a folder the user was never asked about keep their bytes
        c.ownProps = {MakeProp<&TSetupModule::DumDataFileBytes, &TSetupModule::SetDumDataFileBytes>(
                          "DumDataFile", PropKind::String),
                      stay,
                      MakeProp<&TSetupModule::ImportColumns, &TSetupModule::SetImportColumns>(
                          "ImportColumns", PropKind::String)};
        return c;
    }();
    return info;
}

TSetupModule::TSetupModule(const std::string& folder, std::vector<WindowClass> windows)
    : TComponent(nullptr), folder_(WithSlash(folder)), windowClasses_(std::move(windows)) {
    SetName("SetupModule");
    RegisterSettingsClasses();
    CreateDialogs();
    TBookBinding::Instance(); // made on this thread, not by the early read's
}

TSetupModule::~TSetupModule() {
    // The thread works on this object's members, and destroying a std::thread that is still
    // joinable ends the program.
    if (earlyRead_.joinable())
        earlyRead_.join();
    CloseBookFile();
    // Windows go in reverse order of creation. CreateWindows fills windows_ in the order of
    // windowClasses_, so one index serves both; the global is cleared before its window is
    // deleted.
    for (size_t i = windows_.size(); i-- > 0;) {
        if (i < windowClasses_.size() && windowClasses_[i].clearGlobal)
            windowClasses_[i].clearGlobal();
        delete windows_[i]->Widget();
    }
    windows_.clear();
    if (SetupModule == this)
        SetupModule = nullptr;
}

void TSetupModule::CreateDialogs() {
    openDialog_ = new TOpenDialog(this);
    openDialog_->SetName("OpenDialog1");
    openDialog_->SetDesignDefaults();
    saveDialog_ = new TSaveDialog(this);
    saveDialog_->SetName("SaveDialog1");
    saveDialog_->SetDesignDefaults();
}

// Picks up the dialogs that the settings file brought and makes up for one that is missing or of
// another class, so both pointers are set afterwards.
void TSetupModule::FindDialogs() {
    openDialog_ = As<TOpenDialog>(FindComponent("OpenDialog1"));
    saveDialog_ = As<TSaveDialog>(FindComponent("SaveDialog1"));
    if (!openDialog_) {
        openDialog_ = new TOpenDialog(this);
        // If a component of another class holds the name, the new dialog goes without one, to
        // avoid two components with the same name.
        openDialog_->SetName(FindComponent("OpenDialog1") ? "" : "OpenDialog1");
        openDialog_->SetDesignDefaults();
    }
    if (!saveDialog_) {
        saveDialog_ = new TSaveDialog(this);
        saveDialog_->SetName(FindComponent("SaveDialog1") ? "" : "SaveDialog1");
        saveDialog_->SetDesignDefaults();
    }
}

QString TSetupModule::DumDataFile() const {
    return FromSjis(dumDataFile_);
}

// "/books/A.dfm" gives "/books" as long as that folder exists. A name without a folder, a file
// directly under "/" or a folder that is gone falls back to folder_.
QString TSetupModule::DialogFolder() const {
    const std::string last = SjisToUtf8(dumDataFile_);
    const size_t slash = last.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = last.substr(0, slash);
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec))
            return QString::fromStdString(folder);
    }
    return QString::fromStdString(folder_);
}

QString TSetupModule::BesideBook(const QString& tail, const QString& otherwise) const {
    if (!bookStream_.Bound())
        return QDir(DialogFolder()).filePath(otherwise);
    const QFileInfo book(QString::fromStdString(bookStream_.Path()));
    return book.absolutePath() + '/' + book.completeBaseName() + tail;
}

FormState* TSetupModule::FindWindow(const QString& className) const {
    for (FormState* w : windows_)
        if (w->FormClassName() == className)
            return w;
    return nullptr;
}

void TSetupModule::SetUp1Create() {
    // The wait is spent on warming up window parts until the done flag is set; join() then makes
    // what the thread wrote visible here.
    if (earlyRead_.joinable()) {
        WarmUpWindowParts([this] { return earlyReadDone_.load(); });
        earlyRead_.join();
    }
    // What saves of these files killed in an earlier run left beside them; the book's own are
    // removed when it is opened.
    RemoveStaleTemporaries(SettingsFileName());
    RemoveStaleTemporaries(StateFileName());
    Guarded([&] {
        if (!earlyReadKept_) {
            // The default name comes first: it stands when there are no settings or they cannot be
            // read.
            dumDataFile_ = Utf8ToSjis(ExpandFileName(folder_ + "Data1.dfm"));
            firstStart_ = !FileExists(SettingsFileName());
            LoadSettings();
            // Has to come after the load and before the open: the loaded paths may still name the
            // folder the files were moved from.
            FollowMovedFiles();
            // The name comes from the settings file, already Shift-JIS: bytes that are not (a
            // file from elsewhere) name no file here, and the open asks for one.
            OpenBookFile(DumDataFile());
        }
        earlyReadKept_ = false;
        CreateWindows();
    });
}

void TSetupModule::BeginEarlyRead() {
    earlyReadKept_ = false;
    earlyReadDone_ = false;
    earlyRead_ = std::thread([this] {
        earlyReadKept_ = ReadQuietly();
        earlyReadDone_ = true;
    });
}

bool TSetupModule::ReadQuietly() {
    QuietReads& quiet = CurrentQuietReads();
    quiet = {true, false};
    const bool hadBook = CurrentBook != nullptr;
    bool kept = false;
    try {
        dumDataFile_ = Utf8ToSjis(ExpandFileName(folder_ + "Data1.dfm"));
        const std::string settings = SettingsFileName();
        if (FileExists(settings)) {
            ReadSettingsFile(settings);
            FindDialogs();
        }
        SetName("SetupModule");
        const std::string path = ExpandFileName(Utf8Path(DumDataFile()));
        // A backup opens with a word of its own: by the ordinary start.
        if (!quiet.warned && FileExists(path) && !IsBackupPath(path)) {
            bookStream_.OpenReadWrite(path);
            ReadBoundBook();
            dumDataFile_ = Utf8ToSjis(path);
            kept = !quiet.warned;
        }
    } catch (...) {
        // done again with its messages
    }
    quiet = {};
    if (!kept) {
        // Back to the state of construction, for the ordinary start.
        CloseBookFile();
        while (ComponentCount() > 0)
            Components(ComponentCount() - 1)->Free();
        CreateDialogs();
        SetName("SetupModule");
        if (!hadBook && CurrentBook) {
            TAccountBook* partial = CurrentBook;
            CurrentBook = nullptr;
            partial->Delete();
        }
    }
    return kept;
}

// Replaces the module's components by those in the file. The bytes are read before anything is
// freed, so an unreadable file changes nothing. The dialog pointers are left null; the caller must
// run FindDialogs, or CreateDialogs after a failure.
void TSetupModule::ReadSettingsFile(const std::string& path) {
    const std::string data = ReadWholeFile(path);
    while (ComponentCount() > 0)
        Components(ComponentCount() - 1)->Free();
    openDialog_ = nullptr;
    saveDialog_ = nullptr;
    ReadWarningScope warnings;
    ReadResourceStream(data, *this);
}

void TSetupModule::FollowMovedFiles() {
    if (movedFrom_.empty())
        return;
    const std::string from = Utf8ToSjis(movedFrom_);
    const std::string to = Utf8ToSjis(folder_);
    auto follow = [&](std::string path) {
        // With from "/p/" and to "/d/", "/p/A.dfm" becomes "/d/A.dfm" while "/p/sub/A.dfm" stays
        // as it is. The byte search for '/' cannot hit half of a character: second bytes in
        // Shift-JIS start at 0x40, above '/'.
        if (path.starts_with(from) && path.find('/', from.size()) == std::string::npos)
            path = to + path.substr(from.size());
        return path;
    };
    dumDataFile_ = follow(dumDataFile_);
    for (TFileDialog* d :
         {static_cast<TFileDialog*>(openDialog_), static_cast<TFileDialog*>(saveDialog_)})
        if (d)
            d->SetFileName(follow(d->FileName()));
    movedFrom_.clear();
}

void TSetupModule::LoadSettings() {
    const std::string path = SettingsFileName();
    if (FileExists(path)) {
        // The read may fail after it has already set the name; the default is then put back.
        const std::string before = dumDataFile_;
        try {
            ReadSettingsFile(path);
        } catch (const std::exception&) {
            // Reported once; start-up goes on with the defaults.
            const std::exception_ptr failure = std::current_exception();
            while (ComponentCount() > 0)
                Components(ComponentCount() - 1)->Free();
            dumDataFile_ = before;
            CreateDialogs();
            try {
                std::rethrow_exception(failure);
            } catch (const EStreamDamaged& e) {
                AppDialogs().Error(FromSjis(e.InFile(path).Message()));
            } catch (const Exception& e) {
                AppDialogs().Error(QString::fromStdString(path) + ": " + FromSjis(e.Message()));
            } catch (...) {
                ShowException(failure);
            }
        }
        FindDialogs();
    }
    SetName("SetupModule");
}

// Returns the failure as text instead of showing it, so that OrderlyEnd can gather it with others.
// The stream is complete before the file is touched.
std::optional<QString> TSetupModule::WriteSettings() {
    try {
        WriteFileAtomically(SettingsFileName(), WriteResourceStream(*this));
        return std::nullopt;
    } catch (...) {
        return ErrorText(std::current_exception());
    }
}

void TSetupModule::SaveSettings() {
    if (std::optional<QString> failure = WriteSettings())
        AppDialogs().Error(*failure);
}

void TSetupModule::CloseBookFile() {
    bookStream_.Release();
}

// Discarding goes out while the old book still exists, so that views can drop their pointers into
// it. Replaced follows on both paths: after an exception the windows show as much as fill got
// done, and the exception goes on to the caller.
void TSetupModule::ReplaceBook(const std::function<void(TAccountBook&)>& fill) {
    AnnounceBookChange(BookChange::Discarding);
    try {
        ReplaceCurrentBook();
        fill(*CurrentBook);
    } catch (...) {
        ReloadAllWindows();
        throw;
    }
    ReloadAllWindows();
}

void TSetupModule::ReadBoundBook() {
    BookFile::View view = bookStream_.ReadInPlace();
    ReplaceBook([&](TAccountBook& book) {
        ReadWarningScope warnings;
        view.ReadInto(book);
    });
    const RecordReading record = ReadRecord(CurrentBook);
    if (view.Checksum() != ChecksumReader::Outcome::Mismatch && record.Sound())
        return;
    // Changed or damaged since its last save: read only unless the user goes on knowingly.
    if (CurrentQuietReads().on) {
        CurrentQuietReads().warned = true;
        return;
    }
    QString text;
    if (view.Checksum() == ChecksumReader::Outcome::Mismatch)
        text = FromSjis(ChecksumMismatchMessage(bookStream_.Path()));
    if (!record.Sound())
        text +=
            (text.isEmpty() ? QString() : QString('\n')) + FromSjis(RecordMismatchMessage(record));
    if (bookStream_.Mode() == BookFile::Access::ReadOnly) {
        AppDialogs().Warning(text);
        return;
    }
    if (!AppDialogs().YesNo(text + '\n' +
                                Qs("読み出し専用で開きます．このまま変更できるように開きますか？"),
                            DialogResult::No))
        bookStream_.KeepReadOnly();
}

void TSetupModule::OpenBook(const QString& fileName) {
    RefuseOutsideSjis(fileName);
    OpenBookFile(fileName);
}

bool TSetupModule::OpenBackupFile(const std::string& path) {
    try {
        bookStream_.OpenShared(path);
    } catch (const EFileInUse&) {
        bookStream_.OpenReadOnly(path); // not caught here
    }
    try {
        ReadBoundBook();
    } catch (const std::exception&) {
        AppDialogs().Error(QString::fromStdString(path) + Qs(" を開けません") + '\n' +
                           ErrorText(std::current_exception()));
        CloseBookFile();
        bookStream_.Forget();
        return false;
    }
    AppDialogs().Message(QString::fromStdString(path) +
                         Qs(" はバックアップです．読み出し専用で開きます") + '\n' +
                         Qs("変更を残すには「名前を付けて保存」で別の名前を付けて下さい"));
    return true;
}

void TSetupModule::OpenBookFile(const QString& fileName) {
    const std::string path = ExpandFileName(Utf8Path(fileName));
    CloseBookFile();
    // A backup is never the file worked in: a save into it would leave the work where the next
    // pruning removes it.
    if (FileExists(path) && IsBackupPath(path)) {
        if (OpenBackupFile(path))
            dumDataFile_ = Utf8ToSjis(path);
        return;
    }
    if (FileExists(path)) {
        try {
            bookStream_.OpenReadWrite(path);
            ReadBoundBook();
        } catch (const std::exception&) {
            CloseBookFile();
            bookStream_.OpenReadOnly(path); // not caught here
            AppDialogs().Message(Qs("読み出し専用で開きます"));
            try {
                ReadBoundBook();
            } catch (const std::exception&) {
                // What is wrong with the file (a damaged one names the place) on a line of its own.
                AppDialogs().Error(QString::fromStdString(path) + Qs(" を開けません") + '\n' +
                                   ErrorText(std::current_exception()));
                CloseBookFile();
                bookStream_.Forget();
                return;
            }
        }
        dumDataFile_ = Utf8ToSjis(path);
        return;
    }
    if (AppDialogs().YesNo(Qs("データファイルが既にあれば指定して下さい"))) {
        if (std::optional<QString> chosen = Execute(*openDialog_, DialogFolder())) {
            RefuseOutsideSjis(*chosen);
            dumDataFile_ = ToSjis(*chosen);
            const std::string chosenPath = Utf8Path(*chosen);
            if (FileExists(chosenPath) && IsBackupPath(ExpandFileName(chosenPath))) {
                OpenBackupFile(ExpandFileName(chosenPath));
                return;
            }
            if (FileExists(chosenPath)) {
                bookStream_.OpenReadWrite(chosenPath); // not caught here
                try {
                    ReadBoundBook();
                } catch (const std::exception&) {
                    AppDialogs().Error(DumDataFile() + Qs(" を開けません") + '\n' +
                                       ErrorText(std::current_exception()));
                    CloseBookFile();
                    bookStream_.Forget();
                }
                return;
            }
        }
    }
    QString text = Qs("データを新規作成します");
    if (firstStart_)
        text += '\n' + Qs("帳簿と設定のファイルは次のフォルダに置かれます: ") +
                QString::fromStdString(folder_);
    firstStart_ = false;
    AppDialogs().Message(text);
    // There must be a book: a cancelled question leaves the default one of this year.
    if (!AskNewBook())
        NewBook();
}

void TSetupModule::NewBook() {
    CloseBookFile();
    ReplaceBook([](TAccountBook& book) { BuildDefaultBook(&book, NewBookYear()); });
}

bool TSetupModule::AskNewBook() {
    NewBookQuestion q;
    q.years = OfferedBookYears(Today());
    q.refusal = [](int year) { return FromSjis(RefusedBookYear(year)); };
    const std::optional<NewBookAnswer> a = AppDialogs().AskNewBook(q);
    if (!a)
        return false;
    const ChartKind chart = a->freelance ? ChartKind::Freelance : ChartKind::Standard;
    CloseBookFile();
    ReplaceBook([&](TAccountBook& book) { BuildDefaultBook(&book, a->year, chart); });
    return true;
}

void TSetupModule::BindBookFile(const QString& fileName) {
    RefuseOutsideSjis(fileName);
    const std::string path = ExpandFileName(Utf8Path(fileName));
    if (IsBackupPath(FollowLinks(path)))
        throw EFileError(Utf8ToSjis(path) +
                         sj(" はバックアップの名前です．別の名前を指定して下さい"));
    CloseBookFile();
    // The file is created when missing but not cut: its old content stays until a save
    // replaces it whole.
    bookStream_.Bind(path);
    if (nameBeforeBind_.empty())
        nameBeforeBind_ = dumDataFile_;
    dumDataFile_ = Utf8ToSjis(path);
}

bool TSetupModule::SaveBackupAs() {
    if (!AppDialogs().YesNo(
            QString::fromStdString(bookStream_.Path()) +
            Qs(" はバックアップのため上書き保存できません．名前を付けて保存しますか？"))) {
        replaceDeclined_ = true;
        return false;
    }
    const std::optional<std::string> path = AskSaveTarget();
    if (!path)
        return false;
    BindBookFile(QString::fromStdString(*path));
    return SaveBook();
}

std::optional<std::string> TSetupModule::AskSaveTarget() {
    std::optional<QString> chosen = Execute(*saveDialog_, DialogFolder());
    if (!chosen)
        return std::nullopt;
    RefuseOutsideSjis(*chosen);
    std::string path = ExpandFileName(Utf8Path(*chosen));
    // The dialog itself asks nothing; a book without a file never replaces one unasked (it may
    // be what was read of that very file before its read failed).
    if (FileExists(path) &&
        !AppDialogs().OkCancel(*chosen + Qs(" は既に存在します．上書きしますか？"),
                               DialogResult::Cancel)) {
        replaceDeclined_ = true;
        return std::nullopt;
    }
    return path;
}

bool TSetupModule::SaveBook() {
    replaceDeclined_ = false;
    if (bookStream_.Mode() == BookFile::Access::ReadOnly &&
        IsBackupPath(FollowLinks(bookStream_.Path())))
        return SaveBackupAs();
    if (bookStream_.Bound()) {
        // A read-only binding refuses the save below, whatever the answer would be.
        if (bookStream_.Mode() != BookFile::Access::ReadOnly && bookStream_.ChangedOnDisk() &&
            !AppDialogs().OkCancel(QString::fromStdString(bookStream_.Path()) +
                                       Qs(" は読み込んだ後に変更されています．上書きしますか？"),
                                   DialogResult::Cancel)) {
            replaceDeclined_ = true;
            return false;
        }
        try {
            WarnOfBackup(bookStream_.Save(WriteResourceStream(*CurrentBook)));
        } catch (...) {
            // The first save after a save as failed: the file made for it is gone, and the name
            // is the one before.
            if (!bookStream_.Bound() && !nameBeforeBind_.empty())
                dumDataFile_ = nameBeforeBind_;
            nameBeforeBind_.clear();
            throw;
        }
        nameBeforeBind_.clear();
        return true;
    }
    const std::optional<std::string> path = AskSaveTarget();
    if (!path)
        return false;
    dumDataFile_ = Utf8ToSjis(*path);
    WarnOfBackup(BookFile::SaveTo(*path, WriteResourceStream(*CurrentBook)));
    return true;
}

bool TSetupModule::BookSavedAsIs() const {
    if (!bookStream_.Bound() || !CurrentBook)
        return false;
    // The bytes, not a record of changes: whatever changed the book, a save would write it.
    try {
        return ReadWholeFile(bookStream_.Path()) == WriteResourceStream(*CurrentBook);
    } catch (const std::exception&) {
        return false;
    }
}

void TSetupModule::ReloadAllWindows() {
    AnnounceBookChange(BookChange::Replaced);
}

// All or nothing: the result is empty or has one record for each window class in the same order,
// which lets CreateWindows index it directly.
std::vector<ObjectRecord> TSetupModule::ReadStateFile() const {
    const std::string path = StateFileName();
    if (!FileExists(path))
        return {};
    try {
        const std::string data = SharedFile::Open(path, false, FileLock::Shared).ReadAll();
        ValueReader r(data);
        std::vector<ObjectRecord> records;
        for (const WindowClass& cls : windowClasses_) {
            r.ReadSignature();
            ObjectRecord rec = ReadRecord(r);
            if (rec.className != cls.className || rec.name != cls.objectName)
                return {}; // from another set of windows
            records.push_back(std::move(rec));
        }
        if (!r.AtEnd())
            return {};
        return records;
    } catch (const std::exception&) {
        return {}; // ignored: every window comes from its design
    }
}

void TSetupModule::CreateRegisteredWindow(const WindowClass& cls, const ObjectRecord* state) {
    FormState* w = cls.create();
    // Listed before the state is loaded, so the destructor finds the window even if the load
    // fails.
    windows_.push_back(w);
    if (state)
        Guarded([&] { w->LoadState(*state); });
}

void TSetupModule::CreateWindows() {
    const std::vector<ObjectRecord> states = ReadStateFile();
    for (size_t i = 0; i < windowClasses_.size(); ++i)
        CreateRegisteredWindow(windowClasses_[i], states.empty() ? nullptr : &states[i]);
}

void TSetupModule::SaveWindowStates() {
    // Every window first, so that none is written while another still shows its parts.
    for (FormState* window : windows_)
        window->PrepareStateWrite();
    // Collected in memory in the order ReadStateFile expects and written in one go; an exception
    // while collecting leaves the old file in place.
    ValueWriter w;
    for (FormState* window : windows_)
        window->WriteStateStream(w);
    WriteFileAtomically(StateFileName(), w.Bytes());
}

void TSetupModule::OrderlyEnd() {
    // The book is the user's work; these files are not. Their failures are told, the end goes on.
    QStringList failures;
    if (FormState* main = MainWindow())
        main->PrepareOrderlyEnd();
    if (std::optional<QString> failure = WriteSettings())
        failures << *failure;
    try {
        SaveWindowStates();
    } catch (...) {
        failures << ErrorText(std::current_exception());
    }
    if (!failures.isEmpty())
        AppDialogs().Error(failures.join('\n') + '\n' + Qs("このまま終了します"));
    QCoreApplication::quit();
}

// Sends a read error to one of three places: the quiet flag during the early read, the hidden
// count once the user has silenced them, otherwise a dialog.
void InstallReadErrorWarnings() {
    SetReadErrorPresenter([](const std::string& message) {
        if (CurrentQuietReads().on) {
            CurrentQuietReads().warned = true;
            return;
        }
        ReadWarnings& w = CurrentReadWarnings();
        if (w.silent) {
            ++w.notShown;
            return;
        }
        AppDialogs().Warning(FromSjis(message));
        // The offer comes at each multiple of kReadWarningsPerOffer within a read: were that 10,
        // after the 10th and the 20th warning. Warnings outside a read are not counted.
        if (w.inRead && ++w.shown % kReadWarningsPerOffer == 0 &&
            AppDialogs().YesNo(
                Qs("警告が続いています．このファイルの残りの警告を表示しないようにしますか？")))
            w.silent = true;
    });
}

} // namespace zf
