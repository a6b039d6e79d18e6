/*
 * Builds a complete account book in memory from constant tables. BuildDefaultBook sets the book's
 * year, grows the ledger's category trees through NewRoot, AddRows and NewSubject, adds the income
 * subject and slip folder, and last makes the reference lists. The tables are joined by subject
 * name alone, so the lists can be filled only once the ledger stands, and a renamed subject must
 * be renamed in both places. Every name passes through sj() both when it is set and when it is
 * looked up.
 */
#include "model/DefaultBook.h"

#include "model/Costs.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace zf {
namespace {

// Selects the class that NewSubject creates for a row.
enum class Kind { Property, Inventory, Deprec, Debt, Loss, BuyingCost, Consumption, Profit };

// One subject of a category: depth 1 is a child of the category root, depth d + 1 a child of the
// nearest row above of depth d.
struct SubjectRow {
    // Starts at 1 and may exceed the depth of the row before by at most 1; a larger jump would
    // make AddRows pad its path with null parents.
    int depth;
    const char* name;
    const char* code;
    Kind kind;
};

// KindOfAsset in Deprec.cpp recognises buildings and fixtures by the names 建物 and 建物付属設備, so
// renaming those rows would change which assets are refused the declining balance.
const SubjectRow kAssets[] = {
    {1, "流動資産", "", Kind::Property},          {2, "現金", "101", Kind::Property},
    {2, "当座預金", "102", Kind::Property},       {2, "定期預金", "103", Kind::Property},
    {2, "その他の預金", "", Kind::Property},      {3, "普通預金", "104", Kind::Property},
    {2, "受取手形", "105", Kind::Property},       {2, "売掛金", "106", Kind::Property},
    {2, "有価証券", "107", Kind::Property},       {2, "棚卸資産", "108", Kind::Inventory},
    {3, "商品（製品）", "1081", Kind::Inventory}, {3, "消耗品等", "1082", Kind::Inventory},
    {2, "前払金", "109", Kind::Property},         {2, "貸付金", "110", Kind::Property},
    {1, "固定資産", "", Kind::Property},          {2, "建物", "111", Kind::Deprec},
    {2, "建物付属設備", "112", Kind::Deprec},     {2, "機械装置", "113", Kind::Deprec},
    {2, "車両運搬具", "114", Kind::Deprec},       {2, "工具器具備品", "115", Kind::Deprec},
    {2, "土地", "116", Kind::Property},           {1, "事業主貸", "150", Kind::Property},
};

// 元入金, which the liabilities list also refers to, is not a row here: BuildDefaultBook creates it
// under the capital root.
const SubjectRow kLiabilities[] = {
    {1, "支払手形", "201", Kind::Debt},         {1, "買掛金", "202", Kind::Debt},
    {1, "借入金", "203", Kind::Debt},           {1, "未払金", "204", Kind::Debt},
    {1, "前受金", "205", Kind::Debt},           {1, "預り金", "206", Kind::Debt},
    {1, "債権償却特別勘定", "207", Kind::Debt}, {1, "貸倒引当金", "208", Kind::Debt},
    {1, "事業主借", "250", Kind::Debt},
};

const SubjectRow kExpenses[] = {
    {1, "売上原価", "401", Kind::BuyingCost},
    {1, "租税公課", "402", Kind::Loss},
    {1, "荷造運賃", "403", Kind::Loss},
    {1, "水道光熱費", "404", Kind::Loss},
    {1, "旅費交通費", "405", Kind::Loss},
    {1, "通信費", "406", Kind::Loss},
    {1, "広告宣伝費", "407", Kind::Loss},
    {1, "接待交際費", "408", Kind::Loss},
    {1, "損害保険料", "409", Kind::Loss},
    {1, "修繕費", "410", Kind::Loss},
    {1, "消耗品費", "411", Kind::Consumption},
    {1, "減価償却費", "412", Kind::Loss},
    {1, "福利厚生費", "413", Kind::Loss},
    {1, "給料賃金", "414", Kind::Loss},
    {1, "外注工賃", "415", Kind::Loss},
    {1, "利子割引料", "416", Kind::Loss},
    {1, "地代家賃", "417", Kind::Loss},
    {1, "貸倒金", "418", Kind::Loss},
    {1, "雑費", "419", Kind::Loss}, // the freelancer's subjects go before it
    {1, "引当金準備金繰入", "420", Kind::Loss},
    {2, "専従者給与", "4201", Kind::Loss},
    {2, "貸倒引当金繰入", "4202", Kind::Loss},
};

// Placed on rows 8-12 of 経費項目リスト1 (lines ㉕-㉙), free in the standard chart.
const SubjectRow kFreelanceExpenses[] = {
    {1, "支払手数料", "421", Kind::Loss}, {1, "新聞図書費", "422", Kind::Loss},
    {1, "研修費", "423", Kind::Loss},     {1, "会議費", "424", Kind::Loss},
    {1, "車両費", "425", Kind::Loss},
};
// Five subjects from row 8 fill rows 8 to 12, between 貸倒金 on row 7 and 雑費 on row 14. A seventh
// would land on the row of 雑費.
constexpr int kFirstFreeExpenseRow = 8;

const SubjectRow kRevenue[] = {
    {1, "売上", "501", Kind::Profit},
    {2, "商品の売上", "511", Kind::Profit},
    {1, "引当金準備金繰戻", "", Kind::Profit},
    {2, "貸倒引当金繰戻", "521", Kind::Profit},
};

struct RefEntry {
    const char* subject;
    int row;
};

// A definition without entries still produces a list, just an empty one.
struct RefListDef {
    const char* name;
    std::vector<RefEntry> entries;
};

// Built on the first call and shared afterwards, so callers get a reference to read, not to
// change.
const std::vector<RefListDef>& RefLists() {
    static const std::vector<RefListDef> lists = {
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
    return lists;
}

TAcntSubject* NewSubject(Kind kind, TAcntSubject* parent, int year) {
    switch (kind) {
    case Kind::Inventory:
        return new TInventoryProperty(parent);
    case Kind::Deprec: {
        auto* asset = new TDeprecProperty(parent);
        // With these defaults the yearly figure depends on the book's year. A cost of 100,000 yen
        // in a 2008 book takes 0.200 of the full cost, 20,000; in a 2007 book 1 January precedes
        // the law of 1 April 2007, so the base is nine tenths and the result 18,000.
        TDepreciation* d = asset->Deprec();
        d->SetVolume(1.0);
        // The constructor already took a date from CurrentBook; setting it here ties it to the
        // year argument instead.
        d->SetAcquisitionDate(EncodeDate(year, 1, 1));
        d->SetMode(dmLinear);
        d->SetDurable(5);
        // SetDeprecTerm accepts 1 to 12 months and throws otherwise; 12 means a full year.
        d->SetDeprecTerm(12);
        d->SetOccRatio(100);
        return asset;
    }
    case Kind::Debt:
        return new TAcntDebt(parent);
    case Kind::Loss:
        return new TAcntLoss(parent);
    case Kind::BuyingCost:
        return new TBuyingCost(parent);
    case Kind::Consumption:
        return new TConsumption(parent);
    case Kind::Profit:
        return new TAcntProfit(parent);
    case Kind::Property:
        break;
    }
    return new TAcntProperty(parent);
}

template <class T>
T* NewRoot(TAcntLedger* ledger, const char* componentName, const char* subjectName) {
    auto* root = new T(ledger);
    root->SetName(componentName);
    root->SetSubjectName(sj(subjectName));
    return root;
}

void AddRows(TAcntSubject* root, std::span<const SubjectRow> rows, int year) {
    std::vector<TAcntSubject*> parents{root}; // parents[d - 1] takes the rows of depth d
    for (const SubjectRow& row : rows) {
        // Cuts the path back to the ancestors of this row. After 普通預金 (depth 3) the path holds
        // four subjects; 受取手形 (depth 2) shortens it to the root and 流動資産, and so becomes a child
        // of 流動資産.
        parents.resize(size_t(row.depth));
        TAcntSubject* s = NewSubject(row.kind, parents.back(), year);
        s->SetSubjectName(sj(row.name));
        s->SetCode(row.code);
        parents.push_back(s);
    }
}

// Makes the book the current one while it is built, and restores the previous one afterwards.
struct CurrentBookScope {
    // Not owned, and may be null; the destructor puts it back even when building throws.
    TAccountBook* saved;
    explicit CurrentBookScope(TAccountBook* book) : saved(CurrentBook) { CurrentBook = book; }
    ~CurrentBookScope() { CurrentBook = saved; }
};

} // namespace

int NewBookYear() {
    return YearOf(Today());
}

std::vector<int> OfferedBookYears(TDateTime today) {
    int y, m, d;
    DecodeDate(today, y, m, d);
    std::vector<int> years{std::clamp(y, kFirstBookYear, kLastBookYear)};
    // On 15 February 2026 the result is 2026, 2025. The last test prevents a duplicate after
    // clamping: in February 2101 both values would be 2100, so only one is offered.
    if (m <= 3 && y - 1 >= kFirstBookYear && y - 1 < years.front())
        years.push_back(y - 1);
    return years;
}

std::string RefusedBookYear(int year) {
    if (year >= kFirstBookYear && year <= kLastBookYear)
        return {};
    // The limits come from the constants, so the message follows a change of range. Digits have
    // the same bytes in Shift-JIS and can be joined to the converted pieces directly.
    return sj("年度は") + std::to_string(kFirstBookYear) + sj("年から") +
           std::to_string(kLastBookYear) + sj("年までの西暦で指定して下さい");
}

void BuildDefaultBook(TAccountBook* book, int year, ChartKind chart) {
    // Must precede the first subject, because the TDepreciation constructor reads CurrentBook's
    // year as well.
    CurrentBookScope scope(book);
    book->SetYear(year);
    book->SetPeriod(0);

    auto* ledger = new TAcntLedger(book);
    AddRows(NewRoot<TAcntProperty>(ledger, "AcntProperty", "資産"), kAssets, year);
    AddRows(NewRoot<TAcntDebt>(ledger, "Debt", "負債"), kLiabilities, year);
    auto* capital = NewRoot<TAcntCapital>(ledger, "Capital", "資本");
    auto* privateCapital = new TAcntPrivateCapital(capital);
    privateCapital->SetSubjectName(sj("元入金"));
    privateCapital->SetCode("350");
    // Works on a copy, so the shared table stays the standard chart for later calls.
    std::vector<SubjectRow> expenses(std::begin(kExpenses), std::end(kExpenses));
    if (chart == ChartKind::Freelance) {
        // Compares the text, since equal literals need not share an address.
        auto misc = std::find_if(expenses.begin(), expenses.end(), [](const SubjectRow& r) {
            return std::string_view(r.name) == "雑費";
        });
        // The inserted rows have depth 1 like 雑費, so the parents of the rows after them do not
        // change.
        expenses.insert(misc, std::begin(kFreelanceExpenses), std::end(kFreelanceExpenses));
    }
    AddRows(NewRoot<TAcntLoss>(ledger, "Loss", "経費"), expenses, year);
    AddRows(NewRoot<TAcntProfit>(ledger, "Profit", "収入"), kRevenue, year);

    auto* income = new TAcntIncome(book);
    income->SetName("Income");
    income->SetSubjectName(sj("所得"));

    auto* folder = new TSlipFolder(book);
    folder->SetName("SlipFolder");

    for (const RefListDef& def : RefLists()) {
        auto* list = new TSubjectRefList(book);
        list->SetCollectionName(sj(def.name));
        for (const RefEntry& e : def.entries)
            list->AddReference(FindSubject(ledger, sj(e.subject)), 0, e.row);
        // Adds to the entries already placed: 支払手数料 goes to row 8 and 車両費 to row 12.
        if (chart == ChartKind::Freelance && std::string_view(def.name) == "経費項目リスト1")
            for (int i = 0; i < int(std::size(kFreelanceExpenses)); ++i)
                list->AddReference(FindSubject(ledger, sj(kFreelanceExpenses[i].name)), 0,
                                   kFirstFreeExpenseRow + i);
    }
}

TAccountBook* NewDefaultBook(int year, ChartKind chart) {
    // The new book is already current here, so the scope inside BuildDefaultBook restores this
    // same book and it stays current on return.
    TAccountBook* book = ReplaceCurrentBook();
    BuildDefaultBook(book, year, chart);
    return book;
}

} // namespace zf
