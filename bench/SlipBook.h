/*
 * Fills a book with random slips for timing: Leaves walks the subject tree for childless subjects
 * that are not notes, and FillBook then posts each slip's debit notes and one balancing credit
 * note to subjects drawn from that list.
 */
#pragma once
// The benchmarks' large book: the default chart with n balanced slips of two to four notes on
// its leaf subjects; deterministic.
#include "model/AcntCls.h"

#include <vector>

namespace {

void Leaves(zf::TAcntSubject* s, std::vector<zf::TAcntSubject*>& out) {
    const auto& children = s->Children();
    if (children.empty() && !zf::As<zf::TAllotNote>(s))
        out.push_back(s);
    for (zf::TAcntSubject* c : children)
        Leaves(c, out);
}

void FillBook(zf::TAccountBook* book, int n) {
    std::vector<zf::TAcntSubject*> leaves;
    Leaves(zf::Ledger(book), leaves);
    zf::TSlipFolder* folder = zf::SlipFolder(book);
    // The fixed seed makes each call draw the same numbers. The shift drops the low eight bits,
    // which repeat with short periods in such a generator.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int i = 0; i < n; ++i) {
        auto* slip = new zf::TSlip(nullptr);
        slip->SetDate(35796 + (i % 365));
        slip->SetSummary("Sales of the day");
        folder->InsertSlip(slip);
        int notes = 2 + int(next() % 3);
        int64_t total = 0;
        for (int k = 0; k < notes; ++k) {
            auto* note = new zf::TAllotNote(leaves[next() % leaves.size()]);
            // Debits of 300 and 500 units, for example, are closed by a credit of 800.
            int64_t units = k + 1 < notes ? int64_t(next() % 1000000) * 100 : total;
            total += units;
            note->SetDrCr(k + 1 < notes ? zf::dcDebtor : zf::dcCreditor);
            note->SetV(zf::Currency::FromUnits(units));
            note->SetSlip(slip);
        }
    }
}

} // namespace
