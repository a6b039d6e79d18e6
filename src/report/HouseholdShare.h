#pragma once
// 家事按分の振替 as data: each subject with a business share, its year's total, the business and
// the private part, and the transfer slip stored for it before. Texts are Shift-JIS.

#include "model/HouseholdShare.h"

#include <optional>
#include <string>
#include <vector>

namespace zf {

struct HouseholdRow {
    TAcntSubject* subject = nullptr;
    int32_t share = 0; // percent
    // The subject's balance before the transfer: the stored transfer's credit added back, so the
    // figures do not move when the transfer is run again.
    Currency total;
    Currency business; // BusinessPartOf(total, share)
    Currency privatePart;
    THouseholdSlip* slip = nullptr; // the transfer stored before, or none
    Currency stored;                // what that slip moves now
    // The stored slip moves exactly the private part (none stored and none to move counts too).
    bool UpToDate() const { return stored == privatePart; }
};

struct HouseholdTable {
    std::vector<HouseholdRow> rows; // subjects with a share, in ledger order (depth first)
    // Transfers stored for subjects that no longer have a share: the next run removes them.
    std::vector<THouseholdSlip*> orphans;
    Currency total, business, privatePart;
    bool UpToDate() const;
};
HouseholdTable BuildHouseholdTable(const TAccountBook* book);

// The rent table's 必要経費算入額 a share proposes for a row's amount: the business part by the
// share of the subject on line 23 地代家賃; none when that subject has no share.
std::optional<Currency> ProposedRentExpense(const TAccountBook* book, Currency amount);
// The share of the subject on line 23, or -1.
int32_t RentShare(const TAccountBook* book);

// The columns' texts of a row, as the window and the CLI show them.
struct HouseholdRowTexts {
    std::string subject, total, share, business, privatePart, state;
};
HouseholdRowTexts HouseholdTexts(const HouseholdRow& row);

} // namespace zf
