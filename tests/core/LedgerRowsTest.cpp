/*
 * Checks the rows BuildLedgerView makes for a subject by comparing whole tables of UTF-8 text, so
 * that captions, order, running balances and blank cells are pinned together. Several tests share
 * a small book whose postings SetUp adds afresh; they build a view for the year or for one month
 * and read its rows and status texts. A view reads notes on demand, so a test that changes notes
 * builds a new view to see the result. The later tests compare FiguresOf with each subject's own
 * sums, and pin the caption ranks and the enabled tree commands.
 */
#include "report/LedgerRows.h"

#include "DefaultBookFixture.h"
#include "TestBook.h"
#include "model/Costs.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <vector>

namespace zf {
namespace {

using test::TestBook;
using Cells = std::vector<std::string>;

// Caption and columns 1 to 5 of a row, in UTF-8.
Cells CellsOf(const LedgerRow& row) {
    // Trailing spaces of the caption are kept: they alone tell the three total rows apart.
    Cells c{SjisToUtf8(row.caption)};
    for (const std::string& t : row.text)
        c.push_back(SjisToUtf8(t));
    return c;
}

// Walking the rows makes the entry rows too, so a table has to be taken before the notes under the
// view change.
std::vector<Cells> Table(const LedgerView& view) {
    std::vector<Cells> out;
    for (const LedgerRow& r : view.rows)
        out.push_back(CellsOf(r));
    return out;
}

std::vector<std::string> Status(const LedgerView& view) {
    std::vector<std::string> out;
    for (const std::string& t : view.status)
        out.push_back(SjisToUtf8(t));
    return out;
}

// 現金 (carried 10,000) and 普通預金 under 資産; 借入金 under 負債; 売上 under 収入.
// The entries of 現金 are owned out of date order: a credit of 3/5, a debit of 3/5, a credit
// of 1/20.
struct LedgerFixture : ::testing::Test {
    // Members are initialised in declaration order, so the book has to stay first and each parent
    // above its children.
    TestBook b;
    TAcntSubject* assets = b.Subject<TAcntProperty>(b.ledger, "資産");
    TAcntSubject* cash = b.Subject<TAcntProperty>(assets, "現金", "101");
    TAcntSubject* bank = b.Subject<TAcntProperty>(assets, "普通預金");
    TAcntSubject* debts = b.Subject<TAcntDebt>(b.ledger, "負債");
    TAcntSubject* loan = b.Subject<TAcntDebt>(debts, "借入金");
    TAcntSubject* revenue = b.Subject<TAcntProfit>(b.ledger, "収入");
    TAcntSubject* sales = b.Subject<TAcntProfit>(revenue, "売上");

    void SetUp() override {
        cash->SetCarriedValue(test::Yen(10000));
        // Post takes the debit subject first, then the credit subject. The repayment has to be
        // posted first: it becomes note 0 of 現金, which a test below deletes.
        b.Post(3, 5, loan, cash, 1000, "返済");
        b.Post(3, 5, cash, sales, 5000, "売上A");
        b.Post(1, 20, bank, cash, 2000, "預入");
    }
};

// Entry rows are made when asked for; once the shown subject's notes change (a refill is due),
// a row not made yet comes out empty instead of reading a note that may be gone, and the rows
// made before keep their texts and addresses.
TEST_F(LedgerFixture, EntryRowsMadeWhenAskedForAndNeverFromChangedNotes) {
    LedgerView v = BuildLedgerView(b.book, cash, false, 0);
    // Opening balance, three entries, change and closing balance.
    ASSERT_EQ(v.rows.size(), 6u);
    const LedgerRow* first = &v.rows[1];
    EXPECT_EQ(&v.rows[1], first);
    EXPECT_EQ(SjisToUtf8(first->text[0]), "預入");
    EXPECT_EQ(SjisToUtf8(v.rows.back().text[0]), "期末残高"); // totals before the entries made
    // Note 0 is the repayment, which sorts last among the entries and so belongs to row 3. That
    // row has not been asked for yet, while row 1 has.
    TSlip* repaid = cash->GetNote(0)->Slip();
    ASSERT_EQ(SjisToUtf8(repaid->Summary()), "返済");
    repaid->Delete();
    EXPECT_EQ(v.rows[3].object, nullptr);
    EXPECT_TRUE(v.rows[3].text[0].empty());
    EXPECT_EQ(&v.rows[1], first);
    EXPECT_EQ(SjisToUtf8(v.rows[1].text[0]), "預入");
    // A view built anew sees the two entries left, plus the three total rows.
    EXPECT_EQ(BuildLedgerView(b.book, cash, false, 0).rows.size(), 5u);
}

TEST_F(LedgerFixture, WholeYearOfALeafOrdersEntriesByDateThenOwnSideFirst) {
    LedgerView v = BuildLedgerView(b.book, cash, false, 0);
    // The running balance starts at 10,000 and goes 8,000, 13,000, 12,000. On 3/5 the debit comes
    // before the credit although it was posted later, because 現金 grows on the debit side. The
    // change is 5,000 - 3,000 = +2,000.
    std::vector<Cells> expected = {
        {"集計", "期首残高", "", "", "", "10,000"},
        {"01/20", "預入", "普通預金", "", "2,000", "8,000"},
        {"03/05", "売上A", "売上", "5,000", "", "13,000"},
        {"03/05", "返済", "借入金", "", "1,000", "12,000"},
        {"集計 ", "1998年中の増減", "", "5,000", "3,000", "+2,000"},
        {"集計  ", "期末残高", "", "", "", "12,000"},
    };
    EXPECT_EQ(Table(v), expected);
    EXPECT_EQ(v.rows[0].object, cash);
    EXPECT_EQ(v.rows[0].imageIndex, lpTotal);
    EXPECT_EQ(v.rows[1].imageIndex, lpEntry);
    EXPECT_EQ(v.rows[1].object->EntryDate(), EncodeDate(1998, 1, 20));
    // The change row stands for no subject or note, unlike the opening row, which carries the
    // shown subject.
    EXPECT_EQ(v.rows[4].object, nullptr);
    EXPECT_EQ(v.rows[5].imageIndex, lpTotal);
    EXPECT_EQ(Status(v), (std::vector<std::string>{"1998年度", "科目：現金", "科目コード：101",
                                                   "データ数：3", "通年残高：12,000"}));
    EXPECT_EQ(v.monthLabel, "");
    EXPECT_EQ(v.start, test::Yen(10000));
    EXPECT_EQ(v.running, test::Yen(12000));
}

TEST_F(LedgerFixture, WholeYearOfAParentShowsChildSubjects) {
    LedgerView v = BuildLedgerView(b.book, assets, false, 0);
    // The last column accumulates over the children, while the second text holds each child's own
    // balance: 10,000 + 5,000 - 3,000 = 12,000 after 現金, then + 2,000 = 14,000 after 普通預金. The
    // opening 10,000 is the carried value of 現金, taken up into its parent.
    std::vector<Cells> expected = {
        {"集計", "期首残高", "", "", "", "10,000"},
        {"子科目", "現金", "残高 :12,000", "5,000", "3,000", "12,000"},
        {"子科目", "普通預金", "残高 :2,000", "2,000", "0", "14,000"},
        {"集計 ", "1998年中の増減", "", "7,000", "3,000", "+4,000"},
        {"集計  ", "期末残高", "", "", "", "14,000"},
    };
    EXPECT_EQ(Table(v), expected);
    EXPECT_EQ(v.rows[1].object, cash);
    EXPECT_EQ(v.rows[1].imageIndex, lpSubject);
    // For a parent the count is that of its child subjects, not of the entries below them.
    EXPECT_EQ(Status(v)[3], "データ数：2");
}

TEST_F(LedgerFixture, MonthlyRowsFilterEntriesAndStartFromThePreviousMonthEnd) {
    LedgerView march = BuildLedgerView(b.book, cash, true, 3);
    // March starts from 10,000 - 2,000 = 8,000, the balance after the January entry, and changes
    // by 5,000 - 1,000 = +4,000.
    std::vector<Cells> expectedMarch = {
        {"集計", "2月の月末残高", "", "", "", "8,000"},
        {"03/05", "売上A", "売上", "5,000", "", "13,000"},
        {"03/05", "返済", "借入金", "", "1,000", "12,000"},
        {"集計 ", "3月中の増減", "", "5,000", "1,000", "+4,000"},
        {"集計  ", "3月の月末残高", "", "", "", "12,000"},
    };
    EXPECT_EQ(Table(march), expectedMarch);
    // A month-end balance carried into the month belongs to no object; January's opening row below
    // does carry the subject.
    EXPECT_EQ(march.rows[0].object, nullptr);
    EXPECT_EQ(SjisToUtf8(march.monthLabel), "1998/3月分");
    // The count includes the January entry the filter hides; the balance is the whole year's.
    EXPECT_EQ(Status(march)[3], "データ数：3");
    EXPECT_EQ(Status(march)[4], "通年残高：12,000");

    // January has no month before it, so its first row is the year's opening balance, with the
    // same caption as in the year view.
    LedgerView january = BuildLedgerView(b.book, cash, true, 1);
    std::vector<Cells> expectedJanuary = {
        {"集計", "期首残高", "", "", "", "10,000"},
        {"01/20", "預入", "普通預金", "", "2,000", "8,000"},
        {"集計 ", "1月中の増減", "", "0", "2,000", "-2,000"},
        {"集計  ", "1月の月末残高", "", "", "", "8,000"},
    };
    EXPECT_EQ(Table(january), expectedJanuary);
    EXPECT_EQ(january.rows[0].object, cash);

    LedgerView may = BuildLedgerView(b.book, assets, true, 5);
    // A month without postings still lists the children, with zero totals, and the running balance
    // stays at 14,000. The monthly view writes a space after the colon of 残高 and the year view
    // does not; the comparison is exact, so the two forms must not be unified here.
    std::vector<Cells> expectedMay = {
        {"集計", "4月の月末残高", "", "", "", "14,000"},
        {"子科目", "現金", "残高 : 12,000", "0", "0", "14,000"},
        {"子科目", "普通預金", "残高 : 2,000", "0", "0", "14,000"},
        {"集計 ", "5月中の増減", "", "0", "0", "0"},
        {"集計  ", "5月の月末残高", "", "", "", "14,000"},
    };
    EXPECT_EQ(Table(may), expectedMay);
}

TEST_F(LedgerFixture, DebitEntryLowersACreditSideSubject) {
    LedgerView v = BuildLedgerView(b.book, loan, false, 0);
    // The debit column shows a positive 1,000, but 借入金 grows on the credit side, so balance and
    // change go down to -1,000.
    std::vector<Cells> expected = {
        {"集計", "期首残高", "", "", "", "0"},
        {"03/05", "返済", "現金", "1,000", "", "-1,000"},
        {"集計 ", "1998年中の増減", "", "1,000", "0", "-1,000"},
        {"集計  ", "期末残高", "", "", "", "-1,000"},
    };
    EXPECT_EQ(Table(v), expected);
}

TEST_F(LedgerFixture, LedgerRootStatusAndChildlessSubject) {
    // The root has its own title and says なし for its code, whereas an ordinary subject without a
    // code leaves the text after the colon blank, as checked below.
    LedgerView root = BuildLedgerView(b.book, b.ledger, false, 0);
    EXPECT_EQ(Status(root)[1], "総勘定元帳");
    EXPECT_EQ(Status(root)[2], "科目コード：なし");
    EXPECT_EQ(Status(root)[3], "データ数：3");

    // With neither children nor notes, just the three total rows remain, and the carried value is
    // both opening and closing balance.
    TAcntSubject* empty = b.Subject<TAcntProperty>(assets, "空");
    empty->SetCarriedValue(test::Yen(1234567));
    std::vector<Cells> expected = {
        {"集計", "期首残高", "", "", "", "1,234,567"},
        {"集計 ", "1998年中の増減", "", "0", "0", "0"},
        {"集計  ", "期末残高", "", "", "", "1,234,567"},
    };
    EXPECT_EQ(Table(BuildLedgerView(b.book, empty, false, 0)), expected);
    EXPECT_EQ(Status(BuildLedgerView(b.book, empty, false, 0))[2], "科目コード：");
    // No subject gives a view without rows rather than an error.
    EXPECT_TRUE(BuildLedgerView(b.book, nullptr, false, 0).rows.empty());
}

TEST_F(LedgerFixture, OppositeSubjectsSkipTheShownSubjectAndTheSameSide) {
    // 現金 debit 3,000 / 売上 credit 2,000, 普通預金 credit 1,000, and a second 現金 debit.
    TSlip* slip = b.Post(6, 1, cash, sales, 2000, "複合");
    // Adds a further note to the same slip, which makes it a compound one: 2,000 + 1,000 on each
    // side.
    auto addNote = [&](TAcntSubject* s, TDrCr side, int64_t yen) {
        auto* n = new TAllotNote(s);
        n->SetSlip(slip);
        n->SetDrCr(side);
        n->SetV(test::Yen(yen));
    };
    addNote(bank, dcCreditor, 1000);
    addNote(cash, dcDebtor, 1000);
    // Both sides on 現金, and a slip with one note: nothing opposite.
    b.Post(6, 2, cash, cash, 700, "自己");
    b.Post(6, 3, nullptr, cash, 300, "片側");

    // Eight rows: opening, the two debits of 6/1, both sides of 6/2, the single note of 6/3,
    // change and closing.
    LedgerView v = BuildLedgerView(b.book, cash, true, 6);
    std::vector<std::string> opposite;
    for (const LedgerRow& r : v.rows)
        opposite.push_back(SjisToUtf8(r.text[1]));
    EXPECT_EQ(opposite, (std::vector<std::string>{"", "売上 /普通預金", "売上 /普通預金", "", "",
                                                  "", "", ""}));
    LedgerView bankJune = BuildLedgerView(b.book, bank, true, 6);
    // Two notes of the same opposite subject are named twice; names are not merged.
    EXPECT_EQ(SjisToUtf8(bankJune.rows[1].text[1]), "現金 /現金");
}

TEST_F(LedgerFixture, EntriesOfSlipsOutsideTheFolderGetNoRow) {
    // The slip gets no folder, yet its note hangs on 現金. The note therefore counts in the status
    // text, 4 instead of 3, but adds no row to the six.
    TSlip* loose = NewSlip(nullptr, cash, nullptr, test::Yen(999));
    LedgerView v = BuildLedgerView(b.book, cash, false, 0);
    EXPECT_EQ(v.rows.size(), 6u);
    EXPECT_EQ(Status(v)[3], "データ数：4");
    loose->Delete();
}

TEST(LedgerRows, ZeroEntriesAndTheSignOfTheChangeTotal) {
    struct Case {
        int64_t debit, credit;
        const char* yearChange;
        size_t juneRows;
    } cases[] = {
        {12000, 0, "+12,000", 4},
        {0, 12000, "-12,000", 4},
        {5000, 5000, "0", 5},
        {0, 0, "0", 3}, // a zero entry: a row for the year, none for its month
    };
    for (const Case& c : cases) {
        TestBook b;
        auto* s = b.Subject(b.ledger, "科目");
        auto* other = b.Subject(b.ledger, "相手");
        // The all-zero case still posts one entry, with an amount of 0; a credit-only case skips
        // this posting.
        if (c.debit || (!c.debit && !c.credit))
            b.Post(6, 10, s, other, c.debit);
        if (c.credit)
            b.Post(6, 11, other, s, c.credit);
        LedgerView year = BuildLedgerView(b.book, s, false, 0);
        // The change row is the last but one, and text[4] is its balance column.
        EXPECT_EQ(SjisToUtf8(year.rows[year.rows.size() - 2].text[4]), c.yearChange);
        LedgerView june = BuildLedgerView(b.book, s, true, 6);
        EXPECT_EQ(june.rows.size(), c.juneRows) << c.debit << "/" << c.credit;
        if (!c.debit && !c.credit) {
            EXPECT_EQ(year.rows.size(), 4u);
        }
    }
}

// The one walk answers what the four sums of each subject answer, income subject included.
class SubjectFiguresTest : public test::DefaultBookFixture {};

TEST_F(SubjectFiguresTest, OneWalkAnswersAsTheFourSums) {
    // An income subject inside the ledger: its balance is revenue minus expense, not its notes.
    TAcntSubject* capital = nullptr;
    // Takes the first capital subject among the ledger's direct children as the parent for the new
    // income subject.
    for (TAcntSubject* c : ledger->Children())
        if (!capital && As<TAcntCapital>(c))
            capital = c;
    ASSERT_NE(capital, nullptr);
    (new TAcntIncome(capital))->SetSubjectName(sj("今期の所得"));
    std::vector<TAcntSubject*> all, leaves;
    // An explicit stack visits the whole tree, parents included. Notes are also children of a
    // subject, so they are skipped, and a subject with nothing but notes counts as a leaf.
    std::vector<TAcntSubject*> stack{ledger};
    while (!stack.empty()) {
        TAcntSubject* s = stack.back();
        stack.pop_back();
        all.push_back(s);
        bool leaf = true;
        for (TAcntSubject* c : s->Children())
            if (!As<TAllotNote>(c)) {
                stack.push_back(c);
                leaf = false;
            }
        if (leaf)
            leaves.push_back(s);
    }
    // Guards against a nearly empty book, on which the comparison would prove little.
    ASSERT_GT(leaves.size(), 10u);
    for (size_t i = 0; i < leaves.size(); ++i) {
        // Every third leaf gets a carried value, such as 307 yen for i = 3. Each leaf is debited
        // once, with a different amount and a spread of months, so that mixed-up figures show: i =
        // 1 posts 1,037 yen in February against leaf 10 when there are more than ten leaves.
        if (i % 3 == 0)
            leaves[i]->SetCarriedValue(Currency::FromYen(int64_t(100 * i + 7)));
        Post(int(i % 12) + 1, 10, leaves[i], leaves[(i * 7 + 3) % leaves.size()],
             int64_t(1000 + 37 * i));
    }
    for (const TAcntSubject* s : all) {
        SCOPED_TRACE(SjisToUtf8(s->SubjectName()));
        std::vector<SubjectFigures> children;
        const SubjectFigures f = FiguresOf(s, &children);
        EXPECT_EQ(f.balance, s->Balance());
        EXPECT_EQ(f.opening, s->OpeningBalance());
        EXPECT_EQ(f.debit, s->DebitTotal());
        EXPECT_EQ(f.credit, s->CreditTotal());
        // The child figures run parallel to Children(), notes included; the size must match before
        // indexing.
        ASSERT_EQ(children.size(), s->Children().size());
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i].balance, s->Children()[i]->Balance());
    }
}

// Ranks follow the order of rows in a view: opening 0, child 8, entry 10, change 20, closing 30.
// One to three trailing spaces give 20, 30 and 40; a fourth is no longer known as a total and
// falls back to 10, the rank of a dated entry.
TEST(LedgerRows, RankOfCaptions) {
    struct Case {
        const char* caption;
        int rank;
    } cases[] = {{"集計", 0},    {"子科目", 8},   {"05/03", 10},   {"集計 ", 20},
                 {"集計  ", 30}, {"集計   ", 40}, {"集計    ", 10}};
    for (const Case& c : cases)
        EXPECT_EQ(LedgerRowRank(sj(c.caption)), c.rank) << c.caption;
}

TEST(LedgerRows, TreeCommandStates) {
    TestBook b;
    auto* assets = b.Subject<TAcntProperty>(b.ledger, "資産");
    b.Subject<TAcntDebt>(b.ledger, "負債");
    auto* capital = b.Subject<TAcntCapital>(b.ledger, "資本");
    auto* expenses = b.Subject<TAcntLoss>(b.ledger, "経費");
    auto* revenue = b.Subject<TAcntProfit>(b.ledger, "収入");
    // Subjects directly under the ledger allow just a new child. Below them, an expense or revenue
    // subject lacks the carried value, and of these cases the inventory subject alone allows the
    // inventory command.
    struct Case {
        const TAcntSubject* subject;
        const char*
            states; // SendToL SendToR MakeChild Delete1 GoTo1 Rename1 MakeCarry SetSbjCode MkInvnt
    } cases[] = {
        {nullptr, "000000000"},
        {b.ledger, "000000000"},
        {assets, "001000000"},
        {revenue, "001000000"},
        {b.Subject<TAcntPrivateCapital>(capital, "元入金"), "000000110"},
        {b.Subject<TInventoryProperty>(assets, "商品"), "111111111"},
        {b.Subject<TAcntLoss>(expenses, "旅費"), "111111010"},
        {b.Subject<TAcntProfit>(revenue, "売上"), "111111010"},
        {b.Subject<TAcntProperty>(assets, "現金"), "111111110"},
    };
    for (const Case& c : cases) {
        TreeCommandStates s = TreeCommandsFor(b.book, c.subject);
        std::string got;
        // The order of this list has to match the digits of the expected strings.
        for (bool on : {s.sendToL, s.sendToR, s.makeChild, s.delete1, s.goTo1, s.rename1,
                        s.makeCarry, s.setSbjCode, s.mkInvnt})
            got += on ? '1' : '0';
        EXPECT_EQ(got, c.states) << (c.subject ? SjisToUtf8(c.subject->SubjectName()) : "none");
    }
}

} // namespace
} // namespace zf
