/*
 * Checks how a subject finds its last inventory count note up to a date, and what the inventory
 * classes tell about themselves. The fixture makes a default book and looks up its subjects by
 * their Shift-JIS names; the tests post slips through Count and compare the notes it answers with
 * what LastInventoryNote finds. The class of the slip, its date and the note's place in the
 * subject's list decide the answer. The last test needs no book and reads the class tables.
 */
#include "model/Costs.h"
#include "model/DefaultBook.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

class InventoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        book = NewDefaultBook(1998);
        stock = As<TInventoryProperty>(FindSubject(Ledger(book), sj("棚卸資産")));
        goods = As<TInventoryProperty>(FindSubject(Ledger(book), sj("商品（製品）")));
        cost = FindSubject(Ledger(book), sj("売上原価"));
        // A fatal failure in SetUp makes the framework skip the test body, so no test works on a
        // null subject.
        ASSERT_NE(stock, nullptr);
        ASSERT_NE(goods, nullptr);
        ASSERT_NE(cost, nullptr);
    }
    static TDateTime D(int m, int d) { return EncodeDate(1998, m, d); }
    // A slip of the class crediting the inventory subject; answers the subject's new note.
    TAllotNote* Count(const ClassInfo& cls, TAcntSubject* subject, TDateTime date) {
        TSlip* slip = NewSlip(&cls, cost, subject, Currency::FromYen(100));
        slip->SetDate(date);
        SlipFolder(book)->InsertSlip(slip);
        // The new note is taken to be the last of the subject's notes, so it is read at once,
        // before a test moves anything.
        return subject->GetNote(subject->NoteCount() - 1);
    }

    TAccountBook* book = nullptr;
    TInventoryProperty* stock = nullptr;
    TInventoryProperty* goods = nullptr;
    TAcntSubject* cost = nullptr;
};

TEST_F(InventoryFixture, OnlyOwnNotesOfCountSlipsUpToTheDate) {
    EXPECT_EQ(goods->LastInventoryNote(D(12, 31)), nullptr);
    Count(TSlip::StaticClass(), goods, D(3, 1));
    Count(TDeprecSlip::StaticClass(), goods, D(3, 2));
    EXPECT_EQ(goods->LastInventoryNote(D(12, 31)), nullptr);

    // June is entered before March, so the order of entry cannot give the right answers below: the
    // date must decide.
    TAllotNote* june = Count(TInventorySlip::StaticClass(), goods, D(6, 30));
    TAllotNote* march = Count(TInventorySlip::StaticClass(), goods, D(3, 31));
    Count(TInventorySlip::StaticClass(), goods, D(9, 30));
    // An ordinary slip dated after the June count: on 29 September the answer must still be June.
    Count(TSlip::StaticClass(), goods, D(7, 1));
    struct {
        TDateTime d;
        TAllotNote* expected;
    } cases[] = {{D(3, 30), nullptr},
                 {D(3, 31), march},
                 {D(6, 29), march},
                 {D(6, 30), june},
                 {D(9, 29), june}};
    for (auto c : cases)
        EXPECT_EQ(goods->LastInventoryNote(c.d), c.expected) << c.d;
    EXPECT_EQ(goods->LastInventoryNote(D(12, 31))->Slip()->Date(), D(9, 30));

    // The parent's own notes only: counts of its child subjects do not count.
    EXPECT_EQ(stock->LastInventoryNote(D(12, 31)), nullptr);
    TAllotNote* own = Count(TInventorySlip::StaticClass(), stock, D(1, 15));
    EXPECT_EQ(stock->LastInventoryNote(D(12, 31)), own);
}

TEST_F(InventoryFixture, EqualDatesTheLaterNoteInListOrderWins) {
    TAllotNote* first = Count(TInventorySlip::StaticClass(), goods, D(12, 31));
    TAllotNote* second = Count(TInventorySlip::StaticClass(), goods, D(12, 31));
    EXPECT_EQ(goods->LastInventoryNote(D(12, 31)), second);
    // List order decides, not the slip number.
    first->SetComponentIndex(goods->ComponentCount() - 1);
    // Moved to the last index, the first note now stands behind the second and wins the tie.
    EXPECT_EQ(goods->LastInventoryNote(D(12, 31)), first);
    // An earlier count placed after them does not win.
    Count(TInventorySlip::StaticClass(), goods, D(12, 20));
    EXPECT_EQ(goods->LastInventoryNote(D(12, 31)), first);
    // With both counts of 31 December out of range, the one of 20 December is left.
    EXPECT_EQ(goods->LastInventoryNote(D(12, 30))->Slip()->Date(), D(12, 20));
}

TEST(InventoryClasses, PropertiesDescriptionsAndSides) {
    const auto& props = TInventoryProperty::StaticClass().Props();
    std::vector<std::string> names;
    for (const PropInfo* p : props)
        names.push_back(p->name);
    // The comparison is exact in order and spelling; CarriedValue and CarringValue are two
    // separate properties.
    EXPECT_EQ(names, (std::vector<std::string>{"Tag", "CarriedValue", "SubjectName", "Code",
                                               "TaxClass", "Kubun", "InvSummary", "CarringValue"}));
    struct {
        const ClassInfo& cls;
        const char* description;
    } cases[] = {{TBuyingCost::StaticClass(), "売上原価に属する科目"},
                 {TConsumption::StaticClass(), "消耗品費に属する科目"},
                 {TInventoryProperty::StaticClass(), "棚卸資産に属する科目"}};
    for (auto& c : cases) {
        EXPECT_EQ(SjisToUtf8(TAcntSubject::ClassDescription(c.cls)), c.description);
        EXPECT_EQ(TAcntSubject::ClassDrCr(c.cls), dcDebtor) << c.cls.name;
    }
    for (const char* name : {"TInventorySlip", "TInventoryProperty", "TBuyingCost", "TConsumption"})
        EXPECT_NE(FindStreamClass(name), nullptr) << name;
}

} // namespace
} // namespace zf
