/*
 * Turns the slip editor's grid into notes of the ledger and builds the grid again from a stored
 * slip. Saving runs on a scratch slip: its fields and notes are made first, merged, checked
 * against the slip rules and the ledger, and then either copied into the edited slip or handed to
 * the folder. A guard object deletes the scratch slip when a step throws or the user declines.
 * Showing goes the other way, splitting the notes by side and pairing equal amounts so that a
 * debit and a credit share a line.
 */
#include "edit/SlipLines.h"

#include "edit/BookNotice.h"
#include "edit/VatCommands.h"
#include "model/BookText.h"
#include "model/LedgerRange.h"
#include "platform/Sjis.h"
#include "report/Books.h"

#include <algorithm>
#include <vector>

namespace zf {
namespace {

// Deletes a scratch slip with every note attached to it unless released.
class ScratchSlip {
public:
    // Takes ownership of the slip; a null pointer makes the destructor do nothing.
    explicit ScratchSlip(TSlip* slip) : slip_(slip) {}
    ~ScratchSlip() {
        if (slip_)
            slip_->Delete();
    }
    // Not copyable, since two guards holding one slip would both delete it.
    ScratchSlip(const ScratchSlip&) = delete;
    ScratchSlip& operator=(const ScratchSlip&) = delete;
    TSlip* get() const { return slip_; }
    // Clears the guard before handing the pointer out, so the caller becomes the one owner and the
    // destructor skips the slip.
    TSlip* Release() {
        TSlip* s = slip_;
        slip_ = nullptr;
        return s;
    }

private:
    TSlip* slip_;
};

// Leaves out the year and pads nothing: 5 March gives "3/5".
std::string MonthDayText(TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return std::to_string(m) + "/" + std::to_string(d);
}

// What a subject field shows of the note's subject: its code in code-input mode (its name when
// it has none), else its name.
const std::string& SubjectTextOf(const TAllotNote* note, bool byCode) {
    // The function answers a reference, so the empty text for a note without an owner has to
    // outlive the call.
    static const std::string none;
    const TAcntSubject* owner = note->OwnerSubject();
    if (!owner)
        return none;
    return byCode && !owner->Code().empty() ? owner->Code() : owner->SubjectName();
}

// The sum of the amounts, or "計算不能" when one cannot be added.
std::string TotalText(const std::vector<Currency>& amounts) {
    try {
        // Starts from zero, so a side without notes shows a formatted zero. An overflow is turned
        // into text here, which lets a slip with huge amounts still be shown.
        Currency sum;
        for (Currency v : amounts)
            sum += v;
        return FormatYenGrouped(sum);
    } catch (const EOverflow&) {
        return sj("計算不能");
    }
}

// The date field's text; a refusal names the field and the text.
TDateTime ReadSlipDate(const TAccountBook* book, const std::string& text) {
    try {
        // A refusal for a date outside the book keeps its own message. Its handler stands before
        // the general one because handlers are tried in order.
        return ToBookDate(book, text);
    } catch (const EDateOutsideBook&) {
        throw;
    } catch (const EConvertError&) {
        // True for an empty text as well as one of blanks alone; both count as no date entered.
        if (text.find_first_not_of(' ') == std::string::npos)
            throw EConvertError(sj("日付が入力されていません"));
        throw EConvertError(sj("日付「") + text + sj("」は日付として読めません"));
    }
}

} // namespace

bool IsRemainderMarker(const std::string& amountText) {
    // Both marks mean the same thing. The sign of the balancing amount comes from the sums in
    // BuildSlipNotes, not from the mark typed.
    return SameAmountText(amountText, "-") || SameAmountText(amountText, "+");
}

// Meant for texts that must name a subject. DefaultLineClassText calls the finders directly
// instead, because there an unknown text is no error.
TAcntSubject* FindSlipSubject(const TAcntLedger* ledger, const std::string& text, bool byCode) {
    TAcntSubject* s = byCode ? FindSubjectByCode(ledger, text) : FindSubject(ledger, text);
    if (!s)
        throw Exception(sj(byCode ? "科目コード[" : "科目名[") + text +
                        sj("]の科目が見つかりません"));
    return s;
}

// Reads the grid once for each side, so a line naming two subjects gives two notes with the same
// amount: "A, 1000, B" makes a debit of 1000 for A and, after the remaining debits, a credit of
// 1000 for B. An amount beside two empty subject fields is not read at all.
SlipSums BuildSlipNotes(TSlip* slip, const TAcntLedger* ledger, const SlipGrid& lines,
                        bool byCode) {
    SlipSums sums;
    for (TDrCr side : {dcDebtor, dcCreditor}) {
        Currency& sum = side == dcDebtor ? sums.debit : sums.credit;
        for (size_t r = 0; r < lines.size(); ++r) {
            const SlipLine& line = lines[r];
            const std::string& text = side == dcDebtor ? line.debit : line.credit;
            if (text.empty())
                continue;
            TAcntSubject* subject = FindSlipSubject(ledger, text, byCode);
            auto* note = new TAllotNote(subject);
            // Attached at once, before the class and amount texts are read: if one of those
            // throws, deleting the slip takes this note along.
            note->SetSlip(slip);
            note->SetDrCr(side);
            // An empty class text leaves the note without a class of its own.
            if (const std::string& cls = side == dcDebtor ? line.debitClass : line.creditClass;
                !cls.empty()) {
                const LineClassChoice choice = ParseLineClassText(cls);
                SetLineTaxClass(note, choice.cls, choice.noInvoice);
            }
            if (IsRemainderMarker(line.amount)) {
                // One equation can settle one unknown amount. A marker on a line with both
                // subjects filled also fails here, since the debit pass has already taken the
                // remainder when the credit pass reaches the line.
                if (sums.remainder)
                    throw Exception(sj("- 指定は１科目だけにして下さい"));
                sums.remainder = note;
            } else {
                // The line number in the field's name counts from 1, as the user sees the grid.
                note->SetV(ReadAmountField(std::to_string(r + 1) + sj("行目の金額"), line.amount));
                sum += note->V();
            }
        }
    }
    // Worked out after both passes, because a marker may stand above lines whose amounts still
    // count. With a debit of 1000, a credit of 300 and a credit marked "-", the marked note gets
    // 1000 - 300 = 700. If the typed credit were 1200 it would get -200.
    if (TAllotNote* r = sums.remainder) {
        if (r->DrCr() == dcDebtor) {
            r->SetV(sums.credit - sums.debit);
            sums.debit = r->V();
        } else {
            r->SetV(sums.debit - sums.credit);
            // Replaces the side's sum instead of adding to it: in the case of 700 above, the
            // credit figure becomes 700, not 1000. SaveSlipLines thereby tests the sign of the
            // remainder itself, which a positive sum of the other lines could hide.
            sums.credit = r->V();
        }
    }
    return sums;
}

// Folds later notes into the first one of the same subject and side: debit A 100, credit B 60,
// credit B 40 becomes A 100 and B 100. The note that SlipSums::remainder points to may be deleted
// here, so that pointer must not be used afterwards.
void MergeSameSideNotes(TSlip* slip) {
    for (int i = 0; i < slip->NoteCount(); ++i) {
        TAllotNote* first = slip->GetNote(i);
        // The count is read again on each turn and j advances only past a note that stays. After a
        // deletion the next note already sits at j, and stepping on would skip it.
        for (int j = i + 1; j < slip->NoteCount();) {
            TAllotNote* other = slip->GetNote(j);
            if (other->OwnerSubject() != first->OwnerSubject() || other->DrCr() != first->DrCr()) {
                ++j;
                continue;
            }
            first->SetV(first->V() + other->V());
            other->Delete(); // the notes after it move up
        }
    }
}

// Expects the notes to be merged already; lines repeating a subject on one side would otherwise be
// refused. The first failing test decides the message, so an unbalanced slip is reported as such
// even if a subject also stands on both sides.
void CheckSlip(const TSlip* slip) {
    if (!slip->SignedTotal().IsZero())
        throw ESlipCheckError(sj("貸方と借方の合計が違います"));
    const int n = slip->NoteCount();
    if (n < 2)
        throw ESlipCheckError(sj("科目が不足しています"));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const TAllotNote* a = slip->GetNote(i);
            const TAllotNote* b = slip->GetNote(j);
            if (a->OwnerSubject() != b->OwnerSubject())
                continue;
            throw ESlipCheckError(a->DrCr() == b->DrCr()
                                      ? sj("同一科目が複数あります")
                                      : sj("同一科目が借方と貸方の両方にあります"));
        }
}

// Both slips must exist. Notes are compared position by position after the counts are found equal,
// so the same notes in another order make a different slip, and a missing note on either side
// counts as a difference.
bool SameSlip(const TSlip* a, const TSlip* b) {
    if (a->Date() != b->Date() || a->Summary() != b->Summary() || a->Partner() != b->Partner() ||
        a->NoteCount() != b->NoteCount())
        return false;
    for (int i = 0, n = a->NoteCount(); i < n; ++i) {
        const TAllotNote* x = a->GetNote(i);
        const TAllotNote* y = b->GetNote(i);
        if (!x || !y || x->OwnerSubject() != y->OwnerSubject() || x->DrCr() != y->DrCr() ||
            x->V() != y->V())
            return false;
    }
    return true;
}

// The refusals come before the first change to the edited slip or the folder. Keep new checks
// above the SlipWatch, where the scratch guard still cleans up.
TSlip* SaveSlipLines(TAccountBook* book, TSlip* edited, const SlipInput& input,
                     const SlipQuestion& ask, const SlipQuestion& askRepeat) {
    TAcntLedger* ledger = Ledger(book);
    TSlipFolder* folder = SlipFolder(book);
    if (!ledger || !folder)
        throw Exception(sj("帳簿に総勘定元帳または伝票綴りがありません"));
    if (edited) {
        // Counts the lines the stored slip needs, not those typed: a slip needing 9 lines was
        // shown with 8, and saving the grid would lose the ninth.
        const int placed = ShowSlipLines(edited).placedLines;
        if (placed > kSlipLines)
            throw Exception(SlipTooLongMessage(placed));
    }
    // Built without an owner, so the folder does not list it while it is being checked.
    ScratchSlip scratch(new TSlip(nullptr));
    scratch.get()->SetDate(ReadSlipDate(book, input.date));
    scratch.get()->SetSummary(input.summary);
    scratch.get()->SetPartner(input.partner);
    const SlipSums sums = BuildSlipNotes(scratch.get(), ledger, input.lines, input.byCode);
    const Currency zero;
    // Written as "not greater than zero" so that zero and negative figures both ask. The figures
    // were taken before merging, which does not change a side's sum.
    if (!(sums.debit > zero) || !(sums.credit > zero)) {
        if (!ask(sj("金額が正の値になっていません．このまま続行しますか？")))
            throw Exception(sj("金額を正しく設定して下さい"));
    }
    MergeSameSideNotes(scratch.get());
    CheckSlip(scratch.get());
    // The scratch notes are in place already: what the edited slip's notes leave is checked too.
    LedgerChange change;
    // Merging has left one note for each subject and side, and CheckSlip has refused a subject on
    // both, so no subject is listed twice.
    for (int i = 0, n = scratch.get()->NoteCount(); i < n; ++i)
        change.touched.push_back(scratch.get()->GetNote(i)->OwnerSubject());
    if (edited)
        for (int i = 0, n = edited->NoteCount(); i < n; ++i)
            if (const TAllotNote* note = edited->GetNote(i))
                change.leaving.push_back(note);
    CheckLedgerChange(ledger, change);
    // End pressed twice stores the same slip twice: the second store of the slip just stored
    // (the folder's last) asks first.
    if (!edited && askRepeat && folder->SlipCount() > 0) {
        // The scratch slip is not in the folder yet, so the last entry is a slip stored earlier.
        // Declining returns through the guard, which deletes the scratch slip and its notes.
        const TSlip* last = folder->GetSlip(folder->SlipCount() - 1);
        if (last && SameSlip(last, scratch.get()) &&
            !askRepeat(sj("直前に保存した伝票と同じ内容です．もう一度保存しますか？")))
            return nullptr;
    }
    SlipWatch watch(book);
    if (edited) {
        // The watch has to see the slip's old contents before CopyFrom replaces them; the
        // announcement follows the change.
        watch.Before(edited);
        edited->CopyFrom(*scratch.get());
        watch.Announce(BookChange::Contents);
        return edited; // the scratch slip goes with its notes
    }
    // Released only after the checks have passed. From here on the guard no longer deletes the
    // slip, and the folder takes it over.
    TSlip* slip = scratch.Release();
    folder->InsertSlip(slip);
    watch.Added(slip);
    watch.Announce(BookChange::Contents);
    return slip;
}

std::string SlipTooLongMessage(int placedLines) {
    return sj("この伝票は") + std::to_string(placedLines) + sj("行あり，画面の") +
           std::to_string(kSlipLines) + sj("行に入りきらないため保存できません");
}

std::string SlipPartNotice(int placedLines) {
    // The first hidden line is one past the grid: for a slip of 11 lines the text names 11 lines
    // and says that those from 9 on are not shown.
    return sj("この伝票は") + std::to_string(placedLines) + sj("行あり，") +
           std::to_string(kSlipLines + 1) + sj("行目から先は表示されていません（保存できません）");
}

std::string DefaultLineClassText(const TAcntLedger* ledger, const std::string& subjectText,
                                 bool byCode, TDrCr side) {
    // An empty or half-typed text is normal while the user is typing, so a failed search gives an
    // empty placeholder and no exception.
    const TAcntSubject* s = subjectText.empty() ? nullptr
                            : byCode            ? FindSubjectByCode(ledger, subjectText)
                                                : FindSubject(ledger, subjectText);
    return s ? TaxClassText(DefaultLineClass(s, side)) : std::string();
}

// Splits the notes by side, keeping their order, then lays them out on as many lines as they need
// and copies the first ones into the grid. The totals come from the notes, so they also include
// those on lines that do not fit.
SlipView ShowSlipLines(const TSlip* slip, bool byCode) {
    SlipView view;
    view.date = MonthDayText(slip->Date());
    view.slipNo = std::to_string(slip->SlipNo());
    view.summary = slip->Summary();
    view.partner = slip->Partner();
    std::vector<const TAllotNote*> debits, credits;
    for (int i = 0, n = slip->NoteCount(); i < n; ++i)
        if (const TAllotNote* note = slip->GetNote(i))
            (note->DrCr() == dcDebtor ? debits : credits).push_back(note);
    std::vector<Currency> debitAmounts, creditAmounts;
    for (const TAllotNote* note : debits)
        debitAmounts.push_back(note->V());
    for (const TAllotNote* note : credits)
        creditAmounts.push_back(note->V());
    view.debitTotal = TotalText(debitAmounts);
    view.creditTotal = TotalText(creditAmounts);

    // A lone credit note shows in line 1 without its amount.
    if (debits.empty() && credits.size() == 1) {
        view.placedLines = 1;
        view.lines[0].credit = SubjectTextOf(credits[0], byCode);
        view.lines[0].creditClass = LineClassText(credits[0]);
        return view;
    }
    // Each debit paired with a credit of its amount shares a line with it; between the pairs,
    // the lone debits come first, then the lone credits. Saved back, the lines give the notes in
    // their order again.
    std::vector<int> pair;
    // Gives for each debit the index of its credit, or a negative value when it stands alone.
    PairByAmount(debits, credits, pair);
    std::vector<SlipLine> lines;
    size_t nextCredit = 0;
    // Puts out the credits from nextCredit up to, but not including, end, and leaves nextCredit
    // there, so no credit is placed twice.
    auto loneCreditsUpTo = [&](size_t end) {
        for (; nextCredit < end; ++nextCredit)
            lines.push_back({"", FormatYenGrouped(credits[nextCredit]->V()),
                             SubjectTextOf(credits[nextCredit], byCode), "",
                             LineClassText(credits[nextCredit])});
    };
    // Debits A 100 and B 200 with credits C 50 and D 200 pair only B with D. A is pushed alone,
    // then B's turn first pushes C and afterwards the shared line B 200 D: three lines, A, C, B/D.
    for (size_t i = 0; i < debits.size(); ++i) {
        const std::string amount = FormatYenGrouped(debits[i]->V());
        if (pair[i] < 0) {
            lines.push_back(
                {SubjectTextOf(debits[i], byCode), amount, "", LineClassText(debits[i]), ""});
            continue;
        }
        // The lone debits before this pair were pushed already; the lone credits before it go
        // after them.
        loneCreditsUpTo(size_t(pair[i]));
        lines.push_back({SubjectTextOf(debits[i], byCode), amount,
                         SubjectTextOf(credits[size_t(pair[i])], byCode), LineClassText(debits[i]),
                         LineClassText(credits[size_t(pair[i])])});
        nextCredit = size_t(pair[i]) + 1;
    }
    // Credits behind the last pair are still waiting, or the whole credit side when nothing was
    // paired.
    loneCreditsUpTo(credits.size());
    // Taken before the cut to the grid's size. SlipView::Complete and the refusal in SaveSlipLines
    // both rely on the full count.
    view.placedLines = int(lines.size());
    for (size_t r = 0; r < lines.size() && r < view.lines.size(); ++r)
        view.lines[r] = lines[r];
    return view;
}

// Works on the typed texts without looking up subjects, so it can run while the grid is
// unfinished. The sides are added separately: an unreadable amount on a line with just a debit
// subject spoils the debit total and leaves the credit total standing.
SlipTotals GridTotals(const SlipGrid& lines) {
    auto side = [&lines](bool debit) -> std::string {
        try {
            Currency sum;
            for (const SlipLine& line : lines)
                if (!(debit ? line.debit : line.credit).empty())
                    sum += AmountTextToCurr(line.amount);
            return FormatYenGrouped(sum);
        } catch (const Exception&) {
            return sj("計算不能");
        }
    };
    return {side(true), side(false)};
}

// Gives a question, not a refusal, because such entries are unusual but allowed. A null subject
// asks nothing.
std::string SlipDropQuestion(const TAcntSubject* subject, TDrCr side) {
    if (!subject)
        return {};
    if (side == dcDebtor && subject->Is<TAcntProfit>())
        return sj("通常，収入科目は借方に入りませんが入れますか？");
    if (side == dcCreditor && subject->Is<TAcntLoss>())
        return sj("通常，経費科目は貸方に入りませんが入れますか？");
    return {};
}

TSlip* FindSlipByNo(const TSlipFolder* folder, int32_t slipNo) {
    if (!folder)
        return nullptr;
    // The folder may answer null for a position; such places are passed over.
    for (int i = 0, n = folder->SlipCount(); i < n; ++i)
        if (TSlip* slip = folder->GetSlip(i); slip && slip->SlipNo() == slipNo)
            return slip;
    return nullptr;
}

} // namespace zf
