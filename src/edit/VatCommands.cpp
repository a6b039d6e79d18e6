/*
 * Writes 消費税 choices to the book's settings, to a subject or to a single line. The tests a
 * function makes come before its first write, so a refusal throws ERangeError and leaves the data
 * as it was. SetSubjectKubun makes no test and hands its value straight on.
 */
#include "edit/VatCommands.h"

#include "platform/Sjis.h"
#include "report/Vat.h"

namespace zf {

void SetVatSettings(TAccountBook* book, const TVatSettings& s) {
    const int year = book->Year();
    if (s.Method() != VatMethod::Unset && !MethodAllowedInYear(s.Method(), year)) {
        const VatMethodYears& y = YearsOfMethod(s.Method());
        throw ERangeError(VatMethodName(s.Method()) + sj("は") + std::to_string(y.firstYear) +
                          sj("年分から") + std::to_string(y.lastYear) + sj("年分までに使えます"));
    }
    // A date of 0 means none is set and passes in any year; otherwise the book and the date must
    // both be of 2023.
    if (s.Registered() != 0 && (year != 2023 || YearOf(s.Registered()) != 2023))
        throw ERangeError(sj("登録日は2023年分の帳簿にだけ設定します"));
    if (s.Interim() < Currency() || s.InterimLocal() < Currency())
        throw ERangeError(sj("中間納付の額は0以上です"));
    book->Vat()->CopyFrom(s);
}

void SetSubjectTaxClass(TAcntSubject* subject, TaxClass cls) {
    // Entries share the subject type, so one can arrive here.
    if (subject->AsNote())
        throw ERangeError(sj("仕訳の区分はSetLineTaxClassで設定します"));
    subject->SetOwnTaxClass(uint8_t(cls));
}

void SetSubjectKubun(TAcntSubject* subject, int kubun) {
    subject->SetOwnKubun(kubun);
}

void SetLineTaxClass(TAllotNote* note, TaxClass cls, bool noInvoice) {
    if (noInvoice) {
        // With cls None the class is worked out through the line's owner; a line without an owner
        // is passed as Outside and as a balance-sheet one.
        const TaxClass effective = cls != TaxClass::None ? cls : [&] {
            const TAcntSubject* s = note->OwnerSubject();
            return LineTaxClass(note, s ? SubjectTaxClass(s) : TaxClass::Outside,
                                !s || IsBalanceSheetSubject(s));
        }();
        if (!IsTaxablePurchase(effective))
            throw ERangeError(sj("インボイスなしは課税仕入の行にだけ付けます"));
    }
    static_assert(kTaxClassCount <= 16, "a note keeps its class in four bits");
    note->SetTaxClassByte(uint8_t(cls));
    note->SetNoInvoice(noInvoice);
}

} // namespace zf
