/*
 * Supplies the figures for an inventory count and books the count as a slip that moves the missing
 * value from the asset to a cost subject. The recording first turns the typed texts into a date,
 * an amount and a subject, then has both postings checked against the ledger. Only after that does
 * it insert the slip, store the memo and post the notes. Subjects are found by name, so the
 * default cost subject depends on the names in the ledger.
 */
#include "edit/InventoryCount.h"

#include "edit/BookNotice.h"
#include "model/BookText.h"
#include "model/LedgerRange.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

namespace zf {

TAcntSubject* CostSubjectNamed(const TAccountBook* book, const std::string& name) {
    TAcntSubject* s = FindSubject(book ? Ledger(book) : nullptr, name);
    if (!s)
        throw Exception(sj("科目名：") + name + sj(" が見つかりません"));
    if (!s->Is<TAcntLoss>())
        throw Exception(sj("科目名：") + name + sj(" は経費に属する科目ではありません"));
    return s;
}

TAcntSubject* DefaultCostSubject(const TAccountBook* book, const TInventoryProperty* asset) {
    TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    const TAcntSubject* goods = FindSubject(ledger, sj("商品（製品）"));
    const std::string name =
        goods && asset && asset->IsOwnedBy(goods) ? sj("売上原価") : sj("消耗品費");
    // Looked up here first so that a missing default asks the user to create the subject;
    // CostSubjectNamed would only say that it was not found.
    if (!FindSubject(ledger, name))
        throw Exception(name + sj(" 科目を経費の子科目として作って下さい"));
    return CostSubjectNamed(book, name);
}

std::string MonthDayText(TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return std::to_string(m) + "/" + std::to_string(d);
}

CountValues InventoryCountValues(const TInventoryProperty* asset, TDateTime countDate) {
    CountValues v;
    if (!asset)
        return v;
    if (const TAllotNote* last = asset->LastInventoryNote(countDate)) {
        // The previous count is the starting point: the balance on its date is the carryover, and
        // purchases are the debits from then to the count date. Without one, the opening balance
        // and the debit total take their place.
        const TDateTime p = last->Slip()->Date();
        v.carryover = asset->BalanceAt(p);
        v.purchases = asset->DebitBetween(p, countDate);
    } else {
        v.carryover = asset->OpeningBalance();
        v.purchases = asset->DebitTotal();
    }
    v.balance = asset->Balance();
    v.memo = asset->InvSummary();
    return v;
}

TInventorySlip* RecordInventoryCount(TAccountBook* book, TInventoryProperty* asset,
                                     const CountEntry& entry, TAcntSubject** cost) {
    TSlipFolder* folder = book ? SlipFolder(book) : nullptr;
    if (!asset || !folder)
        return nullptr;
    const TDateTime date = ToBookDate(book, entry.dateText);
    Currency counted;
    try {
        counted = AmountTextToCurr(entry.valueText);
    } catch (const EConvertError&) {
        throw ECountValue(sj("数値があっていません"));
    }
    Currency reduction;
    const Currency bookValue = asset->BalanceAt(date);
    try {
        // With a book value of 100,000 and a count of 80,000 the reduction is 20,000. An equal
        // count gives 0, which passes the next test and is still posted.
        reduction = bookValue - counted;
    } catch (const EOverflow&) {
        throw ECountValue(sj("数値があっていません"));
    }
    // A count above the book value mostly means purchases not booked on the goods subject.
    if (reduction < Currency())
        throw ECountValue(sj("棚卸高の数値があっていません\n数えた棚卸高 ") +
                          FormatYenGrouped(counted) + sj(" 円が、") + MonthDayText(date) +
                          sj(" の帳簿の残高 ") + FormatYenGrouped(bookValue) +
                          sj(" 円を超えています。\n仕入は ") + asset->SubjectName() +
                          sj(" の借方に記入します"));
    // The cost subject is looked up before anything is stored, so a wrong name changes nothing.
    TAcntSubject* costSubject = CostSubjectNamed(book, entry.costText);
    LedgerChange change;
    // Both sides carry the same amount, as the notes posted below do.
    change.postings = {{asset, dcCreditor, reduction}, {costSubject, dcDebtor, reduction}};
    CheckLedgerChange(Ledger(book), change);

    auto* slip = new TInventorySlip(nullptr);
    slip->SetDate(date);
    slip->SetSummary(sj("棚卸の振替"));
    // If the folder fails to take the slip, it is freed here and the error goes on to the caller,
    // before the memo or a note is stored.
    try {
        folder->InsertSlip(slip);
    } catch (...) {
        slip->Free();
        throw;
    }
    asset->SetInvSummary(entry.memo);
    if (cost)
        *cost = costSubject;
    auto post = [&](TAcntSubject* subject, TDrCr side) {
        auto* note = new TAllotNote(subject);
        note->SetSlip(slip);
        note->SetDrCr(side);
        note->SetV(reduction);
    };
    // The asset's credit becomes the first note and the cost subject's debit the second.
    post(asset, dcCreditor);
    post(costSubject, dcDebtor);
    SlipWatch watch(book);
    watch.Added(slip);
    watch.Announce(BookChange::Contents);
    return slip;
}

} // namespace zf
