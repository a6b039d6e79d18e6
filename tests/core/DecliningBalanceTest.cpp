// The declining balance of assets acquired from 2007-04-01, checked against hand-worked years:
// the 250 % and 200 % rates, the switch to 改定取得価額 x 改定償却率 at the 償却保証額, the
// 1-yen floor, the 改定取得価額 kept, typed, worked out or carried, the refusals; and the
// schedule's rows adding up (普通償却費 + 割増償却費 = 償却費合計).
#include "edit/CarryForward.h"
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

// One asset in a book of `year`: its book value carried into the year (or its purchase during
// it), the 改定取得価額 typed (0 none); the year's 償却費合計, the book value at its end, the
// 改定取得価額 in effect (0 not switched) and the rate shown.
struct DecliningCase {
    const char* what;
    int year;
    int ay, am, ad; // acquisition date
    int64_t cost;
    int life;
    int months;
    int64_t opening;
    int64_t purchase;
    int64_t typedRevised;
    int64_t amount;
    int64_t end;
    int64_t revised;
    const char* rate;
};

class DecliningBalanceTest : public ::testing::Test {
protected:
    TDeprecProperty* Asset(const DecliningCase& c, const char* parent = "工具器具備品",
                           bool intangible = false) {
        book = NewDefaultBook(c.year);
        TAcntSubject* under = FindSubject(Ledger(book), sj(parent));
        TDeprecProperty* a =
            intangible ? new TInvisibleProperty(under) : new TDeprecProperty(under);
        a->SetSubjectName(sj("対象"));
        a->SetCarriedValue(Yen(c.opening));
        if (c.purchase) {
            TSlip* slip =
                NewSlip(nullptr, a, FindSubject(Ledger(book), sj("現金")), Yen(c.purchase));
            slip->SetDate(EncodeDate(c.year, 12, 1));
            SlipFolder(book)->InsertSlip(slip);
        }
        TDepreciation* d = a->Deprec();
        d->SetAcquisitionDate(EncodeDate(c.ay, c.am, c.ad));
        d->SetMode(dmExp);
        d->SetAcValue(Yen(c.cost));
        d->SetDurable(c.life);
        d->SetDeprecTerm(c.months);
        d->SetRevisedAcValue(Yen(c.typedRevised));
        return a;
    }
    void Check(const DecliningCase* cases, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const DecliningCase& c = cases[i];
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.year));
            TDepreciation* d = Asset(c)->Deprec();
            EXPECT_EQ(d->TotalDeprecValue(), Yen(c.amount));
            EXPECT_EQ(d->EndValue(), Yen(c.end));
            EXPECT_EQ(d->Switched(), c.revised != 0);
            if (c.revised) {
                EXPECT_EQ(d->BaseValue(), Yen(c.revised));
            }
            EXPECT_EQ(FormatRate(d->DeprecRate()), c.rate);
        }
    }
    TAccountBook* book = nullptr;
};

// clang-format off
// Each year of an asset's life, its opening the year before's end; the 改定取得価額 worked out
// from the cost, date and life.
const DecliningCase kWorkedYears[] = {
    // what                  year  acquired      cost     life mon opening  buy      typed amount  end      revised rate
    {"200 %, 5 y, 2026-04",  2026, 2026, 4, 15,  1000000, 5,   9,  0,       1000000, 0,    300000, 700000,  0,      "0.400"},
    {"200 %, 5 y, 2026-04",  2027, 2026, 4, 15,  1000000, 5,   12, 700000,  0,       0,    280000, 420000,  0,      "0.400"},
    {"200 %, 5 y, 2026-04",  2028, 2026, 4, 15,  1000000, 5,   12, 420000,  0,       0,    168000, 252000,  0,      "0.400"},
    {"200 %, 5 y: switches", 2029, 2026, 4, 15,  1000000, 5,   12, 252000,  0,       0,    126000, 126000,  252000, "0.500"},
    {"200 %, 5 y: to 1 yen", 2030, 2026, 4, 15,  1000000, 5,   12, 126000,  0,       0,    125999, 1,       252000, "0.500"},
    {"200 %, 5 y: then 0",   2031, 2026, 4, 15,  1000000, 5,   12, 1,       0,       0,    0,      1,       252000, "0.500"},
    {"250 %, 8 y, 2010-07",  2010, 2010, 7, 1,   1000000, 8,   6,  0,       1000000, 0,    156500, 843500,  0,      "0.313"},
    {"250 %, 8 y, 2010-07",  2011, 2010, 7, 1,   1000000, 8,   12, 843500,  0,       0,    264015, 579485,  0,      "0.313"},
    {"250 %, 8 y, 2010-07",  2012, 2010, 7, 1,   1000000, 8,   12, 579485,  0,       0,    181378, 398107,  0,      "0.313"},
    {"250 %, 8 y, 2010-07",  2013, 2010, 7, 1,   1000000, 8,   12, 398107,  0,       0,    124607, 273500,  0,      "0.313"},
    {"250 %, 8 y, 2010-07",  2014, 2010, 7, 1,   1000000, 8,   12, 273500,  0,       0,    85605,  187895,  0,      "0.313"},
    {"250 %, 8 y, 2010-07",  2015, 2010, 7, 1,   1000000, 8,   12, 187895,  0,       0,    58811,  129084,  0,      "0.313"},
    {"250 %, 8 y: switches", 2016, 2010, 7, 1,   1000000, 8,   12, 129084,  0,       0,    43114,  85970,   129084, "0.334"},
    {"250 %, 8 y",           2017, 2010, 7, 1,   1000000, 8,   12, 85970,   0,       0,    43114,  42856,   129084, "0.334"},
    {"250 %, 8 y: to 1 yen", 2018, 2010, 7, 1,   1000000, 8,   12, 42856,   0,       0,    42855,  1,       129084, "0.334"},
    {"200 %, 8 y, full",     2013, 2013, 1, 10,  1000000, 8,   12, 0,       1000000, 0,    250000, 750000,  0,      "0.250"},
    {"200 %, 8 y, full",     2014, 2013, 1, 10,  1000000, 8,   12, 750000,  0,       0,    187500, 562500,  0,      "0.250"},
    {"200 %, 8 y, full",     2015, 2013, 1, 10,  1000000, 8,   12, 562500,  0,       0,    140625, 421875,  0,      "0.250"},
    {"200 %, 8 y, full",     2016, 2013, 1, 10,  1000000, 8,   12, 421875,  0,       0,    105468, 316407,  0,      "0.250"},
    {"200 %, 8 y, full",     2017, 2013, 1, 10,  1000000, 8,   12, 316407,  0,       0,    79101,  237306,  0,      "0.250"},
    {"200 %, 8 y: switches", 2018, 2013, 1, 10,  1000000, 8,   12, 237306,  0,       0,    79260,  158046,  237306, "0.334"},
    {"200 %, 8 y",           2019, 2013, 1, 10,  1000000, 8,   12, 158046,  0,       0,    79260,  78786,   237306, "0.334"},
    {"200 %, 8 y: to 1 yen", 2020, 2013, 1, 10,  1000000, 8,   12, 78786,   0,       0,    78785,  1,       237306, "0.334"},
};

// Hand-worked cases of the edges.
const DecliningCase kEdges[] = {
    // what                                  year  acquired      cost     life mon opening  buy     typed   amount  end     revised rate
    // 2 years: rate 1.000 and no switch; the first year's months, then down to 1 yen.
    {"2 years: 3 months",                    2026, 2026, 10, 5,  300000,  2,   3,  0,       300000, 0,      75000,  225000, 0,      "1.000"},
    {"2 years: the rest but 1 yen",          2027, 2026, 10, 5,  300000,  2,   12, 225000,  0,      0,      224999, 1,      0,      "1.000"},
    // The day the 200 % rates begin; the day before, the 250 % ones (10 years: 0.250 / 0.200).
    {"2012-03-31: 250 %, 10 months",         2012, 2012, 3, 31,  1000000, 10,  10, 0,       1000000,0,      208333, 791667, 0,      "0.250"},
    {"2012-04-01: 200 %, 9 months",          2012, 2012, 4, 1,   1000000, 10,  9,  0,       1000000,0,      150000, 850000, 0,      "0.200"},
    {"the first day of the law: 250 %",      2007, 2007, 4, 1,   1000000, 5,   9,  0,       1000000,0,      375000, 625000, 0,      "0.500"},
    // 250 %, 5 years (0.500, 1.000, 0.06249): 125,000 x 0.5 = 62,500 is not below 62,490 ...
    {"just above the guarantee: no switch",  2011, 2008, 1, 10,  1000000, 5,   12, 125000,  0,      0,      62500,  62500,  0,      "0.500"},
    // ... the next year is: the 改定取得価額 is that year's opening, x 1.000 down to 1 yen.
    {"below it the next year: switches",     2012, 2008, 1, 10,  1000000, 5,   12, 62500,   0,      0,      62499,  1,      62500,  "1.000"},
    // 200 %, 10 years from 2014-01, cost 1,000,003: 改定取得価額 262,147 x 0.250 = 65,536 a year
    // leaves 3 yen after the tenth year, taken the next year down to 1.
    {"the tenth year leaves 3 yen",          2023, 2014, 1, 1,   1000003, 10,  12, 65539,   0,      0,      65536,  3,      262147, "0.250"},
    {"the next year takes them",             2024, 2014, 1, 1,   1000003, 10,  12, 3,       0,      0,      2,      1,      262147, "0.250"},
    // A path that does not reach this opening (an earlier special depreciation): the typed
    // 改定取得価額 decides.
    {"typed 改定取得価額",                   2029, 2026, 4, 15,  1000000, 5,   12, 250000,  0,      250000, 125000, 125000, 250000, "0.500"},
    {"typed, the year after",                2030, 2026, 4, 15,  1000000, 5,   12, 125000,  0,      250000, 124999, 1,      250000, "0.500"},
    // A typed one is not used before the switch.
    {"typed but not switched yet",           2028, 2026, 4, 15,  1000000, 5,   12, 420000,  0,      400000, 168000, 252000, 0,      "0.400"},
    // Half a year after the switch: 252,000 x 0.500 x 6 / 12.
    {"months after the switch",              2029, 2026, 4, 15,  1000000, 5,   6,  252000,  0,      0,      63000,  189000, 252000, "0.500"},
    // 51 years would be refused; 50 is the last row (0.040 / 0.042 / 0.01440).
    {"50 years",                             2026, 2026, 1, 1,   1000000, 50,  12, 0,       1000000,0,      40000,  960000, 0,      "0.040"},
};
// clang-format on

TEST_F(DecliningBalanceTest, WorkedYearsOfTheIssuesExamples) {
    Check(kWorkedYears, std::size(kWorkedYears));
}

TEST_F(DecliningBalanceTest, EdgesOfTheRates) {
    Check(kEdges, std::size(kEdges));
}

// The program's rates against the ordinance's tables, read from their files.
TEST(DecliningRateTables, EqualTheReferenceTables) {
    const struct {
        const char* file;
        const std::array<DecliningRateRow, 49>& table;
    } tables[] = {{"/declining-balance-250.tsv", DecliningRate250Table},
                  {"/declining-balance-200.tsv", DecliningRate200Table}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.file);
        std::ifstream in(std::string(ZANFLOR_TEST_DATA) + t.file);
        ASSERT_TRUE(in) << "the reference table is missing";
        std::string line;
        size_t rows = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#' || line.rfind("years", 0) == 0)
                continue;
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string cell; std::getline(fields, cell, '\t');)
                f.push_back(cell);
            f.resize(4);
            ASSERT_LT(rows, t.table.size());
            const DecliningRateRow& row = t.table[rows++];
            EXPECT_EQ(std::to_string(row.years), f[0]);
            EXPECT_EQ(FormatRate(row.rate), f[1]) << f[0] << " years";
            EXPECT_EQ(row.revisedRate.IsZero() ? "" : FormatRate(row.revisedRate), f[2]) << f[0];
            char g[16] = "";
            if (row.guarantee)
                std::snprintf(g, sizeof g, "0.%05d", row.guarantee);
            EXPECT_EQ(g, f[3]) << f[0] << " years";
        }
        EXPECT_EQ(rows, t.table.size()); // 2 to 50 years
    }
}

// What the law does not allow, on the row with its reason; a book before 2007 as it always was.
TEST_F(DecliningBalanceTest, RefusalsOnTheRow) {
    struct Refusal {
        DecliningCase c;
        const char* parent;
        bool intangible;
        const char* message; // empty: computed
    } refusals[] = {
        {{"51 years", 2026, 2026, 1, 1, 1000000, 51, 12, 0, 1000000, 0, 0, 0, 0, ""},
         "工具器具備品",
         false,
         "定率法の耐用年数は50年までです"},
        {{"building from 1998-04", 2026, 1998, 4, 1, 1000000, 20, 12, 500000, 0, 0, 0, 0, 0, ""},
         "建物",
         false,
         "平成10年4月1日以後に取得した建物は定額法で償却します"},
        {{"building before 1998-04", 2026, 1998, 3, 31, 1000000, 20, 12, 500000, 0, 0, 0, 0, 0, ""},
         "建物",
         false,
         ""},
        {{"fixture from 2016-04", 2026, 2016, 4, 1, 1000000, 15, 12, 500000, 0, 0, 0, 0, 0, ""},
         "建物付属設備",
         false,
         "平成28年4月1日以後に取得した建物附属設備は定額法で償却します"},
        {{"fixture before 2016-04", 2026, 2016, 3, 31, 1000000, 15, 12, 500000, 0, 0, 0, 0, 0, ""},
         "建物付属設備",
         false,
         ""},
        {{"intangible", 2026, 2026, 1, 1, 1000000, 5, 12, 0, 1000000, 0, 0, 0, 0, ""},
         "固定資産",
         true,
         "無形固定資産は定率法で償却できません（定額法です）"},
        {{"a 1998 book keeps its rules", 1998, 1998, 5, 1, 1000000, 20, 8, 0, 1000000, 0, 0, 0, 0,
          ""},
         "建物",
         false,
         ""},
        // The opening does not follow from the purchase, nothing typed: the reason says so.
        {{"改定取得価額 not known", 2029, 2026, 4, 15, 1000000, 5, 12, 250000, 0, 0, 0, 0, 0, ""},
         "工具器具備品",
         false,
         "改定取得価額が分かりません（期首の帳簿価額 250,000円が取得からの償却と合いません）．"
         "償却の詳細で改定取得価額を入れて下さい"},
        {{"typed below the opening", 2029, 2026, 4, 15, 1000000, 5, 12, 252000, 0, 200000, 0, 0, 0,
          ""},
         "工具器具備品",
         false,
         "改定取得価額 200,000円が期首の帳簿価額 252,000円より小さくなっています"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.c.what);
        TDeprecProperty* asset = Asset(r.c, r.parent, r.intangible);
        EnsureRefList(book, StatementList::DeprecAssets)->AddReference(asset, 0, 0);
        const DeprecSchedule s = BuildDeprecSchedule(book);
        EXPECT_EQ(SjisToUtf8(s.rows[0].error), r.message);
        EXPECT_EQ(s.rows[0].refused, *r.message != 0);
        if (*r.message) {
            EXPECT_EQ(s.rows[0].text[11], "");
            EXPECT_EQ(SjisToUtf8(s.rows[0].text[15]), r.message);
            EXPECT_THROW(RecordDeprec(book, asset), EDeprecRefused);
        } else {
            EXPECT_NE(s.rows[0].text[11], "");
        }
    }
}

// The schedule's row of a switched asset: the 改定取得価額 as base, the 改定償却率 as rate, the
// 償却保証額 under the 取得価額; a 2-year life has none.
TEST_F(DecliningBalanceTest, ScheduleRowOfASwitchedAsset) {
    const DecliningCase c = kWorkedYears[3]; // 2029, switches
    TDeprecProperty* asset = Asset(c);
    EnsureRefList(book, StatementList::DeprecAssets)->AddReference(asset, 0, 0);
    const DeprecSchedule s = BuildDeprecSchedule(book);
    const DeprecRow& r = s.rows[0];
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.text[3], FormatAmount(Yen(1000000)));
    EXPECT_EQ(r.guaranteeText, "(108,000)");
    EXPECT_EQ(r.text[4], FormatAmount(Yen(252000)));
    EXPECT_EQ(r.text[7], "0.500");
    EXPECT_EQ(r.text[9], FormatAmount(Yen(126000)));
    EXPECT_EQ(r.text[14], FormatAmount(Yen(126000)));

    const DecliningCase two = kEdges[0];
    asset = Asset(two);
    EnsureRefList(book, StatementList::DeprecAssets)->AddReference(asset, 0, 0);
    EXPECT_FALSE(BuildDeprecSchedule(book).rows[0].guarantee.has_value());
}

// Kept with the asset only when set: a book that never set one writes no byte of it.
TEST_F(DecliningBalanceTest, RevisedValueWrittenOnlyWhenSet) {
    DecliningCase c = kWorkedYears[3];
    TDeprecProperty* asset = Asset(c);
    const std::string without = WriteComponentStream(*book);
    EXPECT_EQ(without.find("RevisedAcValue"), std::string::npos);
    asset->Deprec()->SetRevisedAcValue(Yen(252000));
    const std::string with = WriteComponentStream(*book);
    EXPECT_NE(with.find("RevisedAcValue"), std::string::npos);
    TAccountBook* again = ReplaceCurrentBook();
    ReadComponentStream(with, *again);
    auto* read = As<TDeprecProperty>(FindSubject(Ledger(again), sj("対象")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Deprec()->RevisedAcValue(), Yen(252000));
    EXPECT_EQ(WriteComponentStream(*again), with);
    book = again;
}

// The dialog's typed 改定取得価額: shown when set, read back, cleared by an empty field; a base
// the rules cannot give yet leaves its field empty instead of refusing the dialog.
TEST_F(DecliningBalanceTest, DialogTakesATypedRevisedValue) {
    DecliningCase c = kEdges[9]; // the path does not reach the opening
    c.typedRevised = 0;
    TDeprecProperty* asset = Asset(c);
    DeprecFields shown = DeprecFieldsOf(asset);
    EXPECT_EQ(shown.baseValue, "");
    EXPECT_EQ(shown.revisedAcValue, "");
    DeprecFields typed = shown;
    typed.revisedAcValue = "250,000";
    ReadDeprecFields(asset, typed, shown);
    EXPECT_EQ(asset->Deprec()->RevisedAcValue(), Yen(250000));
    EXPECT_EQ(asset->Deprec()->TotalDeprecValue(), Yen(125000));
    shown = DeprecFieldsOf(asset);
    EXPECT_EQ(shown.revisedAcValue, "250,000");
    EXPECT_EQ(shown.baseValue, "250,000");
    typed = shown;
    typed.revisedAcValue = "";
    ReadDeprecFields(asset, typed, shown);
    EXPECT_EQ(asset->Deprec()->RevisedAcValue(), Currency());
}

// The carry writes the 改定取得価額 the next year takes: none before the switch, the year's end
// value when the next year switches, the one in effect after; the next book computes with it.
TEST_F(DecliningBalanceTest, CarryKeepsTheRevisedValue) {
    struct Carry {
        DecliningCase c;
        int64_t carried;    // RevisedAcValue of the next book
        int64_t nextAmount; // its year's amount
    } carries[] = {
        {kWorkedYears[1], 0, 168000},      // 2027 -> 2028: no switch yet
        {kWorkedYears[2], 252000, 126000}, // 2028 -> 2029 switches on its opening
        {kWorkedYears[3], 252000, 125999}, // 2029 -> 2030 keeps it
        {kEdges[9], 250000, 124999},       // typed in 2029, carried into 2030
    };
    for (const Carry& k : carries) {
        SCOPED_TRACE(std::string(k.c.what) + " " + std::to_string(k.c.year));
        TDeprecProperty* asset = Asset(k.c);
        asset->Deprec()->SetOccRatio(100);
        // The capital that balances the opening value, and the year's depreciation recorded.
        FindSubject(Ledger(book), sj("元入金"))->SetCarriedValue(Yen(k.c.opening));
        RecordDeprec(book, asset);
        const std::string bytes = CarryForwardStream(book);
        book = ReplaceCurrentBook();
        ReadResourceStream(bytes, *book);
        auto* next = As<TDeprecProperty>(FindSubject(Ledger(book), sj("対象")));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->Deprec()->RevisedAcValue(), Yen(k.carried));
        EXPECT_EQ(next->Deprec()->TotalDeprecValue(), Yen(k.nextAmount));
        EXPECT_EQ(bytes.find("RevisedAcValue") != std::string::npos, k.carried != 0);
    }
}

// Every row adds up: 普通償却費 is the amount taken, the special one what the total leaves it,
// and so is the 計.
TEST(ScheduleRowsAddUp, OrdinaryIsTheAmountTaken) {
    struct Row {
        const char* what;
        int year;
        int ay, am;
        TDeprecMode mode;
        bool intangible;
        int64_t cost;
        int life;
        int64_t opening;
        int64_t purchase;
        int64_t special;
        int64_t ordinary, specialTaken, total, expense, end;
    } rows[] = {
        // The old law down to its 5 % floor: 0.9 x 1,000,000 x 0.200 = 180,000 held to 30,000.
        {"old law at its floor", 2026, 2000, 1, dmLinear, false, 1000000, 5, 80000, 0, 0, 30000, 0,
         30000, 30000, 50000},
        // The five-year spread shows its share.
        {"five-year spread", 2026, 2000, 1, dmLinear, false, 1000020, 5, 50001, 0, 0, 10000, 0,
         10000, 10000, 40001},
        // The 1-yen floor: 300,000 x 0.250 = 75,000 held to 74,999.
        {"1-yen floor", 2026, 2023, 1, dmLinear, false, 300000, 4, 75000, 0, 0, 74999, 0, 74999,
         74999, 1},
        {"written off", 2026, 2020, 1, dmLinear, false, 300000, 4, 1, 0, 0, 0, 0, 0, 0, 1},
        // Ordinary first, the special depreciation what is left above 1 yen.
        {"special held down", 2026, 2023, 1, dmLinear, false, 300000, 5, 70000, 0, 20000, 60000,
         9999, 69999, 69999, 1},
        {"intangible to 0", 2026, 2023, 1, dmLinear, true, 100000, 4, 20000, 0, 0, 20000, 0, 20000,
         20000, 0},
        // A 少額減価償却資産 of 2027 (under 400,000 from 2026-04-01): the whole cost expensed.
        {"small asset of 350,000", 2027, 2027, 5, dmSmallAmount, false, 350000, 4, 0, 350000, 0,
         350000, 0, 350000, 350000, 0},
    };
    for (const Row& c : rows) {
        SCOPED_TRACE(c.what);
        TAccountBook* book = NewDefaultBook(c.year);
        TAcntSubject* fixed = FindSubject(Ledger(book), sj("固定資産"));
        TDeprecProperty* a =
            c.intangible ? new TInvisibleProperty(fixed) : new TDeprecProperty(fixed);
        a->SetSubjectName(sj("対象"));
        a->SetCarriedValue(Yen(c.opening));
        if (c.purchase) {
            TSlip* slip =
                NewSlip(nullptr, a, FindSubject(Ledger(book), sj("現金")), Yen(c.purchase));
            slip->SetDate(EncodeDate(c.year, 12, 1));
            SlipFolder(book)->InsertSlip(slip);
        }
        TDepreciation* d = a->Deprec();
        d->SetAcquisitionDate(EncodeDate(c.ay, c.am, 1));
        d->SetMode(c.mode);
        d->SetAcValue(Yen(c.cost));
        d->SetDurable(c.life);
        d->SetSpecialDeprecValue(Yen(c.special));
        TSubjectRefList* list = EnsureRefList(book, StatementList::DeprecAssets);
        list->AddReference(a, 0, 0);
        // A second row that adds up plainly, so that the 計 sums two rows.
        auto* other = new TDeprecProperty(fixed);
        other->SetSubjectName(sj("他"));
        other->SetCarriedValue(Yen(100000));
        other->Deprec()->SetAcquisitionDate(EncodeDate(2020, 1, 1));
        other->Deprec()->SetAcValue(Yen(100000));
        other->Deprec()->SetDurable(4);
        list->AddReference(other, 0, 1);

        const DeprecSchedule s = BuildDeprecSchedule(book);
        const DeprecRow& r = s.rows[0];
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.amount[9], Yen(c.ordinary));
        EXPECT_EQ(r.amount[10], Yen(c.specialTaken));
        EXPECT_EQ(r.amount[11], Yen(c.total));
        EXPECT_EQ(r.amount[13], Yen(c.expense));
        EXPECT_EQ(r.amount[14], Yen(c.end));
        for (const DeprecRow& row : {s.rows[0], s.rows[1]})
            EXPECT_EQ(*row.amount[9] + *row.amount[10], *row.amount[11]);
        EXPECT_EQ(s.totals[11], FormatAmount(Yen(c.total + 25000)));
        EXPECT_EQ(s.totals[9], FormatAmount(Yen(c.ordinary + 25000)));
        EXPECT_EQ(s.totals[10], FormatAmount(Yen(c.specialTaken)));
    }
}

// A 少額減価償却資産 whose purchase is not on it still expenses its cost, and says why its
// book value falls below 0.
TEST(ScheduleRowsAddUp, SmallAssetWithoutItsPurchaseSaysSo) {
    TAccountBook* book = NewDefaultBook(2027);
    auto* a = new TDeprecProperty(FindSubject(Ledger(book), sj("工具器具備品")));
    a->SetSubjectName(sj("机"));
    a->Deprec()->SetAcquisitionDate(EncodeDate(2027, 5, 1));
    a->Deprec()->SetMode(dmSmallAmount);
    a->Deprec()->SetAcValue(Yen(350000));
    EXPECT_EQ(a->Deprec()->ExpenseDeprecValue(), Yen(350000));
    EXPECT_EQ(a->Deprec()->EndValue(), Yen(-350000));
    EXPECT_EQ(SjisToUtf8(a->Deprec()->Notice()),
              "取得価額と科目の残高が違います．購入の取引をこの科目に記入して下さい");
}

} // namespace
} // namespace zf
