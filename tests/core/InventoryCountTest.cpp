// The inventory count on the default book: figures for a count date, the default cost subject,
// and recording a count.
#include "edit/InventoryCount.h"

#include "DefaultBookFixture.h"

namespace zf {
namespace {

class InventoryCountTest : public test::DefaultBookFixture {
protected:
    // The base SetUp has to run first, because the lookups by name need the default book. A
    // missing subject, or one of the wrong class, stops here before a test can use a null pointer.
    void SetUp() override {
        DefaultBookFixture::SetUp();
        goods = As<TInventoryProperty>(S("商品（製品）"));
        supplies = As<TInventoryProperty>(S("消耗品等"));
        cash = S("現金");
        buyingCost = S("売上原価");
        consumables = S("消耗品費");
        ASSERT_TRUE(goods && supplies && cash && buyingCost && consumables);
    }
    // The dates typed in Record carry no year and land in 1998, so the dates built here use the
    // same one.
    static TDateTime D(int m, int d) { return EncodeDate(1998, m, d); }
    // Debits the goods and credits cash. The date is set before the slip goes into the folder.
    void Buy(int m, int d, int64_t yen) {
        TSlip* slip = NewSlip(nullptr, goods, cash, Currency::FromYen(yen));
        slip->SetDate(D(m, d));
        SlipFolder(book)->InsertSlip(slip);
    }
    TInventorySlip* Record(const char* date, const char* value, const char* cost = "売上原価",
                           const char* memo = "") {
        return RecordInventoryCount(book, goods, {sj(date), sj(value), sj(cost), sj(memo)});
    }

    TInventoryProperty *goods = nullptr, *supplies = nullptr;
    TAcntSubject *cash = nullptr, *buyingCost = nullptr, *consumables = nullptr;
};

TEST_F(InventoryCountTest, DefaultCostSubjectByPlaceOfTheInventory) {
    // Goods and any inventory below them are charged to 売上原価; other inventory, even the parent
    // 棚卸資産, goes to 消耗品費.
    EXPECT_EQ(DefaultCostSubject(book, goods), buyingCost);
    EXPECT_EQ(DefaultCostSubject(book, supplies), consumables);
    EXPECT_EQ(DefaultCostSubject(book, As<TInventoryProperty>(S("棚卸資産"))), consumables);
    auto* below = new TInventoryProperty(goods);
    EXPECT_EQ(DefaultCostSubject(book, below), buyingCost);

    // The cost subject is found by its name. Renaming it has the same effect as deleting it, and
    // the message names the subject to create.
    buyingCost->SetSubjectName(sj("仕入原価"));
    EXPECT_EQ(Thrown([&] { DefaultCostSubject(book, goods); }),
              sj("売上原価 科目を経費の子科目として作って下さい"));
    consumables->Delete();
    EXPECT_EQ(Thrown([&] { DefaultCostSubject(book, supplies); }),
              sj("消耗品費 科目を経費の子科目として作って下さい"));
    cash->SetSubjectName(""); // an asset named 消耗品費 is of the wrong class
    S("普通預金")->SetSubjectName(sj("消耗品費"));
    EXPECT_EQ(Thrown([&] { DefaultCostSubject(book, supplies); }),
              sj("科目名：消耗品費 は経費に属する科目ではありません"));
}

TEST_F(InventoryCountTest, FirstCountThenLaterCounts) {
    goods->SetCarriedValue(Currency::FromYen(1000));
    goods->SetInvSummary(sj("棚卸票"));
    Buy(3, 1, 200);
    Buy(12, 31, 50); // counts as purchase up to the year's end
    // With no count recorded yet, the count date does not limit the purchases: 200 + 50 are both
    // in, although the second falls after June 30. The balance is 1,000 + 250.
    CountValues first = InventoryCountValues(goods, D(6, 30));
    EXPECT_EQ(first.carryover, Currency::FromYen(1000));
    EXPECT_EQ(first.purchases, Currency::FromYen(250)); // all debits of the year, whatever date
    EXPECT_EQ(first.balance, Currency::FromYen(1250));
    EXPECT_EQ(first.memo, sj("棚卸票"));

    // Recording does go by the date: on June 30 the book value is 1,000 + 200, without the 50 of
    // December 31.
    ASSERT_NE(Record("6/30", "1,100"), nullptr); // book value 1,200 then: a reduction of 100
    Buy(6, 30, 30);                              // on the count date: both dates included
    Buy(8, 1, 70);
    Buy(10, 1, 500); // after the new count date
    // From now on the last count is the starting point. The 30 and 70 lie between the two count
    // dates and are purchases; the 500 of October 1 is not.
    CountValues later = InventoryCountValues(goods, D(9, 30));
    EXPECT_EQ(later.carryover, Currency::FromYen(1100 + 30)); // balance at the count's date
    EXPECT_EQ(later.purchases, Currency::FromYen(30 + 70));
    // Before the first count's date, the year starts from the opening balance again.
    EXPECT_EQ(InventoryCountValues(goods, D(6, 29)).carryover, Currency::FromYen(1000));
}

TEST_F(InventoryCountTest, RecordingPostsTheReductionAsACountSlip) {
    goods->SetCarriedValue(Currency::FromYen(500000));
    // Read before recording, because the new slip takes this number.
    const int32_t next = SlipFolder(book)->NextSlipNo();
    // The goods drop from 500,000 to the counted 320,000, so the slip carries 180,000. Currency
    // sign and comma are accepted in the typed value.
    TInventorySlip* slip = Record("12/31", sj("￥320,000").c_str(), "売上原価", "棚卸票A");
    ASSERT_NE(slip, nullptr);
    EXPECT_EQ(slip->Owner(), SlipFolder(book));
    EXPECT_EQ(slip->SlipNo(), next);
    EXPECT_EQ(slip->Date(), D(12, 31));
    EXPECT_EQ(slip->Summary(), sj("棚卸の振替"));
    ASSERT_EQ(slip->NoteCount(), 2);
    // The first note credits the inventory and the second debits the cost subject, both with the
    // same amount, so the slip balances.
    EXPECT_EQ(slip->GetNote(0)->OwnerSubject(), goods);
    EXPECT_EQ(slip->GetNote(0)->DrCr(), dcCreditor);
    EXPECT_EQ(slip->GetNote(1)->OwnerSubject(), buyingCost);
    EXPECT_EQ(slip->GetNote(1)->DrCr(), dcDebtor);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(slip->GetNote(i)->V(), Currency::FromYen(180000));
    EXPECT_EQ(goods->Balance(), Currency::FromYen(320000));
    EXPECT_EQ(goods->InvSummary(), sj("棚卸票A"));

    // Counting the book value again posts a slip of two notes of 0; any expense subject serves.
    TInventorySlip* zero = Record("12/31", "320000", "雑費");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->NoteCount(), 2);
    EXPECT_EQ(zero->GetNote(0)->V(), Currency());
    EXPECT_EQ(zero->GetNote(1)->OwnerSubject(), S("雑費"));
}

TEST_F(InventoryCountTest, FailuresLeaveTheBookUnchanged) {
    goods->SetCarriedValue(Currency::FromYen(1000));
    // Every case below passes a new memo, so this old one shows whether a failed recording wrote
    // the memo too early.
    goods->SetInvSummary(sj("前回"));
    Buy(12, 31, 100); // after the 6/30 count date: not part of the book value then
    // valueError separates complaints about the counted value, thrown as ECountValue, from those
    // about the date or cost subject. Of the value cases, 1001 on 6/30 is just one yen above the
    // book value of 1,000.
    struct Case {
        const char* what;
        const char* date;
        const char* value;
        const char* cost;
        const char* message;
        bool valueError;
    } cases[] = {
        {"unreadable value", "12/31", "abc", "売上原価", "数値があっていません", true},
        {"value beyond money", "12/31", "99999999999999999999", "売上原価", "数値があっていません",
         true},
        {"counted above book value", "6/30", "1001", "売上原価",
         "棚卸高の数値があっていません\n数えた棚卸高 1,001 円が、6/30 の帳簿の残高 1,000 "
         "円を超えています。\n仕入は 商品（製品） の借方に記入します",
         true},
        {"no such cost subject", "12/31", "500", "原価", "科目名：原価 が見つかりません", false},
        {"not an expense", "12/31", "500", "現金", "科目名：現金 は経費に属する科目ではありません",
         false},
        {"empty cost text", "12/31", "500", "", "科目名： が見つかりません", false},
        {"impossible date", "2/30", "500", "売上原価", "'2/30' は日付ではありません", false},
    };
    // Taken once before the loop: the cases share one book, so a trace left by any of them would
    // fail its own checks.
    const int slips = SlipFolder(book)->SlipCount();
    const int32_t last = SlipFolder(book)->LastSlipNo();
    for (const Case& c : cases) {
        std::string message;
        bool valueError = false;
        try {
            RecordInventoryCount(book, goods, {sj(c.date), sj(c.value), sj(c.cost), sj("新しい")});
            // This text matches no expected message, so a recording that wrongly succeeds fails
            // the comparison below.
            message = "(nothing thrown)";
        } catch (const ECountValue& e) {
            // ECountValue has its own handler ahead of the general one, so the flag records which
            // kind was thrown.
            message = e.Message();
            valueError = true;
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, sj(c.message)) << c.what;
        EXPECT_EQ(valueError, c.valueError) << c.what;
        EXPECT_EQ(SlipFolder(book)->SlipCount(), slips) << c.what;
        // A failed recording must not use up a slip number either.
        EXPECT_EQ(SlipFolder(book)->LastSlipNo(), last) << c.what;
        // The one note belongs to the purchase made above.
        EXPECT_EQ(goods->NoteCount(), 1) << c.what;
        EXPECT_EQ(goods->InvSummary(), sj("前回")) << c.what;
    }
}

} // namespace
} // namespace zf
