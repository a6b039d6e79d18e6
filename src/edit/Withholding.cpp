/*
 * Turns a fee with tax withheld into three slip lines and keeps the payers' statements. A proposal
 * is worked out first, from the fee or from the amount received, and changes nothing;
 * WithholdingLines then formats it and may add the tax subject to the book. SetPayerStatement
 * stands apart: it creates, updates or deletes one statement per payer.
 */
#include "edit/Withholding.h"

#include "model/BookText.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

namespace zf {

TAcntSubject* EnsureWithholdingSubject(TAccountBook* book) {
    if (TAcntSubject* s = WithholdingSubject(book))
        return s;
    TAcntLedger* ledger = Ledger(book);
    TAcntSubject* drawings = ledger ? FindSubject(ledger, sj("事業主貸")) : nullptr;
    if (!drawings)
        throw Exception(sj("事業主貸科目がありません"));
    const ClassInfo& cls = drawings->ClassType();
    // The child gets the class of 事業主貸 itself and is created below it; a class without a create
    // function ends in the exception.
    auto* child = cls.create ? As<TAcntSubject>(cls.create(drawings)) : nullptr;
    if (!child)
        throw Exception(cls.name + sj("は作成できません"));
    // The child already exists when the name is set, so a refused name must delete it again before
    // the error goes on.
    try {
        child->SetSubjectName(sj("源泉所得税"));
    } catch (...) {
        child->Delete(); // the name is taken elsewhere in the ledger
        throw;
    }
    return child;
}

WithholdingProposal ProposeFromFee(const TAccountBook* book, Currency fee) {
    const Currency tax = WithheldTax(book->Year(), fee);
    return {fee, tax, fee - tax};
}

WithholdingProposal ProposeFromReceived(const TAccountBook* book, Currency received) {
    const Currency fee = FeeFromReceived(book->Year(), received);
    // The tax is taken from the fee found, and received is recomputed as fee minus tax, so the
    // three figures add up even where rounding moves received off the amount typed.
    const Currency tax = WithheldTax(book->Year(), fee);
    return {fee, tax, fee - tax};
}

SlipGrid WithholdingLines(TAccountBook* book, const WithholdingProposal& p, TAcntSubject* receipt,
                          TAcntSubject* sales, bool byCode) {
    TAcntSubject* tax = EnsureWithholdingSubject(book);
    auto text = [byCode](const TAcntSubject* s) {
        return byCode && !s->Code().empty() ? s->Code() : s->SubjectName();
    };
    SlipGrid lines{};
    // Debit text, amount, credit text: the two debits, received and tax, sum to the fee credited
    // in the third line.
    lines[0] = {text(receipt), FormatYenGrouped(p.received), ""};
    lines[1] = {text(tax), FormatYenGrouped(p.tax), ""};
    lines[2] = {"", FormatYenGrouped(p.fee), text(sales)};
    return lines;
}

void SetPayerStatement(TAccountBook* book, const std::string& payer, const std::string& address,
                       const std::string& fees, const std::string& tax) {
    // Both texts are converted before the book is touched, so an unreadable amount throws with the
    // statement unchanged.
    const Currency feeValue = fees.empty() ? Currency() : AmountTextToCurr(fees);
    const Currency taxValue = tax.empty() ? Currency() : AmountTextToCurr(tax);
    TPayerStatement* s = FindPayerStatement(book, payer);
    // A typed zero counts as blank here, just as an empty text does.
    if (address.empty() && feeValue.IsZero() && taxValue.IsZero()) {
        if (s)
            s->Delete();
        return;
    }
    if (!s) {
        s = new TPayerStatement(book);
        s->SetPayer(payer);
    }
    s->SetAddress(address);
    s->SetFees(feeValue);
    s->SetTax(taxValue);
}

} // namespace zf
