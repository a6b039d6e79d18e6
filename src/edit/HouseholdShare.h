#pragma once
// 家事按分: setting a subject's business share and storing the year-end transfers of the private
// parts to 事業主貸. Texts are Shift-JIS.

#include "report/HouseholdShare.h"

#include <string>

namespace zf {

// Sets the business share from its text (a whole number of percent, blanks ignored); an empty
// text takes the share away. Only an expense subject (below 経費) takes one ("家事按分は経費の
// 科目にだけ設定できます"); a number outside 0 to 100 is refused with the range named
// ("事業割合は 0 から 100 までの整数で入れて下さい").
void SetBusinessShareText(TAccountBook* book, TAcntSubject* subject, const std::string& text);

// The summary of a subject's transfer slip.
std::string HouseholdSummary(int32_t share);

struct HouseholdRecord {
    int added = 0, updated = 0, removed = 0;
    bool Changed() const { return added + updated + removed > 0; }
};

// 家事按分の振替: for each subject with a share, one THouseholdSlip dated the book's last day (31
// December), 事業主貸 debited and the subject credited with the private part; the slip stored
// before is updated in place (its number stays) when its figures or summary differ, and removed
// when nothing private is left to move or the subject lost its share. Run again on an unchanged
// book it changes nothing. Fails with "事業主貸科目がありません" before any change when a transfer
// is needed and the book has no 事業主貸; the range check of the ledger's figures comes before any
// change too.
HouseholdRecord RecordHouseholdTransfers(TAccountBook* book);

} // namespace zf
