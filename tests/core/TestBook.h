#pragma once
// A small book builder for tests: a fresh CurrentBook with a ledger and a slip folder.

#include "model/AcntCls.h"
#include "platform/Sjis.h"

#include <string>

namespace zf::test {

inline Currency Yen(int64_t yen) {
    return Currency::FromYen(yen);
}

// Whether a read left a component of the tree still loading.
inline bool AnyLoading(const TComponent* c) {
    if (c->IsLoading())
        return true;
    for (int i = 0; i < c->ComponentCount(); ++i)
        if (AnyLoading(c->Components(i)))
            return true;
    return false;
}

struct TestBook {
    TAccountBook* book;
    TAcntLedger* ledger;
    TSlipFolder* folder;

    explicit TestBook(int year = 1998) {
        book = ReplaceCurrentBook();
        book->SetYear(year);
        ledger = new TAcntLedger(book);
        new TAcntIncome(book);
        folder = new TSlipFolder(book);
    }

    template <class T = TAcntProperty>
    T* Subject(TAcntSubject* parent, const char* utf8Name, const char* code = "") {
        auto* s = new T(parent);
        s->SetSubjectName(sj(utf8Name));
        s->SetCode(code);
        return s;
    }

    // A slip in the folder with one debit and one credit note (either may be null).
    TSlip* Post(int month, int day, TAcntSubject* debit, TAcntSubject* credit, int64_t yen,
                const char* summary = "") {
        TSlip* slip = NewSlip(nullptr, debit, credit, Yen(yen));
        slip->SetDate(EncodeDate(book->Year(), month, day));
        slip->SetSummary(sj(summary));
        folder->InsertSlip(slip);
        return slip;
    }
};

} // namespace zf::test
