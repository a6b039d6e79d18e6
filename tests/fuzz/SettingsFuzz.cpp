// libFuzzer target: the settings file read into a setup module, its two file dialogs as children.
// Any bytes load or fail with EReadError; what loads writes out and reads again to the same bytes.
#include "model/DataCmpo.h"
#include "platform/Errors.h"
#include "storage/BookStream.h"
#include "storage/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace zf;

// The setup module itself is a windows-side class (it binds books and makes the windows); this
// stand-in has its class name and property table, so the reader takes the same paths.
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
    RegisterSettingsClasses();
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
