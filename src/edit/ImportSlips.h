#pragma once
// Slips from a statement's rows stored as one change, and the last such change taken back.
// Texts are Shift-JIS.

#include "model/AcntCls.h"

#include <string>
#include <vector>

namespace zf {

// One two-note slip: `debit` and `credit` take `amount` (positive).
struct ImportedSlip {
    TDateTime date = 0;
    std::string summary;
    TAcntSubject* debit = nullptr;
    TAcntSubject* credit = nullptr;
    Currency amount;
    std::string partner; // the 取引先; empty: none
};

// Stores every slip, numbered in order, each carrying the book's next import number, and keeps
// what they are now so that UndoLastImport can tell a slip changed since. All or nothing: a date
// outside the book's period, an amount that is not positive, a missing subject or a figure that
// would leave the money range throws before anything is stored. Answers the import number (0
// and nothing stored for no slips).
int32_t StoreImportedSlips(TAccountBook* book, const std::vector<ImportedSlip>& slips);

struct LastImportState {
    int32_t importNo = 0;          // 0: nothing to take back
    std::vector<TSlip*> unchanged; // as stored
    std::vector<TSlip*> changed;   // edited since: kept by UndoLastImport
};
LastImportState InspectLastImport(const TAccountBook* book);

// Deletes the last import's unchanged slips; the changed ones stay (their numbers are in the
// answer). The import cannot be taken back again afterwards; its number is never reused.
struct UndoneImport {
    int32_t importNo = 0;
    int removed = 0;
    std::vector<int32_t> keptSlipNos;
};
UndoneImport UndoLastImport(TAccountBook* book);

} // namespace zf
