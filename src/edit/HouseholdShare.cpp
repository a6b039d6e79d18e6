/*
 * Stores a subject's business share and brings the year-end transfer slips into line with the
 * shares. The recording sorts the rows of the household table into slips to add, update or remove,
 * collects the effect on the ledger as one change, and has it checked before it touches the book.
 * Only then are slips deleted, rewritten and inserted, with a watch told of them and one
 * announcement at the end. The comparison of a stored slip with its row is what makes a second run
 * leave the book as it is.
 */
#include "edit/HouseholdShare.h"

#include "edit/BookNotice.h"

#include "model/BookYear.h"
#include "model/LedgerRange.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

namespace zf {

namespace {

// Walks up the owners starting with c itself, so a component counts as below itself, and a null c
// gives false. SetBusinessShareText therefore rules out the expense root separately.
bool IsBelow(const TComponent* c, const TComponent* root) {
    for (; c; c = c->Owner())
        if (c == root)
            return true;
    return false;
}

// The transfer as it should stand: exactly a debit on 事業主貸 and a credit on the subject of
// the private part, on the book's last day, with the summary of the share.
bool TransferIs(const THouseholdSlip* slip, const HouseholdRow& row, const TAcntSubject* drawings,
                TDateTime date) {
    // The summary carries the share, so a changed percentage makes the slip differ even when the
    // private part is the same amount. The debit must be note 0 and the credit note 1, the order
    // in which RecordHouseholdTransfers posts them; posted the other way round, each run would
    // rewrite the slip.
    if (slip->Date() != date || slip->Summary() != HouseholdSummary(row.share) ||
        slip->NoteCount() != 2)
        return false;
    const TAllotNote* debit = slip->GetNote(0);
    const TAllotNote* credit = slip->GetNote(1);
    return debit && credit && debit->Owner() == drawings && debit->GetDrCr() == dcDebtor &&
           debit->V() == row.privatePart && credit->Owner() == row.subject &&
           credit->GetDrCr() == dcCreditor && credit->V() == row.privatePart;
}

void Post(TSlip* slip, TAcntSubject* subject, TDrCr side, Currency amount) {
    auto* note = new TAllotNote(subject);
    note->SetSlip(slip);
    note->SetDrCr(side);
    note->SetV(amount);
}

} // namespace

void SetBusinessShareText(TAccountBook* book, TAcntSubject* subject, const std::string& text) {
    if (!subject)
        return;
    const TAcntLedger* ledger = Ledger(book);
    const TAcntSubject* expenses = ledger ? ExpenseRoot(ledger) : nullptr;
    if (!expenses || subject == expenses || !IsBelow(subject, expenses) ||
        !subject->Is<TAcntLoss>())
        throw Exception(sj("家事按分は経費の科目にだけ設定できます"));
    // Blanks alone (half- or full-width) clear the share.
    const std::string wide = sj("　");
    bool empty = true;
    // Steps over a full-width blank as a whole: its further bytes are skipped here and the loop's
    // own step takes the last one. The first other character ends the scan.
    for (size_t i = 0; i < text.size() && empty; ++i)
        if (text.compare(i, wide.size(), wide) == 0)
            i += wide.size() - 1;
        else
            empty = text[i] == ' ' || text[i] == '\t';
    if (empty) {
        // -1 stands for no share, which is different from a share of 0 percent.
        subject->SetBusinessShare(-1);
        return;
    }
    const std::string range = sj("事業割合は ") + std::to_string(kBusinessShareMin) + sj(" から ") +
                              std::to_string(kBusinessShareMax) + sj(" までの整数で入れて下さい");
    int32_t share = -1;
    try {
        // The text is known to hold a non-blank here, so both searches succeed. For " 60 " first
        // is 1 and the last position is 2, which cuts out two characters, "60".
        const size_t first = text.find_first_not_of(" \t");
        share = ReadWholeNumber(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    } catch (const EConvertError&) {
        throw Exception(range);
    }
    if (share < kBusinessShareMin || share > kBusinessShareMax)
        throw Exception(range);
    subject->SetBusinessShare(share);
}

std::string HouseholdSummary(int32_t share) {
    return sj("家事按分（事業割合 ") + std::to_string(share) + sj("%）");
}

HouseholdRecord RecordHouseholdTransfers(TAccountBook* book) {
    HouseholdRecord record;
    const HouseholdTable table = BuildHouseholdTable(book);
    TAcntLedger* ledger = Ledger(book);
    TSlipFolder* folder = SlipFolder(book);
    if (!ledger || !folder)
        return record;
    const TDateTime date = EncodeDate(book->Year(), 12, 31);
    TAcntSubject* drawings = FindSubject(ledger, sj("事業主貸"));

    // Everything that can fail comes first.
    LedgerChange change;
    // These point into table.rows, so the table must stay unaltered until the last loop is done.
    std::vector<const HouseholdRow*> toStore, toUpdate;
    std::vector<THouseholdSlip*> toRemove = table.orphans;
    for (const HouseholdRow& row : table.rows) {
        const bool needed = row.privatePart > Currency();
        if (!needed) {
            if (row.slip)
                toRemove.push_back(row.slip);
            continue;
        }
        // Asked only once a transfer is needed, so a book with nothing private to move gets by
        // without this subject.
        if (!drawings)
            throw Exception(sj("事業主貸科目がありません"));
        if (row.slip && TransferIs(row.slip, row, drawings, date))
            continue;
        (row.slip ? toUpdate : toStore).push_back(&row);
        // Slips that already match were passed over above, so only new or rewritten figures are
        // counted as postings.
        change.postings.push_back({drawings, dcDebtor, row.privatePart});
        change.postings.push_back({row.subject, dcCreditor, row.privatePart});
    }
    // An updated slip counts on both sides of the check: when its amount goes from 30,000 to
    // 40,000, the old notes leave with 30,000 and the new postings bring 40,000. Without the
    // leaving part the old amount would be counted twice.
    for (const HouseholdRow* row : toUpdate)
        for (int i = 0, n = row->slip->NoteCount(); i < n; ++i)
            if (const TAllotNote* note = row->slip->GetNote(i))
                change.leaving.push_back(note);
    for (const THouseholdSlip* slip : toRemove)
        for (int i = 0, n = slip->NoteCount(); i < n; ++i)
            if (const TAllotNote* note = slip->GetNote(i))
                change.leaving.push_back(note);
    CheckLedgerChange(ledger, change);

    SlipWatch watch(book);
    // The watch has to see the slips while they still hold their old contents, so this comes
    // before the first deletion or rewrite.
    for (THouseholdSlip* slip : toRemove)
        watch.Before(slip);
    for (const HouseholdRow* row : toUpdate)
        watch.Before(row->slip);
    for (THouseholdSlip* slip : toRemove) {
        slip->Delete();
        ++record.removed;
    }
    for (const HouseholdRow* row : toUpdate) {
        THouseholdSlip* slip = row->slip;
        // The old notes must go first; otherwise the slip would end up with four notes and
        // TransferIs would reject it on the next run.
        slip->DeleteNotes();
        slip->SetDate(date);
        slip->SetSummary(HouseholdSummary(row->share));
        Post(slip, drawings, dcDebtor, row->privatePart);
        Post(slip, row->subject, dcCreditor, row->privatePart);
        ++record.updated;
    }
    for (const HouseholdRow* row : toStore) {
        // The slip is completed before it enters the folder, and the watch hears of it once it is
        // in.
        auto* slip = new THouseholdSlip(nullptr);
        Post(slip, drawings, dcDebtor, row->privatePart);
        Post(slip, row->subject, dcCreditor, row->privatePart);
        slip->SetSummary(HouseholdSummary(row->share));
        slip->SetDate(date);
        folder->InsertSlip(slip);
        watch.Added(slip);
        ++record.added;
    }
    watch.Announce(BookChange::Contents);
    return record;
}

} // namespace zf
