#pragma once
// The books a filer keeps beside the statements, as data: 仕訳帳 (the journal), 総勘定元帳 (the
// general ledger, one section per subject) and 残高試算表 (the trial balance). The window, the
// printer, the PDF and the command line all render these rows; texts are Shift-JIS.

#include "model/AcntCls.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zf {

// The longest order-keeping pairing of a slip's debit and credit notes of equal amounts: the lines
// it was typed in, since a slip keeps the debit notes of its lines in line order, then the credit
// notes. For each debit the index of its credit, or -1; a slip too large to pair is not paired.
void PairByAmount(const std::vector<const TAllotNote*>& debits,
                  const std::vector<const TAllotNote*>& credits, std::vector<int>& pair);

// A span of days, both ends inclusive.
struct DateSpan {
    TDateTime from = 0;
    TDateTime to = 0;
    bool Holds(TDateTime d) const { return from <= d && d <= to; }
};

// The book's year: StartDate to EndDate.
DateSpan BookSpan(const TAccountBook* book);
// Months first..last (1 to 12) of the book's Year; fails with the invalid-date error outside.
DateSpan MonthSpan(const TAccountBook* book, int first, int last);

// A refusal of a report's or a search's input (an unknown subject, a range backwards, a range
// outside the book's year); the command line exits 2 on it.
class EBooksInput : public Exception {
    using Exception::Exception;
};

// Checks a span asked of a book: from ≤ to, and both within the book's year (the message names
// the year). Throws EBooksInput.
void CheckSpan(const TAccountBook* book, const DateSpan& span);

// ---------------------------------------------------------------------------------------------
// 仕訳帳

// One line of a slip as the slip editor lays it out: a debit and a credit of the same amount
// share a line; a side left empty has no subject.
struct JournalRow {
    const TSlip* slip = nullptr;
    bool firstOfSlip = false; // date, number, summary and partner are shown on this row only
    const TAcntSubject* debitSubject = nullptr;
    Currency debit;
    const TAcntSubject* creditSubject = nullptr;
    Currency credit;
    // Through this row, from the first row of the journal.
    Currency debitRunning;
    Currency creditRunning;
};

struct Journal {
    std::vector<JournalRow> rows; // date order, then slip number
    int slipCount = 0;
    Currency debitTotal;
    Currency creditTotal;
};

// The lines of one slip in the editor's layout (debits paired with credits of equal amount in the
// longest order-keeping way; the lone debits before a pair, then the lone credits).
std::vector<JournalRow> SlipRows(const TSlip* slip);

// Every slip of the book's folder dated within the span.
Journal BuildJournal(const TAccountBook* book, const DateSpan& span);

// ---------------------------------------------------------------------------------------------
// 総勘定元帳

enum class LedgerRowKind { Opening, Entry, MonthTotal, Total };

struct LedgerBookRow {
    LedgerRowKind kind = LedgerRowKind::Entry;
    const TAllotNote* note = nullptr; // Entry
    const TSlip* slip = nullptr;      // Entry: the note's slip
    TDrCr side = dcDebtor;            // Entry: the note's side
    int month = 0;                    // Entry and MonthTotal: the calendar month of the date
    // Entry: the other side's subject; null with `many` (諸口) or when there is none.
    const TAcntSubject* counter = nullptr;
    bool many = false;
    Currency debit; // Entry: its amount on the debit side; totals: the sums
    Currency credit;
    Currency balance; // after the row, on the subject's own side (Opening: the opening balance)
};

struct LedgerSection {
    const TAcntSubject* subject = nullptr;
    std::vector<LedgerBookRow> rows; // the opening, entries with a 月計 after each month, 合計
    Currency opening;
    Currency debit;
    Currency credit;
    Currency closing;
};

// The section of one subject: its own entries within the span (a note whose slip is in the
// book's folder), ordered by date and slip number; the opening balance is its carried value and
// its own entries dated before the span.
LedgerSection BuildLedgerSection(const TAccountBook* book, const TAcntSubject* subject,
                                 const DateSpan& span);
// The sections of every subject of the ledger in tree order that has entries of its own or a
// carried value; only `subject`'s when given. A parent's section holds only its own entries: its
// children have sections of their own (a subject with children and entries is rare; the
// explorer's figures of a parent are those of the trial balance).
std::vector<LedgerSection> BuildGeneralLedger(const TAccountBook* book, const DateSpan& span,
                                              const TAcntSubject* subject = nullptr);

// 諸口: the counter subject of an entry with several on the other side.
const std::string& ManyCountersText();

// ---------------------------------------------------------------------------------------------
// 残高試算表

struct TrialRow {
    const TAcntSubject* subject = nullptr;
    int depth = 0; // 0 for the ledger's direct children
    Currency opening;
    Currency debit;
    Currency credit;
    Currency closing; // on the subject's own side; parents sum their children as the explorer
};

struct TrialBalance {
    std::vector<TrialRow> rows; // every subject of the ledger in tree order, notes left out
    int lastMonth = 12;         // months 1 to lastMonth (12: the whole year)
    // Over the ledger's direct children: the debit and credit sums (equal when the slips
    // balance), and the closing and opening balances of the debit-side subjects and of the
    // credit-side ones (equal when the carried values balance).
    Currency debitTotal;
    Currency creditTotal;
    Currency openingDebitSide;
    Currency openingCreditSide;
    Currency closingDebitSide;
    Currency closingCreditSide;
};

// The whole year (the explorer's whole-year figures) when lastMonth is 12, or outside 1 to 12;
// otherwise months 1 to lastMonth: the opening balance, the debits and credits of those months
// and the balance at the end of the last, as the explorer's monthly view shows them.
TrialBalance BuildTrialBalance(const TAccountBook* book, int lastMonth = 12);

// ---------------------------------------------------------------------------------------------
// The same rows as a table of texts, for the command line and the window

struct BooksTable {
    std::vector<std::string> header;
    std::vector<bool> rightAligned; // by column
    size_t rowCount = 0;
    // Sets `cells` to row i's texts (one a column). The texts are made as asked for: a table of a
    // million rows is written without holding a million rows of texts, and `cells` reused keeps
    // its strings' room.
    std::function<void(size_t i, std::vector<std::string>& cells)> fill;
    // The slip a row shows (the link from a book's line to its slip); null for a total or a
    // table without slips.
    std::function<const TSlip*(size_t i)> slipOf;
    // Every row at once (for small tables and tests).
    std::vector<std::vector<std::string>> Rows() const;
};

struct TableStyle {
    bool grouped = true; // amounts with thousands separators ("0,"); false: plain whole yen
};

// 日付, 伝票番号, 摘要, 取引先, 借方科目, 借方金額, 貸方科目, 貸方金額; then a 合計 row.
BooksTable JournalTable(Journal journal, const TableStyle& style);
// 科目, 日付, 伝票番号, 相手科目, 摘要, 取引先, 借方, 貸方, 残高, section after section.
BooksTable LedgerTable(std::vector<LedgerSection> sections, const TableStyle& style);
// 科目, 科目コード, 期首残高, 借方合計, 貸方合計, 残高 (the name indented by depth); the sums of
// the debit-side and credit-side subjects, and a 合計 row.
BooksTable TrialTable(const TrialBalance& trial, const TableStyle& style);
// A table of texts made beforehand.
BooksTable FixedTable(std::vector<std::string> header, std::vector<bool> rightAligned,
                      std::vector<std::vector<std::string>> rows);

// What the printer and the PDF lay out: a table, the rows that start a page (each ledger
// subject), and for the journal the running totals through each row, printed at each page's
// foot (so a page's carried figures need no arithmetic on paper).
struct BooksPrint {
    std::string title; // 仕訳帳, 総勘定元帳, 合計残高試算表
    std::string span;  // "1998/01/01～1998/12/31", "通年" or "1～3月"
    BooksTable table;
    std::vector<size_t> pageStarts;
    // Rows that stay on the page of the row before (a slip's later lines); empty: none.
    std::vector<bool> keepWithPrevious;
    // The journal's debit and credit totals through a row (grouped texts); empty otherwise.
    std::function<std::pair<std::string, std::string>(size_t row)> running;
    // The columns of the journal's debit and credit amounts, where the running totals go.
    int debitColumn = -1;
    int creditColumn = -1;
};
BooksPrint JournalPrint(Journal journal, const DateSpan& span);
BooksPrint LedgerPrint(std::vector<LedgerSection> sections, const DateSpan& span);
BooksPrint TrialPrint(const TrialBalance& trial);

// The filer's name for the page headers (the second line of the 氏名 field, where the first holds
// the reading); empty when none was typed.
std::string FilerNameOf(const TAccountBook* book);

// "yyyy/mm/dd".
std::string BookDateText(TDateTime date);
// Whole yen, grouped or plain ("-1234").
std::string YenText(Currency c, bool grouped);

// Every partner used on the book's slips, each once, in byte order: what the slip editor
// completes from.
std::vector<std::string> PartnersUsed(const TAccountBook* book);

} // namespace zf
