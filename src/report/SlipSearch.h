#pragma once
// 伝票の検索: the slips of a book that meet every criterion given (date range, amount range on any
// line, partner and summary containing a text, a subject), in the journal's order. Texts are
// Shift-JIS.

#include "report/Books.h"

#include <optional>
#include <string>
#include <vector>

namespace zf {

struct SlipQuery {
    std::optional<TDateTime> from, to;
    std::optional<Currency> minAmount, maxAmount; // some line of the slip within, ends inclusive
    std::string partner;                          // contained in the partner; empty: any
    std::string text;                             // contained in the summary; empty: any
    const TAcntSubject* subject = nullptr; // a line on this subject or one below it; null: any
    bool Empty() const {
        return !from && !to && !minAmount && !maxAmount && partner.empty() && text.empty() &&
               !subject;
    }
};

// Throws EBooksInput for a range backwards (dates or amounts) or dates outside the book's year.
void CheckQuery(const TAccountBook* book, const SlipQuery& query);

struct SlipHit {
    const TSlip* slip = nullptr;
    Currency amount; // the debit side's sum
};

// In date order, then slip number.
std::vector<SlipHit> SearchSlips(const TAccountBook* book, const SlipQuery& query);

// 日付, 伝票番号, 摘要, 取引先, 借方科目, 貸方科目 (several joined by " /"), 金額 (the debit sum).
BooksTable SearchTable(const std::vector<SlipHit>& hits, const TableStyle& style);

// The typed inputs of a search or a report (Shift-JIS texts); each throws EBooksInput naming the
// text. A date "2026-03-15", "2026/3/15", or "3/15" (in the book's year); whole yen, thousands
// separators allowed; a subject by name, else by code.
TDateTime ReadBooksDate(const TAccountBook* book, const std::string& text);
Currency ReadYenAmount(const std::string& text);
const TAcntSubject* ReadBooksSubject(const TAccountBook* book, const std::string& name);

// Whether `needle` occurs in `hay` at a character boundary of the Shift-JIS text, so that a
// trail byte and the next lead byte never make a match.
bool SjisContains(const std::string& hay, const std::string& needle);

} // namespace zf
