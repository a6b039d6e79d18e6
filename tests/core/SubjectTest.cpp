/*
 * Checks the account tree: balances, monthly figures, lookups, deletion and the class registry.
 * Apart from the registry test, a test builds a fresh TestBook, hangs subjects under its ledger
 * and enters amounts as carried values or posted slips, whose debit and credit notes belong to the
 * subjects they touch. The queries then work out their answers from that tree, with creditor
 * classes counting the opposite way to debtor ones. Names and messages are Shift-JIS inside the
 * model, so literals pass through sj going in and SjisToUtf8 coming out.
 */
#include "model/AcntCls.h"
#include "platform/Sjis.h"

#include "TestBook.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace zf {
namespace {

using test::Yen;

std::string Msg(const Exception& e) {
    return SjisToUtf8(e.Message());
}

struct QueryCase {
    const char* what;
    std::function<Currency(const TAcntSubject&)> query;
    int64_t expected;
};

void ExpectQueries(const TAcntSubject& s, std::initializer_list<QueryCase> cases) {
    for (const QueryCase& c : cases)
        EXPECT_EQ(c.query(s), Yen(c.expected)) << c.what;
}

// The year is fixed at TestBook's default, so these dates match slips made by Post as long as a
// test keeps that default.
TDateTime D(int m, int d) {
    return EncodeDate(1998, m, d);
}

// Month 0 stands for the amount carried into the year. MonthChange(0) therefore gives 1000 while
// MonthDebit(0) stays 0: a carried value counts in balances but not in the debit figures.
TEST(SubjectQueries, CarriedValueOnly) {
    test::TestBook t;
    auto* s = t.Subject(t.ledger, "現金");
    s->SetCarriedValue(Yen(1000));
    ExpectQueries(*s,
                  {
                      {"Balance", [](auto& q) { return q.Balance(); }, 1000},
                      {"OpeningBalance", [](auto& q) { return q.OpeningBalance(); }, 1000},
                      {"BalanceAt", [](auto& q) { return q.BalanceAt(D(7, 1)); }, 1000},
                      {"MonthEndBalance(5)", [](auto& q) { return q.MonthEndBalance(5); }, 1000},
                      {"MonthChange(3)", [](auto& q) { return q.MonthChange(3); }, 0},
                      {"MonthChange(0)", [](auto& q) { return q.MonthChange(0); }, 1000},
                      {"MonthDebit(0)", [](auto& q) { return q.MonthDebit(0); }, 0},
                      {"DebitTotal", [](auto& q) { return q.DebitTotal(); }, 0},
                  });
}

// A debit of 500 on 3 March and a credit of 200 on 31 March, under an asset and a liability.
TEST(SubjectQueries, SignRuleByTheSubjectsSide) {
    test::TestBook t;
    auto* asset = t.Subject(t.ledger, "現金");
    auto* debt = t.Subject<TAcntDebt>(t.ledger, "借入金");
    auto* other = t.Subject(t.ledger, "相手");
    for (TAcntSubject* s : {static_cast<TAcntSubject*>(asset), static_cast<TAcntSubject*>(debt)}) {
        t.Post(3, 3, s, other, 500);
        t.Post(3, 31, other, s, 200);
    }
    // A debtor subject counts debit less credit, 500 - 200 = 300. Date limits are inclusive: the
    // balance at 30 March leaves out the credit of the 31st, the one-day range of 31 March holds
    // just that credit, and the range ending on 3 March includes that day's debit.
    ExpectQueries(
        *asset, {
                    {"Balance", [](auto& s) { return s.Balance(); }, 300},
                    {"MonthChange(3)", [](auto& s) { return s.MonthChange(3); }, 300},
                    {"MonthDebit(3)", [](auto& s) { return s.MonthDebit(3); }, 500},
                    {"MonthCredit(3)", [](auto& s) { return s.MonthCredit(3); }, 200},
                    {"MonthEndBalance(2)", [](auto& s) { return s.MonthEndBalance(2); }, 0},
                    {"MonthEndBalance(3)", [](auto& s) { return s.MonthEndBalance(3); }, 300},
                    {"BalanceAt(30 Mar)", [](auto& s) { return s.BalanceAt(D(3, 30)); }, 500},
                    {"ChangeBetween(31 Mar)",
                     [](auto& s) { return s.ChangeBetween(D(3, 31), D(3, 31)); }, -200},
                    {"DebitBetween", [](auto& s) { return s.DebitBetween(D(3, 1), D(3, 3)); }, 500},
                });
    // A creditor subject counts credit less debit, 200 - 500 = -300, while the two totals keep
    // their plain amounts.
    ExpectQueries(*debt, {
                             {"Balance", [](auto& s) { return s.Balance(); }, -300},
                             {"MonthChange(3)", [](auto& s) { return s.MonthChange(3); }, -300},
                             {"DebitTotal", [](auto& s) { return s.DebitTotal(); }, 500},
                             {"CreditTotal", [](auto& s) { return s.CreditTotal(); }, 200},
                         });
    // A liability placed under an asset is subtracted; the ledger of a balanced book is 0.
    auto* nested = t.Subject<TAcntDebt>(asset, "未払");
    // The asset falls from 300 to 260. In the ledger the asset gives 260, the debt of -300 is
    // subtracted and so adds 300, and the counter subject holds 400 - 1000 = -600. That makes -40,
    // because the carried 40 has no opposite entry.
    nested->SetCarriedValue(Yen(40));
    EXPECT_EQ(asset->Balance(), Yen(260));
    EXPECT_EQ(t.ledger->Balance(), Yen(-40));
}

// A date before the book year takes the parent's own carried value and notes but leaves the child
// out: 7 + 30 = 37. From 1 January the child's 1000 joins, giving 1037, and the debit of 10
// January brings the balance to 1042.
TEST(SubjectQueries, BalanceAtBeforeTheBookYear) {
    test::TestBook t;
    auto* parent = t.Subject(t.ledger, "資産");
    auto* child = t.Subject(parent, "現金");
    auto* other = t.Subject(t.ledger, "相手");
    parent->SetCarriedValue(Yen(7));
    child->SetCarriedValue(Yen(1000));
    TSlip* early = NewSlip(nullptr, parent, other, Yen(30)); // a note of the parent itself
    // Post builds its date from the book's year, so a slip of 1997 has to be made and inserted by
    // hand.
    early->SetDate(EncodeDate(1997, 12, 20));
    t.folder->InsertSlip(early);
    t.Post(1, 10, child, other, 5);

    EXPECT_EQ(parent->BalanceAt(EncodeDate(1997, 12, 31)), Yen(37));
    EXPECT_EQ(parent->BalanceAt(D(1, 1)), Yen(1037));
    EXPECT_EQ(parent->Balance(), Yen(1042));
}

TEST(SubjectQueries, MonthAboveTwelveIsAnInvalidDate) {
    test::TestBook t;
    auto* s = t.Subject(t.ledger, "現金");
    for (auto q : std::initializer_list<std::function<void()>>{
             [&] { s->MonthChange(13); }, [&] { s->MonthEndBalance(13); },
             [&] { s->MonthDebit(13); }, [&] { s->MonthCredit(13); }}) {
        try {
            q();
            ADD_FAILURE();
        } catch (const EConvertError& e) {
            EXPECT_EQ(Msg(e), "日付に変換できない値が渡されました");
        }
    }
    // No year is passed: the answers fall in the year of the book just made, so February has 28
    // days.
    EXPECT_EQ(MonthLastDay(2), D(2, 28));
    EXPECT_EQ(MonthLastDay(12), D(12, 31));
}

TEST(SubjectQueries, IncomeIsRevenueLessExpense) {
    test::TestBook t;
    auto* cash = t.Subject(t.ledger, "現金");
    auto* loss = t.Subject<TAcntLoss>(t.ledger, "経費");
    auto* profit = t.Subject<TAcntProfit>(t.ledger, "収入");
    t.Post(2, 1, cash, profit, 900);
    t.Post(2, 2, loss, cash, 250);
    // The income subject lies beside the ledger and has no notes of its own here, yet it reports
    // 900 - 250 = 650.
    EXPECT_EQ(IncomeSubject(t.book)->Balance(), Yen(650));
    EXPECT_EQ(ExpenseRoot(t.ledger), loss);
    EXPECT_EQ(RevenueRoot(t.ledger), profit);
    EXPECT_EQ(AssetRoot(t.ledger), cash);
    EXPECT_EQ(LiabilityRoot(t.ledger), nullptr);
    // An owner's-capital subject placed first is taken for the capital root.
    auto* priv = t.Subject<TAcntPrivateCapital>(t.ledger, "元入金");
    auto* capital = t.Subject<TAcntCapital>(t.ledger, "資本");
    EXPECT_EQ(CapitalRoot(t.ledger), priv);
    (void)capital;
}

TEST(SubjectQueries, FirstSlipOnlyOfDirectNotes) {
    test::TestBook t;
    auto* parent = t.Subject(t.ledger, "資産");
    auto* child = t.Subject(parent, "現金");
    auto* other = t.Subject(t.ledger, "相手");
    t.Post(4, 1, child, other, 1);
    EXPECT_EQ(parent->FirstSlip(), nullptr);
    TSlip* later = t.Post(5, 1, parent, other, 1);
    TSlip* earlier = t.Post(3, 1, parent, other, 1);
    t.Post(3, 1, parent, other, 1); // same day, later in list order
    // The earliest date wins, and of two slips on the same day the one posted first.
    EXPECT_EQ(parent->FirstSlip(), earlier);
    EXPECT_EQ(parent->NoteCount(), 3);
    // Notes are indexed in posting order, not by date, and an index one past the last gives null.
    EXPECT_EQ(parent->GetNote(0)->Slip(), later);
    EXPECT_EQ(parent->GetNote(3), nullptr);
    // A subject's entry date is the first day of the book year, though its note is dated 1 April;
    // a note takes its slip's date.
    EXPECT_EQ(child->EntryDate(), D(1, 1));
    EXPECT_EQ(parent->GetNote(1)->EntryDate(), D(3, 1));
}

// The one walk gives every subject the figures its four functions give: carried values, both
// sides, a note posted on a category, and an income subject in the tree, whose balance is not a
// sum of what it owns.
TEST(WalkFigures, EqualsTheFourFunctionsForEverySubject) {
    test::TestBook t;
    auto* assets = t.Subject(t.ledger, "資産");
    auto* cash = t.Subject(assets, "現金");
    auto* receivable = t.Subject(assets, "売掛金");
    auto* debt = t.Subject<TAcntDebt>(t.ledger, "借入金");
    auto* capital = t.Subject<TAcntCapital>(t.ledger, "資本");
    // A second income subject, this one inside the tree; the one TestBook makes is outside the
    // ledger and so outside the walk.
    auto* income = new TAcntIncome(capital);
    income->SetSubjectName(sj("所得"));
    auto* loss = t.Subject<TAcntLoss>(t.ledger, "経費");
    auto* profit = t.Subject<TAcntProfit>(t.ledger, "収入");
    cash->SetCarriedValue(Yen(1000));
    debt->SetCarriedValue(Yen(300));
    t.Post(2, 1, cash, profit, 900);
    t.Post(2, 2, loss, cash, 250);
    t.Post(3, 1, receivable, profit, 70);
    t.Post(3, 2, debt, assets, 40); // a note directly on a category
    using Seen = std::map<const TAcntSubject*, SubjectFigures>;
    Seen seen;
    // The callback captures nothing, so the map travels as the untyped last argument and is cast
    // back inside.
    SubjectFigures top = t.ledger->WalkFigures(
        [](void* map, const TAcntSubject* s, const SubjectFigures& f) {
            EXPECT_TRUE(static_cast<Seen*>(map)->emplace(s, f).second) << "visited twice";
        },
        &seen);
    size_t subjects = 0;
    std::function<void(const TAcntSubject*)> check = [&](const TAcntSubject* s) {
        ++subjects;
        const std::string name = SjisToUtf8(s->SubjectName());
        // Must come before seen[s]: indexing a map inserts a missing key, which would compare
        // empty figures and spoil the size check below.
        ASSERT_TRUE(seen.count(s)) << name;
        const SubjectFigures& f = seen[s];
        EXPECT_EQ(f.opening, s->OpeningBalance()) << name;
        EXPECT_EQ(f.debit, s->DebitTotal()) << name;
        EXPECT_EQ(f.credit, s->CreditTotal()) << name;
        EXPECT_EQ(f.balance, s->Balance()) << name;
        for (const TAcntSubject* c : s->Children())
            if (!c->AsNote())
                check(c);
    };
    check(t.ledger);
    EXPECT_EQ(subjects, seen.size());
    EXPECT_EQ(top.balance, t.ledger->Balance());
    // Revenue is 900 + 70 = 970 and expense 250, so income is 720. The assets take cash at 1650,
    // the receivable at 70 and the category's own credit of 40, so 1680.
    EXPECT_EQ(seen[income].balance, Yen(970 - 250));
    EXPECT_EQ(seen[assets].balance, Yen(1000 + 900 - 250 + 70 - 40));
}

TEST(SubjectNames, DuplicateCheckAndLookups) {
    test::TestBook t;
    auto* cash = t.Subject(t.ledger, "現金", "101");
    auto* deep = t.Subject(t.Subject(t.ledger, "資産"), "普通預金", "104");
    for (const char* name : {"現金", "普通預金"}) {
        try {
            deep->SetSubjectName(sj(name)); // its own name is refused too
            ADD_FAILURE();
        } catch (const EComponentError& e) {
            EXPECT_EQ(Msg(e), std::string("科目名：") + name + "は既に使われています");
        }
    }
    EXPECT_EQ(SjisToUtf8(deep->SubjectName()), "普通預金");
    // The income subject sits beside the ledger: its name is not checked against.
    IncomeSubject(t.book)->SetSubjectName(sj("所得"));
    t.Subject(t.ledger, "所得");

    EXPECT_EQ(FindSubject(t.ledger, sj("普通預金")), deep);
    EXPECT_EQ(FindSubject(t.ledger, ""), nullptr); // notes have empty names
    // The search covers the subtree of the subject it starts from, and cash lies outside deep.
    EXPECT_EQ(FindSubject(deep, sj("現金")), nullptr);
    EXPECT_EQ(FindSubjectByCode(t.ledger, "101"), cash);
    EXPECT_EQ(FindSubjectByCode(t.ledger, "10"), nullptr);
    deep->SetCode("101"); // codes may repeat: pre-order decides
    EXPECT_EQ(FindSubjectByCode(t.ledger, "101"), cash);
    // Moves cash behind the branch that holds deep, so pre-order now meets deep first. The index
    // may exceed the number of children.
    cash->SetComponentIndex(5);
    EXPECT_EQ(FindSubjectByCode(t.ledger, "101"), deep);
}

TEST(SubjectDelete, TakesEverySlipTouchingTheSubtree) {
    test::TestBook t;
    auto* parent = t.Subject(t.ledger, "預金");
    auto* leaf = t.Subject(parent, "普通預金");
    auto* cash = t.Subject(t.ledger, "現金");
    auto* sales = t.Subject<TAcntProfit>(t.ledger, "売上");
    t.Post(1, 1, leaf, cash, 100);
    t.Post(1, 2, cash, sales, 40);
    // A slip of leaf and sales with an extra line on cash, so deleting leaf must clear notes from
    // two subjects outside the deleted branch.
    TSlip* three = NewSlip(nullptr, leaf, sales, Yen(10));
    new TAllotNote(cash); // a third line of the same slip
    cash->GetNote(cash->NoteCount() - 1)->SetSlip(three);
    t.folder->InsertSlip(three);
    auto* list = new TSubjectRefList(t.book);
    list->AddReference(leaf, 0, 0);
    list->AddReference(cash, 0, 1);

    // Slips one and three have a note under parent and go whole, while slip two stays. Cash keeps
    // one note, and sales loses the 10.
    parent->Delete();
    EXPECT_EQ(t.folder->SlipCount(), 1);
    EXPECT_EQ(cash->NoteCount(), 1);
    EXPECT_EQ(cash->Balance(), Yen(40));
    EXPECT_EQ(sales->Balance(), Yen(40));
    EXPECT_EQ(FindSubject(t.ledger, sj("普通預金")), nullptr);
    // The reference to the deleted leaf goes too, and cash moves up to position 0.
    EXPECT_EQ(list->EntryCount(), 1);
    EXPECT_EQ(list->SubjectOf(0), cash);
    EXPECT_EQ(t.folder->LastSlipNo(), 3);
}

TEST(SubjectClasses, SidesDescriptionsAndRegistry) {
    struct Case {
        const ClassInfo& cls;
        TDrCr side;
        const char* description;
    } cases[] = {
        {TAcntProperty::StaticClass(), dcDebtor, "資産に属する科目"},
        {TAcntLoss::StaticClass(), dcDebtor, "経費に属する科目"},
        {TAcntDebt::StaticClass(), dcCreditor, "負債に属する科目"},
        {TAcntCapital::StaticClass(), dcCreditor, "資本に属する科目"},
        {TAcntProfit::StaticClass(), dcCreditor, "収入（収益）に属する科目"},
        {TAcntIncome::StaticClass(), dcCreditor, "所得（利益）"},
        {TAcntPrivateCapital::StaticClass(), dcCreditor, "元入金"},
        {TAcntLedger::StaticClass(), dcDebtor, "総勘定元帳（科目として作成することはできない）"},
        {TAllotNote::StaticClass(), dcDebtor, "仕訳データ（科目ではありません）"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SjisToUtf8(TAcntSubject::ClassDescription(c.cls)), c.description) << c.cls.name;
        EXPECT_EQ(TAcntSubject::ClassDrCr(c.cls), c.side) << c.cls.name;
    }
    // ASSERT, because the indexing below would read past the end of a shorter registry.
    ASSERT_GE(SubjectClassRegistry->size(), 9u);
    EXPECT_EQ((*SubjectClassRegistry)[0], &TAcntSubject::StaticClass());
    EXPECT_EQ((*SubjectClassRegistry)[8], &TAcntLedger::StaticClass());
    size_t before = SubjectClassRegistry->size();
    try {
        // A second registration is refused with the class name in the message, and the size check
        // below shows that the failed call added nothing.
        RegisterSubjectClass(&TAcntLoss::StaticClass());
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(Msg(e), "TAcntLossの二重登録");
    }
    EXPECT_EQ(SubjectClassRegistry->size(), before);
}

} // namespace
} // namespace zf
