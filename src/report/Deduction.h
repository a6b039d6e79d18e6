#pragma once
// The 青色申告特別控除 (line 44 of the profit and loss statement): the amounts each year's law
// allows, the one a book uses, and its texts. Texts are Shift-JIS.

#include "model/AcntCls.h"
#include "platform/Currency.h"

#include <string>
#include <vector>

namespace zf {

// What a filer may claim by; stored in the book's BlueDeduction (0: nothing chosen yet).
enum class DeductionChoice : int32_t {
    None = 0,
    Electronic = 1, // e-Tax or qualified electronic books (from 2027 both)
    ETax = 2,       // e-Tax alone (from 2027)
    Paper = 3,      // a paper 決算書 with double-entry books
    Simple = 4,     // simple books (and, from 2027, a paper or late return)
};

struct DeductionOption {
    DeductionChoice choice = DeductionChoice::None;
    Currency amount;
    std::string label; // "紙の決算書（複式簿記）" and the like
};

// The choices the year offers, highest amount first; one for the years up to 2004, which have a
// single amount and nothing to choose.
std::vector<DeductionOption> DeductionOptions(int year);

// The deduction a book's figures use.
struct YearDeduction {
    int year = 0;
    Currency cap;              // line 44 takes line 43 up to this amount
    std::string label;         // of the choice the cap belongs to
    bool offersChoice = false; // the year allows more than one amount
    bool chosen = false;       // the book holds a choice the year offers; else the year's default
    Currency eTax;             // what e-Tax alone would allow
    Currency electronic;       // what e-Tax with qualified electronic books would allow
    // Whether the book's record earns `electronic` (ElectronicBooksHeld); when not, why.
    bool electronicHeld = true;
    std::string electronicRefusal;
    bool electronicRefused = false; // the book's choice is that amount, which it does not earn
    // Whether the figures want the user's choice before they are handed in.
    bool ChoicePending() const { return offersChoice && !chosen; }
};

// From 2027 the highest amount needs 優良な電子帳簿: the book's 訂正削除履歴 covers its whole
// year (RecordCoversYear). True for the years before, whose highest amount asks for e-Tax or the
// books. `why` (Shift-JIS) says what is missing.
bool ElectronicBooksHeld(const TAccountBook* book, std::string* why = nullptr);

// By the book's Year and BlueDeduction: a choice the year does not offer (a book moved to
// another year, a value the program does not know, 優良な電子帳簿 the book does not hold) counts
// as no choice; without one the book
// uses what a filer on paper with double-entry books may claim in its year.
YearDeduction DeductionOf(const TAccountBook* book);

// The choice a book of `year` holds, as the book of the next year keeps it: by its meaning, not
// its number. Into 2027, whose law splits e-Tax from e-Tax with qualified electronic books, the
// earlier 「e-Taxによる申告または優良な電子帳簿」 (Electronic) is carried as no choice, since
// the same number means 「e-Taxによる申告かつ優良な電子帳簿」 from 2027 and only the filer knows
// which applies; the paper and the simple-books choices become 2027's paper row, which covers
// both. Any other year keeps the stored value.
int32_t CarriedDeductionChoice(int32_t stored, int year);

// Line 44: line 43 up to the cap, never below 0 (a loss year deducts nothing and keeps its
// loss on line 45).
Currency DeductionLine(Currency line43, const YearDeduction& deduction);

// Which amount line 44 used, and when the year's choice is not made, that it is not and what
// e-Tax would allow; empty for a year without a choice.
std::string DeductionNote(const YearDeduction& deduction);

} // namespace zf
