/*
 * Turns the slips and notes of a book into journal, general ledger and trial balance, first as
 * rows of figures, then as tables of Shift-JIS text, then as print jobs. The Build functions
 * gather and total the rows, the Table functions wrap them in closures that deliver one row of
 * cells at a time, and the Print functions add title, period and page hints. Rows point at the
 * book's own slips and subjects, so the book must outlive them and the journal and ledger tables
 * made from them. The Print functions read what they need from the rows before moving them into a
 * table.
 */
#include "report/Books.h"

#include "model/FormData.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <unordered_map>

namespace zf {
namespace {

int MonthOf(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return m;
}

// Slips ordered as the books list them: by date, then number.
bool SlipBefore(const TSlip* a, const TSlip* b) {
    if (a->Date() != b->Date())
        return a->Date() < b->Date();
    return a->SlipNo() < b->SlipNo();
}

// What SlipRows needs beside its result, kept from slip to slip.
struct SlipScratch {
    std::vector<const TAllotNote*> debits, credits;
    std::vector<int> pair;
};

// Both sides keep their order within the slip, and a pair shares a row. Debits 100, 50 against
// credits 30, 100, 20 give the rows -/30, 100/100, 50/- and -/20.
void AppendSlipRows(const TSlip* slip, std::vector<JournalRow>& rows, SlipScratch& s) {
    s.debits.clear();
    s.credits.clear();
    for (int i = 0, n = slip->NoteCount(); i < n; ++i)
        if (const TAllotNote* note = slip->GetNote(i))
            (note->DrCr() == dcDebtor ? s.debits : s.credits).push_back(note);
    // rows may already hold earlier slips, so this slip's first row is remembered by index.
    const size_t first = rows.size();
    auto row = [&](const TAllotNote* d, const TAllotNote* c) {
        JournalRow r;
        r.slip = slip;
        if (d) {
            r.debitSubject = d->OwnerSubject();
            r.debit = d->V();
        }
        if (c) {
            r.creditSubject = c->OwnerSubject();
            r.credit = c->V();
        }
        rows.push_back(r);
    };
    PairByAmount(s.debits, s.credits, s.pair);
    size_t nextCredit = 0;
    // One cursor over the credits is enough because the partners found by PairByAmount only rise
    // from debit to debit.
    auto loneCreditsUpTo = [&](size_t end) {
        for (; nextCredit < end; ++nextCredit)
            row(nullptr, s.credits[nextCredit]);
    };
    for (size_t i = 0; i < s.debits.size(); ++i) {
        if (s.pair[i] < 0) {
            row(s.debits[i], nullptr);
            continue;
        }
        // Credits standing before the partner have no debit of their own and must come out first,
        // or the cursor would pass them by.
        loneCreditsUpTo(size_t(s.pair[i]));
        row(s.debits[i], s.credits[size_t(s.pair[i])]);
        nextCredit = size_t(s.pair[i]) + 1;
    }
    loneCreditsUpTo(s.credits.size());
    if (rows.size() == first) // a slip without notes still has its line in the journal
        row(nullptr, nullptr);
    // The blank row above guarantees that this element exists. The flag decides where JournalTable
    // prints date and number and where JournalPrint lets a page break fall.
    rows[first].firstOfSlip = true;
}

// Returns a reference, so the empty name for a null subject has to be a static.
const std::string& NameOf(const TAcntSubject* s) {
    static const std::string none;
    return s ? s->SubjectName() : none;
}

std::string SlipNoText(const TSlip* slip) {
    return std::to_string(slip->SlipNo());
}

// Lists each parent before its children. The subject passed in is not listed itself, so its direct
// children get the starting depth; BuildTrialBalance relies on those being depth 0.
void SubjectsInTreeOrder(const TAcntSubject* s, int depth,
                         std::vector<std::pair<const TAcntSubject*, int>>& out) {
    for (const TAcntSubject* c : s->Children()) {
        if (c->Is<TAllotNote>())
            continue;
        out.emplace_back(c, depth);
        SubjectsInTreeOrder(c, depth + 1, out);
    }
}

} // namespace

// Finds the longest common subsequence of the two lists of amounts: as many equal pairs as
// possible without any two crossing. pair[i] becomes the credit index for debit i, or -1.
void PairByAmount(const std::vector<const TAllotNote*>& debits,
                  const std::vector<const TAllotNote*>& credits, std::vector<int>& pair) {
    const size_t k = debits.size(), m = credits.size();
    pair.assign(k, -1);
    // The table below grows with the product of the two counts. 2000 by 2000 is still paired;
    // above that every note stays alone, which AppendSlipRows shows as separate rows.
    if (k == 0 || m == 0 || k * m > 4'000'000)
        return;
    if (k == 1 || m == 1) { // the longest pairing is the first pair of equal amounts
        for (size_t i = 0; i < k; ++i)
            for (size_t j = 0; j < m; ++j)
                if (debits[i]->V() == credits[j]->V()) {
                    pair[i] = int(j);
                    return;
                }
        return;
    }
    // lcs[i][j]: pairs among debits i.. and credits j..
    std::vector<std::vector<int>> lcs(k + 1, std::vector<int>(m + 1, 0));
    // Filled from the end because each cell needs its neighbours at i + 1 and j + 1; the extra row
    // and column of zeros stand for an exhausted side.
    for (size_t i = k; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = debits[i]->V() == credits[j]->V() ? lcs[i + 1][j + 1] + 1
                                                          : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    // Walks the table forward along a best path. On a tie the debit is skipped first: debits 100,
    // 200 against credits 200, 100 can pair only one amount, and the choice falls on 200.
    for (size_t i = 0, j = 0; i < k && j < m;) {
        if (debits[i]->V() == credits[j]->V() && lcs[i][j] == lcs[i + 1][j + 1] + 1)
            pair[i++] = int(j++);
        else if (lcs[i + 1][j] >= lcs[i][j + 1])
            ++i;
        else
            ++j;
    }
}

DateSpan BookSpan(const TAccountBook* book) {
    return {book->StartDate(), book->EndDate()};
}

DateSpan MonthSpan(const TAccountBook* book, int first, int last) {
    const int year = book->Year();
    const TDateTime from = EncodeDate(year, first, 1);
    // The day before the first of the next month is the month's last day, so February needs no
    // leap year rule. December is set directly, since there is no month 13 to encode.
    const TDateTime to = last >= 12 ? EncodeDate(year, 12, 31) : EncodeDate(year, last + 1, 1) - 1;
    return {from, to};
}

// Throws EBooksInput with a message for the user when an end lies outside the book's year or the
// ends are reversed. Equal ends pass and mean a single day.
void CheckSpan(const TAccountBook* book, const DateSpan& span) {
    const DateSpan year = BookSpan(book);
    if (!year.Holds(span.from) || !year.Holds(span.to))
        throw EBooksInput(sj("期間 ") + BookDateText(span.from) + sj("～") + BookDateText(span.to) +
                          sj(" は帳簿の年度（") + std::to_string(book->Year()) + sj("年度：") +
                          BookDateText(year.from) + sj("～") + BookDateText(year.to) +
                          sj("）の外です"));
    if (span.to < span.from)
        throw EBooksInput(sj("期間の始め（") + BookDateText(span.from) + sj("）が終わり（") +
                          BookDateText(span.to) + sj("）より後です"));
}

// ---------------------------------------------------------------------------------------------
// 仕訳帳

std::vector<JournalRow> SlipRows(const TSlip* slip) {
    // For one slip on its own: the running totals are left alone here, only BuildJournal fills
    // them.
    std::vector<JournalRow> rows;
    SlipScratch scratch;
    AppendSlipRows(slip, rows, scratch);
    return rows;
}

// A book without a slip folder gives an empty journal. Slips outside the span are dropped before
// sorting, so the totals cover the span only.
Journal BuildJournal(const TAccountBook* book, const DateSpan& span) {
    Journal j;
    const TSlipFolder* folder = SlipFolder(book);
    if (!folder)
        return j;
    std::vector<const TSlip*> slips;
    slips.reserve(size_t(folder->SlipCount()));
    for (int i = 0, n = folder->SlipCount(); i < n; ++i)
        if (const TSlip* s = folder->GetSlip(i); s && span.Holds(s->Date()))
            slips.push_back(s);
    // Folder order is number order for slips the editor made; a sort keeps it when it is.
    if (!std::is_sorted(slips.begin(), slips.end(), SlipBefore))
        std::stable_sort(slips.begin(), slips.end(), SlipBefore);
    j.slipCount = int(slips.size());
    // Three rows a slip is only a guess at the capacity; more rows still fit.
    j.rows.reserve(slips.size() * 3);
    SlipScratch scratch;
    for (const TSlip* s : slips) {
        const size_t first = j.rows.size();
        AppendSlipRows(s, j.rows, scratch);
        for (size_t i = first; i < j.rows.size(); ++i) {
            JournalRow& r = j.rows[i];
            // The totals grow before they are copied, so a row's running figures include the row
            // itself. Rows 100/100 and 50/- run as 100/100 and 150/100.
            j.debitTotal += r.debit;
            j.creditTotal += r.credit;
            r.debitRunning = j.debitTotal;
            r.creditRunning = j.creditTotal;
        }
    }
    return j;
}

// ---------------------------------------------------------------------------------------------
// 総勘定元帳

const std::string& ManyCountersText() {
    // The reference stays valid because sj keeps its results for the life of the process.
    return sj("諸口");
}

namespace {

// An entry of a subject's section before the rows are made.
struct LedgerEntry {
    TDateTime date;
    int32_t slipNo;
    const TAllotNote* note;
    const TSlip* slip;
    // Null when `many` is set, and also when the slip has nothing on the other side; `many` tells
    // the two apart.
    const TAcntSubject* counter;
    bool many;
};

// The other side's subject of a note: the one subject there, or many.
void CounterOf(const TSlip* slip, const TAllotNote* note, LedgerEntry& e) {
    e.counter = nullptr;
    e.many = false;
    for (int i = 0, n = slip->NoteCount(); i < n; ++i) {
        const TAllotNote* other = slip->GetNote(i);
        if (!other || other->DrCr() == note->DrCr())
            continue;
        // Several notes of the same subject still count as one counter; the second different
        // subject settles the matter. With cash 1000 debit against sales 900 and tax 100 credit,
        // the cash entry has many counters, while the sales entry has cash.
        if (e.counter && other->OwnerSubject() != e.counter) {
            e.many = true;
            e.counter = nullptr;
            return;
        }
        e.counter = other->OwnerSubject();
    }
}

// The rows of a section from its entries within the span (in any order) and the opening.
LedgerSection MakeSection(const TAcntSubject* subject, Currency opening,
                          std::vector<LedgerEntry>& entries) {
    auto before = [](const LedgerEntry& x, const LedgerEntry& y) {
        return x.date != y.date ? x.date < y.date : x.slipNo < y.slipNo;
    };
    // The stable sort keeps notes of equal date and slip number in the order they were gathered.
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    LedgerSection sec;
    sec.subject = subject;
    sec.opening = opening;
    const TDrCr own = subject->GetDrCr();
    // The 14 extra rows are the opening, up to twelve month totals within a year, and the total.
    sec.rows.reserve(entries.size() + 14);
    LedgerBookRow first;
    first.kind = LedgerRowKind::Opening;
    first.balance = opening;
    sec.rows.push_back(first);
    Currency running = opening;
    LedgerBookRow month;
    month.kind = LedgerRowKind::MonthTotal;
    auto closeMonth = [&] {
        // Month 0 means that no month has begun, so a section without entries gets only its
        // opening and total rows.
        if (month.month == 0)
            return;
        month.balance = running;
        sec.rows.push_back(month);
    };
    for (const LedgerEntry& e : entries) {
        LedgerBookRow r;
        r.note = e.note;
        r.slip = e.slip;
        r.side = e.note->DrCr();
        r.month = MonthOf(e.date);
        r.counter = e.counter;
        r.many = e.many;
        // The entries are in date order, so a new month number means the previous month is
        // complete. Months without entries get no total row.
        if (r.month != month.month) {
            closeMonth();
            month = LedgerBookRow{};
            month.kind = LedgerRowKind::MonthTotal;
            month.month = r.month;
        }
        const Currency v = e.note->V();
        if (r.side == dcDebtor)
            r.debit = v;
        else
            r.credit = v;
        // Amounts on the subject's own side raise the balance, the others lower it: a debit
        // subject at 1000 with a credit of 300 goes to 700.
        running += r.side == own ? v : -v;
        r.balance = running;
        month.debit += r.debit;
        month.credit += r.credit;
        sec.debit += r.debit;
        sec.credit += r.credit;
        sec.rows.push_back(r);
    }
    closeMonth();
    sec.closing = running;
    // The total's debit and credit cover the entries of the span alone; the opening shows up only
    // in its balance.
    LedgerBookRow total;
    total.kind = LedgerRowKind::Total;
    total.debit = sec.debit;
    total.credit = sec.credit;
    total.balance = running;
    sec.rows.push_back(total);
    return sec;
}

} // namespace

// Walks the notes of one subject, which is cheaper than a pass over all slips when only one
// section is wanted. BuildGeneralLedger must sort notes into opening, entries and ignored by the
// same date rules, or one subject would show different figures in the two views.
LedgerSection BuildLedgerSection(const TAccountBook* /*book*/, const TAcntSubject* subject,
                                 const DateSpan& span) {
    const TDrCr own = subject->GetDrCr();
    Currency opening = subject->CarriedValue();
    std::vector<LedgerEntry> entries;
    for (int i = 0, n = subject->NoteCount(); i < n; ++i) {
        const TAllotNote* note = subject->GetNote(i);
        const TSlip* slip = note ? note->Slip() : nullptr;
        // Only notes whose slip has an owner count.
        if (!slip || !slip->Owner())
            continue;
        // Notes before the span go into the opening: 500 carried over plus 200 on the subject's
        // own side makes 700. Notes after the span are ignored.
        if (slip->Date() < span.from) {
            opening += note->DrCr() == own ? note->V() : -note->V();
        } else if (slip->Date() <= span.to) {
            LedgerEntry e{slip->Date(), slip->SlipNo(), note, slip, nullptr, false};
            CounterOf(slip, note, e);
            entries.push_back(e);
        }
    }
    return MakeSection(subject, opening, entries);
}

std::vector<LedgerSection> BuildGeneralLedger(const TAccountBook* book, const DateSpan& span,
                                              const TAcntSubject* subject) {
    std::vector<LedgerSection> out;
    // A subject asked for by name gets its section even when it has neither notes nor a carried
    // value.
    if (subject) {
        out.push_back(BuildLedgerSection(book, subject, span));
        return out;
    }
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        return out;
    std::vector<std::pair<const TAcntSubject*, int>> subjects;
    SubjectsInTreeOrder(ledger, 0, subjects);
    // One pass over the slips in folder order (the order their notes lie in memory), each note
    // into its subject's bucket, instead of a walk of scattered notes per subject.
    std::unordered_map<const TComponent*, size_t> index;
    index.reserve(subjects.size() * 2);
    for (size_t i = 0; i < subjects.size(); ++i)
        index.emplace(subjects[i].first, i);
    // These three vectors run parallel to subjects: the index found for a note's owner addresses
    // all of them.
    std::vector<std::vector<LedgerEntry>> buckets(subjects.size());
    std::vector<Currency> opening(subjects.size());
    std::vector<bool> hasNotes(subjects.size(), false);
    for (size_t i = 0; i < subjects.size(); ++i)
        opening[i] = subjects[i].first->CarriedValue();
    if (const TSlipFolder* folder = SlipFolder(book))
        for (int i = 0, n = folder->SlipCount(); i < n; ++i) {
            const TSlip* slip = folder->GetSlip(i);
            if (!slip)
                continue;
            for (int k = 0, m = slip->NoteCount(); k < m; ++k) {
                const TAllotNote* note = slip->GetNote(k);
                if (!note)
                    continue;
                // A note whose owner is not among the listed subjects is passed over.
                const auto it = index.find(note->Owner());
                if (it == index.end())
                    continue;
                const size_t b = it->second;
                // Set before the dates are looked at, so a subject whose notes all fall outside
                // the span still gets a section.
                hasNotes[b] = true;
                if (slip->Date() < span.from) {
                    const bool own = note->DrCr() == subjects[b].first->GetDrCr();
                    opening[b] += own ? note->V() : -note->V();
                } else if (slip->Date() <= span.to) {
                    LedgerEntry e{slip->Date(), slip->SlipNo(), note, slip, nullptr, false};
                    CounterOf(slip, note, e);
                    buckets[b].push_back(e);
                }
            }
        }
    // Subjects with no notes and nothing carried over are left out; the others keep the tree
    // order.
    for (size_t i = 0; i < subjects.size(); ++i)
        if (hasNotes[i] || !subjects[i].first->CarriedValue().IsZero())
            out.push_back(MakeSection(subjects[i].first, opening[i], buckets[i]));
    return out;
}

// ---------------------------------------------------------------------------------------------
// 残高試算表

TrialBalance BuildTrialBalance(const TAccountBook* book, int lastMonth) {
    TrialBalance t;
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        return t;
    // Everything outside 1 to 11 means the whole year: 0 and 15 both become 12, while 3 covers
    // January to March.
    const bool wholeYear = lastMonth >= 12 || lastMonth < 1;
    t.lastMonth = wholeYear ? 12 : lastMonth;
    std::vector<std::pair<const TAcntSubject*, int>> subjects;
    SubjectsInTreeOrder(ledger, 0, subjects);
    t.rows.reserve(subjects.size());
    if (wholeYear) {
        // The whole year is computed once for all subjects, where the part-year branch asks each
        // subject for four figures.
        const auto figures = ledger->FiguresBelow();
        for (const auto& [s, depth] : subjects) {
            const SubjectFigures& f = figures.at(s);
            t.rows.push_back({s, depth, f.opening, f.debit, f.credit, f.balance});
        }
    } else {
        const DateSpan span = MonthSpan(book, 1, t.lastMonth);
        for (const auto& [s, depth] : subjects)
            t.rows.push_back({s, depth, s->OpeningBalance(), s->DebitBetween(span.from, span.to),
                              s->CreditBetween(span.from, span.to),
                              s->MonthEndBalance(t.lastMonth)});
    }
    // Only top-level rows are added up. A parent's balance already contains its children's, so
    // deeper rows would be counted twice.
    for (const TrialRow& r : t.rows) {
        if (r.depth != 0)
            continue;
        t.debitTotal += r.debit;
        t.creditTotal += r.credit;
        // Openings and closings are kept apart by the side of the subject, so that the two sides
        // can be compared; debit and credit movements are summed across both.
        const bool debitSide = r.subject->GetDrCr() == dcDebtor;
        (debitSide ? t.openingDebitSide : t.openingCreditSide) += r.opening;
        (debitSide ? t.closingDebitSide : t.closingCreditSide) += r.closing;
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Tables

std::string BookDateText(TDateTime date) {
    // Month and day are padded to two digits, so the text is always ten characters long: 7 March
    // 2024 gives 2024/03/07.
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    // By hand: the books ask for this hundreds of thousands of times.
    char buf[10] = {char('0' + y / 1000 % 10),
                    char('0' + y / 100 % 10),
                    char('0' + y / 10 % 10),
                    char('0' + y % 10),
                    '/',
                    char('0' + m / 10),
                    char('0' + m % 10),
                    '/',
                    char('0' + d / 10),
                    char('0' + d % 10)};
    // The buffer has no closing zero, so its size has to be passed.
    return std::string(buf, sizeof buf);
}

std::string YenText(Currency c, bool grouped) {
    if (grouped)
        return FormatYenGrouped(c);
    // Currency counts in fractions of a yen, kScale of them to one, so the division brings the
    // amount to whole yen.
    return std::to_string(DivRoundHalfEven(c.units, Currency::kScale));
}

// Formats the whole table at once, for callers that want all the text rather than one row at a
// time.
std::vector<std::vector<std::string>> BooksTable::Rows() const {
    std::vector<std::vector<std::string>> rows(rowCount);
    for (size_t i = 0; i < rowCount; ++i)
        fill(i, rows[i]);
    return rows;
}

namespace {
// Sets a cell without giving up its capacity.
void Put(std::string& cell, const std::string& text) {
    cell.assign(text);
}
void PutYen(std::string& cell, Currency c, bool grouped) {
    cell.assign(YenText(c, grouped));
}
} // namespace

BooksTable JournalTable(Journal journal, const TableStyle& style) {
    BooksTable t;
    t.header = {sj("日付"),     sj("伝票番号"), sj("摘要"),     sj("取引先"),
                sj("借方科目"), sj("借方金額"), sj("貸方科目"), sj("貸方金額")};
    t.rightAligned = {false, true, false, false, false, true, false, true};
    // One row more than the journal has, for the grand total at the end; fill and slipOf recognize
    // it by its index.
    t.rowCount = journal.rows.size() + 1;
    // Both closures hold the same journal through the shared pointer, so copying the table does
    // not copy the rows.
    auto j = std::make_shared<const Journal>(std::move(journal));
    const bool grouped = style.grouped;
    t.slipOf = [j](size_t i) { return i < j->rows.size() ? j->rows[i].slip : nullptr; };
    t.fill = [j, grouped](size_t i, std::vector<std::string>& row) {
        // The caller may pass the same row again, so leftovers from the previous row are cleared
        // first.
        row.resize(8);
        for (std::string& cell : row)
            cell.clear();
        if (i == j->rows.size()) {
            Put(row[2], sj("合計"));
            PutYen(row[5], j->debitTotal, grouped);
            PutYen(row[7], j->creditTotal, grouped);
            return;
        }
        const JournalRow& r = j->rows[i];
        // Date, number, summary and partner stand only on a slip's first row; the rows below leave
        // them blank.
        if (r.firstOfSlip) {
            Put(row[0], BookDateText(r.slip->Date()));
            Put(row[1], SlipNoText(r.slip));
            Put(row[2], r.slip->Summary());
            Put(row[3], r.slip->Partner());
        }
        // A side without a subject stays blank instead of showing a zero.
        if (r.debitSubject) {
            Put(row[4], NameOf(r.debitSubject));
            PutYen(row[5], r.debit, grouped);
        }
        if (r.creditSubject) {
            Put(row[6], NameOf(r.creditSubject));
            PutYen(row[7], r.credit, grouped);
        }
    };
    return t;
}

BooksTable LedgerTable(std::vector<LedgerSection> sections, const TableStyle& style) {
    BooksTable t;
    t.header = {sj("科目"),   sj("日付"), sj("伝票番号"), sj("相手科目"), sj("摘要"),
                sj("取引先"), sj("借方"), sj("貸方"),     sj("残高")};
    t.rightAligned = {false, false, true, false, false, false, true, true, true};
    struct Data {
        std::vector<LedgerSection> sections;
        std::vector<size_t> starts; // the first row of each section
    };
    auto d = std::make_shared<Data>();
    d->sections = std::move(sections);
    for (const LedgerSection& sec : d->sections) {
        // rowCount serves as the running offset: sections of 5, 4 and 6 rows start at 0, 5 and 9.
        d->starts.push_back(t.rowCount);
        t.rowCount += sec.rows.size();
    }
    const bool grouped = style.grouped;
    // upper_bound finds the first section starting after row i, so the one before it holds the
    // row. With starts 0, 5 and 9, row 6 is row 1 of the second section. The index must be below
    // rowCount.
    t.slipOf = [d](size_t i) -> const TSlip* {
        const size_t k =
            size_t(std::upper_bound(d->starts.begin(), d->starts.end(), i) - d->starts.begin()) - 1;
        return d->sections[k].rows[i - d->starts[k]].slip;
    };
    t.fill = [d = std::shared_ptr<const Data>(d), grouped](size_t i,
                                                           std::vector<std::string>& row) {
        row.resize(9);
        for (std::string& cell : row)
            cell.clear();
        const size_t k =
            size_t(std::upper_bound(d->starts.begin(), d->starts.end(), i) - d->starts.begin()) - 1;
        const LedgerSection& sec = d->sections[k];
        const LedgerBookRow& r = sec.rows[i - d->starts[k]];
        // The subject's name is repeated on each row, so a row makes sense without its neighbours.
        Put(row[0], NameOf(sec.subject));
        switch (r.kind) {
        case LedgerRowKind::Opening:
            Put(row[4], sj("前期繰越"));
            break;
        case LedgerRowKind::Entry: {
            const TSlip* slip = r.slip;
            Put(row[1], BookDateText(slip->Date()));
            Put(row[2], SlipNoText(slip));
            Put(row[3], r.many ? ManyCountersText() : NameOf(r.counter));
            Put(row[4], slip->Summary());
            Put(row[5], slip->Partner());
            // Only the note's own side is filled; the other stays blank, unlike the total rows,
            // which show both.
            if (r.side == dcDebtor)
                PutYen(row[6], r.debit, grouped);
            else
                PutYen(row[7], r.credit, grouped);
            break;
        }
        case LedgerRowKind::MonthTotal:
            Put(row[4], std::to_string(r.month) + sj("月計"));
            PutYen(row[6], r.debit, grouped);
            PutYen(row[7], r.credit, grouped);
            break;
        case LedgerRowKind::Total:
            Put(row[4], sj("合計"));
            PutYen(row[6], r.debit, grouped);
            PutYen(row[7], r.credit, grouped);
            break;
        }
        PutYen(row[8], r.balance, grouped);
    };
    return t;
}

BooksTable TrialTable(const TrialBalance& trial, const TableStyle& style) {
    BooksTable t;
    t.header = {sj("科目"),     sj("科目コード"), sj("期首残高"),
                sj("借方合計"), sj("貸方合計"),   sj(trial.lastMonth == 12 ? "期末残高" : "残高")};
    t.rightAligned = {false, false, true, true, true, true};
    const bool g = style.grouped;
    auto rows = std::make_shared<std::vector<std::vector<std::string>>>();
    rows->reserve(trial.rows.size() + 3);
    // The cells are made here and now, so the finished table keeps nothing of the trial balance.
    // The name is indented by two spaces per level, four at depth 2.
    for (const TrialRow& r : trial.rows)
        rows->push_back({std::string(size_t(r.depth) * 2, ' ') + NameOf(r.subject),
                         r.subject->Code(), YenText(r.opening, g), YenText(r.debit, g),
                         YenText(r.credit, g), YenText(r.closing, g)});
    // The two side rows carry opening and closing only, and the last row the movements only, with
    // the remaining cells left empty.
    rows->push_back({sj("借方科目の計"), "", YenText(trial.openingDebitSide, g), "", "",
                     YenText(trial.closingDebitSide, g)});
    rows->push_back({sj("貸方科目の計"), "", YenText(trial.openingCreditSide, g), "", "",
                     YenText(trial.closingCreditSide, g)});
    rows->push_back(
        {sj("合計"), "", "", YenText(trial.debitTotal, g), YenText(trial.creditTotal, g), ""});
    return FixedTable(std::move(t.header), std::move(t.rightAligned), std::move(*rows));
}

// Serves rows that are already text. slipOf is not set here, so a caller must not expect a row of
// such a table to lead to a slip.
BooksTable FixedTable(std::vector<std::string> header, std::vector<bool> rightAligned,
                      std::vector<std::vector<std::string>> rows) {
    BooksTable t;
    t.header = std::move(header);
    t.rightAligned = std::move(rightAligned);
    t.rowCount = rows.size();
    auto shared = std::make_shared<const std::vector<std::vector<std::string>>>(std::move(rows));
    t.fill = [shared](size_t i, std::vector<std::string>& row) { row = (*shared)[i]; };
    return t;
}

namespace {
std::string SpanText(const DateSpan& span) {
    return BookDateText(span.from) + sj("～") + BookDateText(span.to);
}
} // namespace

BooksPrint JournalPrint(Journal journal, const DateSpan& span) {
    BooksPrint p;
    p.title = sj("仕訳帳");
    p.span = SpanText(span);
    auto running = std::make_shared<std::vector<std::pair<Currency, Currency>>>();
    running->reserve(journal.rows.size() + 1);
    p.keepWithPrevious.reserve(journal.rows.size() + 1);
    // This must run before the journal is moved into its table below. A row that continues a slip
    // asks to stay with the one before it, so a page break can fall only between slips.
    for (const JournalRow& r : journal.rows) {
        running->emplace_back(r.debitRunning, r.creditRunning);
        p.keepWithPrevious.push_back(!r.firstOfSlip);
    }
    p.keepWithPrevious.push_back(false);
    // The total row gets an entry too, which also keeps the list from being empty when the journal
    // has no rows.
    running->emplace_back(journal.debitTotal, journal.creditTotal);
    p.running = [running](size_t row) {
        // A row past the end is answered with the final totals.
        const auto& r = (*running)[std::min(row, running->size() - 1)];
        return std::make_pair(FormatYenGrouped(r.first), FormatYenGrouped(r.second));
    };
    p.table = JournalTable(std::move(journal), {true});
    // These must match the positions of the two amount columns in JournalTable.
    p.debitColumn = 5;
    p.creditColumn = 7;
    return p;
}

BooksPrint LedgerPrint(std::vector<LedgerSection> sections, const DateSpan& span) {
    BooksPrint p;
    p.title = sj("総勘定元帳");
    p.span = SpanText(span);
    size_t row = 0;
    // Counts rows as LedgerTable does, so each subject begins on a new page, and has to come
    // before the sections are moved.
    for (const LedgerSection& s : sections) {
        p.pageStarts.push_back(row);
        row += s.rows.size();
    }
    p.table = LedgerTable(std::move(sections), {true});
    return p;
}

BooksPrint TrialPrint(const TrialBalance& trial) {
    BooksPrint p;
    p.title = sj("合計残高試算表");
    p.span =
        trial.lastMonth == 12 ? sj("通年") : sj("1～") + std::to_string(trial.lastMonth) + sj("月");
    p.table = TrialTable(trial, {true});
    return p;
}

std::string FilerNameOf(const TAccountBook* book) {
    const TFilerTexts* filer = book ? book->Filer() : nullptr;
    if (!filer)
        return {};
    std::string text = filer->Text(FilerField::FilerName);
    // Trailing line breaks go first, otherwise the last line found below would be empty. A
    // two-line text gives its second line, a single line is returned whole.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Searching single bytes works on Shift-JIS, where the second byte of a character is never as
    // low as a line break.
    const size_t nl = text.find_last_of("\r\n");
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

// The set drops duplicates and sorts by byte value, which is not a reading order. Slips without a
// partner add nothing.
std::vector<std::string> PartnersUsed(const TAccountBook* book) {
    std::set<std::string> seen;
    if (const TSlipFolder* folder = SlipFolder(book))
        for (int i = 0, n = folder->SlipCount(); i < n; ++i)
            if (const TSlip* s = folder->GetSlip(i); s && !s->Partner().empty())
                seen.insert(s->Partner());
    return {seen.begin(), seen.end()};
}

} // namespace zf
