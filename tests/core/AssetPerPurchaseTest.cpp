// One asset per purchase under a class subject: the second registration's child asset, the
// purchase line moved onto it, the figures of both, and the carry of an asset expensed in full.
#include "edit/AssetPerPurchase.h"
#include "DefaultBookFixture.h"
#include "edit/CarryForward.h"
#include "edit/DeprecEntry.h"
#include "edit/ListPlacement.h"
#include "report/Settlement.h"
#include "report/Statements.h"
#include "storage/BookStream.h"

namespace zf::test {
namespace {

class AssetPerPurchaseTest : public DefaultBookFixture {
protected:
    void SetUp() override {
        book = NewDefaultBook(2026);
        ledger = Ledger(book);
        S("元入金")->SetCarriedValue(Currency::FromYen(2000000));
        S("普通預金")->SetCarriedValue(Currency::FromYen(2000000));
        tools = static_cast<TDeprecProperty*>(S("工具器具備品"));
    }
    static void Define(TDeprecProperty* asset, int month, int64_t cost, TDeprecMode mode,
                       int life) {
        TDepreciation* d = asset->Deprec();
        d->SetAcquisitionDate(EncodeDate(2026, month, 1));
        d->SetAcValue(Currency::FromYen(cost));
        d->SetMode(mode);
        d->SetDurable(life);
        d->SetDeprecTerm(13 - month);
        d->SetOccRatio(100);
    }
    Currency BalanceSheetAmount(const char* caption) const {
        for (const StatementRow& row :
             ListRows(FindStatementList(book, StatementList::Assets), kBSLeftRows))
            if (row.caption == sj(caption))
                return row.amount;
        return Currency::FromYen(-1);
    }
    TDeprecProperty* tools = nullptr;
};

TEST_F(AssetPerPurchaseTest, WhenARegistrationMakesAChildAsset) {
    // One purchase: the class subject is the asset itself, as before.
    Post(4, 1, tools, S("普通預金"), 198000);
    EXPECT_FALSE(RegistersAsChild(book, tools));
    // A second purchase, an opening balance beside one purchase, or the class on the schedule.
    TSlip* second = Post(6, 1, tools, S("普通預金"), 120000);
    EXPECT_TRUE(RegistersAsChild(book, tools));
    second->Delete();
    tools->SetCarriedValue(Currency::FromYen(50000));
    EXPECT_TRUE(RegistersAsChild(book, tools));
    tools->SetCarriedValue(Currency());
    EXPECT_FALSE(RegistersAsChild(book, tools));
    RegisterDeprecAsset(book, tools);
    EXPECT_TRUE(RegistersAsChild(book, tools));
    // Off the schedule again, the class still has an asset below it once a child is made.
    EnsureRefList(book, StatementList::DeprecAssets)->RemoveReference(tools);
    EXPECT_FALSE(RegistersAsChild(book, tools));
    // An asset below an asset is one purchase already; a subject that is no asset never.
    TDeprecProperty* camera = AddChildAsset(tools, sj("カメラ"));
    EXPECT_TRUE(RegistersAsChild(book, tools));
    RegisterDeprecAsset(book, camera);
    EXPECT_FALSE(RegistersAsChild(book, camera));
    EXPECT_FALSE(RegistersAsChild(book, S("現金")));
}

TEST_F(AssetPerPurchaseTest, TheChildsNameIsOfferedAndRefusedWhenEmptyOrInUse) {
    EXPECT_EQ(ProposedChildName(book, tools), sj("工具器具備品2"));
    AddChildAsset(tools, sj("工具器具備品2"));
    EXPECT_EQ(ProposedChildName(book, tools), sj("工具器具備品3"));
    const size_t children = tools->Children().size();
    for (const char* name : {"", "現金", "工具器具備品2"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(Thrown([&] { AddChildAsset(tools, sj(name)); }), "(nothing thrown)");
        EXPECT_EQ(tools->Children().size(), children);
    }
}

TEST_F(AssetPerPurchaseTest, TwoAssetsUnderOneClassEachDepreciateTheirOwnPurchase) {
    TSlip* laptop = Post(4, 1, tools, S("普通預金"), 240000);
    laptop->SetSummary(sj("ノートPC"));
    TSlip* camera = Post(6, 1, tools, S("普通預金"), 180000);
    camera->SetSummary(sj("カメラ"));
    Post(7, 1, tools, S("普通預金"), 5000)->Delete(); // no line of a deleted slip remains
    Post(3, 1, S("通信費"), S("普通預金"), 8000);
    Define(tools, 4, 240000, dmLinear, 4);
    RegisterDeprecAsset(book, tools);
    const std::string older = WriteResourceStream(*book);

    ASSERT_TRUE(RegistersAsChild(book, tools));
    TDeprecProperty* child = AddChildAsset(tools, sj("カメラ"));
    const std::vector<TAllotNote*> lines = PurchaseLines(book, tools);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(MoveLineQuestion(lines[1], child),
              sj("6/1 カメラ 180,000円を カメラ に移しますか？"));
    MovePurchaseLines(tools, child, {lines[1]});
    EXPECT_EQ(PurchaseLines(book, tools).size(), 1u);
    EXPECT_EQ(child->Balance(), Currency::FromYen(180000));
    EXPECT_EQ(lines[1]->Slip(), camera);
    EXPECT_EQ(tools->Balance(), Currency::FromYen(420000)); // the child's within

    Define(child, 6, 180000, dmLinear, 5);
    const int row = RegisterDeprecAsset(book, child);
    EXPECT_NE(row, RegisterDeprecAsset(book, tools));
    // Each asset's value before depreciation is its own purchase only.
    EXPECT_EQ(tools->Deprec()->PreDeprecValue(), Currency::FromYen(240000));
    EXPECT_EQ(child->Deprec()->PreDeprecValue(), Currency::FromYen(180000));
    RecordDeprec(book, tools);
    RecordDeprec(book, child);
    const Currency laptopEnd = tools->Deprec()->EndValue();
    const Currency cameraEnd = child->Deprec()->EndValue();
    EXPECT_EQ(laptopEnd, Currency::FromYen(240000 - 45000)); // 0.250 x 9/12
    EXPECT_EQ(cameraEnd, Currency::FromYen(180000 - 21000)); // 0.200 x 7/12
    const Settlement settlement(book);
    for (const DeprecRow& r : settlement.schedule.rows)
        EXPECT_EQ(r.error, "") << r.text[0];
    // The class subject's balance-sheet row sums both.
    EXPECT_EQ(BalanceSheetAmount("工具器具備品"), laptopEnd + cameraEnd);

    // The carry finds both depreciations recorded; each opens at its own book value.
    std::vector<std::string> leftOff;
    const std::string next = CarryForwardStream(book, &leftOff);
    EXPECT_TRUE(leftOff.empty());
    book = ReplaceCurrentBook();
    ReadResourceStream(next, *book);
    ledger = Ledger(book);
    EXPECT_EQ(S("工具器具備品")->OpeningBalance(), laptopEnd + cameraEnd);
    EXPECT_EQ(S("カメラ")->OpeningBalance(), cameraEnd);
    EXPECT_EQ(S("工具器具備品")->OpeningBalance() - ChildAssetsOpening(S("工具器具備品")),
              laptopEnd);

    // The book as it was before the child: read and written again, byte for byte.
    book = ReplaceCurrentBook();
    ReadResourceStream(older, *book);
    EXPECT_EQ(WriteResourceStream(*book), older);
}

TEST_F(AssetPerPurchaseTest, AnAssetExpensedInFullIsLeftOffTheNextYearsSchedule) {
    // A 少額減価償却資産 bought this year, and a computer of last year still depreciating.
    TDeprecProperty* printer = AddChildAsset(tools, sj("プリンタ"));
    Post(5, 10, printer, S("普通預金"), 250000);
    Define(printer, 5, 250000, dmSmallAmount, 5);
    RegisterDeprecAsset(book, printer);
    auto* car = static_cast<TDeprecProperty*>(S("車両運搬具"));
    car->SetCarriedValue(Currency::FromYen(900000));
    S("元入金")->SetCarriedValue(Currency::FromYen(2900000));
    Define(car, 1, 1200000, dmLinear, 6);
    car->Deprec()->SetAcquisitionDate(EncodeDate(2025, 1, 1));
    car->Deprec()->SetDeprecTerm(12);
    RegisterDeprecAsset(book, car);
    RecordDeprec(book, printer);
    RecordDeprec(book, car);
    ASSERT_TRUE(printer->Balance().IsZero());

    std::vector<std::string> leftOff;
    const std::string next = CarryForwardStream(book, &leftOff);
    EXPECT_EQ(leftOff, std::vector<std::string>{sj("プリンタ")});
    book = ReplaceCurrentBook();
    ReadResourceStream(next, *book);
    ledger = Ledger(book);
    const TSubjectRefList* schedule = FindStatementList(book, StatementList::DeprecAssets);
    EXPECT_LT(IndexOfSubject(schedule, S("プリンタ")), 0);
    EXPECT_GE(IndexOfSubject(schedule, S("車両運搬具")), 0);
    // The subject stays, at 0, with its parameters.
    ASSERT_NE(S("プリンタ"), nullptr);
    EXPECT_TRUE(S("プリンタ")->OpeningBalance().IsZero());
    // Carried again, the year of 2027 has nothing to leave off.
    Post(1, 5, S("通信費"), S("普通預金"), 1000);
    RecordDeprec(book, static_cast<TDeprecProperty*>(S("車両運搬具")));
    CarryForwardStream(book, &leftOff);
    EXPECT_TRUE(leftOff.empty());
}

} // namespace
} // namespace zf::test
