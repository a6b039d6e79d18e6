// libFuzzer target: the window-state file, component streams back to back, parsed into records as
// the setup module does before it hands each to its window. Any bytes parse or fail with
// EReadError; what parses writes out and parses again to the same bytes.
#include "platform/Errors.h"
#include "storage/ValueStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// As many streams as the registered windows, and a few more than the program has.
constexpr int kMaxStreams = 16;

std::vector<zf::ObjectRecord> ReadStreams(std::string_view data) {
    zf::ValueReader r(data);
    std::vector<zf::ObjectRecord> records;
    while (!r.AtEnd() && int(records.size()) < kMaxStreams) {
        r.ReadSignature();
        records.push_back(zf::ReadRecord(r));
    }
    return records;
}

std::string WriteStreams(const std::vector<zf::ObjectRecord>& records) {
    zf::ValueWriter w;
    for (const zf::ObjectRecord& rec : records) {
        w.WriteSignature();
        zf::WriteRecord(w, rec);
    }
    return w.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<zf::ObjectRecord> records;
    try {
        records = ReadStreams(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const zf::Exception&) {
        return 0;
    }
    std::string once = WriteStreams(records);
    std::string twice;
    try {
        twice = WriteStreams(ReadStreams(once));
    } catch (const zf::Exception&) {
        __builtin_trap(); // what was written must read back
    }
    if (twice != once)
        __builtin_trap();
    return 0;
}
