#pragma once
// A slip that needs ten lines of the slip editor's grid, which has eight: nine debits of 1 yen on
// subjects of the default chart and a credit of 9 yen on 売上.
#include "model/AcntCls.h"
#include "platform/Sjis.h"

namespace zf::test {

inline TSlip* InsertLongSlip(TAccountBook* book) {
    TAcntLedger* ledger = Ledger(book);
    auto* slip = new TSlip(nullptr);
    SlipFolder(book)->InsertSlip(slip);
    const char* debits[] = {"現金",   "普通預金", "当座預金", "定期預金", "売掛金",
                            "前払金", "貸付金",   "土地",     "事業主貸"};
    for (const char* name : debits) {
        auto* n = new TAllotNote(FindSubject(ledger, sj(name)));
        n->SetSlip(slip);
        n->SetV(Currency::FromYen(1));
    }
    auto* credit = new TAllotNote(FindSubject(ledger, sj("売上")));
    credit->SetSlip(slip);
    credit->SetDrCr(dcCreditor);
    credit->SetV(Currency::FromYen(9));
    return slip;
}

} // namespace zf::test
