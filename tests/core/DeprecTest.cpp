/*
 * Checks the arithmetic of an asset's depreciation and its ties to the ledger. An asset is built
 * with an opening balance or a purchase, its parameters are set, and the figures are then computed
 * on demand from those parameters and the asset's balance: base, ordinary amount, limited total,
 * expense share and end value. Notes of depreciation slips are taken out of the balance first, so
 * posting the result does not change it. The rest covers the rate table, range and overflow
 * errors, defaults and copying, the property tables, class registration and deletion.
 */
#include "model/Deprec.h"
#include "model/Costs.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zf {
namespace {

Currency Yen(int64_t yen) {
    return Currency::FromYen(yen);
}
// Currency counts in ten-thousandths, so a rate in thousandths is multiplied by 10: 200 becomes
// 2,000 units, or 0.2.
Currency Rate(int milli) {
    return Currency::FromUnits(milli * 10);
}
std::string Msg(const Exception& e) {
    return SjisToUtf8(e.Message());
}

// A depreciable asset under 固定資産 of a fresh default book: an opening balance and, optionally,
// the year's purchase posted against 現金.
class DeprecFixture : public ::testing::Test {
protected:
    void SetUp() override {
        book = NewDefaultBook(1998);
        ledger = Ledger(book);
        fixed = FindSubject(ledger, sj("固定資産"));
        cash = FindSubject(ledger, sj("現金"));
        expense = FindSubject(ledger, sj("減価償却費"));
        drawings = FindSubject(ledger, sj("事業主貸"));
    }

    // Builds an asset whose value before depreciation is opening plus purchase. The running number
    // gives each asset of a test its own name, and a purchase of 0 posts no slip at all.
    TDeprecProperty* Asset(bool intangible, int64_t opening, int64_t purchase) {
        TDeprecProperty* a =
            intangible ? new TInvisibleProperty(fixed) : new TDeprecProperty(fixed);
        a->SetSubjectName(sj("資産") + std::to_string(++assets));
        a->SetCarriedValue(Yen(opening));
        if (purchase)
            Post(nullptr, a, cash, Yen(purchase));
        return a;
    }

    // A null class makes an ordinary slip, which counts towards the asset's value. Passing the
    // class of TDeprecSlip makes one that the figures leave out.
    TSlip* Post(const ClassInfo* cls, TAcntSubject* debit, TAcntSubject* credit, Currency v) {
        TSlip* slip = NewSlip(cls, debit, credit, v);
        slip->SetDate(EncodeDate(1998, 6, 1));
        SlipFolder(book)->InsertSlip(slip);
        return slip;
    }

    TAccountBook* book = nullptr;
    TAcntLedger* ledger = nullptr;
    TAcntSubject* fixed = nullptr;
    TAcntSubject* cash = nullptr;
    TAcntSubject* expense = nullptr;
    TAcntSubject* drawings = nullptr;
    int assets = 0;
};

// One row holds the inputs and the figures expected from them, amounts in whole yen. The first row
// runs 300,000 x 0.9 = 270,000, x 0.2 x 9/12 = 40,500, of which 60% is 24,300; the end value is
// 300,000 - 40,500 = 259,500.
struct FigureCase {
    const char* what;
    bool intangible;
    TDeprecMode mode;
    int64_t cost;     // A
    int durable;      // D
    int months;       // T
    int ratio;        // R
    // Also the base of the declining method: 631,000 x 0.369 = 232,839. With nothing carried in,
    // the base is 400,000 rather than 0, and half a year at 0.206 gives 41,200.
    int64_t opening;  // carried value
    int64_t purchase; // debit posted during the year
    // Added on top of the ordinary amount, 54,000 + 10,000 = 64,000, and not scaled by the months.
    // In dmUser it is the whole total.
    int64_t special;  // S
    // Answered as the base in dmUser only, and even there it enters no amount: the row with
    // 123,456 has an ordinary amount of 0.
    int64_t userBase; // U
    // In thousandths, so 369 stands for 0.369.
    int rateMilli;
    int64_t base, ordinary, total, expense, end;
};

// clang-format off
const FigureCase kFigures[] = {
    // what                       int    mode      A        D   T   R    open     buy      S      U
    {"worked straight-line",      false, dmLinear, 300000,  5,  9,  60,  0,       300000,  0,     0,
     200, 270000, 40500, 40500, 24300, 259500},
    {"worked declining",          false, dmExp,    1000000, 5,  12, 100, 631000,  0,       0,     0,
     369, 631000, 232839, 232839, 232839, 398161},
    {"expense cut to whole yen",  false, dmExp,    1000000, 5,  12, 33,  631000,  0,       0,     0,
     369, 631000, 232839, 232839, 76836, 398161},
    {"ratio 0: all private",      false, dmLinear, 300000,  5,  9,  0,   0,       300000,  0,     0,
     200, 270000, 40500, 40500, 0, 259500},
    {"41 years: 40-year rate",    false, dmLinear, 1000000, 41, 12, 100, 0,       1000000, 0,     0,
     25, 900000, 22500, 22500, 22500, 977500},
    {"41 years declining",        false, dmExp,    1000000, 41, 12, 100, 1000000, 0,       0,     0,
     56, 1000000, 56000, 56000, 56000, 944000},
    {"44 years: 42-year rate",    false, dmLinear, 1000000, 44, 12, 100, 1000000, 0,       0,     0,
     24, 900000, 21600, 21600, 21600, 978400},
    {"100 years: 65-year rate",   false, dmLinear, 1000000, 100, 12, 100, 1000000, 0,      0,     0,
     16, 900000, 14400, 14400, 14400, 985600},
    {"100 years declining",       false, dmExp,    1000000, 100, 12, 100, 1000000, 0,      0,     0,
     35, 1000000, 35000, 35000, 35000, 965000},
    {"exact product (floats: 6389)", false, dmLinear, 50000, 7, 12, 100, 50000,   0,       0,     0,
     142, 45000, 6390, 6390, 6390, 43610},
    {"special added",             false, dmLinear, 300000,  5,  12, 100, 300000,  0,       10000, 0,
     200, 270000, 54000, 64000, 64000, 236000},
    {"user mode: S only",         false, dmUser,   500000,  5,  12, 100, 500000,  0,       50000,
     123456, 0, 123456, 0, 50000, 50000, 450000},
    {"floor limits the total",    false, dmLinear, 100000,  5,  12, 100, 20000,   0,       0,     0,
     200, 90000, 18000, 15000, 15000, 5000},
    {"floor reached exactly",     false, dmLinear, 100000,  5,  12, 100, 23000,   0,       0,     0,
     200, 90000, 18000, 18000, 18000, 5000},
    {"already below the floor",   false, dmLinear, 100000,  5,  12, 60,  3000,    0,       0,     0,
     200, 90000, 18000, 0, 0, 3000},
    {"declining, opening 0: cost", false, dmExp,   400000,  10, 6,  100, 0,       400000,  0,     0,
     206, 400000, 41200, 41200, 41200, 358800},
    {"intangible: full cost",     true,  dmLinear, 100000,  5,  12, 100, 100000,  0,       0,     0,
     200, 100000, 20000, 20000, 20000, 80000},
    {"intangible reaches 0",      true,  dmLinear, 100000,  5,  12, 100, 10000,   0,       0,     0,
     200, 100000, 20000, 10000, 10000, 0},
    {"intangible declining",      true,  dmExp,    100000,  5,  12, 100, 50000,   0,       0,     0,
     369, 50000, 18450, 18450, 18450, 31550},
};
// clang-format on

TEST_F(DeprecFixture, FiguresOfEveryCase) {
    // The assets pile up in one book, but each figure depends only on the asset's own balance and
    // parameters, so rows do not affect one another.
    for (const FigureCase& c : kFigures) {
        SCOPED_TRACE(c.what);
        TDeprecProperty* asset = Asset(c.intangible, c.opening, c.purchase);
        TDepreciation* d = asset->Deprec();
        d->SetMode(c.mode);
        d->SetAcValue(Yen(c.cost));
        d->SetDurable(c.durable);
        d->SetDeprecTerm(c.months);
        d->SetOccRatio(c.ratio);
        d->SetSpecialDeprecValue(Yen(c.special));
        d->SetUserBaseValue(Yen(c.userBase));
        if (c.mode != dmUser) {
            EXPECT_EQ(d->DeprecRate(), Rate(c.rateMilli));
        }
        EXPECT_EQ(d->PreDeprecValue(), Yen(c.opening + c.purchase));
        // The base depends on mode and kind: 0.9 x cost for a straight-line tangible asset, the
        // full cost for an intangible one, the opening value when declining, and the user's own
        // figure in dmUser.
        EXPECT_EQ(d->BaseValue(), Yen(c.base));
        // Not yet limited by what is left of the asset: the row opening at 3,000 still has an
        // ordinary amount of 18,000.
        EXPECT_EQ(d->OrdinaryDeprecValue(), Yen(c.ordinary));
        // A tangible asset keeps 5% of its cost. With cost 100,000 and 20,000 left, 18,000 would
        // go below 5,000, so the total is 15,000; with 3,000 left it is 0, never negative. An
        // intangible asset may go down to 0.
        EXPECT_EQ(d->TotalDeprecValue(), Yen(c.total));
        // The share is cut to whole yen, not rounded: 33% of 232,839 is 76,836.87 and gives
        // 76,836.
        EXPECT_EQ(d->ExpenseDeprecValue(), Yen(c.expense));
        // The full total comes off, whatever the ratio: at ratio 0 the expense is 0 but the asset
        // still falls by 40,500.
        EXPECT_EQ(d->EndValue(), Yen(c.end));
    }
}

TEST_F(DeprecFixture, FractionalCostRoundsBaseAndComparesTheFloorExactly) {
    TDeprecProperty* asset = Asset(false, 23000, 0);
    TDepreciation* d = asset->Deprec();
    d->SetAcValue(Yen(100001)); // floor 5,000.05
    // 0.9 x 100,001 = 90,000.9 yen, or 900,009,000 units. The base keeps its fraction; only the
    // amounts computed from it are cut to whole yen.
    EXPECT_EQ(d->BaseValue(), Currency::FromUnits(900009000));
    EXPECT_EQ(d->OrdinaryDeprecValue(), Yen(18000)); // 18,000.18 cut
    // 23,000 - 18,000 is below 5,000.05: the total is cut from 17,999.95.
    EXPECT_EQ(d->TotalDeprecValue(), Yen(17999));
    // Cutting the total downwards leaves the end value just above the floor, 5,001 against
    // 5,000.05, so the floor is never broken by rounding.
    EXPECT_EQ(d->EndValue(), Yen(5001));

    // 0.9 x A rounds to four decimals with halves to even.
    struct {
        int64_t costUnits, baseUnits;
    } rounding[] = {{5, 4}, {15, 14}, {25, 22}, {-5, -4}, {-15, -14}, {11, 10}, {19, 17}};
    // 5 units x 0.9 = 4.5 goes to 4, while 15 x 0.9 = 13.5 goes to 14, each to the even neighbour.
    // 11 and 19 give 9.9 and 17.1, which are no ties and round as usual.
    for (auto r : rounding) {
        d->SetAcValue(Currency::FromUnits(r.costUnits));
        EXPECT_EQ(d->BaseValue(), Currency::FromUnits(r.baseUnits)) << r.costUnits;
    }
}

TEST_F(DeprecFixture, RateTableAndLookup) {
    // The table has 46 rows for the 64 lives from 2 to 65, so some lives have no row of their own.
    ASSERT_EQ(DeprecRateTable.size(), 46u);
    EXPECT_EQ(DeprecRateTable.front().years, 2);
    EXPECT_EQ(DeprecRateTable.back().years, 65);
    for (size_t i = 1; i < DeprecRateTable.size(); ++i)
        EXPECT_LT(DeprecRateTable[i - 1].years, DeprecRateTable[i].years);
    // A life without a row takes the nearest shorter one: 41 uses the row of 40 and 43 that of 42.
    // Beyond 65 the last row holds, up to the largest int.
    struct {
        int durable, linearMilli, decliningMilli;
    } cases[] = {{2, 500, 684}, {3, 333, 536},       {6, 166, 319}, {24, 42, 92}, {25, 40, 88},
                 {38, 27, 59},  {40, 25, 56},        {41, 25, 56},  {42, 24, 53}, {43, 24, 53},
                 {46, 23, 50},  {47, 22, 48},        {54, 20, 45},  {64, 17, 38}, {65, 16, 35},
                 {100, 16, 35}, {2147483647, 16, 35}};
    // The rate depends on life and mode alone, so an asset without any value will do.
    TDepreciation* d = Asset(false, 0, 0)->Deprec();
    for (auto c : cases) {
        d->SetDurable(c.durable);
        d->SetMode(dmLinear);
        EXPECT_EQ(d->DeprecRate(), Rate(c.linearMilli)) << c.durable;
        d->SetMode(dmExp);
        EXPECT_EQ(d->DeprecRate(), Rate(c.decliningMilli)) << c.durable;
        d->SetMode(dmUser);
        EXPECT_EQ(d->DeprecRate(), Currency()) << c.durable;
    }
}

TEST_F(DeprecFixture, LifeBelowTwoFailsWhereTheRateIsUsed) {
    TDeprecProperty* asset = Asset(false, 100000, 0);
    TDepreciation* d = asset->Deprec();
    d->SetAcValue(Yen(100000));
    // The setter accepts these lives without complaint. The error comes only when a figure needs
    // the rate, so code that asks for figures must be ready for it.
    for (int durable : {1, 0, -3}) {
        d->SetDurable(durable);
        for (TDeprecMode mode : {dmLinear, dmExp}) {
            d->SetMode(mode);
            EXPECT_THROW(d->DeprecRate(), ERangeError);
            EXPECT_THROW(d->OrdinaryDeprecValue(), ERangeError);
            EXPECT_THROW(d->TotalDeprecValue(), ERangeError);
            EXPECT_THROW(d->ExpenseDeprecValue(), ERangeError);
            EXPECT_THROW(d->EndValue(), ERangeError);
        }
        // The rate itself fails in every mode; the user mode's figures never ask for it.
        d->SetMode(dmUser);
        // The total is the special amount alone, 1,000, and 100,000 - 1,000 is far above the
        // floor, so no limit interferes.
        d->SetSpecialDeprecValue(Yen(1000));
        EXPECT_THROW(d->DeprecRate(), ERangeError);
        EXPECT_EQ(d->OrdinaryDeprecValue(), Currency());
        EXPECT_EQ(d->TotalDeprecValue(), Yen(1000));
    }
}

TEST_F(DeprecFixture, WholeYenBeyondThirtyTwoBitsOverflows) {
    // The amounts themselves may exceed 32 bits; only a result converted to whole yen has to stay
    // within 2,147,483,647.
    TDeprecProperty* asset = Asset(false, 30000000000, 0);
    TDepreciation* d = asset->Deprec();
    d->SetAcValue(Yen(30000000000));
    d->SetDurable(2);
    EXPECT_THROW(d->OrdinaryDeprecValue(), EOverflow); // 13,500,000,000
    d->SetDurable(65);
    // The same base with the smaller rate fits: 27,000,000,000 x 0.016 = 432,000,000.
    EXPECT_EQ(d->OrdinaryDeprecValue(), Yen(432000000));
    // SetOccRatio does not limit its value. The limit of 0 to 100 belongs to ReadDeprecFields, so
    // a ratio set directly can push the expense above the total.
    d->SetOccRatio(1000);
    EXPECT_THROW(d->ExpenseDeprecValue(), EOverflow); // 4,320,000,000
    // The floor cut is a whole-yen result too.
    asset->SetCarriedValue(Yen(2100000000));
    d->SetAcValue(Yen(2000000));
    d->SetMode(dmUser);
    d->SetSpecialDeprecValue(Yen(3000000000));
    // The 3,000,000,000 asked for is itself beyond 32 bits, yet nothing fails, because the floor
    // cuts it first: 2,100,000,000 less 5% of 2,000,000 is 2,099,900,000, which fits.
    EXPECT_EQ(d->TotalDeprecValue(), Yen(2099900000));
    asset->SetCarriedValue(Yen(2200000000) + Yen(2200000000));
    d->SetSpecialDeprecValue(Yen(5000000000));
    // Here the cut amount is too large as well: 4,400,000,000 - 100,000 = 4,399,900,000.
    EXPECT_THROW(d->TotalDeprecValue(), EOverflow);
}

// The depreciation entry's posting: a credit of the total to the asset, the expense part to
// 減価償却費 and the rest to 事業主貸.
TEST_F(DeprecFixture, PostingTheDepreciationSlipChangesNoFigure) {
    TDeprecProperty* asset = Asset(false, 0, 300000);
    TDepreciation* d = asset->Deprec();
    d->SetAcValue(Yen(300000));
    d->SetDeprecTerm(9);
    d->SetOccRatio(60);
    // Computes every figure afresh at each call, so the later comparison sees the effect of the
    // posting and not saved values.
    auto figures = [&] {
        return std::vector<Currency>{d->PreDeprecValue(),      d->BaseValue(),
                                     d->OrdinaryDeprecValue(), d->TotalDeprecValue(),
                                     d->ExpenseDeprecValue(),  d->EndValue()};
    };
    const std::vector<Currency> before = figures();
    EXPECT_TRUE(d->DeprecNotes().empty());

    // With no debit subject the slip starts with the asset's credit alone; the loop below supplies
    // the two debits that balance it.
    TSlip* slip = NewSlip(&TDeprecSlip::StaticClass(), nullptr, asset, d->TotalDeprecValue());
    ASSERT_TRUE(slip->Is<TDeprecSlip>());
    for (auto [subject, v] :
         {std::pair{expense, d->ExpenseDeprecValue()},
          std::pair{drawings, d->TotalDeprecValue() - d->ExpenseDeprecValue()}}) {
        auto* note = new TAllotNote(subject);
        note->SetSlip(slip);
        note->SetV(v);
    }
    slip->SetDate(EncodeDate(1998, 12, 31));
    SlipFolder(book)->InsertSlip(slip);

    EXPECT_EQ(asset->Balance(), Yen(259500));
    EXPECT_EQ(expense->Balance(), Yen(24300));
    EXPECT_EQ(drawings->Balance(), Yen(16200));
    ASSERT_EQ(d->DeprecNotes().size(), 1u);
    EXPECT_EQ(d->DeprecNotes()[0]->Slip(), slip);
    // If the slip counted, the value before depreciation would read 259,500 and the end value
    // 219,000, taking the year's depreciation twice.
    EXPECT_EQ(figures(), before);

    // An ordinary slip on the asset does count.
    Post(nullptr, cash, asset, Yen(1000));
    // The balance is now 258,500; adding back the 40,500 of the depreciation slip gives 299,000,
    // so only the ordinary 1,000 shows.
    EXPECT_EQ(d->PreDeprecValue(), Yen(299000));
    EXPECT_EQ(d->DeprecNotes().size(), 1u);
}

TEST_F(DeprecFixture, DebitNoteOfADepreciationSlipIsNotCountedTwice) {
    TDeprecProperty* asset = Asset(false, 100000, 0);
    Post(&TDeprecSlip::StaticClass(), asset, expense, Yen(500));
    EXPECT_EQ(asset->Balance(), Yen(100500));
    // The adjustment follows the side of the note: a depreciation credit is added back, and this
    // debit of 500 is taken off the balance of 100,500.
    EXPECT_EQ(asset->Deprec()->PreDeprecValue(), Yen(100000));
}

TEST_F(DeprecFixture, DeprecNotesAreTheAssetsOwnInChildOrder) {
    TDeprecProperty* asset = Asset(false, 100000, 0);
    // A subject below the asset: its notes enter the asset's balance but are not among the asset's
    // own notes, so its depreciation credit is not added back.
    auto* child = new TAcntProperty(asset);
    TSlip* first = Post(&TDeprecSlip::StaticClass(), expense, asset, Yen(10));
    Post(&TInventorySlip::StaticClass(), expense, asset, Yen(20));
    Post(&TDeprecSlip::StaticClass(), expense, child, Yen(30)); // a child's note: not the asset's
    TSlip* second = Post(&TDeprecSlip::StaticClass(), expense, asset, Yen(40));
    std::vector<TAllotNote*> notes = asset->Deprec()->DeprecNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->Slip(), first);
    // Notes come in the order they were posted, with the inventory slip's and the child's between
    // them skipped.
    EXPECT_EQ(notes[1]->Slip(), second);
    // Balance 100,000 - 10 - 20 - 30 - 40, with the two depreciation credits added back.
    EXPECT_EQ(asset->Deprec()->PreDeprecValue(), Yen(99950));
}

TEST_F(DeprecFixture, DeprecTermSetterRefusesOutsideOneToTwelve) {
    TDepreciation* d = Asset(false, 0, 0)->Deprec();
    d->SetDeprecTerm(7);
    // Takes the nearest values on both sides of the range, 0 and 13, and some further out. A
    // refused value must leave the stored 7 untouched.
    for (int bad : {0, 13, -1, 100}) {
        try {
            d->SetDeprecTerm(bad);
            ADD_FAILURE() << bad;
        } catch (const ERangeError& e) {
            EXPECT_EQ(Msg(e), "償却期間が間違っています");
        }
        EXPECT_EQ(d->DeprecTerm(), 7);
    }
    // The stream reader writes through the property table: the same refusal.
    const PropInfo* term = d->ClassType().FindProp("DeprecTerm");
    ASSERT_NE(term, nullptr);
    EXPECT_THROW(term->set(*d, PropValue(int64_t(13))), ERangeError);
    term->set(*d, PropValue(int64_t(1)));
    EXPECT_EQ(d->DeprecTerm(), 1);
    d->SetDeprecTerm(12);
    EXPECT_EQ(d->DeprecTerm(), 12);
}

TEST_F(DeprecFixture, DefaultsPropertiesAndCopy) {
    // Set before the asset is made, since a new asset's acquisition date defaults to 1 January of
    // the book's year.
    book->SetYear(2003);
    TDeprecProperty* asset = Asset(false, 0, 0);
    TDepreciation* d = asset->Deprec();
    EXPECT_EQ(d->Owner(), asset);
    EXPECT_EQ(d->Volume(), 1.0);
    EXPECT_EQ(d->AcquisitionDate(), EncodeDate(2003, 1, 1));
    EXPECT_EQ(d->AcValue(), Currency());
    EXPECT_EQ(d->UserBaseValue(), Currency());
    EXPECT_EQ(d->Mode(), dmLinear);
    EXPECT_EQ(d->Durable(), 5);
    EXPECT_EQ(d->DeprecTerm(), 12);
    EXPECT_EQ(d->SpecialDeprecValue(), Currency());
    EXPECT_EQ(d->OccRatio(), 100);
    EXPECT_EQ(d->Summary(), "");

    // The order counts as well as the names, and the lookup of props[4] below relies on Mode being
    // fifth.
    struct {
        const char* name;
        PropKind kind;
    } expected[] = {{"Volume", PropKind::Float},        {"AcquisitionDate", PropKind::Date},
                    {"AcValue", PropKind::Money},       {"UserBaseValue", PropKind::Money},
                    {"Mode", PropKind::Enum},           {"Durable", PropKind::Integer},
                    {"DeprecTerm", PropKind::Integer},  {"SpecialDeprecValue", PropKind::Money},
                    {"OccRatio", PropKind::Integer},    {"Summary", PropKind::String},
                    {"RevisedAcValue", PropKind::Money}};
    const auto& props = TDepreciation::StaticClass().Props();
    ASSERT_EQ(props.size(), std::size(expected));
    for (size_t i = 0; i < props.size(); ++i) {
        EXPECT_STREQ(props[i]->name, expected[i].name);
        EXPECT_EQ(props[i]->kind, expected[i].kind) << expected[i].name;
        EXPECT_NE(props[i]->set, nullptr) << expected[i].name;
    }
    const PropInfo* mode = props[4];
    ASSERT_NE(mode->enumInfo, nullptr);
    // The names stand in the order of the enum's values, so a mode inserted in the middle would
    // shift those after it.
    EXPECT_EQ(mode->enumInfo->names, (std::vector<std::string>{"dmLinear", "dmExp", "dmUser",
                                                               "dmLumpSum", "dmSmallAmount"}));
    // The intangible variant has the same eleven properties and adds none.
    EXPECT_EQ(TInvisibleDepreciation::StaticClass().Props().size(), 11u);

    // Each value differs from the defaults checked above, so a property left out of the copy shows
    // up in the loop. The ratio of 150 passes since the setter does not limit it.
    TDepreciation source(nullptr);
    source.SetVolume(2.5);
    source.SetAcquisitionDate(36000);
    source.SetAcValue(Yen(123));
    source.SetUserBaseValue(Yen(45));
    source.SetMode(dmUser);
    source.SetDurable(17);
    source.SetDeprecTerm(3);
    source.SetSpecialDeprecValue(Yen(6));
    source.SetOccRatio(150);
    source.SetSummary(sj("摘要"));
    source.SetRevisedAcValue(Yen(78));
    d->CopyFrom(source);
    // Copying takes the parameters but not the owner, which is null in the source. Taking it over
    // would cut the object off from the asset whose balance it reads.
    EXPECT_EQ(d->Owner(), asset);
    for (const PropInfo* p : props)
        EXPECT_EQ(p->get(*d), p->get(source)) << p->name;

    // The asset's Deprec property answers the owned object and copies on assignment.
    const PropInfo* deprecProp = TDeprecProperty::StaticClass().FindProp("Deprec");
    ASSERT_NE(deprecProp, nullptr);
    EXPECT_EQ(deprecProp->kind, PropKind::Object);
    EXPECT_EQ(deprecProp->typeClass(), &TDepreciation::StaticClass());
    EXPECT_EQ(std::get<TPersistent*>(deprecProp->get(*asset)), d);
    TDepreciation other(nullptr);
    other.SetDurable(33);
    // Assignment copies the contents into the object the asset already owns, so pointers to it
    // stay valid and a local source is enough.
    deprecProp->set(*asset, PropValue(static_cast<TPersistent*>(&other)));
    EXPECT_EQ(asset->Deprec(), d);
    EXPECT_EQ(d->Durable(), 33);
    // Volume was 2.5 after the first copy. Its return to 1.0 shows that all of the source was
    // copied, not just the life that was changed in it.
    EXPECT_EQ(d->Volume(), 1.0);
    EXPECT_EQ(d->Owner(), asset);
    const auto& assetProps = TDeprecProperty::StaticClass().Props();
    EXPECT_STREQ(assetProps.back()->name, "Deprec");
}

TEST_F(DeprecFixture, ClassesDescriptionsAndRegistrations) {
    TDeprecProperty* tangible = Asset(false, 0, 0);
    TDeprecProperty* intangible = Asset(true, 0, 0);
    EXPECT_STREQ(tangible->Deprec()->ClassName().c_str(), "TDepreciation");
    EXPECT_STREQ(intangible->Deprec()->ClassName().c_str(), "TInvisibleDepreciation");
    EXPECT_EQ(intangible->Deprec()->Owner(), intangible);
    EXPECT_EQ(SjisToUtf8(tangible->Description()), "有形固定資産科目");
    EXPECT_EQ(SjisToUtf8(intangible->Description()), "減価償却をする無形固定資産科目");
    EXPECT_EQ(intangible->GetDrCr(), dcDebtor);
    EXPECT_TRUE(intangible->Is<TAcntProperty>());

    // Pins the order of registration as well as the set of classes; a newly registered subject
    // class has to be entered here at its place.
    const char* order[] = {"TAcntSubject",    "TAcntProperty",       "TAcntLoss",
                           "TAcntDebt",       "TAcntCapital",        "TAcntProfit",
                           "TAcntIncome",     "TAcntPrivateCapital", "TAcntLedger",
                           "TDeprecProperty", "TInvisibleProperty",  "TInventoryProperty",
                           "TBuyingCost",     "TConsumption"};
    ASSERT_EQ(SubjectClassRegistry->size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ((*SubjectClassRegistry)[i]->name, order[i]);
    for (const char* name : {"TDeprecProperty", "TInvisibleProperty", "TDeprecSlip"}) {
        const ClassInfo* cls = FindStreamClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->name, name);
    }
    // Creating by class name, without knowing the type, must still give the intangible asset its
    // own kind of depreciation object and not the base one.
    TComponent* made = FindStreamClass("TInvisibleProperty")->create(fixed);
    ASSERT_TRUE(made->Is<TInvisibleProperty>());
    EXPECT_TRUE(static_cast<TDeprecProperty*>(made)->Deprec()->Is<TInvisibleDepreciation>());

    // The labels are indexed by the mode's value, so they have to stay in the order of the enum.
    EXPECT_EQ(SjisToUtf8(DeprecModeLabels()[dmLinear]), "定額法");
    EXPECT_EQ(SjisToUtf8(DeprecModeLabels()[dmExp]), "定率法");
    EXPECT_EQ(SjisToUtf8(DeprecModeLabels()[dmUser]), "注参照");
}

TEST_F(DeprecFixture, DeletingTheAssetTakesItsDepreciationSlips) {
    TDeprecProperty* asset = Asset(false, 100000, 0);
    Post(&TDeprecSlip::StaticClass(), expense, asset, Yen(20000));
    EXPECT_EQ(expense->Balance(), Yen(20000));
    // The slip goes as a whole, including the note on the expense subject, whose balance returns
    // from 20,000 to 0. The asset was given an opening balance and no purchase, so that slip was
    // the only one in the folder.
    asset->Delete();
    EXPECT_EQ(expense->Balance(), Currency());
    EXPECT_EQ(SlipFolder(book)->SlipCount(), 0);
}

} // namespace
} // namespace zf
