// The depreciation of books of the years since 2007, checked against hand-worked figures: the
// straight-line law of assets acquired from 2007-04-01, the five-year spread of older assets,
// 一括償却資産 and 少額減価償却資産. Each table row is one asset in a book of its year, with its
// book value at the start of that year (or its purchase during it), the year's amount and the
// book value at the year's end.
#include "edit/DeprecEntry.h"
#include "edit/ListPlacement.h"
#include "model/DefaultBook.h"
#include "model/Deprec.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "report/Statements.h"
#include "storage/BookStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zf {
namespace {

Currency Yen(int64_t yen) {
    return Currency::FromYen(yen);
}

struct YearCase {
    const char* what;
    int year;       // the book's
    int ay, am, ad; // acquisition date
    bool intangible;
    TDeprecMode mode;
    int64_t cost;
    int life;
    int months;
    int64_t opening;  // book value carried into the year
    int64_t purchase; // bought during the year
    int64_t special;
    int64_t amount; // TotalDeprecValue
    int64_t end;    // EndValue, the book value at the year's end
};

class DeprecYearsTest : public ::testing::Test {
protected:
    // The asset under 固定資産 of a fresh default book of the case's year.
    TDeprecProperty* AssetOf(const YearCase& c) {
        book = NewDefaultBook(c.year);
        TAcntSubject* fixed = FindSubject(Ledger(book), sj("固定資産"));
        return Asset(c, fixed, "対象");
    }
    TDeprecProperty* Asset(const YearCase& c, TAcntSubject* fixed, const std::string& utf8Name) {
        TDeprecProperty* a =
            c.intangible ? new TInvisibleProperty(fixed) : new TDeprecProperty(fixed);
        a->SetSubjectName(sj(utf8Name.c_str()));
        a->SetCarriedValue(Yen(c.opening));
        if (c.purchase) {
            TSlip* slip =
                NewSlip(nullptr, a, FindSubject(Ledger(book), sj("現金")), Yen(c.purchase));
            slip->SetDate(EncodeDate(c.year, 12, 1));
            SlipFolder(book)->InsertSlip(slip);
        }
        TDepreciation* d = a->Deprec();
        d->SetAcquisitionDate(EncodeDate(c.ay, c.am, c.ad));
        d->SetMode(c.mode);
        d->SetAcValue(Yen(c.cost));
        d->SetDurable(c.life);
        d->SetDeprecTerm(c.months);
        d->SetSpecialDeprecValue(Yen(c.special));
        return a;
    }
    void Check(const YearCase* cases, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const YearCase& c = cases[i];
            SCOPED_TRACE(c.what);
            TDepreciation* d = AssetOf(c)->Deprec();
            EXPECT_EQ(d->TotalDeprecValue(), Yen(c.amount));
            EXPECT_EQ(d->EndValue(), Yen(c.end));
        }
    }
    TAccountBook* book = nullptr;
};

// clang-format off
// Straight-line from 2007-04-01: the whole cost as base, the rate by life, down to 1 yen (0 for
// an intangible asset).
const YearCase kStraightLine[] = {
    // what                          year  acquired      int    mode      cost     life mon open    buy      S      amount  end
    {"4 years: year 1",              2026, 2026, 1, 10,  false, dmLinear, 100000,  4,  12, 0,      100000,  0,     25000,  75000},
    {"4 years: year 2",              2027, 2026, 1, 10,  false, dmLinear, 100000,  4,  12, 75000,  0,       0,     25000,  50000},
    {"4 years: year 3",              2028, 2026, 1, 10,  false, dmLinear, 100000,  4,  12, 50000,  0,       0,     25000,  25000},
    {"4 years: year 4 keeps 1 yen",  2029, 2026, 1, 10,  false, dmLinear, 100000,  4,  12, 25000,  0,       0,     24999,  1},
    {"4 years: then nothing",        2030, 2026, 1, 10,  false, dmLinear, 100000,  4,  12, 1,      0,       0,     0,      1},
    {"half a year at 0.100",         2026, 2026, 7, 1,   false, dmLinear, 1000000, 10, 6,  0,      1000000, 0,     50000,  950000},
    {"first day of the law: 0.334",  2007, 2007, 4, 1,   false, dmLinear, 600000,  3,  9,  0,      600000,  0,     150300, 449700},
    {"the day before: old law",      2007, 2007, 3, 31,  false, dmLinear, 600000,  3,  9,  0,      600000,  0,     134865, 465135},
    {"a truncated yen: 0.143",       2026, 2020, 1, 1,   false, dmLinear, 55555,   7,  12, 30000,  0,       0,     7944,   22056},
    {"100 years: 0.010",             2026, 2020, 1, 1,   false, dmLinear, 1000000, 100, 12, 900000, 0,      0,     10000,  890000},
    {"special added",                2026, 2026, 1, 1,   false, dmLinear, 300000,  5,  12, 0,      300000,  10000, 70000,  230000},
    {"other method: S down to 1",    2026, 2020, 1, 1,   false, dmUser,   300000,  5,  12, 30000,  0,       50000, 29999,  1},
    {"intangible to 0",              2029, 2026, 1, 10,  true,  dmLinear, 100000,  4,  12, 25000,  0,       0,     25000,  0},
    {"intangible, last yen",         2029, 2026, 1, 10,  true,  dmLinear, 100000,  4,  12, 24999,  0,       0,     24999,  0},
    {"old law below its floor: 0",   1998, 1990, 1, 1,   false, dmLinear, 100000,  5,  12, 3000,   0,       0,     0,      3000},
    {"intangible already negative",  2026, 2020, 1, 1,   true,  dmLinear, 100000,  4,  12, -500,   0,       0,     0,      -500},
};

// An asset acquired before 2007-04-01 in a book from 2008: the old rule down to 5 % of its cost,
// then (cost x 5 % - 1) evenly over five years down to 1 yen, the last year taking what is left.
const YearCase kFiveYearSpread[] = {
    // what                          year  acquired      int    mode      cost     life mon open    buy S  amount  end
    {"spread year 1",                2008, 2000, 1, 1,   false, dmLinear, 1000020, 5,  12, 50001,  0,  0, 10000,  40001},
    {"spread year 5",                2012, 2000, 1, 1,   false, dmLinear, 1000020, 5,  12, 10001,  0,  0, 10000,  1},
    {"after the spread",             2013, 2000, 1, 1,   false, dmLinear, 1000020, 5,  12, 1,      0,  0, 0,      1},
    {"last year takes the rest",     2012, 2000, 1, 1,   false, dmLinear, 1000060, 5,  12, 10003,  0,  0, 10002,  1},
    {"half a year of the spread",    2008, 2000, 1, 1,   false, dmLinear, 1000020, 5,  6,  50001,  0,  0, 5000,   45001},
    {"declining-balance spreads too",2009, 2000, 1, 1,   false, dmExp,    1000020, 5,  12, 50001,  0,  0, 10000,  40001},
    {"the year the floor is reached",2008, 2000, 1, 1,   false, dmLinear, 1000000, 5,  12, 100000, 0,  0, 50000,  50000},
    {"the spread the year after",    2009, 2000, 1, 1,   false, dmLinear, 1000000, 5,  12, 50000,  0,  0, 9999,   40001},
    {"a 2007 book keeps the floor",  2007, 2000, 1, 1,   false, dmLinear, 1000000, 5,  12, 50000,  0,  0, 0,      50000},
    {"an intangible asset: to 0",    2008, 2000, 1, 1,   true,  dmLinear, 1000000, 5,  12, 50000,  0,  0, 50000,  0},
};

// 一括償却資産: a third of the cost in each of three years, whatever the month of purchase.
const YearCase kLumpSum[] = {
    // what                          year  acquired      int    mode       cost    life mon open    buy     S  amount end
    {"bought in November",           2026, 2026, 11, 20, false, dmLumpSum, 150000, 4,  2,  0,      150000, 0, 50000, 100000},
    {"year 2",                       2027, 2026, 11, 20, false, dmLumpSum, 150000, 4,  2,  100000, 0,      0, 50000, 50000},
    {"year 3 takes the rest",        2028, 2026, 11, 20, false, dmLumpSum, 100000, 4,  12, 33334,  0,      0, 33334, 0},
    {"a third cut to the yen",       2026, 2026, 1, 5,   false, dmLumpSum, 199999, 4,  12, 0,      199999, 0, 66666, 133333},
    {"after three years",            2029, 2026, 1, 5,   false, dmLumpSum, 150000, 4,  12, 0,      0,      0, 0,     0},
    {"in an old book too",           1999, 1999, 6, 1,   false, dmLumpSum, 120000, 4,  6,  0,      120000, 0, 40000, 80000},
};

// 少額減価償却資産: the whole cost in the year of purchase.
const YearCase kSmallAmount[] = {
    // what                          year  acquired      int    mode           cost    life mon open buy     S  amount  end
    {"under 300,000",                2026, 2026, 3, 31,  false, dmSmallAmount, 299999, 4,  1,  0,   299999, 0, 299999, 0},
    {"under 400,000 from 2026-04",   2026, 2026, 4, 1,   false, dmSmallAmount, 399999, 4,  9,  0,   399999, 0, 399999, 0},
    {"nothing the year after",       2027, 2026, 4, 1,   false, dmSmallAmount, 399999, 4,  12, 0,   0,      0, 0,      0},
};
// clang-format on

TEST_F(DeprecYearsTest, StraightLineFrom2007) {
    Check(kStraightLine, std::size(kStraightLine));
}

TEST_F(DeprecYearsTest, FiveYearSpreadOfOlderAssets) {
    Check(kFiveYearSpread, std::size(kFiveYearSpread));
}

TEST_F(DeprecYearsTest, LumpSumThirds) {
    Check(kLumpSum, std::size(kLumpSum));
}

TEST_F(DeprecYearsTest, SmallAssetsTakenWhole) {
    Check(kSmallAmount, std::size(kSmallAmount));
}

// A new method is a new value of the method's enumeration: written by name, read back.
TEST_F(DeprecYearsTest, NewMethodsGoThroughTheStream) {
    const YearCase c = {"", 2026, 2026, 5, 1, false, dmLumpSum, 150000, 4, 12, 0, 150000, 0, 0, 0};
    AssetOf(c);
    const std::string bytes = WriteComponentStream(*book);
    EXPECT_NE(bytes.find("dmLumpSum"), std::string::npos);
    TAccountBook* again = ReplaceCurrentBook();
    ReadComponentStream(bytes, *again);
    auto* asset = As<TDeprecProperty>(FindSubject(Ledger(again), sj("対象")));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->Deprec()->Mode(), dmLumpSum);
    EXPECT_EQ(WriteComponentStream(*again), bytes);
}

// The code's rates against the reference table of the law, read from its file.
TEST(LinearRate2007Test, EqualsTheReferenceTable) {
    std::ifstream in(ZANFLOR_TEST_DATA "/straight-line-rates-2007.tsv");
    ASSERT_TRUE(in) << "the reference table is missing";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("years", 0) == 0)
            continue;
        std::istringstream fields(line);
        int years = 0;
        std::string rate;
        ASSERT_TRUE(fields >> years >> rate) << line;
        EXPECT_EQ(FormatRate(LinearRate2007(years)), rate) << years << " years";
        ++rows;
    }
    EXPECT_EQ(rows, 99); // 2 to 100 years
    EXPECT_EQ(LinearRate2007(150), LinearRate2007(100));
    EXPECT_THROW(LinearRate2007(1), ERangeError);
}

// What cannot be computed says so on the schedule's row, and counts nothing in the totals.
TEST_F(DeprecYearsTest, RefusalsOnTheScheduleRow) {
    struct Refusal {
        YearCase c;
        const char* message;
    } refusals[] = {
        {{"lump sum under 100,000", 2026, 2026, 1, 1, false, dmLumpSum, 99999, 4, 12, 0, 99999, 0,
          0, 0},
         "一括償却資産の取得価額は10万円以上20万円未満です"},
        {{"lump sum at 200,000", 2026, 2026, 1, 1, false, dmLumpSum, 200000, 4, 12, 0, 200000, 0, 0,
          0},
         "一括償却資産の取得価額は10万円以上20万円未満です"},
        {{"small at 300,000 before 2026-04", 2026, 2026, 3, 31, false, dmSmallAmount, 300000, 4, 12,
          0, 300000, 0, 0, 0},
         "少額減価償却資産の取得価額は30万円未満です"},
        {{"small at 400,000", 2026, 2026, 4, 1, false, dmSmallAmount, 400000, 4, 12, 0, 400000, 0,
          0, 0},
         "少額減価償却資産の取得価額は40万円未満です"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.c.what);
        TDeprecProperty* asset = AssetOf(r.c);
        TAcntSubject* fixed = FindSubject(Ledger(book), sj("固定資産"));
        YearCase other = {"", r.c.year, 2026, 1,      1, false, dmLinear, 100000,
                          4,  12,       0,    100000, 0, 0,     0};
        TDeprecProperty* counted = Asset(other, fixed, "他");
        TSubjectRefList* list = EnsureRefList(book, StatementList::DeprecAssets);
        list->AddReference(asset, 0, 0);
        list->AddReference(counted, 0, 1);
        DeprecSchedule s = BuildDeprecSchedule(book);
        EXPECT_EQ(SjisToUtf8(s.rows[0].error), r.message);
        EXPECT_EQ(s.rows[0].text[11], "");
        EXPECT_EQ(SjisToUtf8(s.totals[11]), "     25,000"); // the other asset's only
        EXPECT_THROW(RecordDeprec(book, asset), Exception);
        EXPECT_EQ(SlipFolder(book)->SlipCount(), 2); // the two purchases
    }
}

// Up to 3,000,000 a year in all, in ledger order: the asset that would pass it is depreciated
// the ordinary way and says so; a later, smaller one may still fit.
TEST_F(DeprecYearsTest, SmallAssetsUpToTheYearsTotal) {
    book = NewDefaultBook(2026);
    TAcntSubject* fixed = FindSubject(Ledger(book), sj("固定資産"));
    auto small = [&](const char* name, int64_t cost, int year = 2026) {
        YearCase c = {"", 2026, year, 5, 1, false, dmSmallAmount, cost, 4, 8, 0, cost, 0, 0, 0};
        return Asset(c, fixed, name);
    };
    for (int i = 0; i < 7; ++i)
        small(("机" + std::to_string(i)).c_str(), 390000); // 2,730,000
    TDeprecProperty* over = small("棚", 390000);
    TDeprecProperty* fits = small("椅子", 270000);             // exactly 3,000,000
    TDeprecProperty* lastYear = small("前年", 290000, 2025);   // another year's total
    EXPECT_EQ(over->Deprec()->TotalDeprecValue(), Yen(65000)); // 390,000 x 0.250 x 8/12
    EXPECT_EQ(SjisToUtf8(over->Deprec()->Notice()),
              "少額減価償却資産の合計が年300万円を超えるため，定額法で償却しています");
    EXPECT_EQ(fits->Deprec()->TotalDeprecValue(), Yen(270000));
    EXPECT_EQ(fits->Deprec()->Notice(), "");
    EXPECT_EQ(lastYear->Deprec()->TotalDeprecValue(), Yen(0)); // taken whole in 2025

    TSubjectRefList* list = EnsureRefList(book, StatementList::DeprecAssets);
    list->AddReference(over, 0, 0);
    list->AddReference(fits, 0, 1);
    DeprecSchedule s = BuildDeprecSchedule(book);
    EXPECT_EQ(s.rows[0].text[11], FormatAmount(Yen(65000)));
    EXPECT_EQ(SjisToUtf8(s.rows[0].notice), SjisToUtf8(over->Deprec()->Notice()));
    EXPECT_EQ(s.rows[1].text[11], FormatAmount(Yen(270000)));
}

} // namespace
} // namespace zf
