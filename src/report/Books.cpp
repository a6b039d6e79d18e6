#include "report/Books.h"

#include "model/FormData.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cstdio>
#include <set>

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

// The longest order-keeping pairing of debit and credit notes of equal amounts (the editor's
// lines); for each debit the index of its credit, or -1. A slip too large to pair is not paired.
std::vector<int> PairByAmount(const std::vector<const TAllotNote*>& debits,
                              const std::vector<const TAllotNote*>& credits) {
    const size_t k = debits.size(), m = credits.size();
    std::vector<int> pair(k, -1);
    if (k == 0 || m == 0 || k * m > 4'000'000)
        return pair;
    if (k == 1 && m == 1) { // the common slip
        if (debits[0]->V() == credits[0]->V())
            pair[0] = 0;
        return pair;
    }
    std::vector<std::vector<int>> lcs(k + 1, std::vector<int>(m + 1, 0));
    for (size_t i = k; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = debits[i]->V() == credits[j]->V() ? lcs[i + 1][j + 1] + 1
                                                          : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    for (size_t i = 0, j = 0; i < k && j < m;) {
        if (debits[i]->V() == credits[j]->V() && lcs[i][j] == lcs[i + 1][j + 1] + 1)
            pair[i++] = int(j++);
        else if (lcs[i + 1][j] >= lcs[i][j + 1])
            ++i;
        else
            ++j;
    }
    return pair;
}

const std::string& NameOf(const TAcntSubject* s) {
    static const std::string none;
    return s ? s->SubjectName() : none;
}

std::string SlipNoText(const TSlip* slip) {
    return std::to_string(slip->SlipNo());
}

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

DateSpan BookSpan(const TAccountBook* book) {
    return {book->StartDate(), book->EndDate()};
}

DateSpan MonthSpan(const TAccountBook* book, int first, int last) {
    const int year = book->Year();
    const TDateTime from = EncodeDate(year, first, 1);
    const TDateTime to = last >= 12 ? EncodeDate(year, 12, 31) : EncodeDate(year, last + 1, 1) - 1;
    return {from, to};
}

void CheckSpan(const TAccountBook* book, const DateSpan& span) {
    const DateSpan year = BookSpan(book);
    if (!year.Holds(span.from) || !year.Holds(span.to))
        throw EBooksInput(sj("期間 ") + BookDateText(span.from) + sj("～") +
                          BookDateText(span.to) + sj(" は帳簿の年度（") +
                          std::to_string(book->Year()) + sj("年度：") + BookDateText(year.from) +
                          sj("～") + BookDateText(year.to) + sj("）の外です"));
    if (span.to < span.from)
        throw EBooksInput(sj("期間の始め（") + BookDateText(span.from) + sj("）が終わり（") +
                          BookDateText(span.to) + sj("）より後です"));
}

// ---------------------------------------------------------------------------------------------
// 仕訳帳

std::vector<JournalRow> SlipRows(const TSlip* slip) {
    std::vector<const TAllotNote*> debits, credits;
    for (int i = 0, n = slip->NoteCount(); i < n; ++i)
        if (const TAllotNote* note = slip->GetNote(i))
            (note->DrCr() == dcDebtor ? debits : credits).push_back(note);
    std::vector<JournalRow> rows;
    auto debitRow = [&](const TAllotNote* d, const TAllotNote* c) {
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
    const std::vector<int> pair = PairByAmount(debits, credits);
    size_t nextCredit = 0;
    auto loneCreditsUpTo = [&](size_t end) {
        for (; nextCredit < end; ++nextCredit)
            debitRow(nullptr, credits[nextCredit]);
    };
    for (size_t i = 0; i < debits.size(); ++i) {
        if (pair[i] < 0) {
            debitRow(debits[i], nullptr);
            continue;
        }
        loneCreditsUpTo(size_t(pair[i]));
        debitRow(debits[i], credits[size_t(pair[i])]);
        nextCredit = size_t(pair[i]) + 1;
    }
    loneCreditsUpTo(credits.size());
    if (rows.empty()) { // a slip without notes still has its line in the journal
        JournalRow r;
        r.slip = slip;
        rows.push_back(r);
    }
    rows.front().firstOfSlip = true;
    return rows;
}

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
    j.rows.reserve(slips.size() * 2);
    for (const TSlip* s : slips)
        for (JournalRow& r : SlipRows(s)) {
            j.debitTotal += r.debit;
            j.creditTotal += r.credit;
            r.debitRunning = j.debitTotal;
            r.creditRunning = j.creditTotal;
            j.rows.push_back(r);
        }
    return j;
}

// ---------------------------------------------------------------------------------------------
// 総勘定元帳

const std::string& ManyCountersText() {
    return sj("諸口");
}

LedgerSection BuildLedgerSection(const TAccountBook* book, const TAcntSubject* subject,
                                 const DateSpan& span) {
    (void)book;
    LedgerSection sec;
    sec.subject = subject;
    const TDrCr own = subject->GetDrCr();
    auto signedOf = [own](const TAllotNote* n) { return n->DrCr() == own ? n->V() : -n->V(); };
    Currency opening = subject->CarriedValue();
    std::vector<const TAllotNote*> entries;
    for (int i = 0, n = subject->NoteCount(); i < n; ++i) {
        const TAllotNote* note = subject->GetNote(i);
        const TSlip* slip = note ? note->Slip() : nullptr;
        if (!slip || !slip->Owner())
            continue;
        if (slip->Date() < span.from)
            opening += signedOf(note);
        else if (slip->Date() <= span.to)
            entries.push_back(note);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TAllotNote* a, const TAllotNote* b) {
        return SlipBefore(a->Slip(), b->Slip());
    });
    sec.opening = opening;
    LedgerBookRow first;
    first.kind = LedgerRowKind::Opening;
    first.balance = opening;
    sec.rows.reserve(entries.size() + 16);
    sec.rows.push_back(first);
    Currency running = opening;
    LedgerBookRow month;
    month.kind = LedgerRowKind::MonthTotal;
    auto closeMonth = [&] {
        if (month.month == 0)
            return;
        month.balance = running;
        sec.rows.push_back(month);
    };
    for (const TAllotNote* note : entries) {
        const TSlip* slip = note->Slip();
        LedgerBookRow r;
        r.note = note;
        r.month = MonthOf(slip->Date());
        if (r.month != month.month) {
            closeMonth();
            month = LedgerBookRow{};
            month.kind = LedgerRowKind::MonthTotal;
            month.month = r.month;
        }
        for (int i = 0, n = slip->NoteCount(); i < n; ++i) {
            const TAllotNote* other = slip->GetNote(i);
            if (!other || other->DrCr() == note->DrCr())
                continue;
            if (r.counter && other->OwnerSubject() != r.counter) {
                r.many = true;
                r.counter = nullptr;
                break;
            }
            r.counter = other->OwnerSubject();
        }
        (note->DrCr() == dcDebtor ? r.debit : r.credit) = note->V();
        running += signedOf(note);
        r.balance = running;
        month.debit += r.debit;
        month.credit += r.credit;
        sec.debit += r.debit;
        sec.credit += r.credit;
        sec.rows.push_back(r);
    }
    closeMonth();
    sec.closing = running;
    LedgerBookRow total;
    total.kind = LedgerRowKind::Total;
    total.debit = sec.debit;
    total.credit = sec.credit;
    total.balance = running;
    sec.rows.push_back(total);
    return sec;
}

std::vector<LedgerSection> BuildGeneralLedger(const TAccountBook* book, const DateSpan& span,
                                              const TAcntSubject* subject) {
    std::vector<LedgerSection> out;
    if (subject) {
        out.push_back(BuildLedgerSection(book, subject, span));
        return out;
    }
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        return out;
    std::vector<std::pair<const TAcntSubject*, int>> subjects;
    SubjectsInTreeOrder(ledger, 0, subjects);
    for (const auto& [s, depth] : subjects)
        if (s->NoteCount() > 0 || !s->CarriedValue().IsZero())
            out.push_back(BuildLedgerSection(book, s, span));
    return out;
}

// ---------------------------------------------------------------------------------------------
// 残高試算表

TrialBalance BuildTrialBalance(const TAccountBook* book, int lastMonth) {
    TrialBalance t;
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        return t;
    const bool wholeYear = lastMonth >= 12 || lastMonth < 1;
    t.lastMonth = wholeYear ? 12 : lastMonth;
    std::vector<std::pair<const TAcntSubject*, int>> subjects;
    SubjectsInTreeOrder(ledger, 0, subjects);
    t.rows.reserve(subjects.size());
    if (wholeYear) {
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
    for (const TrialRow& r : t.rows) {
        if (r.depth != 0)
            continue;
        t.debitTotal += r.debit;
        t.creditTotal += r.credit;
        const bool debitSide = r.subject->GetDrCr() == dcDebtor;
        (debitSide ? t.openingDebitSide : t.openingCreditSide) += r.opening;
        (debitSide ? t.closingDebitSide : t.closingCreditSide) += r.closing;
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Tables

std::string BookDateText(TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
    return buf;
}

std::string YenText(Currency c, bool grouped) {
    if (grouped)
        return FormatYenGrouped(c);
    return std::to_string(DivRoundHalfEven(c.units, Currency::kScale));
}

BooksTable JournalTable(const Journal& journal, const TableStyle& style) {
    BooksTable t;
    t.header = {sj("日付"),     sj("伝票番号"), sj("摘要"),     sj("取引先"),
                sj("借方科目"), sj("借方金額"), sj("貸方科目"), sj("貸方金額")};
    t.rightAligned = {false, true, false, false, false, true, false, true};
    t.rows.reserve(journal.rows.size() + 1);
    for (const JournalRow& r : journal.rows) {
        std::vector<std::string> row(8);
        if (r.firstOfSlip) {
            row[0] = BookDateText(r.slip->Date());
            row[1] = SlipNoText(r.slip);
            row[2] = r.slip->Summary();
            row[3] = r.slip->Partner();
        }
        if (r.debitSubject) {
            row[4] = NameOf(r.debitSubject);
            row[5] = YenText(r.debit, style.grouped);
        }
        if (r.creditSubject) {
            row[6] = NameOf(r.creditSubject);
            row[7] = YenText(r.credit, style.grouped);
        }
        t.rows.push_back(std::move(row));
    }
    t.rows.push_back({"", "", sj("合計"), "", "", YenText(journal.debitTotal, style.grouped), "",
                      YenText(journal.creditTotal, style.grouped)});
    return t;
}

BooksTable LedgerTable(const std::vector<LedgerSection>& sections, const TableStyle& style) {
    BooksTable t;
    t.header = {sj("科目"),   sj("日付"),   sj("伝票番号"), sj("相手科目"), sj("摘要"),
                sj("取引先"), sj("借方"),   sj("貸方"),     sj("残高")};
    t.rightAligned = {false, false, true, false, false, false, true, true, true};
    for (const LedgerSection& sec : sections) {
        const std::string& name = NameOf(sec.subject);
        for (const LedgerBookRow& r : sec.rows) {
            std::vector<std::string> row(9);
            row[0] = name;
            switch (r.kind) {
            case LedgerRowKind::Opening:
                row[4] = sj("前期繰越");
                break;
            case LedgerRowKind::Entry: {
                const TSlip* slip = r.note->Slip();
                row[1] = BookDateText(slip->Date());
                row[2] = SlipNoText(slip);
                row[3] = r.many ? ManyCountersText() : NameOf(r.counter);
                row[4] = slip->Summary();
                row[5] = slip->Partner();
                if (r.note->DrCr() == dcDebtor)
                    row[6] = YenText(r.debit, style.grouped);
                else
                    row[7] = YenText(r.credit, style.grouped);
                break;
            }
            case LedgerRowKind::MonthTotal:
                row[4] = std::to_string(r.month) + sj("月計");
                row[6] = YenText(r.debit, style.grouped);
                row[7] = YenText(r.credit, style.grouped);
                break;
            case LedgerRowKind::Total:
                row[4] = sj("合計");
                row[6] = YenText(r.debit, style.grouped);
                row[7] = YenText(r.credit, style.grouped);
                break;
            }
            row[8] = YenText(r.balance, style.grouped);
            t.rows.push_back(std::move(row));
        }
    }
    return t;
}

BooksTable TrialTable(const TrialBalance& trial, const TableStyle& style) {
    BooksTable t;
    t.header = {sj("科目"),     sj("科目コード"), sj("期首残高"),
                sj("借方合計"), sj("貸方合計"),   sj(trial.lastMonth == 12 ? "期末残高" : "残高")};
    t.rightAligned = {false, false, true, true, true, true};
    t.rows.reserve(trial.rows.size() + 3);
    for (const TrialRow& r : trial.rows)
        t.rows.push_back({std::string(size_t(r.depth) * 2, ' ') + NameOf(r.subject),
                          r.subject->Code(), YenText(r.opening, style.grouped),
                          YenText(r.debit, style.grouped), YenText(r.credit, style.grouped),
                          YenText(r.closing, style.grouped)});
    t.rows.push_back({sj("借方科目の計"), "", YenText(trial.openingDebitSide, style.grouped), "",
                      "", YenText(trial.closingDebitSide, style.grouped)});
    t.rows.push_back({sj("貸方科目の計"), "", YenText(trial.openingCreditSide, style.grouped), "",
                      "", YenText(trial.closingCreditSide, style.grouped)});
    t.rows.push_back({sj("合計"), "", "", YenText(trial.debitTotal, style.grouped),
                      YenText(trial.creditTotal, style.grouped), ""});
    return t;
}

namespace {
std::string SpanText(const DateSpan& span) {
    return BookDateText(span.from) + sj("～") + BookDateText(span.to);
}
} // namespace

BooksPrint JournalPrint(const Journal& journal, const DateSpan& span) {
    BooksPrint p;
    p.title = sj("仕訳帳");
    p.span = SpanText(span);
    p.table = JournalTable(journal, {true});
    p.running.reserve(p.table.rows.size());
    for (const JournalRow& r : journal.rows)
        p.running.emplace_back(FormatYenGrouped(r.debitRunning), FormatYenGrouped(r.creditRunning));
    p.running.emplace_back(FormatYenGrouped(journal.debitTotal),
                           FormatYenGrouped(journal.creditTotal));
    p.debitColumn = 5;
    p.creditColumn = 7;
    return p;
}

BooksPrint LedgerPrint(const std::vector<LedgerSection>& sections, const DateSpan& span) {
    BooksPrint p;
    p.title = sj("総勘定元帳");
    p.span = SpanText(span);
    p.table = LedgerTable(sections, {true});
    size_t row = 0;
    for (const LedgerSection& s : sections) {
        p.pageStarts.push_back(row);
        row += s.rows.size();
    }
    return p;
}

BooksPrint TrialPrint(const TrialBalance& trial) {
    BooksPrint p;
    p.title = sj("合計残高試算表");
    p.span = trial.lastMonth == 12 ? sj("通年") : sj("1～") + std::to_string(trial.lastMonth) + sj("月");
    p.table = TrialTable(trial, {true});
    return p;
}

std::string FilerNameOf(const TAccountBook* book) {
    const TFilerTexts* filer = book ? book->Filer() : nullptr;
    if (!filer)
        return {};
    std::string text = filer->Text(FilerField::FilerName);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const size_t nl = text.find_last_of("\r\n");
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

std::vector<std::string> PartnersUsed(const TAccountBook* book) {
    std::set<std::string> seen;
    if (const TSlipFolder* folder = SlipFolder(book))
        for (int i = 0, n = folder->SlipCount(); i < n; ++i)
            if (const TSlip* s = folder->GetSlip(i); s && !s->Partner().empty())
                seen.insert(s->Partner());
    return {seen.begin(), seen.end()};
}

} // namespace zf
