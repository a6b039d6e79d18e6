/*
 * Stores statement rows as two-note slips under a common import number and can take the latest
 * such import back. Storing checks the whole batch first, then inserts the slips and writes a text
 * record of their numbers and fingerprints into the book. Inspecting reads that record and
 * compares it with the slips that carry the import number now. Undoing deletes the slips whose
 * fingerprint still matches and clears the record. The record holds one import, so a new import
 * replaces the one before it.
 */
#include "edit/ImportSlips.h"

#include "edit/BookNotice.h"

#include "model/LedgerRange.h"
#include "platform/Sjis.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace zf {
namespace {

// FNV-1a over what makes a slip: date, summary, and each note's subject, side and amount.
uint64_t Fingerprint(const TSlip* slip) {
    // The result is kept in the book by ImportRecord, so a change to the fields, their order or
    // the constants would make slips of an import already stored look edited. The 取引先 is part of
    // it too.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    const TDateTime date = slip->Date();
    mix(&date, sizeof date);
    // The size plus one takes in the closing zero byte, which keeps neighbouring texts apart: "ab"
    // followed by "c" gives other bytes than "a" followed by "bc".
    mix(slip->Summary().data(), slip->Summary().size() + 1);
    mix(slip->Partner().data(), slip->Partner().size() + 1);
    for (int i = 0, n = slip->NoteCount(); i < n; ++i) {
        const TAllotNote* note = slip->GetNote(i);
        if (!note)
            continue;
        // A note without a subject is hashed with an empty name, so its side and amount still
        // count.
        const TAcntSubject* owner = note->OwnerSubject();
        const std::string& name = owner ? owner->SubjectName() : std::string();
        mix(name.data(), name.size() + 1);
        const uint8_t side = note->DrCr();
        mix(&side, 1);
        const int64_t units = note->V().units;
        mix(&units, sizeof units);
    }
    return h;
}

// The record of the last import: its number on the first line, then "slip number<TAB>
// fingerprint" for each slip it stored.
std::string ImportRecord(int32_t importNo, const std::vector<TSlip*>& slips) {
    std::string out = std::to_string(importNo) + "\n";
    // The longest line needs 30 bytes: 11 for the number, a tab, 16 hex digits, the line break and
    // the closing zero.
    char line[48];
    for (const TSlip* slip : slips) {
        std::snprintf(line, sizeof line, "%d\t%016llx\n", int(slip->SlipNo()),
                      static_cast<unsigned long long>(Fingerprint(slip)));
        out += line;
    }
    return out;
}

// No leading zeros: 5 March 2024 becomes "2024/3/5".
std::string DateText(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(day);
}

// The one place where a slip of an import takes its 取引先 (a rule's; kept only when set).
void PlacePartner(TSlip* slip, const std::string& partner) {
    if (!partner.empty())
        slip->SetPartner(partner);
}

} // namespace

int32_t StoreImportedSlips(TAccountBook* book, const std::vector<ImportedSlip>& slips) {
    TAcntLedger* ledger = Ledger(book);
    TSlipFolder* folder = SlipFolder(book);
    if (!ledger || !folder)
        throw Exception(sj("帳簿に総勘定元帳または伝票綴りがありません"));
    if (slips.empty())
        return 0;
    const TDateTime first = book->StartDate(), last = book->EndDate();
    LedgerChange change;
    change.postings.reserve(slips.size() * 2);
    // This loop only checks and collects. Nothing is created until the last row has passed, so a
    // bad row at the end leaves no earlier slips behind.
    for (const ImportedSlip& s : slips) {
        if (s.date < first || s.date > last)
            throw EConvertError(sj("日付") + DateText(s.date) + sj("は帳簿の期間（") +
                                DateText(first) + sj("～") + DateText(last) + sj("）の外です"));
        if (!s.debit || !s.credit)
            throw Exception(sj("科目のない行は保存できません"));
        if (s.debit == s.credit)
            throw Exception(sj("同一科目が借方と貸方の両方にあります"));
        if (!(s.amount > Currency()))
            throw Exception(sj("金額が正の値になっていません"));
        change.postings.push_back({s.debit, dcDebtor, s.amount});
        change.postings.push_back({s.credit, dcCreditor, s.amount});
    }
    CheckLedgerChange(ledger, change);
    // Added in 64 bits, because the sum itself could overflow 32. After slip number 2147483600
    // there is room for 47 more slips; 48 are refused.
    if (int64_t(folder->LastSlipNo()) + int64_t(slips.size()) > INT32_MAX)
        throw EOverflow(sj("算術演算でオーバーフローしました"));

    const int32_t importNo = book->LastImportNo() + 1;
    SlipWatch watch(book);
    std::vector<TSlip*> stored;
    stored.reserve(slips.size());
    for (const ImportedSlip& s : slips) {
        auto* slip = new TSlip(nullptr);
        slip->SetDate(s.date);
        slip->SetSummary(s.summary);
        slip->SetImportNo(importNo);
        for (auto [subject, side] :
             {std::pair{s.debit, dcDebtor}, std::pair{s.credit, dcCreditor}}) {
            auto* note = new TAllotNote(subject);
            note->SetSlip(slip);
            note->SetDrCr(side);
            note->SetV(s.amount);
        }
        // Has to come before ImportRecord takes the fingerprint, or the slip would look edited as
        // soon as it is inspected.
        PlacePartner(slip, s.partner);
        folder->InsertSlip(slip);
        stored.push_back(slip);
        watch.Added(slip);
    }
    // Written after the loop because the record needs the slip numbers, which the slips have once
    // they are in the folder.
    book->SetLastImportNo(importNo);
    book->SetLastImport(ImportRecord(importNo, stored));
    watch.Announce(BookChange::Contents);
    return importNo;
}

LastImportState InspectLastImport(const TAccountBook* book) {
    LastImportState state;
    const std::string& record = book->LastImport();
    const TSlipFolder* folder = SlipFolder(book);
    if (record.empty() || !folder)
        return state;
    const int32_t importNo = std::atoi(record.c_str());
    if (importNo <= 0)
        return state;
    std::unordered_map<int32_t, uint64_t> stored;
    // at stands on the line break in front of the next line, the first being the one after the
    // import number. The loop ends when that break is the last character or no further one is
    // found.
    for (size_t at = record.find('\n'); at != std::string::npos && at + 1 < record.size();) {
        const size_t end = record.find('\n', at + 1);
        const std::string line = record.substr(at + 1, end - at - 1);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            stored[std::atoi(line.c_str())] = std::strtoull(line.c_str() + tab + 1, nullptr, 16);
        at = end;
    }
    state.importNo = importNo;
    for (int i = 0, n = folder->SlipCount(); i < n; ++i) {
        TSlip* slip = folder->GetSlip(i);
        if (!slip || slip->ImportNo() != importNo)
            continue;
        // A slip that carries the import number but is not in the record counts as changed, so an
        // undo keeps it. A recorded slip that is no longer in the folder appears in neither list.
        auto it = stored.find(slip->SlipNo());
        (it != stored.end() && it->second == Fingerprint(slip) ? state.unchanged : state.changed)
            .push_back(slip);
    }
    return state;
}

UndoneImport UndoLastImport(TAccountBook* book) {
    const LastImportState state = InspectLastImport(book);
    UndoneImport done;
    done.importNo = state.importNo;
    if (state.importNo == 0)
        return done;
    // Taking notes away also moves the ledger's figures, so the check runs on the notes that would
    // leave before the first slip is deleted.
    LedgerChange change;
    for (TSlip* slip : state.unchanged)
        for (int i = 0, n = slip->NoteCount(); i < n; ++i)
            if (const TAllotNote* note = slip->GetNote(i))
                change.leaving.push_back(note);
    CheckLedgerChange(Ledger(book), change);
    SlipWatch watch(book);
    for (TSlip* slip : state.unchanged) {
        watch.Before(slip);
        slip->Delete();
    }
    // Only the size is used from here on, as the slips in this list have been deleted.
    done.removed = int(state.unchanged.size());
    for (const TSlip* slip : state.changed)
        done.keptSlipNos.push_back(slip->SlipNo());
    // With an empty record the next inspection answers import number 0. LastImportNo is left as it
    // is, so the next import goes on counting from it.
    book->SetLastImport(std::string());
    watch.Announce(BookChange::Contents);
    return done;
}

} // namespace zf
