#pragma once
// One asset per purchase under a class subject (工具器具備品): a second registration on the class
// makes a child subject for the new asset, and the purchase lines the user picks move onto it.
// Texts are Shift-JIS.

#include "model/Deprec.h"

#include <string>
#include <vector>

namespace zf {

// True when registering `subject` should make a child asset instead: a depreciable asset, not
// below another, that the schedule shows already, that has an asset below it, or whose own
// balance comes from two purchases or more (an opening balance counts as one, and so does each
// purchase line of PurchaseLines).
bool RegistersAsChild(const TAccountBook* book, const TAcntSubject* subject);

// The purchase lines of a subject: its own debit notes dated in the book's year, depreciation
// slips left out, in ledger order.
std::vector<TAllotNote*> PurchaseLines(const TAccountBook* book, const TAcntSubject* subject);

// The name the dialog offers for the new asset: the class subject's name with the first number
// from 2 that no subject of the ledger uses ("工具器具備品2").
std::string ProposedChildName(const TAccountBook* book, const TAcntSubject* classSubject);

// The new asset below the class subject, of its class, named `name`. Fails with
// "資産の名称を入れて下さい" for an empty name and with the ledger's refusal of a name in use,
// leaving nothing behind.
TDeprecProperty* AddChildAsset(TDeprecProperty* classSubject, const std::string& name);

// The question before a line moves: "4/10 ノートPC購入 198,000円を カメラ に移しますか？".
std::string MoveLineQuestion(const TAllotNote* line, const TAcntSubject* child);

// The lines move to the child, each keeping its slip, side and amount; the class subject's
// balance (and its balance-sheet row) still holds them through the child.
void MovePurchaseLines(TAcntSubject* classSubject, TAcntSubject* child,
                       const std::vector<TAllotNote*>& lines);

} // namespace zf
