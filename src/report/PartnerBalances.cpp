/*
 * Splits a subject's balance at a date among the partners named on its slips and finds which
 * amounts are still open. Requested names are looked up in the ledger and their subtrees
 * flattened, then each subject's own notes are replayed in date order. Balances and open items
 * come out of that same pass, so the order of the entries decides which items end up settled.
 */
#include "report/PartnerBalances.h"

#include "platform/Sjis.h"

#include <algorithm>
#include <unordered_map>

namespace zf {

namespace {

void Collect(const TAcntSubject* s, std::vector<const TAcntSubject*>& out) {
    out.push_back(s);
    for (const TAcntSubject* c : s->Children())
        if (!c->Is<TAllotNote>())
            Collect(c, out);
}

SubjectPartners PartnersOf(const TAcntSubject* subject, TDateTime at) {
    SubjectPartners result;
    result.subject = subject;
    const TDrCr side = subject->GetDrCr();
    std::unordered_map<std::string, size_t> index;
    // The reference points into a vector that the next new partner may reallocate, so it must be
    // used up before rowOf is called again.
    auto rowOf = [&](const std::string& partner) -> PartnerBalance& {
        auto [it, added] = index.emplace(partner, result.partners.size());
        if (added)
            result.partners.push_back({partner, {}, {}});
        return result.partners[it->second];
    };
    struct Entry {
        const TSlip* slip;
        TDateTime date;
        Currency signedAmount;
    };
    std::vector<Entry> entries;
    for (int i = 0, n = subject->NoteCount(); i < n; ++i) {
        const TAllotNote* note = subject->GetNote(i);
        const TSlip* slip = note ? note->Slip() : nullptr;
        if (!slip || slip->Date() > at)
            continue;
        // An amount on the subject's own side counts up, one on the other side down: a credit of
        // 30 on a debit subject becomes -30.
        entries.push_back({slip, slip->Date(), note->GetDrCr() == side ? note->V() : -note->V()});
    }
    // The sort is stable, so entries of one day keep the subject's note order, which decides what
    // a same-day settlement finds open.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.date < b.date; });
    // Entered before the dated entries, so it is the oldest item of partner ""; a negative one
    // lowers the balance without opening an item.
    if (!subject->CarriedValue().IsZero()) {
        PartnerBalance& opening = rowOf("");
        opening.balance = subject->CarriedValue();
        if (subject->CarriedValue() > Currency())
            opening.unpaid.push_back(
                {nullptr, 0, subject->CarriedValue(), subject->CarriedValue()});
    }
    for (const Entry& e : entries) {
        PartnerBalance& row = rowOf(e.slip->Partner());
        row.balance += e.signedAmount;
        if (e.signedAmount > Currency()) {
            row.unpaid.push_back({e.slip, e.date, e.signedAmount, e.signedAmount});
            continue;
        }
        // A settlement pays the oldest open entries first.
        Currency left = -e.signedAmount;
        // With 100 and 50 open, a settlement of 120 closes the first item and leaves 30 of the
        // second.
        for (OpenItem& item : row.unpaid) {
            if (left.IsZero())
                break;
            const Currency paid = std::min(item.open, left);
            item.open -= paid;
            left -= paid;
        }
    }
    for (PartnerBalance& row : result.partners) {
        std::erase_if(row.unpaid, [](const OpenItem& i) { return i.open.IsZero(); });
        result.balance += row.balance;
    }
    return result;
}

} // namespace

std::vector<SubjectPartners> BuildPartnerBalances(const TAccountBook* book, TDateTime at,
                                                  const std::vector<std::string>& names) {
    std::vector<SubjectPartners> out;
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        return out;
    std::vector<std::string> wanted = names;
    if (wanted.empty())
        wanted = {sj("売掛金"), sj("買掛金"), sj("未払金")};
    for (const std::string& name : wanted)
        if (const TAcntSubject* s = FindSubject(ledger, name)) {
            std::vector<const TAcntSubject*> subjects;
            Collect(s, subjects);
            for (const TAcntSubject* x : subjects)
                out.push_back(PartnersOf(x, at));
        }
    return out;
}

} // namespace zf
