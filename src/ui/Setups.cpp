#include "Setups.h"

#include "entry/InvEdit.h"
#include "entry/SlpEdtFm.h"
#include "explorer/SbjExpFm.h"
#include "explorer/SbjMake.h"
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "settlement/BSPanel.h"
#include "settlement/DPPanel.h"
#include "settlement/PLPanel.h"
#include "settlement/StlForm.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Form.h"
#include "toolkit/Text.h"

#include <QCoreApplication>

namespace zf {

TSetupModule* SetupModule = nullptr;

// ---------------------------------------------------------------------------------------------
// File dialogs

const ClassInfo& TFileDialog::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c("TFileDialog", &TComponent::StaticClass());
        c.ownProps = {
            MakeProp<&TFileDialog::DefaultExt, &TFileDialog::SetDefaultExt>("DefaultExt",
                                                                            PropKind::String),
            MakeProp<&TFileDialog::FileName, &TFileDialog::SetFileName>("FileName",
                                                                        PropKind::String),
            MakeProp<&TFileDialog::Filter, &TFileDialog::SetFilter>("Filter", PropKind::String),
            MakeProp<&TFileDialog::Title, &TFileDialog::SetTitle>("Title", PropKind::String),
        };
        c.mayOwn = false;
        return c;
    }();
    return info;
}

const ClassInfo& TOpenDialog::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c("TOpenDialog", &TFileDialog::StaticClass());
        c.create = [](TComponent* owner) -> TComponent* { return new TOpenDialog(owner); };
        c.mayOwn = false;
        return c;
    }();
    return info;
}

const ClassInfo& TSaveDialog::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c("TSaveDialog", &TFileDialog::StaticClass());
        c.create = [](TComponent* owner) -> TComponent* { return new TSaveDialog(owner); };
        c.mayOwn = false;
        return c;
    }();
    return info;
}

TFileDialog::TFileDialog(TComponent* owner) : TComponent(owner) {}

void TFileDialog::SetDesignDefaults() {
    fileName_ = "Data1.dfm";
    defaultExt_ = ".dfm";
    filter_ = sj("Zanflorデータファイル|*.dfm|すべてのファイル|*.*");
}

std::optional<QString> TFileDialog::Execute() {
    FileDialogOptions o;
    o.title = FromSjis(title_);
    o.fileName = FromSjis(fileName_);
    o.defaultExt = FromSjis(defaultExt_);
    o.filter = FromSjis(filter_);
    std::optional<QString> chosen = IsSave() ? AppDialogs().SaveFile(o) : AppDialogs().OpenFile(o);
    if (chosen)
        fileName_ = ToSjis(*chosen);
    return chosen;
}

// ---------------------------------------------------------------------------------------------
// Window registry

namespace {

template <class T> WindowClass Entry(const char* cls, const char* name, T*& global) {
    return WindowClass{cls, name,
                       [&global]() -> FormState* {
                           global = new T();
                           return global;
                       },
                       [&global] { global = nullptr; }};
}

std::string WithSlash(std::string folder) {
    if (folder.empty())
        folder = ".";
    folder = ExpandFileName(folder);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Utf8Path(const QString& name) {
    return name.toStdString();
}

} // namespace

const std::vector<WindowClass>& RegisteredWindowClasses() {
    static const std::vector<WindowClass> classes = {
        Entry<TSbjExplr>("TSbjExplr", "SbjExplr", SbjExplr),
        Entry<TBSPanelFm>("TBSPanelFm", "BSPanelFm", BSPanelFm),
        Entry<TDPPanelFm>("TDPPanelFm", "DPPanelFm", DPPanelFm),
        Entry<TPLPanelFm>("TPLPanelFm", "PLPanelFm", PLPanelFm),
        Entry<TSubjectMakeDlg>("TSubjectMakeDlg", "SubjectMakeDlg", SubjectMakeDlg),
        Entry<TSettleForm>("TSettleForm", "SettleForm", SettleForm),
        Entry<TSlipEdit>("TSlipEdit", "SlipEdit", SlipEdit),
        Entry<TInvEditFm>("TInvEditFm", "InvEditFm", InvEditFm),
    };
    return classes;
}

// ---------------------------------------------------------------------------------------------
// Setup module

const ClassInfo& TSetupModule::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c("TSetupModule", &TComponent::StaticClass());
        c.ownProps = {MakeProp<&TSetupModule::DumDataFileBytes, &TSetupModule::SetDumDataFileBytes>(
            "DumDataFile", PropKind::String)};
        return c;
    }();
    return info;
}

TSetupModule::TSetupModule(const std::string& folder)
    : TComponent(nullptr), folder_(WithSlash(folder)) {
    SetName("SetupModule");
    RegisterStreamClasses({&TOpenDialog::StaticClass(), &TSaveDialog::StaticClass()});
    CreateDialogs();
}

TSetupModule::~TSetupModule() {
    CloseBookFile();
    const auto& classes = RegisteredWindowClasses();
    for (size_t i = windows_.size(); i-- > 0;) {
        if (i < classes.size())
            classes[i].clearGlobal();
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

void TSetupModule::FindDialogs() {
    openDialog_ = As<TOpenDialog>(FindComponent("OpenDialog1"));
    saveDialog_ = As<TSaveDialog>(FindComponent("SaveDialog1"));
    if (!openDialog_) {
        openDialog_ = new TOpenDialog(this);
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

TSetupModule::Binding TSetupModule::BookBinding() const {
    if (!bookStream_.IsOpen())
        return Binding::Unbound;
    if (!bookStream_.Writable())
        return Binding::ReadOnly;
    return bindExclusive_ ? Binding::Exclusive : Binding::ReadWrite;
}

FormState* TSetupModule::FindWindow(const QString& className) const {
    for (FormState* w : windows_)
        if (w->FormClassName() == className)
            return w;
    return nullptr;
}

void TSetupModule::SetUp1Create() {
    Guarded([&] {
        dumDataFile_ = Utf8ToSjis(ExpandFileName(folder_ + "Data1.dfm"));
        LoadSettings();
        OpenBook(DumDataFile());
        CreateWindows();
    });
}

void TSetupModule::LoadSettings() {
    const std::string path = SettingsFileName();
    if (FileExists(path)) {
        const std::string before = dumDataFile_;
        try {
            const std::string data = ReadWholeFile(path);
            while (ComponentCount() > 0)
                Components(ComponentCount() - 1)->Free();
            openDialog_ = nullptr;
            saveDialog_ = nullptr;
            ReadResourceStream(data, *this);
        } catch (const std::exception&) {
            // Reported once; start-up goes on with the defaults.
            const std::exception_ptr failure = std::current_exception();
            while (ComponentCount() > 0)
                Components(ComponentCount() - 1)->Free();
            dumDataFile_ = before;
            CreateDialogs();
            try {
                std::rethrow_exception(failure);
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

void TSetupModule::SaveSettings() {
    try {
        WriteFileAtomically(SettingsFileName(), WriteResourceStream(*this));
    } catch (...) {
        // Failures are swallowed without a message.
    }
}

void TSetupModule::CloseBookFile() {
    bookStream_.Close();
    bindExclusive_ = false;
}

void TSetupModule::ReadBoundBook() {
    const std::string data = bookStream_.ReadAll();
    ReplaceCurrentBook();
    ReadResourceStream(data, *CurrentBook);
    ReloadAllWindows();
}

void TSetupModule::OpenBook(const QString& fileName) {
    const std::string path = ExpandFileName(Utf8Path(fileName));
    CloseBookFile();
    if (FileExists(path)) {
        try {
            bookStream_ = SharedFile::Open(path, true, FileLock::Exclusive);
            ReadBoundBook();
        } catch (const std::exception&) {
            CloseBookFile();
            bookStream_ = SharedFile::Open(path, false, FileLock::None); // not caught here
            AppDialogs().Message(Qs("読み出し専用で開きます"));
            try {
                ReadBoundBook();
            } catch (const std::exception&) {
                AppDialogs().Error(QString::fromStdString(path) + Qs(" を開けません"));
                CloseBookFile();
                return;
            }
        }
        dumDataFile_ = Utf8ToSjis(path);
        return;
    }
    if (AppDialogs().YesNo(Qs("データファイルが既にあれば指定して下さい"))) {
        if (std::optional<QString> chosen = openDialog_->Execute()) {
            dumDataFile_ = ToSjis(*chosen);
            const std::string chosenPath = Utf8Path(*chosen);
            if (FileExists(chosenPath)) {
                bookStream_ = SharedFile::Open(chosenPath, true, FileLock::Exclusive); // not caught
                try {
                    ReadBoundBook();
                } catch (const std::exception&) {
                    AppDialogs().Error(DumDataFile() + Qs(" を開けません"));
                    CloseBookFile();
                }
                return;
            }
        }
    }
    AppDialogs().Message(Qs("データを新規作成します"));
    NewBook();
}

void TSetupModule::NewBook() {
    CloseBookFile();
    NewDefaultBook();
    ReloadAllWindows();
}

void TSetupModule::BindBookFile(const QString& fileName) {
    const std::string path = ExpandFileName(Utf8Path(fileName));
    CloseBookFile();
    // The file is created when missing but not cut: its old content stays until a save
    // replaces it whole.
    bookStream_ = SharedFile::OpenOrCreate(path, FileLock::Exclusive);
    bindExclusive_ = true;
    dumDataFile_ = Utf8ToSjis(path);
}

bool TSetupModule::SaveBook() {
    if (bookStream_.IsOpen()) {
        bookStream_.Replace(WriteResourceStream(*CurrentBook));
        return true;
    }
    std::optional<QString> chosen = saveDialog_->Execute();
    if (!chosen)
        return false;
    const std::string path = ExpandFileName(Utf8Path(*chosen));
    dumDataFile_ = Utf8ToSjis(path);
    const std::string data = WriteResourceStream(*CurrentBook);
    if (FileExists(path)) {
        // Refused while another copy of the program holds the file.
        SharedFile target = SharedFile::Open(path, true, FileLock::Exclusive);
        target.Replace(data);
    } else {
        WriteFileAtomically(path, data);
    }
    return true;
}

void TSetupModule::ReloadAllWindows() {
    for (FormState* w : windows_)
        CallReloadData(w->Widget());
}

std::vector<ObjectRecord> TSetupModule::ReadStateFile() const {
    const std::string path = StateFileName();
    if (!FileExists(path))
        return {};
    try {
        const std::string data = SharedFile::Open(path, false, FileLock::Shared).ReadAll();
        ValueReader r(data);
        std::vector<ObjectRecord> records;
        for (const WindowClass& cls : RegisteredWindowClasses()) {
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
    windows_.push_back(w);
    if (state)
        Guarded([&] { w->LoadState(*state); });
}

void TSetupModule::CreateWindows() {
    const std::vector<ObjectRecord> states = ReadStateFile();
    const auto& classes = RegisteredWindowClasses();
    for (size_t i = 0; i < classes.size(); ++i)
        CreateRegisteredWindow(classes[i], states.empty() ? nullptr : &states[i]);
}

void TSetupModule::SaveWindowStates() {
    for (const char* name : {"TBSPanelFm", "TDPPanelFm", "TPLPanelFm"})
        if (auto* panel = dynamic_cast<TStatementPanelFm*>(FindWindow(name)))
            panel->TakeBackPanel();
    for (const char* name : {"TSlipEdit", "TInvEditFm"})
        if (FormState* w = FindWindow(name))
            w->Widget()->hide();
    ValueWriter w;
    for (FormState* window : windows_)
        window->WriteStateStream(w);
    WriteFileAtomically(StateFileName(), w.Bytes());
}

void TSetupModule::OrderlyEnd() {
    if (FormState* main = MainWindow())
        main->PrepareOrderlyEnd();
    SaveSettings();
    SaveWindowStates();
    QCoreApplication::quit();
}

void InstallReadErrorWarnings() {
    SetReadErrorPresenter(
        [](const std::string& message) { AppDialogs().Warning(FromSjis(message)); });
}

} // namespace zf
