#include "model/DefaultBook.h"
#include "model/Costs.h"
#include "model/Deprec.h"
#include "platform/DateTime.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zf {
namespace {

bool IsGuidName(std::string_view name) {
    if (name.size() != 33 || name[0] != 'N')
        return false;
    for (char c : name.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The ledger's tree in pre-order: depth (the ledger is 0), class, fixed component name (empty:
// a GUID name), subject name, code.
struct Node {
    int depth;
    const char* cls;
    const char* component;
    const char* name;
    const char* code;
};

const Node kTree[] = {
    {0, "TAcntLedger", "", "", ""},
    {1, "TAcntProperty", "AcntProperty", "資産", ""},
    {2, "TAcntProperty", "", "流動資産", ""},
    {3, "TAcntProperty", "", "現金", "101"},
    {3, "TAcntProperty", "", "当座預金", "102"},
    {3, "TAcntProperty", "", "定期預金", "103"},
    {3, "TAcntProperty", "", "その他の預金", ""},
    {4, "TAcntProperty", "", "普通預金", "104"},
    {3, "TAcntProperty", "", "受取手形", "105"},
    {3, "TAcntProperty", "", "売掛金", "106"},
    {3, "TAcntProperty", "", "有価証券", "107"},
    {3, "TInventoryProperty", "", "棚卸資産", "108"},
    {4, "TInventoryProperty", "", "商品（製品）", "1081"},
    {4, "TInventoryProperty", "", "消耗品等", "1082"},
    {3, "TAcntProperty", "", "前払金", "109"},
    {3, "TAcntProperty", "", "貸付金", "110"},
    {2, "TAcntProperty", "", "固定資産", ""},
    {3, "TDeprecProperty", "", "建物", "111"},
    {3, "TDeprecProperty", "", "建物付属設備", "112"},
    {3, "TDeprecProperty", "", "機械装置", "113"},
    {3, "TDeprecProperty", "", "車両運搬具", "114"},
    {3, "TDeprecProperty", "", "工具器具備品", "115"},
    {3, "TAcntProperty", "", "土地", "116"},
    {2, "TAcntProperty", "", "事業主貸", "150"},
    {1, "TAcntDebt", "Debt", "負債", ""},
    {2, "TAcntDebt", "", "支払手形", "201"},
    {2, "TAcntDebt", "", "買掛金", "202"},
    {2, "TAcntDebt", "", "借入金", "203"},
    {2, "TAcntDebt", "", "未払金", "204"},
    {2, "TAcntDebt", "", "前受金", "205"},
    {2, "TAcntDebt", "", "預り金", "206"},
    {2, "TAcntDebt", "", "債権償却特別勘定", "207"},
    {2, "TAcntDebt", "", "貸倒引当金", "208"},
    {2, "TAcntDebt", "", "事業主借", "250"},
    {1, "TAcntCapital", "Capital", "資本", ""},
    {2, "TAcntPrivateCapital", "", "元入金", "350"},
    {1, "TAcntLoss", "Loss", "経費", ""},
    {2, "TBuyingCost", "", "売上原価", "401"},
    {2, "TAcntLoss", "", "租税公課", "402"},
    {2, "TAcntLoss", "", "荷造運賃", "403"},
    {2, "TAcntLoss", "", "水道光熱費", "404"},
    {2, "TAcntLoss", "", "旅費交通費", "405"},
    {2, "TAcntLoss", "", "通信費", "406"},
    {2, "TAcntLoss", "", "広告宣伝費", "407"},
    {2, "TAcntLoss", "", "接待交際費", "408"},
    {2, "TAcntLoss", "", "損害保険料", "409"},
    {2, "TAcntLoss", "", "修繕費", "410"},
    {2, "TConsumption", "", "消耗品費", "411"},
    {2, "TAcntLoss", "", "減価償却費", "412"},
    {2, "TAcntLoss", "", "福利厚生費", "413"},
    {2, "TAcntLoss", "", "給料賃金", "414"},
    {2, "TAcntLoss", "", "外注工賃", "415"},
    {2, "TAcntLoss", "", "利子割引料", "416"},
    {2, "TAcntLoss", "", "地代家賃", "417"},
    {2, "TAcntLoss", "", "貸倒金", "418"},
    {2, "TAcntLoss", "", "雑費", "419"},
    {2, "TAcntLoss", "", "引当金準備金繰入", "420"},
    {3, "TAcntLoss", "", "専従者給与", "4201"},
    {3, "TAcntLoss", "", "貸倒引当金繰入", "4202"},
    {1, "TAcntProfit", "Profit", "収入", ""},
    {2, "TAcntProfit", "", "売上", "501"},
    {3, "TAcntProfit", "", "商品の売上", "511"},
    {2, "TAcntProfit", "", "引当金準備金繰戻", ""},
    {3, "TAcntProfit", "", "貸倒引当金繰戻", "521"},
};

struct Placement {
    const char* subject;
    int row;
};
struct ListSpec {
    const char* name;
    std::vector<Placement> entries;
};

const std::vector<ListSpec> kLists = {
    {"経費項目リスト0",
     {{"租税公課", 0},
      {"荷造運賃", 1},
      {"水道光熱費", 2},
      {"旅費交通費", 3},
      {"通信費", 4},
      {"広告宣伝費", 5},
      {"接待交際費", 6},
      {"損害保険料", 7},
      {"修繕費", 8}}},
    {"経費項目リスト1",
     {{"消耗品費", 0},
      {"減価償却費", 1},
      {"福利厚生費", 2},
      {"給料賃金", 3},
      {"外注工賃", 4},
      {"利子割引料", 5},
      {"地代家賃", 6},
      {"貸倒金", 7},
      {"雑費", 14}}},
    {"引当金繰戻額リスト", {{"貸倒引当金繰戻", 0}}},
    {"引当金繰入額リスト", {{"専従者給与", 0}, {"貸倒引当金繰入", 1}}},
    {"減価償却資産リスト", {}},
    {"資産の部項目リスト",
     {{"現金", 1},
      {"当座預金", 2},
      {"定期預金", 3},
      {"その他の預金", 4},
      {"受取手形", 5},
      {"売掛金", 6},
      {"有価証券", 7},
      {"棚卸資産", 8},
      {"前払金", 9},
      {"貸付金", 10},
      {"建物", 11},
      {"建物付属設備", 12},
      {"機械装置", 13},
      {"車両運搬具", 14},
      {"工具器具備品", 15},
      {"土地", 16},
      {"事業主貸", 24}}},
    {"負債資本の部項目リスト",
     {{"支払手形", 1},
      {"買掛金", 2},
      {"借入金", 3},
      {"未払金", 4},
      {"前受金", 5},
      {"預り金", 6},
      {"債権償却特別勘定", 13},
      {"貸倒引当金", 14},
      {"事業主借", 22},
      {"元入金", 23}}},
    {"原材料費項目リスト", {}},
};

void Flatten(const TComponent* c, int depth, std::vector<std::pair<const TComponent*, int>>& out) {
    out.emplace_back(c, depth);
    for (int i = 0; i < c->ComponentCount(); ++i)
        Flatten(c->Components(i), depth + 1, out);
}

TEST(DefaultBook, TreeMatchesTheStandardChart) {
    TAccountBook* book = NewDefaultBook(1998);
    EXPECT_EQ(book, CurrentBook);
    EXPECT_EQ(book->Year(), 1998);
    EXPECT_EQ(book->Period(), 0);
    EXPECT_EQ(book->StartDate(), 35796);
    ASSERT_EQ(book->ComponentCount(), 3 + int(kLists.size()));

    TAcntLedger* ledger = Ledger(book);
    ASSERT_EQ(book->Components(0), ledger);
    std::vector<std::pair<const TComponent*, int>> nodes;
    Flatten(ledger, 0, nodes);
    ASSERT_EQ(nodes.size(), std::size(kTree));
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& want = kTree[i];
        SCOPED_TRACE(want.name);
        auto* s = As<TAcntSubject>(const_cast<TComponent*>(nodes[i].first));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(nodes[i].second, want.depth);
        EXPECT_EQ(s->ClassName(), want.cls);
        EXPECT_EQ(SjisToUtf8(s->SubjectName()), want.name);
        EXPECT_EQ(s->Code(), want.code);
        EXPECT_EQ(s->CarriedValue(), Currency());
        if (*want.component)
            EXPECT_EQ(s->Name(), want.component);
        else
            EXPECT_TRUE(IsGuidName(s->Name())) << s->Name();
    }

    auto* income = As<TAcntIncome>(book->Components(1));
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income, IncomeSubject(book));
    EXPECT_EQ(income->Name(), "Income");
    EXPECT_EQ(SjisToUtf8(income->SubjectName()), "所得");
    EXPECT_EQ(income->Code(), "");
    EXPECT_EQ(income->ComponentCount(), 0);

    auto* folder = As<TSlipFolder>(book->Components(2));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Name(), "SlipFolder");
    EXPECT_EQ(folder->LastSlipNo(), 0);
    EXPECT_EQ(folder->SlipCount(), 0);
    EXPECT_EQ(folder->ComponentCount(), 0);

    // The fixed names are found across modules, as the stream reader resolves references.
    EXPECT_EQ(FindModule("loss"), ExpenseRoot(ledger));
    EXPECT_EQ(FindModule("Income"), income);
}

TEST(DefaultBook, DepreciableAssetsCarryTheirData) {
    TAccountBook* book = NewDefaultBook(1998);
    int count = 0;
    for (const char* name : {"建物", "建物付属設備", "機械装置", "車両運搬具", "工具器具備品"}) {
        SCOPED_TRACE(name);
        auto* asset = As<TDeprecProperty>(FindSubject(Ledger(book), sj(name)));
        ASSERT_NE(asset, nullptr);
        EXPECT_FALSE(asset->Is<TInvisibleProperty>());
        const TDepreciation* d = asset->Deprec();
        EXPECT_EQ(d->ClassName(), "TDepreciation");
        EXPECT_EQ(d->Owner(), asset);
        EXPECT_EQ(d->Volume(), 1.0);
        EXPECT_EQ(d->AcquisitionDate(), 35796);
        EXPECT_EQ(d->AcValue(), Currency());
        EXPECT_EQ(d->UserBaseValue(), Currency());
        EXPECT_EQ(d->Mode(), dmLinear);
        EXPECT_EQ(d->Durable(), 5);
        EXPECT_EQ(d->DeprecTerm(), 12);
        EXPECT_EQ(d->SpecialDeprecValue(), Currency());
        EXPECT_EQ(d->OccRatio(), 100);
        EXPECT_EQ(d->Summary(), "");
        ++count;
    }
    EXPECT_EQ(count, 5);
}

// A new book is of the clock's year, its assets acquired on 1 January of it; a leap year and
// the first and last years of the calendar too.
TEST(DefaultBook, IsOfTheClocksYearWithItsAssetsFromTheFirstOfJanuary) {
    for (int year : {1998, 2024, 2026, 1, 9999}) {
        SCOPED_TRACE(year);
        SetTodayProvider([year] { return EncodeDate(year, 12, 31); });
        TAccountBook* book = NewDefaultBook(NewBookYear());
        SetTodayProvider({});
        EXPECT_EQ(book->Year(), year);
        EXPECT_EQ(book->StartDate(), EncodeDate(year, 1, 1));
        for (const char* name : {"建物", "工具器具備品"})
            EXPECT_EQ(As<TDeprecProperty>(FindSubject(Ledger(book), sj(name)))
                          ->Deprec()
                          ->AcquisitionDate(),
                      EncodeDate(year, 1, 1))
                << name;
    }
}

TEST(DefaultBook, ReferenceListsInOrderWithTheirRows) {
    TAccountBook* book = NewDefaultBook(1998);
    TAcntLedger* ledger = Ledger(book);
    for (size_t i = 0; i < kLists.size(); ++i) {
        const ListSpec& want = kLists[i];
        SCOPED_TRACE(want.name);
        auto* list = As<TSubjectRefList>(book->Components(int(3 + i)));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(SjisToUtf8(list->CollectionName()), want.name);
        EXPECT_EQ(FindRefList(book, sj(want.name)), list);
        EXPECT_TRUE(IsGuidName(list->Name())) << list->Name();
        ASSERT_EQ(list->EntryCount(), int(want.entries.size()));
        for (size_t k = 0; k < want.entries.size(); ++k) {
            TSubjectRefContainer* e = list->Entry(int(k));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->Name(), "");
            EXPECT_EQ(e->Subject(), FindSubject(ledger, sj(want.entries[k].subject)))
                << want.entries[k].subject;
            ASSERT_NE(e->Subject(), nullptr);
            EXPECT_EQ(e->Col(), 0);
            EXPECT_EQ(e->Row(), want.entries[k].row);
        }
    }
}

TEST(DefaultBook, EveryBuildIsFreshAndBalanced) {
    TAccountBook* first = NewDefaultBook(1998);
    std::string ledgerName(Ledger(first)->Name());
    TAccountBook* second = NewDefaultBook(1998);
    EXPECT_EQ(CurrentBook, second);
    EXPECT_NE(Ledger(second)->Name(), ledgerName);
    EXPECT_EQ(Ledger(second)->Balance(), Currency());
    EXPECT_EQ(IncomeSubject(second)->Balance(), Currency());
}

TEST(DefaultBook, BuildsIntoABookThatIsNotCurrent) {
    TAccountBook* current = NewDefaultBook(1998);
    auto* other = new TAccountBook(RootModule);
    BuildDefaultBook(other, 1998);
    EXPECT_EQ(CurrentBook, current);
    TAcntSubject* cash = FindSubject(Ledger(other), sj("現金"));
    ASSERT_NE(cash, nullptr);
    EXPECT_NE(cash, FindSubject(Ledger(current), sj("現金")));
    other->Delete();
    EXPECT_NE(FindSubject(Ledger(current), sj("現金")), nullptr);
}

} // namespace
} // namespace zf
