#pragma once
// The explorer's commands on subjects and entries as operations on the book: moves among
// siblings, names and codes, opening balances, deleting and moving entries, and the checks of a
// drop onto the subject tree. Failures throw with the text the user is shown; the book is then
// unchanged.

#include "model/AcntCls.h"
#include "report/LedgerRows.h"

#include <string>
#include <vector>

namespace zf {

// What a row of the shown subject's ledger stands for.
enum class LedgerRowKind { None, Entry, Opening, Child };
// Opening: the row whose object is the shown subject itself (the year's, or January's, first row).
LedgerRowKind RowKindOf(const TAcntSubject* shown, const LedgerRow* row);

// Enabled state of the ledger list's popup commands for its first selected row (null: none).
struct ListCommandStates {
    bool edit1 = false;
    bool deleteNote = false;
};
ListCommandStates ListCommandsFor(const TAcntSubject* shown, const LedgerRow* firstSelected);

enum class SiblingMove { Top, Up, Down, Bottom };
// Positions count every owned child of the subject's owner, entries included.
void MoveAmongSiblings(TAcntSubject* s, SiblingMove move);

// Refuses a code that another subject or entry of the ledger already carries ("コード" + code
// + " は既に使われています"); the subject's own code again and an empty code are accepted.
void SetSubjectCode(const TAccountBook* book, TAcntSubject* s, const std::string& code);

// The opening balance as the editor shows it: whole yen with separators, "0" for zero.
std::string CarriedValueText(const TAcntSubject* s);
// The typed amount; a text that is no amount throws the conversion error, the value unchanged.
void SetCarriedValueText(TAcntSubject* s, const std::string& text);
// The amount by which the other opening debits exceed the opening credits: what 元入金 becomes
// below. 元入金 is at zero during the sum only.
Currency RecomputedPrivateCapital(const TAccountBook* book, TAcntPrivateCapital* capital);
// The question asked before: "元入金を 1,568,750 円にします（資産と負債の差）" under the
// command's own line, so that the amount is seen before it replaces the one there.
std::string PrivateCapitalQuestion(const TAccountBook* book, TAcntPrivateCapital* capital);
// 元入金 becomes RecomputedPrivateCapital, so the ledger's opening balance is zero afterwards.
void RecomputePrivateCapital(const TAccountBook* book, TAcntPrivateCapital* capital);

// The explorer's name editor: a refused name throws and nothing changes. The correction record's
// lines follow the new name.
void RenameSubject(TAcntSubject* s, const std::string& name);
// Deletes the subject with every slip touching it or a subject below it (each slip recorded as
// deleted).
void DeleteSubject(TAcntSubject* s);

// Every command here that changes the book announces it (edit/BookNotice.h).
// Deletes the whole slip of every entry among the objects, each slip once, and answers how many
// slips went. Objects that are not entries are left alone.
int DeleteEntrySlips(const std::vector<TAcntSubject*>& objects);

// A subject dragged within the tree becomes the target's first child. Refused when the target is
// the subject itself or lies below it, and when the subject's class does not derive from the
// target's ("受け側の科目と送り側の科目の種類が違います").
void DropSubjectOnSubject(TAcntSubject* source, TAcntSubject* target);

// Rows dragged from the ledger of `shown` (entries, child subjects, or `shown` itself) become the
// target's last children in the order given; an entry keeps its slip, side and amount. Refused
// when the target is `shown` ("受け側の科目と送り側の科目が同じです"), when it is one of the
// dragged subjects or lies below one, and when a dragged subject's class does not derive from the
// target's; nothing moves then.
void DropRowsOnSubject(TAcntSubject* shown, TAcntSubject* target,
                       const std::vector<TAcntSubject*>& objects);

} // namespace zf
