// Every path that stores an amount refuses, with nothing stored, a change that would take a
// figure of a subject or of one of its parents out of the money range, and names the subject.
#include "model/LedgerRange.h"

#include "edit/DeprecEntry.h"
#include "edit/InventoryCount.h"
#include "edit/SlipLines.h"
#include "edit/SubjectCommands.h"
#include "model/Costs.h"
#include "model/Deprec.h"
#include "storage/BookStream.h"

#include "DefaultBookFixture.h"

#include <functional>

namespace zf {
namespace {

constexpr int64_t kHalf = 500'000'000'000'000;    // yen; twice is out of range
constexpr int64_t kNearMax = 922'337'203'685'000; // yen; the range ends at ...685,477
const char* const kHalfText = "500,000,000,000,000";

class LedgerRangeTest : public test::DefaultBookFixture {
public:
    using DefaultBookFixture::book;
    using DefaultBookFixture::Post;
    using DefaultBookFixture::S;
    TSlip* Save(const char* debit, const char* amount, const char* credit, TSlip* edited) {
        SlipInput in;
        in.date = sj("4/1");
        in.lines[0] = {sj(debit), sj(amount), sj(credit)};
        return SaveSlipLines(book, edited, in, [](const std::string&) { return true; });
    }
    static std::string Overflow(const char* subject, const char* figure) {
        return sj("算術演算でオーバーフローしました（") + sj(subject) + sj("の") + sj(figure) +
               sj("が扱える金額を超えます）");
    }
};

TEST_F(LedgerRangeTest, EveryStoringPathRefusesAFigureOutOfRangeAndStoresNothing) {
    struct Case {
        const char* what;
        std::function<void(LedgerRangeTest&)> before;
        std::function<void(LedgerRangeTest&)> store;
        const char* subject;
        const char* figure;
    };
    const Case cases[] = {
        {"a new slip", [](LedgerRangeTest& t) { t.Post(1, 5, t.S("現金"), t.S("借入金"), kHalf); },
         [](LedgerRangeTest& t) { t.Save("現金", kHalfText, "売上", nullptr); }, "現金",
         "借方合計"},
        {"a new slip whose subject stays in range but not its parent",
         [](LedgerRangeTest& t) { t.Post(1, 5, t.S("現金"), t.S("借入金"), kHalf); },
         [](LedgerRangeTest& t) { t.Save("当座預金", "450,000,000,000,000", "売上", nullptr); },
         "流動資産", "借方合計"},
        {"an edited slip",
         [](LedgerRangeTest& t) {
             t.Post(1, 5, t.S("現金"), t.S("借入金"), kHalf);
             t.Post(1, 6, t.S("当座預金"), t.S("売上"), 1);
         },
         [](LedgerRangeTest& t) {
             t.Save("当座預金", kHalfText, "売上", SlipFolder(t.book)->GetSlip(1));
         },
         "流動資産", "借方合計"},
        {"an opening balance",
         [](LedgerRangeTest& t) { t.Post(1, 5, t.S("現金"), t.S("借入金"), kHalf); },
         [](LedgerRangeTest& t) { SetCarriedValueText(t.S("現金"), sj(kHalfText)); }, "現金",
         "残高"},
        // A note moved keeps the ledger's totals: a carried value makes room for a balance.
        {"a dragged entry",
         [](LedgerRangeTest& t) {
             t.S("現金")->SetCarriedValue(Currency::FromYen(kHalf));
             t.Post(1, 6, t.S("雑費"), t.S("売上"), kHalf);
         },
         [](LedgerRangeTest& t) {
             DropRowsOnSubject(t.S("雑費"), t.S("現金"), {t.S("雑費")->GetNote(0)});
         },
         "現金", "残高"},
        // The book values come from carried values, so the ledger's debit total has room left.
        {"an inventory count",
         [](LedgerRangeTest& t) {
             t.S("商品（製品）")->SetCarriedValue(Currency::FromYen(1000));
             t.Post(1, 6, t.S("売上原価"), t.S("借入金"), kNearMax);
         },
         [](LedgerRangeTest& t) {
             RecordInventoryCount(t.book, As<TInventoryProperty>(t.S("商品（製品）")),
                                  {sj("6/30"), sj("0"), sj("売上原価"), ""});
         },
         "売上原価", "借方合計"},
        {"a depreciation slip",
         [](LedgerRangeTest& t) {
             auto* car = static_cast<TDeprecProperty*>(t.S("車両運搬具"));
             car->SetCarriedValue(Currency::FromYen(300000));
             car->Deprec()->SetAcquisitionDate(EncodeDate(1998, 4, 15));
             car->Deprec()->SetAcValue(Currency::FromYen(300000));
             t.Post(1, 6, t.S("減価償却費"), t.S("借入金"), kNearMax);
         },
         [](LedgerRangeTest& t) {
             RecordDeprec(t.book, static_cast<TDeprecProperty*>(t.S("車両運搬具")));
         },
         "減価償却費", "借方合計"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.before(*this);
        const std::string stored = WriteResourceStream(*book);
        EXPECT_EQ(Thrown([&] { c.store(*this); }), Overflow(c.subject, c.figure)) << c.what;
        EXPECT_TRUE(WriteResourceStream(*book) == stored) << c.what << ": something was stored";
    }
}

TEST_F(LedgerRangeTest, WhatLeavesWithTheChangeIsNotCounted) {
    // An edited slip's old notes go: the new amount alone counts.
    TSlip* slip = Post(1, 5, S("現金"), S("借入金"), kHalf);
    Save("現金", "900,000,000,000,000", "借入金", slip);
    EXPECT_EQ(S("現金")->DebitTotal(), Currency::FromYen(900'000'000'000'000));
    // A dragged entry leaves its subject: back and forth stays in range.
    Post(1, 6, S("当座預金"), S("売上"), 1);
    DropRowsOnSubject(S("当座預金"), S("普通預金"), {S("当座預金")->GetNote(0)});
    EXPECT_EQ(S("普通預金")->DebitTotal(), Currency::FromYen(1));
    // Up to the range's end exactly, in a fresh book.
    SetUp();
    LedgerChange change;
    change.postings = {{S("雑費"), dcDebtor, Currency::FromUnits(INT64_MAX)}};
    EXPECT_NO_THROW(CheckLedgerChange(ledger, change));
    change.postings.push_back({S("雑費"), dcDebtor, Currency::FromUnits(1)});
    EXPECT_EQ(Thrown([&] { CheckLedgerChange(ledger, change); }), Overflow("雑費", "借方合計"));
}

} // namespace
} // namespace zf
