#pragma once
// The inventory count of an inventory subject: the figures the count window shows for a count
// date, the default cost subject, and the recording of a count as an inventory slip.

#include "model/Costs.h"

#include <string>

namespace zf {

// The expense subject that receives the reduction of the asset's stock: "売上原価" for goods
// ("商品（製品）" and below), else "消耗品費". Throws "<name> 科目を経費の子科目として作って下さい"
// when there is none, and the type error of CostSubjectNamed for a subject of another class.
TAcntSubject* DefaultCostSubject(const TAccountBook* book, const TInventoryProperty* asset);

// The expense subject of that name in the book's ledger. Throws "科目名：" + name +
// " が見つかりません" when none has the name, and "科目名：" + name + " は経費に属する科目では
// ありません" when the subject is of another class.
TAcntSubject* CostSubjectNamed(const TAccountBook* book, const std::string& name);

// "m/d" without leading zeros, as the count date is shown.
std::string MonthDayText(TDateTime date);

struct CountValues {
    Currency carryover; // the value at the previous count, or the opening balance
    Currency purchases; // debits since the previous count (both dates included), or all debits
    Currency balance;   // the current balance, the proposed counted value
    std::string memo;   // the count sheet
};
CountValues InventoryCountValues(const TInventoryProperty* asset, TDateTime countDate);

// Why a count could not be recorded from the typed value; the book is unchanged.
class ECountValue : public Exception {
    using Exception::Exception;
};

struct CountEntry {
    std::string dateText;  // "m/d" in the book's year
    std::string valueText; // the counted value
    std::string costText;  // the name of the cost subject
    std::string memo;
};

// Posts the reduction (book value at the count date minus the counted value, 0 included) as a
// TInventorySlip "棚卸の振替": a credit on the asset, then a debit on the cost subject; stores the
// memo in the asset. Nothing changes when any text fails: a date error throws the date
// conversion error, an unreadable or too large value throws ECountValue, a cost text naming no
// expense subject throws CostSubjectNamed's error. Answers the slip; `cost` receives the cost
// subject used.
TInventorySlip* RecordInventoryCount(TAccountBook* book, TInventoryProperty* asset,
                                     const CountEntry& entry, TAcntSubject** cost = nullptr);

} // namespace zf
