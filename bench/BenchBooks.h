#pragma once
// The books the benchmarks read: the default chart with n balanced slips of two to four notes,
// each note on a leaf subject picked by a fixed pseudo-random sequence.
#include "model/AcntCls.h"

#include <cstdint>
#include <vector>

namespace zf::bench {

inline void Leaves(TAcntSubject* s, std::vector<TAcntSubject*>& out) {
    const auto& children = s->Children();
    if (children.empty() && !As<TAllotNote>(s))
        out.push_back(s);
    for (TAcntSubject* c : children)
        Leaves(c, out);
}

// A default book with n balanced slips; deterministic.
inline void FillBook(TAccountBook* book, int n) {
    std::vector<TAcntSubject*> leaves;
    Leaves(Ledger(book), leaves);
    TSlipFolder* folder = SlipFolder(book);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int i = 0; i < n; ++i) {
        auto* slip = new TSlip(nullptr);
        slip->SetDate(35796 + (i % 365));
        slip->SetSummary("Sales of the day");
        folder->InsertSlip(slip);
        int notes = 2 + int(next() % 3);
        int64_t total = 0;
        for (int k = 0; k < notes; ++k) {
            auto* note = new TAllotNote(leaves[next() % leaves.size()]);
            int64_t units = k + 1 < notes ? int64_t(next() % 1000000) * 100 : total;
            total += units;
            note->SetDrCr(k + 1 < notes ? dcDebtor : dcCreditor);
            note->SetV(Currency::FromUnits(units));
            note->SetSlip(slip);
        }
    }
}

} // namespace zf::bench
