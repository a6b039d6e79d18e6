/*
 * Turns the rows of a read statement into proposed slips and stores the accepted ones.
 * BuildImportPreview copies the rows, marks those outside the book's dates or already in it, then
 * has ReapplyRules choose the counter subjects and compare the balances. A user's edits go through
 * ChooseRow and SetStoreAnyway, which change one row and work the balance out again. The caller
 * holds the whole preview, and a row's state is derived from its fields on each call, so
 * StoreImport takes just the rows that are New at that moment.
 */
#include "import/ImportPreview.h"

#include "edit/ImportSlips.h"
#include "platform/Sjis.h"

#include <map>
#include <tuple>

namespace zf {
namespace {

// The account's side of a row's slip: money in is a debit of the account.
TDrCr AccountSide(const StatementEntry& row) {
    return row.amount > Currency() ? dcDebtor : dcCreditor;
}

Currency Magnitude(Currency c) {
    return c < Currency() ? -c : c;
}

// The name stays in row.subject even when no counter is found, and the row then counts as
// NoSubject. The account cannot be its own counter, nor can a subject that is itself a ledger.
void Resolve(const TAccountBook* book, const ImportPreview& p, ImportRow& row) {
    TAcntSubject* s = row.subject.empty() ? nullptr : FindSubject(Ledger(book), row.subject);
    row.counter = s && s != p.account && !s->Is<TAcntLedger>() ? s : nullptr;
}

// Order of choice: the user, the first matching rule, then the memory of the exact key. A row the
// user chose is left untouched; the others are reset first, so nothing of a changed or removed
// rule stays behind.
void Choose(const TAccountBook* book, const ImportPreview& p, const RuleMatcher& matcher,
            const ImportMemory& memory, ImportRow& row) {
    if (row.from == ChoiceSource::User)
        return;
    row.subject.clear();
    row.partner.clear();
    row.summary = row.source.text.empty() ? row.source.memo : row.source.text;
    row.from = ChoiceSource::None;
    row.rule = matcher.Match(row.source.key);
    if (row.rule >= 0) {
        const ImportRule& r = p.rules[size_t(row.rule)];
        row.subject = r.subject;
        if (!r.summary.empty())
            row.summary = r.summary;
        row.partner = r.partner;
        row.from = ChoiceSource::Rule;
    } else if (auto it = memory.find(row.source.key);
               !row.source.key.empty() && it != memory.end()) {
        row.subject = it->second;
        row.from = ChoiceSource::Memory;
    }
    Resolve(book, p, row);
    // A rule's missing subject keeps its name in the row, but a remembered one is dropped as if
    // nothing had been found.
    if (row.from == ChoiceSource::Memory && !row.counter) {
        row.subject.clear(); // the remembered subject is gone
        row.from = ChoiceSource::None;
    }
}

// The statement's balance at its last day against the account's once the accepted rows are in.
void CheckBalance(ImportPreview& p) {
    p.balance.reset();
    if (!p.account)
        return;
    int last = -1;
    bool ascending = true;
    std::optional<TDateTime> firstDate;
    for (size_t i = 0; i < p.rows.size(); ++i) {
        const StatementEntry& r = p.rows[i].source;
        if (!r.readable)
            continue;
        if (firstDate && r.date < *firstDate)
            ascending = false;
        if (!firstDate)
            firstDate = r.date;
        if (!r.balance)
            continue;
        // The latest day; of its rows the last in an ascending file, the first in a descending one.
        if (last < 0 || r.date > p.rows[size_t(last)].source.date ||
            (ascending && r.date == p.rows[size_t(last)].source.date))
            last = int(i);
    }
    if (last < 0)
        return;
    BalanceCheck check;
    check.row = last;
    check.date = p.rows[size_t(last)].source.date;
    check.statement = *p.rows[size_t(last)].source.balance;
    try {
        // Rows still marked Duplicate are not added, because their slips are in this balance
        // already. On the debit side 10,000 with rows of +5,000 and -2,000 gives 13,000; on the
        // credit side the signs turn, so a row of -3,000 raises what is owed by 3,000.
        Currency book = p.account->BalanceAt(check.date);
        const bool debitSide = p.account->GetDrCr() == dcDebtor;
        for (const ImportRow& row : p.rows)
            if (row.Accepted() && row.source.date <= check.date)
                book += debitSide ? row.source.amount : -row.source.amount;
        check.book = book;
    } catch (const EOverflow&) {
        // The balance was reset at the start, so an overflow leaves no check.
        return;
    }
    p.balance = check;
}

} // namespace

RowState ImportRow::State() const {
    // The order counts: a problem outweighs any choice, and a duplicate the user lets through is
    // still NoSubject while it has no counter.
    if (!source.readable || !problem.empty())
        return RowState::Unreadable;
    if (duplicate && !storeAnyway)
        return RowState::Duplicate;
    if (!counter)
        return RowState::NoSubject;
    return RowState::New;
}

int ImportPreview::Count(RowState state) const {
    int n = 0;
    for (const ImportRow& row : rows)
        n += row.State() == state;
    return n;
}

ImportPreview BuildImportPreview(const TAccountBook* book, const Statement& statement,
                                 TAcntSubject* account, std::vector<ImportRule> rules) {
    ImportPreview p;
    p.account = account;
    p.rules = std::move(rules);
    p.rows.reserve(statement.rows.size());
    const TDateTime first = book->StartDate(), last = book->EndDate();
    for (const StatementEntry& source : statement.rows) {
        ImportRow row;
        row.source = source;
        if (source.readable && (source.date < first || source.date > last))
            row.problem = sj("帳簿の期間外の日付です");
        p.rows.push_back(std::move(row));
    }
    // Slips of the book on the account by day, side and amount; each takes one equal row, in the
    // file's order, so n equal rows against m such slips leave n - m new ones.
    std::map<std::tuple<TDateTime, int, int64_t>, int> inBook;
    if (account)
        for (int i = 0, n = account->NoteCount(); i < n; ++i)
            if (const TAllotNote* note = account->GetNote(i); note && note->Slip())
                ++inBook[{note->Slip()->Date(), int(note->DrCr()), note->V().units}];
    if (!inBook.empty())
        for (ImportRow& row : p.rows) {
            if (!row.source.readable)
                continue;
            auto it = inBook.find({row.source.date, int(AccountSide(row.source)),
                                   Magnitude(row.source.amount).units});
            // Two equal withdrawals of 500 on one day against one such slip: the first row is
            // marked and takes the count to 0, the second stays new.
            if (it != inBook.end() && it->second > 0) {
                row.duplicate = true;
                --it->second;
            }
        }
    // Comes after the duplicates are marked, since the balance worked out at its end counts
    // accepted rows only.
    ReapplyRules(book, p);
    return p;
}

void ReapplyRules(const TAccountBook* book, ImportPreview& p) {
    const RuleMatcher matcher(p.rules);
    const ImportMemory memory = BookImportMemory(book);
    for (ImportRow& row : p.rows)
        Choose(book, p, matcher, memory, row);
    CheckBalance(p);
}

void ChooseRow(const TAccountBook* book, ImportPreview& p, size_t i, const std::string& subject,
               const std::string& summary) {
    ImportRow& row = p.rows.at(i);
    row.subject = subject;
    row.summary = summary;
    // From here on ReapplyRules passes the row by, even when the subject chosen is empty.
    row.from = ChoiceSource::User;
    row.rule = -1;
    Resolve(book, p, row);
    CheckBalance(p);
}

void SetStoreAnyway(const TAccountBook* /*book*/, ImportPreview& p, size_t i, bool store) {
    p.rows.at(i).storeAnyway = store;
    CheckBalance(p);
}

ImportRule RuleFromRow(const ImportRow& row) {
    ImportRule r;
    r.pattern = row.source.text;
    r.subject = row.subject;
    // A summary equal to the description is left empty, which Choose reads as the description
    // itself.
    if (row.summary != row.source.text)
        r.summary = row.summary;
    r.partner = row.partner;
    return r;
}

StoredRows StoreImport(TAccountBook* book, const ImportPreview& p) {
    std::vector<ImportedSlip> slips;
    ImportMemory memory = BookImportMemory(book);
    for (const ImportRow& row : p.rows) {
        if (!row.Accepted())
            continue;
        ImportedSlip s;
        s.date = row.source.date;
        s.summary = row.summary;
        s.amount = Magnitude(row.source.amount);
        // The slip's amount has no sign; the direction lies in the sides. Money in debits the
        // account and credits the counter, money out the reverse.
        const bool in = AccountSide(row.source) == dcDebtor;
        s.debit = in ? p.account : row.counter;
        s.credit = in ? row.counter : p.account;
        s.partner = row.partner;
        slips.push_back(std::move(s));
    }
    StoredRows stored;
    stored.importNo = StoreImportedSlips(book, slips);
    stored.count = int(slips.size());
    // Nothing was stored, so the memory stays as it was too.
    if (stored.importNo == 0)
        return stored;
    // Of several accepted rows with the same key the last one decides what the next import
    // proposes.
    for (const ImportRow& row : p.rows)
        if (row.Accepted() && !row.source.key.empty())
            memory[row.source.key] = row.counter->SubjectName();
    SetBookImportMemory(book, memory);
    return stored;
}

} // namespace zf
