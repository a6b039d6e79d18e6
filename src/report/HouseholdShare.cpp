#include "report/HouseholdShare.h"

#include "report/Statements.h"

#include "platform/Sjis.h"

#include <unordered_map>

namespace zf {

namespace {

// What a transfer moves off its subject: its credit notes on the subject.
Currency MovedOff(const THouseholdSlip* slip, const TAcntSubject* subject) {
    Currency moved;
    for (int i = 0, n = slip->NoteCount(); i < n; ++i)
        if (const TAllotNote* note = slip->GetNote(i);
            note && note->Owner() == subject && note->GetDrCr() == dcCreditor)
            moved += note->V();
    return moved;
}

// The subject a transfer moves from: the owner of its first credit note.
TAcntSubject* TransferSubject(const THouseholdSlip* slip) {
    for (int i = 0, n = slip->NoteCount(); i < n; ++i)
        if (const TAllotNote* note = slip->GetNote(i); note && note->GetDrCr() == dcCreditor)
            return As<TAcntSubject>(note->Owner());
    return nullptr;
}

void CollectShares(TAcntSubject* subject, std::vector<TAcntSubject*>& out) {
    if (subject->BusinessShare() >= 0)
        out.push_back(subject);
    for (TAcntSubject* child : subject->Children())
        CollectShares(child, out);
}

} // namespace

bool HouseholdTable::UpToDate() const {
    if (!orphans.empty())
        return false;
    for (const HouseholdRow& r : rows)
        if (!r.UpToDate())
            return false;
    return true;
}

HouseholdTable BuildHouseholdTable(const TAccountBook* book) {
    HouseholdTable table;
    TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        return table;
    std::vector<TAcntSubject*> subjects;
    CollectShares(ledger, subjects);

    // One pass over the slips finds every stored transfer; the first one of a subject is its
    // transfer, any further one an orphan the next run removes.
    std::unordered_map<const TAcntSubject*, THouseholdSlip*> stored;
    std::vector<THouseholdSlip*> transfers;
    if (const TSlipFolder* folder = SlipFolder(book))
        for (int i = 0, n = folder->SlipCount(); i < n; ++i)
            if (TSlip* slip = folder->GetSlip(i);
                slip && &slip->ClassType() == &THouseholdSlip::StaticClass())
                transfers.push_back(static_cast<THouseholdSlip*>(slip));
    for (THouseholdSlip* slip : transfers) {
        const TAcntSubject* from = TransferSubject(slip);
        if (from && from->BusinessShare() >= 0 && stored.emplace(from, slip).second)
            continue;
        table.orphans.push_back(slip);
    }

    for (TAcntSubject* subject : subjects) {
        HouseholdRow row;
        row.subject = subject;
        row.share = subject->BusinessShare();
        if (auto it = stored.find(subject); it != stored.end()) {
            row.slip = it->second;
            row.stored = MovedOff(row.slip, subject);
        }
        row.total = subject->Balance() + row.stored;
        // A subject with nothing spent (or a credit balance) has nothing private to move.
        row.business = row.total > Currency() ? BusinessPartOf(row.total, row.share) : row.total;
        row.privatePart = row.total - row.business;
        table.total += row.total;
        table.business += row.business;
        table.privatePart += row.privatePart;
        table.rows.push_back(row);
    }
    return table;
}

int32_t RentShare(const TAccountBook* book) {
    // Line 23 is row 6 of the second expense grid (lines 17 to 31).
    const TSubjectRefList* list = FindStatementList(book, StatementList::Expense1);
    const TAcntSubject* line23 = list ? list->SubjectAt(0, 23 - 17) : nullptr;
    return line23 ? line23->BusinessShare() : -1;
}

std::optional<Currency> ProposedRentExpense(const TAccountBook* book, Currency amount) {
    const int32_t share = RentShare(book);
    if (share < 0)
        return std::nullopt;
    return BusinessPartOf(amount, share);
}

HouseholdRowTexts HouseholdTexts(const HouseholdRow& row) {
    HouseholdRowTexts t;
    t.subject = row.subject->SubjectName();
    t.total = FormatYenGrouped(row.total);
    t.share = std::to_string(row.share) + "%";
    t.business = FormatYenGrouped(row.business);
    t.privatePart = FormatYenGrouped(row.privatePart);
    if (row.UpToDate())
        t.state = row.slip ? sj("振替済") : sj("振替不要");
    else
        t.state = row.slip ? sj("振替を更新") : sj("未振替");
    return t;
}

} // namespace zf
