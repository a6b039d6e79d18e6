#pragma once
// The one check that every path storing an amount calls before it stores anything: with the
// change made, every figure the ledger and the statements compute for a subject it touches and
// for each of that subject's parents (opening balance, debit and credit totals, balance) stays
// in the money range. The income subject counts as touched when its revenue or expense side is.
#include "model/AcntCls.h"

#include <utility>
#include <vector>

namespace zf {

struct LedgerChange {
    struct Posting {
        const TAcntSubject* subject;
        TDrCr side;
        Currency amount;
    };
    // Amounts about to be posted as new notes.
    std::vector<Posting> postings;
    // Subjects whose figures already include the change (notes made and placed for a check).
    std::vector<const TAcntSubject*> touched;
    // Notes or subjects about to leave their owners, with all they own.
    std::vector<const TAcntSubject*> leaving;
    // Notes or subjects about to join a subject (second), with all they own.
    std::vector<std::pair<const TAcntSubject*, const TAcntSubject*>> arriving;
    // A carried value about to be set.
    const TAcntSubject* carriedOf = nullptr;
    Currency carried;
};

// Throws EOverflow, naming the first subject whose figure would leave the range, or returns with
// nothing changed. ledger: the one of the subjects (null: the one above them). The figures are
// computed exactly, wider than money: a figure already out of range stops only a change that
// touches it.
void CheckLedgerChange(const TAcntLedger* ledger, const LedgerChange& change);

} // namespace zf
