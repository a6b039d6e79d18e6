#include "report/BookFigures.h"

#include "model/DefaultBook.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <functional>

namespace zf {
namespace {

Currency Yen(int64_t yen) {
    return Currency::FromYen(yen);
}

void ForEachSubject(const TAcntSubject* s, const std::function<void(const TAcntSubject*)>& f) {
    f(s);
    for (const TAcntSubject* c : s->Children())
        if (!c->Is<TAllotNote>())
            ForEachSubject(c, f);
}

// The figures of one pass over the slips equal every subject's own, also where notes lie
// outside the folder's slips and where a subject holds notes beside child subjects.
TEST(BookFiguresTest, EqualTheSubjectsOwnFigures) {
    TAccountBook* book = NewDefaultBook(1998);
    TAcntLedger* ledger = Ledger(book);
    auto S = [&](const char* name) { return FindSubject(ledger, sj(name)); };
    auto post = [&](const ClassInfo* cls, const char* dr, const char* cr, int64_t yen,
                    bool inFolder = true) {
        TSlip* slip = NewSlip(cls, S(dr), S(cr), Yen(yen));
        slip->SetDate(EncodeDate(1998, 5, 1));
        if (inFolder)
            SlipFolder(book)->InsertSlip(slip);
        return slip;
    };
    S("現金")->SetCarriedValue(Yen(500000));
    S("元入金")->SetCarriedValue(Yen(500000));
    S("機械装置")->SetCarriedValue(Yen(631000));
    post(nullptr, "現金", "商品の売上", 120000);
    post(nullptr, "雑費", "現金", 3500);
    post(nullptr, "現金", "借入金", 80000);
    post(nullptr, "車両運搬具", "現金", 300000);
    post(&TDeprecSlip::StaticClass(), "減価償却費", "車両運搬具", 40500);
    post(&TDeprecSlip::StaticClass(), "減価償却費", "機械装置", 1000);
    // A depreciation slip outside the folder, a note without a slip, and notes on a subject
    // that also has child subjects.
    TSlip* loose = post(&TDeprecSlip::StaticClass(), "減価償却費", "機械装置", 7, false);
    auto* orphan = new TAllotNote(S("売掛金"));
    orphan->SetV(Yen(999));
    post(nullptr, "流動資産", "収入", 11);

    BookFigures f(book);
    int checked = 0;
    ForEachSubject(ledger, [&](const TAcntSubject* s) {
        EXPECT_EQ(f.Balance(s), s->Balance()) << SjisToUtf8(s->SubjectName());
        EXPECT_EQ(f.OpeningBalance(s), s->OpeningBalance()) << SjisToUtf8(s->SubjectName());
        if (const auto* asset = As<TDeprecProperty>(s)) {
            EXPECT_EQ(f.PreDeprecValue(asset), asset->Deprec()->PreDeprecValue())
                << SjisToUtf8(s->SubjectName());
        }
        ++checked;
    });
    EXPECT_GT(checked, 60);
    EXPECT_EQ(f.Balance(IncomeSubject(book)), IncomeSubject(book)->Balance());
    EXPECT_EQ(f.Balance(IncomeSubject(book)), Yen(120000 - 3500 + 11 - 40500 - 1000 - 7));
    EXPECT_EQ(f.PreDeprecValue(static_cast<TDeprecProperty*>(S("車両運搬具"))), Yen(300000));
    TSubjectRefList* assets = FindRefList(book, sj("資産の部項目リスト"));
    EXPECT_EQ(f.BalanceTotal(assets), assets->BalanceTotal());
    EXPECT_EQ(f.OpeningTotal(assets), assets->OpeningTotal());
    loose->Delete();
}

} // namespace
} // namespace zf
