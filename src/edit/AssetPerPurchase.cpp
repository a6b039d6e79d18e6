/*
 * Gives a purchase on a depreciable asset a child subject of its own. RegistersAsChild decides
 * whether a child is due, partly by counting the notes PurchaseLines picks out; ProposedChildName,
 * AddChildAsset and MovePurchaseLines supply its name, create it and hand the chosen notes over.
 * The functions keep no state between calls.
 */
#include "edit/AssetPerPurchase.h"

#include "edit/SubjectCommands.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Era.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "report/Statements.h"

namespace zf {

std::vector<TAllotNote*> PurchaseLines(const TAccountBook* book, const TAcntSubject* subject) {
    std::vector<TAllotNote*> lines;
    if (!book || !subject)
        return lines;
    for (int i = 0, n = subject->NoteCount(); i < n; ++i) {
        TAllotNote* note = subject->GetNote(i);
        const TSlip* slip = note ? note->Slip() : nullptr;
        // The test for 0 comes before YearOf, so a slip whose date is 0 never reaches it.
        if (slip && note->DrCr() == dcDebtor && !slip->Is<TDeprecSlip>() && slip->Date() != 0 &&
            YearOf(slip->Date()) == book->Year())
            lines.push_back(note);
    }
    return lines;
}

bool RegistersAsChild(const TAccountBook* book, const TAcntSubject* subject) {
    // An asset below an asset is one purchase already: registering it again opens its entry.
    if (!book || !subject || !subject->Is<TDeprecProperty>() ||
        As<TDeprecProperty>(subject->Owner()))
        return false;
    if (IndexOfSubject(FindStatementList(book, StatementList::DeprecAssets), subject) >= 0)
        return true;
    for (const TAcntSubject* c : subject->Children())
        if (!c->AsNote() && c->Is<TDeprecProperty>())
            return true;
    const Currency ownOpening = subject->OpeningBalance() - ChildAssetsOpening(subject);
    // An own opening balance and one purchase line make 1 + 1 = 2, which answers true; one line
    // without an own opening makes 1, which answers false.
    const size_t purchases = PurchaseLines(book, subject).size() + (ownOpening.IsZero() ? 0 : 1);
    return purchases >= 2;
}

std::string ProposedChildName(const TAccountBook* book, const TAcntSubject* classSubject) {
    const TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    // With the names ending in 2 and 3 taken, the third pass returns the one ending in 4. Without
    // a ledger the first candidate is returned unchecked.
    for (int n = 2;; ++n) {
        std::string name = classSubject->SubjectName() + std::to_string(n);
        if (!ledger || !FindSubject(ledger, name))
            return name;
    }
}

TDeprecProperty* AddChildAsset(TDeprecProperty* classSubject, const std::string& name) {
    if (!classSubject)
        return nullptr;
    if (name.empty())
        throw Exception(sj("資産の名称を入れて下さい"));
    const ClassInfo& cls = classSubject->ClassType();
    auto* child = cls.create ? As<TDeprecProperty>(cls.create(classSubject)) : nullptr;
    if (!child)
        throw Exception(cls.name + sj("は作成できません"));
    try {
        child->SetSubjectName(name); // refuses a name the ledger uses, its siblings' among them
    } catch (...) {
        // The child was created before its name could be refused, so it must be deleted before the
        // exception goes on.
        child->Delete();
        throw;
    }
    return child;
}

std::string MoveLineQuestion(const TAllotNote* line, const TAcntSubject* child) {
    const TSlip* slip = line->Slip();
    std::string text = FormatDate("m/d", slip->Date()) + " ";
    if (!slip->Summary().empty())
        text += slip->Summary() + " ";
    return text + FormatYenGrouped(line->V()) + sj("円を ") + child->SubjectName() +
           sj(" に移しますか？");
}

void MovePurchaseLines(TAcntSubject* classSubject, TAcntSubject* child,
                       const std::vector<TAllotNote*>& lines) {
    // A vector of notes does not convert to a vector of subjects, so the pointers are copied into
    // one.
    DropRowsOnSubject(classSubject, child, std::vector<TAcntSubject*>(lines.begin(), lines.end()));
}

} // namespace zf
