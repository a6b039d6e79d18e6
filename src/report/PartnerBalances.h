#pragma once
// 売掛金, 買掛金 and 未払金 by partner (the slips' 取引先): each partner's open balance at a
// date, and what of it is still unpaid, item by item. Texts are Shift-JIS.

#include "model/AcntCls.h"

#include <string>
#include <vector>

namespace zf {

// An entry that raised the balance (a sale on credit, a bill received) and the part of it the
// partner's later entries have not settled; settlements take the oldest entries first.
struct OpenItem {
    const TSlip* slip = nullptr;
    TDateTime date = 0;
    Currency amount, open;
};

struct PartnerBalance {
    std::string partner; // empty: slips without a partner (and the opening balance)
    Currency balance; // by the subject's side: what is owed to (売掛金) or by (買掛金) the filer
    std::vector<OpenItem> unpaid; // in date order, open > 0
};

struct SubjectPartners {
    const TAcntSubject* subject = nullptr;
    Currency balance;                     // the subject's balance at the date, the partners' sum
    std::vector<PartnerBalance> partners; // by first entry; partners whose balance is 0 too
};

// The subjects named (and the subjects below them, each with its own rows) that the book has:
// by default 売掛金, 買掛金, 未払金. Entries dated after `at` are left out; the opening balance
// counts for the partner "".
std::vector<SubjectPartners> BuildPartnerBalances(const TAccountBook* book, TDateTime at,
                                                  const std::vector<std::string>& names = {});

} // namespace zf
