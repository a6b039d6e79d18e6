// libFuzzer target: any bytes read as a data file (and as a bare stream) into a fresh book must
// load or fail with EReadError, never crash, hang or run out of memory; a book that loads must
// answer its balances and write and read again.
#include "model/AcntCls.h"
#include "platform/Errors.h"
#include "storage/BookStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zf::InitModel();
    zf::SetReadErrorPresenter([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool resource = size > 0 && data[0] == 0xFF;
    // Half the inputs are read as a file is: told that the bytes behind the reader may go.
    const zf::ReadProgress progress = size % 2 ? zf::ReadProgress([](size_t) {}) : nullptr;
    try {
        zf::TAccountBook* book = zf::ReplaceCurrentBook();
        if (resource)
            zf::ReadResourceStream(bytes, *book, progress);
        else
            zf::ReadComponentStream(bytes, *book, progress);
        // The figures of whatever loaded must come out or fail cleanly too.
        if (zf::TAcntLedger* ledger = zf::Ledger(book)) {
            ledger->Balance();
            ledger->MonthEndBalance(6);
            ledger->ChangeBetween(0, 1e6);
        }
        if (zf::TAcntIncome* income = zf::IncomeSubject(book))
            income->Balance();
        std::string again = zf::WriteComponentStream(*book);
        zf::ReadComponentStream(again, *zf::ReplaceCurrentBook());
    } catch (const zf::Exception&) {
    }
    return 0;
}
