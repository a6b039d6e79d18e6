#include "edit/SlipLines.h"

#include "model/BookText.h"
#include "model/LedgerRange.h"
#include "platform/Sjis.h"

#include <vector>

namespace zf {
namespace {

// Deletes a scratch slip with every note attached to it unless released.
class ScratchSlip {
public:
    explicit ScratchSlip(TSlip* slip) : slip_(slip) {}
    ~ScratchSlip() {
        if (slip_)
            slip_->Delete();
    }
    ScratchSlip(const ScratchSlip&) = delete;
    ScratchSlip& operator=(const ScratchSlip&) = delete;
    TSlip* get() const { return slip_; }
    TSlip* Release() {
        TSlip* s = slip_;
        slip_ = nullptr;
        return s;
    }

private:
    TSlip* slip_;
};

std::string MonthDayText(TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return std::to_string(m) + "/" + std::to_string(d);
}

const std::string& SubjectNameOf(const TAllotNote* note) {
    static const std::string none;
    const TAcntSubject* owner = note->OwnerSubject();
    return owner ? owner->SubjectName() : none;
}

// The sum of the amounts, or "計算不能" when one cannot be added.
std::string TotalText(const std::vector<Currency>& amounts) {
    try {
        Currency sum;
        for (Currency v : amounts)
            sum += v;
        return FormatYenGrouped(sum);
    } catch (const EOverflow&) {
        return sj("計算不能");
    }
}

} // namespace

bool IsRemainderMarker(const std::string& amountText) {
    return SameAmountText(amountText, "-") || SameAmountText(amountText, "+");
}

TAcntSubject* FindSlipSubject(const TAcntLedger* ledger, const std::string& text, bool byCode) {
    TAcntSubject* s = byCode ? FindSubjectByCode(ledger, text) : FindSubject(ledger, text);
    if (!s)
        throw Exception(sj(byCode ? "科目コード[" : "科目名[") + text +
                        sj("]の科目が見つかりません"));
    return s;
}

SlipSums BuildSlipNotes(TSlip* slip, const TAcntLedger* ledger, const SlipGrid& lines,
                        bool byCode) {
    SlipSums sums;
    for (TDrCr side : {dcDebtor, dcCreditor}) {
        Currency& sum = side == dcDebtor ? sums.debit : sums.credit;
        for (const SlipLine& line : lines) {
            const std::string& text = side == dcDebtor ? line.debit : line.credit;
            if (text.empty())
                continue;
            TAcntSubject* subject = FindSlipSubject(ledger, text, byCode);
            auto* note = new TAllotNote(subject);
            note->SetSlip(slip);
            note->SetDrCr(side);
            if (IsRemainderMarker(line.amount)) {
                if (sums.remainder)
                    throw Exception(sj("- 指定は１科目だけにして下さい"));
                sums.remainder = note;
            } else {
                note->SetV(AmountTextToCurr(line.amount));
                sum += note->V();
            }
        }
    }
    if (TAllotNote* r = sums.remainder) {
        if (r->DrCr() == dcDebtor) {
            r->SetV(sums.credit - sums.debit);
            sums.debit = r->V();
        } else {
            r->SetV(sums.debit - sums.credit);
            sums.credit = r->V();
        }
    }
    return sums;
}

void CheckSlip(const TSlip* slip) {
    if (!slip->SignedTotal().IsZero())
        throw ESlipCheckError(sj("貸方と借方の合計が違います"));
    const int n = slip->NoteCount();
    if (n < 2)
        throw ESlipCheckError(sj("科目が不足しています"));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (slip->GetNote(i)->OwnerSubject() == slip->GetNote(j)->OwnerSubject())
                throw ESlipCheckError(sj("同一科目が複数あります"));
}

TSlip* SaveSlipLines(TAccountBook* book, TSlip* edited, const SlipInput& input,
                     const SlipQuestion& ask) {
    TAcntLedger* ledger = Ledger(book);
    TSlipFolder* folder = SlipFolder(book);
    if (!ledger || !folder)
        throw Exception(sj("帳簿に総勘定元帳または伝票綴りがありません"));
    if (edited) {
        const int placed = ShowSlipLines(edited).placedLines;
        if (placed > kSlipLines)
            throw Exception(SlipTooLongMessage(placed));
    }
    ScratchSlip scratch(new TSlip(nullptr));
    scratch.get()->SetDate(ToBookDate(book, input.date));
    scratch.get()->SetSummary(input.summary);
    const SlipSums sums = BuildSlipNotes(scratch.get(), ledger, input.lines, input.byCode);
    const Currency zero;
    if (!(sums.debit > zero) || !(sums.credit > zero)) {
        if (!ask(sj("金額が正の値になっていません．このまま続行しますか？")))
            throw Exception(sj("金額を正しく設定して下さい"));
    }
    CheckSlip(scratch.get());
    // The scratch notes are in place already: what the edited slip's notes leave is checked too.
    LedgerChange change;
    for (int i = 0, n = scratch.get()->NoteCount(); i < n; ++i)
        change.touched.push_back(scratch.get()->GetNote(i)->OwnerSubject());
    if (edited)
        for (int i = 0, n = edited->NoteCount(); i < n; ++i)
            if (const TAllotNote* note = edited->GetNote(i))
                change.leaving.push_back(note);
    CheckLedgerChange(ledger, change);
    if (edited) {
        edited->CopyFrom(*scratch.get());
        return edited; // the scratch slip goes with its notes
    }
    TSlip* slip = scratch.Release();
    folder->InsertSlip(slip);
    return slip;
}

std::string SlipTooLongMessage(int placedLines) {
    return sj("この伝票は") + std::to_string(placedLines) + sj("行あり，画面の") +
           std::to_string(kSlipLines) + sj("行に入りきらないため保存できません");
}

std::string SlipPartNotice(int placedLines) {
    return sj("この伝票は") + std::to_string(placedLines) + sj("行あり，") +
           std::to_string(kSlipLines + 1) + sj("行目から先は表示されていません（保存できません）");
}

SlipView ShowSlipLines(const TSlip* slip) {
    SlipView view;
    view.date = MonthDayText(slip->Date());
    view.slipNo = std::to_string(slip->SlipNo());
    view.summary = slip->Summary();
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

    // Line 1 alone shows a slip only when it can show every note exactly: two notes on one side,
    // or a credit amount other than the debit's, would be lost on saving back.
    const bool oneLine = debits.size() <= 1 && credits.size() <= 1 &&
                         (debits.empty() || credits.empty() || debits[0]->V() == credits[0]->V());
    if (oneLine) {
        view.placedLines = debits.empty() && credits.empty() ? 0 : 1;
        SlipLine& line = view.lines[0];
        if (!debits.empty()) {
            line.debit = SubjectNameOf(debits[0]);
            line.amount = FormatYenGrouped(debits[0]->V());
        }
        if (!credits.empty())
            line.credit = SubjectNameOf(credits[0]);
        return view;
    }
    view.placedLines = int(debits.size() + credits.size());
    size_t row = 0;
    for (const TAllotNote* note : debits) {
        if (row >= view.lines.size())
            break;
        view.lines[row].debit = SubjectNameOf(note);
        view.lines[row++].amount = FormatYenGrouped(note->V());
    }
    for (const TAllotNote* note : credits) {
        if (row >= view.lines.size())
            break;
        view.lines[row].credit = SubjectNameOf(note);
        view.lines[row++].amount = FormatYenGrouped(note->V());
    }
    return view;
}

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
    for (int i = 0, n = folder->SlipCount(); i < n; ++i)
        if (TSlip* slip = folder->GetSlip(i); slip && slip->SlipNo() == slipNo)
            return slip;
    return nullptr;
}

} // namespace zf
