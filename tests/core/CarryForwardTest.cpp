// The next year's book built from a kept year: its opening columns against this year's closing
// ones, what it keeps and leaves, and the refusals.
#include "edit/CarryForward.h"
#include "DefaultBookFixture.h"
#include "edit/DeprecEntry.h"
#include "model/Costs.h"
#include "model/Deprec.h"
#include "model/FormData.h"
#include "report/Statements.h"
#include "storage/BookStream.h"

#include <map>

namespace zf::test {
namespace {

class CarryForwardTest : public DefaultBookFixture {
protected:
    // A year: capital brought in, a child subject with a carried value of its own under a
    // parent that has one too, sales, expenses, drawings, borrowings, a closing stock and an
    // asset whose depreciation is recorded.
    void KeepAYear() {
        S("元入金")->SetCarriedValue(Currency::FromYen(1000000));
        S("現金")->SetCarriedValue(Currency::FromYen(600000));
        S("その他の預金")->SetCarriedValue(Currency::FromYen(100000));
        S("普通預金")->SetCarriedValue(Currency::FromYen(300000));
        S("商品（製品）")->SetCarriedValue(Currency::FromYen(0));
        Post(2, 1, S("普通預金"), S("商品の売上"), 900000);
        Post(2, 2, S("売上原価"), S("現金"), 200000);
        Post(3, 1, S("通信費"), S("現金"), 30000);
        Post(4, 1, S("事業主貸"), S("普通預金"), 120000);
        Post(5, 1, S("現金"), S("事業主借"), 15000);
        Post(12, 31, S("商品（製品）"), S("売上原価"), 40000); // closing stock
        auto* asset = static_cast<TDeprecProperty*>(S("工具器具備品"));
        asset->Deprec()->SetAcValue(Currency::FromYen(300000));
        asset->Deprec()->SetAcquisitionDate(EncodeDate(1998, 4, 1));
        asset->Deprec()->SetDeprecTerm(9);
        asset->Deprec()->SetOccRatio(60);
        asset->Deprec()->SetSpecialDeprecValue(Currency::FromYen(1000));
        Post(4, 1, asset, S("現金"), 300000);
        deprecSlip = RecordDeprec(book, asset);
        book->SetBlueDeduction(1);
        book->Filer()->SetText(FilerField::TradeName, sj("山田商店"));
    }

    TSlip* deprecSlip = nullptr;

    struct Figures {
        std::map<std::string, Currency> opening, closing;
        BSTotals totals;
    };
    static Figures Read(const TAccountBook* b) {
        Figures f;
        for (const StatementList list : {StatementList::Assets, StatementList::DebtsCapital})
            for (const StatementRow& row :
                 ListRows(FindStatementList(b, list),
                          list == StatementList::Assets ? kBSLeftRows : kBSRightRows))
                if (row.subject) {
                    f.opening[row.caption] = row.opening;
                    f.closing[row.caption] = row.amount;
                }
        f.totals = ComputeBSTotals(b);
        return f;
    }
    // The carried book read back as any book (it becomes the current one).
    TAccountBook* ReadBack(const std::string& bytes) {
        book = ReplaceCurrentBook();
        ReadResourceStream(bytes, *book);
        ledger = Ledger(book);
        return book;
    }
};

TEST_F(CarryForwardTest, OpeningColumnsAreTheClosingOnesFigureByFigure) {
    KeepAYear();
    const Figures before = Read(book);
    PLStatement pl;
    ASSERT_TRUE(pl.ComputeStatement(book).empty());
    const Currency income = pl.Amount(43);
    const Currency ownCash = S("その他の預金")->CarriedValue();
    const std::string bytes = CarryForwardStream(book);
    ReadBack(bytes);
    const Figures after = Read(book);

    EXPECT_EQ(book->Year(), 1999);
    EXPECT_EQ(SlipFolder(book)->SlipCount(), 0);
    EXPECT_EQ(SlipFolder(book)->LastSlipNo(), 0);
    for (const auto& [name, closing] : before.closing) {
        SCOPED_TRACE(SjisToUtf8(name));
        if (name == sj("事業主貸") || name == sj("事業主借"))
            EXPECT_EQ(after.opening.at(name), Currency());
        else if (name == sj("元入金"))
            EXPECT_EQ(after.opening.at(name), closing + income + before.closing.at(sj("事業主借")) -
                                                  before.closing.at(sj("事業主貸")));
        else
            EXPECT_EQ(after.opening.at(name), closing);
        // No slips: the closing column is the opening one.
        EXPECT_EQ(after.closing.at(name), after.opening.at(name));
    }
    EXPECT_FALSE(after.totals.OpeningDiffers());
    EXPECT_EQ(after.totals.leftOpening,
              before.totals.leftClosing - before.closing.at(sj("事業主貸")));
    // Each subject its own part: the parent keeps what it carried, the child what it holds.
    EXPECT_EQ(S("その他の預金")->CarriedValue(), ownCash);
    EXPECT_EQ(S("普通預金")->CarriedValue(), Currency::FromYen(300000 + 900000 - 120000));
    EXPECT_EQ(S("商品の売上")->CarriedValue(), Currency());
    EXPECT_EQ(S("売上原価")->CarriedValue(), Currency());
    // The inventory opens at the count, the asset at its closing book value for a full year.
    EXPECT_EQ(S("商品（製品）")->OpeningBalance(), Currency::FromYen(40000));
    auto* asset = static_cast<TDeprecProperty*>(S("工具器具備品"));
    EXPECT_EQ(asset->CarriedValue(), Currency::FromYen(259500 - 1000));
    EXPECT_EQ(asset->Deprec()->DeprecTerm(), 12);
    EXPECT_EQ(asset->Deprec()->SpecialDeprecValue(), Currency()); // the year's own
    EXPECT_EQ(asset->Deprec()->AcValue(), Currency::FromYen(300000));
    EXPECT_EQ(asset->Deprec()->OccRatio(), 60);
    EXPECT_EQ(book->BlueDeduction(), 1);
    EXPECT_EQ(book->Filer()->Text(FilerField::TradeName), sj("山田商店"));
}

TEST_F(CarryForwardTest, TheBookCarriedIsLeftAsItWas) {
    KeepAYear();
    const std::string before = WriteResourceStream(*book);
    CarryForwardStream(book);
    EXPECT_EQ(WriteResourceStream(*book), before);
}

TEST_F(CarryForwardTest, RefusesWhatTheYearsFiguresDoNotAllow) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"unbalanced", [this] { S("現金")->SetCarriedValue(Currency::FromYen(1)); },
         "貸借対照表の12月31日期末の合計が違います"},
        {"statement error", [this] { S("売上原価")->SetSubjectName(sj("原価")); },
         "売上原価 科目が見つかりません"},
        {"subject off the lists",
         [this] { FindStatementList(book, StatementList::Expense0)->RemoveReference(S("通信費")); },
         "通信費の 30,000 円がどの行にも載っていません"},
        {"depreciation not recorded", [this] { deprecSlip->Delete(); },
         "工具器具備品の減価償却が記録されていません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        KeepAYear();
        c.spoil();
        const std::string message = Thrown([&] { CarryForwardStream(book); });
        EXPECT_NE(message.find(sj(c.reason)), std::string::npos) << SjisToUtf8(message);
    }
}

TEST(NextYearFileName, StemAndYearInTheBooksFolder) {
    EXPECT_EQ(NextYearFileName("/d/Data1.dfm", 2026), "/d/Data1-2027.dfm");
    EXPECT_EQ(NextYearFileName("book", 1998), "book-1999.dfm");
    // A stem ending in the book's year has it replaced; another year or a longer number is kept.
    const std::pair<const char*, const char*> named[] = {
        {"/d/honyaku2026.dfm", "/d/honyaku2027.dfm"},
        {"/d/2025/shop-2026.dfm", "/d/2025/shop-2027.dfm"},
        {"2026.dfm", "2027.dfm"},
        {"/d/honyaku2025.dfm", "/d/honyaku2025-2027.dfm"},
        {"/d/no12026.dfm", "/d/no12026-2027.dfm"},
        {"/d/2026", "/d/2027.dfm"},
    };
    for (const auto& [path, next] : named)
        EXPECT_EQ(NextYearFileName(path, 2026), next) << path;
    EXPECT_EQ(NextYearFileName(sj("/d/翻訳2026.dfm"), 2026), sj("/d/翻訳2027.dfm"));
}

} // namespace
} // namespace zf::test
