/*
 * Turns a typed query into a sorted list of matching slips, and that list into a display table.
 * The readers parse what the user typed and CheckQuery tests the ranges; both report bad input by
 * throwing EBooksInput. SearchSlips repeats no range check, so a backwards range just finds
 * nothing. Hits and the finished table hold bare pointers into the book's slips and must not
 * outlive them.
 */
#include "report/SlipSearch.h"

#include "platform/Sjis.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zf {
namespace {

// The gap from 0xA0 to 0xDF is left out because Shift-JIS keeps its half-width katakana there as
// single bytes.
bool LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Climbs the owner chain starting at s itself, so a subject counts as below itself; a null s gives
// false.
bool Below(const TAcntSubject* s, const TAcntSubject* root) {
    for (const TComponent* c = s; c; c = c->Owner())
        if (c == root)
            return true;
    return false;
}

} // namespace

// Steps a whole character at a time: in "ア" (83 41) a search for "A" (41) fails at 83 and then
// skips both bytes. The bound is written i + k <= n because n - k would wrap for a needle longer
// than the text.
bool SjisContains(const std::string& hay, const std::string& needle) {
    if (needle.empty())
        return true;
    const size_t n = hay.size(), k = needle.size();
    for (size_t i = 0; i + k <= n;) {
        if (hay[i] == needle[0] && std::memcmp(hay.data() + i, needle.data(), k) == 0)
            return true;
        i += LeadByte(static_cast<unsigned char>(hay[i])) ? 2 : 1;
    }
    return false;
}

void CheckQuery(const TAccountBook* book, const SlipQuery& query) {
    // A missing end is filled from the book's own year, so CheckSpan gets a complete span even
    // when one date was typed.
    const DateSpan year = BookSpan(book);
    if (query.from || query.to)
        CheckSpan(book, {query.from.value_or(year.from), query.to.value_or(year.to)});
    if (query.minAmount && query.maxAmount && *query.maxAmount < *query.minAmount)
        throw EBooksInput(sj("金額の下限（") + YenText(*query.minAmount, true) + sj("）が上限（") +
                          YenText(*query.maxAmount, true) + sj("）より大きいです"));
}

std::vector<SlipHit> SearchSlips(const TAccountBook* book, const SlipQuery& q) {
    std::vector<SlipHit> hits;
    const TSlipFolder* folder = SlipFolder(book);
    if (!folder)
        return hits;
    const bool byAmount = q.minAmount || q.maxAmount;
    // An open end becomes the extreme Currency value, so one comparison serves ranges with one or
    // two ends.
    const Currency lo = q.minAmount.value_or(Currency::FromUnits(INT64_MIN));
    const Currency hi = q.maxAmount.value_or(Currency::FromUnits(INT64_MAX));
    for (int i = 0, n = folder->SlipCount(); i < n; ++i) {
        const TSlip* s = folder->GetSlip(i);
        if (!s || (q.from && s->Date() < *q.from) || (q.to && *q.to < s->Date()))
            continue;
        if (!SjisContains(s->Partner(), q.partner) || !SjisContains(s->Summary(), q.text))
            continue;
        // A criterion not given starts as met. The amount and the subject may be met by different
        // lines of the same slip.
        bool amountMet = !byAmount, subjectMet = !q.subject;
        Currency debit;
        for (int k = 0, m = s->NoteCount(); k < m; ++k) {
            const TAllotNote* note = s->GetNote(k);
            if (!note)
                continue;
            // The debit sum needs every line, so the loop must not stop early once both criteria
            // are met.
            if (note->DrCr() == dcDebtor)
                debit += note->V();
            if (!amountMet && lo <= note->V() && note->V() <= hi)
                amountMet = true;
            if (!subjectMet && Below(note->OwnerSubject(), q.subject))
                subjectMet = true;
        }
        if (amountMet && subjectMet)
            hits.push_back({s, debit});
    }
    auto before = [](const SlipHit& a, const SlipHit& b) {
        if (a.slip->Date() != b.slip->Date())
            return a.slip->Date() < b.slip->Date();
        return a.slip->SlipNo() < b.slip->SlipNo();
    };
    // Sorting is skipped when the folder is already in order; stable_sort keeps the folder's order
    // for equal date and number.
    if (!std::is_sorted(hits.begin(), hits.end(), before))
        std::stable_sort(hits.begin(), hits.end(), before);
    return hits;
}

BooksTable SearchTable(const std::vector<SlipHit>& hits, const TableStyle& style) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(hits.size());
    for (const SlipHit& h : hits) {
        std::string sides[2];
        for (int i = 0, n = h.slip->NoteCount(); i < n; ++i) {
            const TAllotNote* note = h.slip->GetNote(i);
            if (!note || !note->OwnerSubject())
                continue;
            std::string& side = sides[note->DrCr() == dcDebtor ? 0 : 1];
            side += (side.empty() ? "" : " /") + note->OwnerSubject()->SubjectName();
        }
        rows.push_back({BookDateText(h.slip->Date()), std::to_string(h.slip->SlipNo()),
                        h.slip->Summary(), h.slip->Partner(), sides[0], sides[1],
                        YenText(h.amount, style.grouped)});
    }
    BooksTable t = FixedTable({sj("日付"), sj("伝票番号"), sj("摘要"), sj("取引先"), sj("借方科目"),
                               sj("貸方科目"), sj("金額")},
                              {false, true, false, false, false, false, true}, std::move(rows));
    std::vector<const TSlip*> slips;
    slips.reserve(hits.size());
    for (const SlipHit& h : hits)
        slips.push_back(h.slip);
    // The closure owns its list of pointers, in the same order as the rows, so the table does not
    // depend on `hits` staying alive.
    t.slipOf = [slips = std::move(slips)](size_t i) {
        return i < slips.size() ? slips[i] : nullptr;
    };
    return t;
}

TDateTime ReadBooksDate(const TAccountBook* book, const std::string& text) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && count < 3) {
        auto [next, ec] = std::from_chars(p, end, parts[count]);
        if (ec != std::errc() || next == p)
            break;
        ++count;
        p = next;
        if (p < end && (*p == '-' || *p == '/'))
            ++p;
        else
            break;
    }
    TDateTime d = 0;
    // The whole text must be used up: "3/15" leaves count 2 and takes the book's year, while
    // "2026-3-15x" stops before the x and fails.
    const bool ok = p == end && (count == 3 || count == 2) &&
                    (count == 3 ? TryEncodeDate(parts[0], parts[1], parts[2], d)
                                : TryEncodeDate(book->Year(), parts[0], parts[1], d));
    if (!ok)
        throw EBooksInput(sj("日付「") + text + sj("」は読めません（例：2026-03-15 または 3/15）"));
    return d;
}

Currency ReadYenAmount(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    int64_t yen = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), yen);
    // The parse must reach the end, so "1.5" is refused, and the bounds are tested before scaling
    // so that yen times kScale fits in 64 bits.
    if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty() ||
        yen > INT64_MAX / Currency::kScale || yen < INT64_MIN / Currency::kScale)
        throw EBooksInput(sj("金額「") + text + sj("」は円の整数として読めません"));
    return Currency::FromYen(yen);
}

const TAcntSubject* ReadBooksSubject(const TAccountBook* book, const std::string& name) {
    const TAcntLedger* ledger = Ledger(book);
    const TAcntSubject* s = ledger ? FindSubject(ledger, name) : nullptr;
    // The name is tried first, so it wins when the same text is also another subject's code.
    if (!s && ledger)
        s = FindSubjectByCode(ledger, name);
    if (!s)
        throw EBooksInput(sj("科目「") + name + sj("」は帳簿にありません"));
    return s;
}

} // namespace zf
