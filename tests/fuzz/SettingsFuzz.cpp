// libFuzzer target: the settings file read into a setup module, its two file dialogs as children.
// The setup module and its dialogs are windows-side classes; these stand-ins have the same class
// names and property tables, so the component stream reader takes the same paths. Any bytes load
// or fail with EReadError; what loads writes out and reads again to the same bytes.
#include "model/DataCmpo.h"
#include "platform/Errors.h"
#include "storage/BookStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace zf;

class TFileDialog : public TComponent {
    ZF_CLASS(TFileDialog)
public:
    using TComponent::TComponent;
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& s) { defaultExt_ = s; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& s) { fileName_ = s; }
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& s) { filter_ = s; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& s) { title_ = s; }

private:
    std::string defaultExt_, fileName_, filter_, title_;
};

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

#define ZF_DIALOG_CLASS(T)                                                                         \
    class T : public TFileDialog {                                                                 \
        ZF_CLASS(T)                                                                                \
    public:                                                                                        \
        using TFileDialog::TFileDialog;                                                            \
    };                                                                                             \
    const ClassInfo& T::StaticClass() {                                                            \
        static const ClassInfo info = [] {                                                         \
            ClassInfo c(#T, &TFileDialog::StaticClass());                                          \
            c.create = [](TComponent* owner) -> TComponent* { return new T(owner); };              \
            c.mayOwn = false;                                                                      \
            return c;                                                                              \
        }();                                                                                       \
        return info;                                                                               \
    }
ZF_DIALOG_CLASS(TOpenDialog)
ZF_DIALOG_CLASS(TSaveDialog)

class TSetupModule : public TComponent {
    ZF_CLASS(TSetupModule)
public:
    TSetupModule() : TComponent(nullptr) { SetName("SetupModule"); }
    const std::string& DumDataFile() const { return dumDataFile_; }
    void SetDumDataFile(const std::string& s) { dumDataFile_ = s; }

private:
    std::string dumDataFile_;
};

const ClassInfo& TSetupModule::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c("TSetupModule", &TComponent::StaticClass());
        c.ownProps = {MakeProp<&TSetupModule::DumDataFile, &TSetupModule::SetDumDataFile>(
            "DumDataFile", PropKind::String)};
        return c;
    }();
    return info;
}

// Reads the bytes into a fresh setup module and writes it out again.
std::string ReadAndWrite(std::string_view bytes) {
    ComponentPtr<TSetupModule> module(new TSetupModule);
    if (!bytes.empty() && uint8_t(bytes[0]) == 0xFF)
        ReadResourceStream(bytes, *module);
    else
        ReadComponentStream(bytes, *module);
    return WriteResourceStream(*module);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitFramework();
    RegisterStreamClasses({&TOpenDialog::StaticClass(), &TSaveDialog::StaticClass()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string once;
    try {
        once = ReadAndWrite(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        return 0;
    }
    std::string twice;
    try {
        twice = ReadAndWrite(once);
    } catch (const Exception&) {
        __builtin_trap(); // what was written must read back
    }
    if (twice != once)
        __builtin_trap();
    return 0;
}
