#pragma once
// The slip editor's grid as data: eight lines of debit subject, amount and credit subject texts,
// turned into a slip of the book on saving and built from a slip for showing. Texts are
// Shift-JIS.

#include "model/AcntCls.h"
#include "platform/Errors.h"

#include <array>
#include <functional>
#include <string>

namespace zf {

constexpr int kSlipLines = 8;

struct SlipLine {
    std::string debit;  // subject name (or code in code-input mode)
    std::string amount; // as typed
    std::string credit;
    // Each side's own 消費税 class as LineClassText spells it; empty: the subject's.
    std::string debitClass = {};
    std::string creditClass = {};
    bool operator==(const SlipLine&) const = default;
};
using SlipGrid = std::array<SlipLine, kSlipLines>;

// A refusal of the finished scratch slip (sums, note count, a subject twice): the editor puts the
// caret into line 1's amount field before showing it.
class ESlipCheckError : public Exception {
    using Exception::Exception;
};

// An amount text that asks for the amount balancing the slip: a lone "-" or "+" once every byte
// other than the digits, "+", "-" and "." is dropped.
bool IsRemainderMarker(const std::string& amountText);

// The subject of a line's text, searched in the ledger the root first, then depth-first in child
// order: by code in code-input mode, else by name. Throws when there is none.
TAcntSubject* FindSlipSubject(const TAcntLedger* ledger, const std::string& text, bool byCode);

// The figures of the notes built from a grid, before the checks.
struct SlipSums {
    Currency debit;  // the debit side's figure: its sum, or the remainder when it carries it
    Currency credit; // the same for the credit side
    TAllotNote* remainder = nullptr;
};

// Adds one note to the slip for every filled subject field, debit lines 1 to 8 first, then credit
// lines 1 to 8, each owned by its subject; a remainder marker's note gets the balancing amount.
// The notes made before a failure stay attached to the slip (the caller deletes it).
SlipSums BuildSlipNotes(TSlip* slip, const TAcntLedger* ledger, const SlipGrid& lines, bool byCode);

// Lines naming one subject on one side become one note with their sum, at the first one's place
// (a year-end 家事按分: 事業主貸 against 地代家賃 and against 通信費). A subject stands once on
// each side of a slip, so its ledger shows one entry for it.
void MergeSameSideNotes(TSlip* slip);

// The checks of a finished slip, in their order; throws ESlipCheckError. A subject on both
// sides is refused ("同一科目が借方と貸方の両方にあります").
void CheckSlip(const TSlip* slip);

// The placeholder of a class field: the class a line of that subject text takes on that side;
// empty when the text names no subject.
std::string DefaultLineClassText(const TAcntLedger* ledger, const std::string& subjectText,
                                 bool byCode, TDrCr side);

// Asked (Yes/No) when a side's figure is not positive; true continues.
using SlipQuestion = std::function<bool(const std::string& question)>;

struct SlipInput {
    std::string date; // as typed, month/day
    std::string summary;
    SlipGrid lines;
    bool byCode = false;
    std::string partner; // 取引先; empty: none
};

// Turns the fields into a slip of the book, notes of one subject on one side merged: in edit mode
// `edited` takes over the built notes (its number and class stay), else the slip is added to the
// book's folder and numbered. Answers the slip that now holds the notes. On any failure the scratch
// slip and its notes are deleted, so the book is as before, and the failure propagates. A new slip
// equal to the folder's last one (date, summary, notes) is stored only when `askRepeat` (if given)
// says yes; answers null and changes nothing when it says no.
TSlip* SaveSlipLines(TAccountBook* book, TSlip* edited, const SlipInput& input,
                     const SlipQuestion& ask, const SlipQuestion& askRepeat = {});

// Same date, summary, partner and notes (subject, side, amount) in the same order.
bool SameSlip(const TSlip* a, const TSlip* b);

// The refusal of a slip whose notes need more lines than the grid has: never saved back with
// notes missing.
std::string SlipTooLongMessage(int placedLines);
// Shown beside the grid while it holds only the first lines of such a slip.
std::string SlipPartNotice(int placedLines);

// What the grid shows of a slip.
struct SlipView {
    std::string date;   // "m/d"
    std::string slipNo; // decimal
    std::string summary;
    std::string partner;
    SlipGrid lines;
    std::string debitTotal; // "0," format
    std::string creditTotal;
    int placedLines = 0; // lines the slip needs; above kSlipLines the grid shows only a part
    bool Complete() const { return placedLines <= kSlipLines; }
};

// The lines a slip was typed in: a debit and a credit note of the same amount share a line (the
// longest such pairing that keeps both sides' order), other notes take a line each. Subject
// fields show codes in code-input mode (a subject without one shows its name).
SlipView ShowSlipLines(const TSlip* slip, bool byCode = false);

struct SlipTotals {
    std::string debit; // "0," format, or "計算不能" when an amount of that side cannot be read
    std::string credit;
};
// The totals of the texts in the grid: a line's amount counts on each side that names a subject.
SlipTotals GridTotals(const SlipGrid& lines);

// The question asked before a subject dropped on a field of `side` goes in: a revenue subject on
// the debit side, an expense subject on the credit side; empty when none is asked.
std::string SlipDropQuestion(const TAcntSubject* subject, TDrCr side);

// The first slip of the folder (in folder order) with that number, or null.
TSlip* FindSlipByNo(const TSlipFolder* folder, int32_t slipNo);

} // namespace zf
