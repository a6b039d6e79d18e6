/*
 * Checks the profit and loss statement, the balance sheet and the depreciation schedule against
 * figures worked by hand, and the rules for placing subjects on the rows these reports read. Tests
 * fill a book with carried balances and slips, compute a report and compare its amounts and texts.
 * The reports read the subjects as well as the row lists, so a figure changes both by posting and
 * by placing or clearing a reference. Some tests work on a new default book, others on a
 * test::TestBook that holds only what they put in.
 */
#include "report/Statements.h"
#include "edit/DeductionChoice.h"
#include "edit/ListPlacement.h"

#include "model/DefaultBook.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"

#include "TestBook.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

using test::Yen;

// Captions and messages come out in Shift_JIS; the expected texts in this source are UTF-8.
std::string U(const std::string& sjis) {
    return SjisToUtf8(sjis);
}

// A default book with postings dated in its year.
class DefaultBookFixture : public ::testing::Test {
protected:
    void SetUp() override {
        book = NewDefaultBook(1998);
        ledger = Ledger(book);
    }
    // A missing name fails the test without stopping it, and the null pointer goes on to the
    // caller.
    TAcntSubject* S(const char* utf8Name) {
        TAcntSubject* s = FindSubject(ledger, sj(utf8Name));
        EXPECT_NE(s, nullptr) << utf8Name;
        return s;
    }
    void Post(const char* debit, const char* credit, int64_t yen) {
        TSlip* slip = NewSlip(nullptr, S(debit), S(credit), Yen(yen));
        // The fixed date keeps the postings inside the 1998 book whatever day the tests run; it is
        // set before the slip enters the folder.
        slip->SetDate(EncodeDate(1998, 6, 1));
        SlipFolder(book)->InsertSlip(slip);
    }
    // Null when the book has no such list yet, since this only looks it up.
    TSubjectRefList* List(StatementList l) { return FindStatementList(book, l); }

    TAccountBook* book = nullptr;
    TAcntLedger* ledger = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Profit and loss

using ProfitAndLossTest = DefaultBookFixture;

// The lines build on each other: 4 is 2 + 3, 6 is 4 - 5 (900,000 - 150,000), 7 is 1 - 6, 33 is 7 -
// 32, 43 is 33 + 37 - 42 (1,093,000 + 30,000 - 200,000), and 45 is 43 - 44.
TEST_F(ProfitAndLossTest, FourteenLinesOfAHandWorkedYear) {
    S("商品（製品）")->SetCarriedValue(Yen(100000));
    Post("現金", "商品の売上", 2000000);
    Post("貸倒引当金", "貸倒引当金繰戻", 30000); // revenue, but taken out of line 1
    Post("売上原価", "現金", 800000);
    Post("商品（製品）", "売上原価", 50000); // closing stock 150,000
    Post("租税公課", "現金", 100000);        // Grid1 row 0
    Post("雑費", "現金", 50000);             // Grid2 row 14
    Post("専従者給与", "現金", 200000);      // Grid4 row 0
    // An expense placed beyond the grid's rows is not shown but still counts in line 32.
    TAcntSubject* extra = new TAcntLoss(FindSubject(ledger, sj("経費")));
    extra->SetSubjectName(sj("諸会費"));
    List(StatementList::Expense1)->AddReference(extra, 0, 40);
    Post("諸会費", "現金", 7000);

    PLStatement pl;
    // An empty result means that nothing was missing and the amounts have been computed.
    EXPECT_TRUE(pl.ComputeStatement(book).empty());
    const std::pair<int, int64_t> expected[] = {
        {1, 2000000}, {2, 100000},  {3, 800000},  {4, 900000},   {5, 150000},
        {6, 750000},  {7, 1250000}, {32, 157000}, {33, 1093000}, {37, 30000},
        {42, 200000}, {43, 923000}, {44, 350000}, {45, 573000},
    };
    for (auto [line, yen] : expected)
        EXPECT_EQ(pl.Amount(line), Yen(yen)) << "line " << line;
    EXPECT_EQ(pl.Amount(8), Currency()); // a grid line, not a computed one

    std::vector<PLLine> lines = pl.Lines();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].line, 1);
    EXPECT_EQ(U(lines[0].caption), "売上(収入)金額");
    EXPECT_EQ(lines[13].line, 45);
    EXPECT_EQ(U(lines[13].caption), "所得金額");
    EXPECT_EQ(lines[12].amount, Yen(350000));

    // Grid rows read the lists at column 0.
    auto rows = ListRows(List(StatementList::Expense1), PLGrids()[1].rows);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(U(rows[14].caption), "雑費");
    EXPECT_EQ(rows[14].amount, Yen(50000));
    // An empty row is still returned, without subject or caption, so that the index stays the row
    // number.
    EXPECT_EQ(rows[10].subject, nullptr);
    EXPECT_TRUE(rows[10].caption.empty());
}

TEST_F(ProfitAndLossTest, MissingSubjectsStopTheRunAndKeepThePreviousAmounts) {
    Post("現金", "商品の売上", 400000);
    PLStatement pl;
    ASSERT_TRUE(pl.ComputeStatement(book).empty());
    EXPECT_EQ(pl.Amount(43), Yen(400000));

    // Two of the subjects the computation looks up by name are removed. The sale posted after that
    // must not reach the amounts.
    S("売上原価")->Delete();
    S("引当金準備金繰入")->Delete();
    Post("現金", "商品の売上", 100000);
    for (int run = 0; run < 2; ++run) { // the messages come back on every run
        std::vector<std::string> messages = pl.ComputeStatement(book);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(U(messages[0]), "売上原価 科目が見つかりません");
        EXPECT_EQ(U(messages[1]), "引当金準備金繰入 科目が見つかりません");
        // Still 400,000 rather than 500,000: a run that misses a subject changes none of the
        // amounts, not even the sales it could have added up.
        EXPECT_EQ(pl.Amount(1), Yen(400000));
        EXPECT_EQ(pl.Amount(43), Yen(400000));
    }

    PLStatement fresh;
    // With no earlier run to fall back on, the amounts stay at zero.
    EXPECT_EQ(fresh.ComputeStatement(book).size(), 2u);
    for (int line : kPLLines)
        EXPECT_EQ(fresh.Amount(line), Currency()) << line;
}

// Line 44 on a minimal book of each year: line 43 is the sales, or minus one listed expense; the
// deduction is the year's amount of the stored choice (none, or one the year does not offer: the
// paper filer's), at most line 43 and never below 0.
TEST(ProfitAndLossDeductionTest, TheYearsAmountUpToLine43AndNothingInALossYear) {
    using C = DeductionChoice;
    struct Case {
        int year;
        int32_t stored;
        int64_t line43, line44, line45;
        // Whether the stored value counts as a choice. It can be false although the amount is the
        // same: Simple in 2027 gets the 100,000 that no choice gets too.
        bool chosen;
        // False in one row only: there Electronic in 2027 falls back from 750,000 to 100,000 and
        // counts as not chosen.
        bool recorded = true; // the slip entered with a record of corrections
    } cases[] = {
        {1998, 0, 1000000, 350000, 650000, false},
        {1998, 0, 200000, 200000, 0, false},
        {1998, 0, -50000, 0, -50000, false},
        {1998, 0, 350000, 350000, 0, false},
        {1998, 0, 350001, 350000, 1, false},
        {1998, 0, 0, 0, 0, false},
        {2004, int32_t(C::Electronic), 1000000, 350000, 650000, false},
        {2005, 0, 1000000, 650000, 350000, false},
        {2005, int32_t(C::Simple), 1000000, 100000, 900000, true},
        {2019, int32_t(C::Paper), 700000, 650000, 50000, true},
        {2020, 0, 1000000, 550000, 450000, false},
        {2020, int32_t(C::Electronic), 1000000, 650000, 350000, true},
        {2020, int32_t(C::ETax), 1000000, 550000, 450000, false}, // not offered before 2027
        {2026, int32_t(C::Simple), 1000000, 100000, 900000, true},
        {2026, int32_t(C::Electronic), 600000, 600000, 0, true},
        {2026, 9, 1000000, 550000, 450000, false}, // a value the program does not know
        {2027, 0, 1000000, 100000, 900000, false},
        {2027, int32_t(C::ETax), 1000000, 650000, 350000, true},
        {2027, int32_t(C::Electronic), 1000000, 750000, 250000, true},
        {2027, int32_t(C::Electronic), -1, 0, -1, true},
        // 優良な電子帳簿 not held: a slip entered before the record began.
        {2027, int32_t(C::Electronic), 1000000, 100000, 900000, false, false},
        {2027, int32_t(C::Simple), 1000000, 100000, 900000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + " choice " + std::to_string(c.stored) + " line 43 " +
                     std::to_string(c.line43));
        // A fresh book for each case, since the year, the slip and the stored choice all differ.
        test::TestBook b(c.year);
        auto* assets = b.Subject(b.ledger, "資産");
        auto* cash = b.Subject(assets, "現金");
        b.Subject(assets, "商品（製品）");
        auto* expenses = b.Subject<TAcntLoss>(b.ledger, "経費");
        // This subject and 引当金準備金繰入 get no posting. They exist because the computation stops with
        // a message when either is missing.
        b.Subject<TAcntLoss>(expenses, "売上原価");
        b.Subject<TAcntLoss>(expenses, "引当金準備金繰入");
        auto* misc = b.Subject<TAcntLoss>(expenses, "雑費");
        auto* revenue = b.Subject<TAcntProfit>(b.ledger, "収入");
        auto* sales = b.Subject<TAcntProfit>(revenue, "売上");
        b.Subject<TAcntProfit>(revenue, "引当金準備金繰戻");
        EnsureRefList(b.book, StatementList::Expense1)->AddReference(misc, 0, 14);
        // A slip holds a positive amount, so a loss is posted as an expense: -50,000 becomes
        // 50,000 of 雑費 paid in cash.
        TSlip* slip = c.line43 >= 0 ? b.Post(3, 1, cash, sales, c.line43)
                                    : b.Post(3, 1, misc, cash, -c.line43);
        slip->SetEntered(c.recorded ? 1 : 0);
        // Stored directly and not through ChooseDeduction, which would refuse the values the year
        // does not offer.
        b.book->SetBlueDeduction(c.stored);

        PLStatement pl;
        ASSERT_TRUE(pl.ComputeStatement(b.book).empty());
        EXPECT_EQ(pl.Amount(43), Yen(c.line43));
        EXPECT_EQ(pl.Amount(44), Yen(c.line44));
        EXPECT_EQ(pl.Amount(45), Yen(c.line45));
        EXPECT_EQ(pl.Deduction().chosen, c.chosen);
        // Up to 2004 there is one amount and nothing to choose, so a missing choice is pending
        // only from 2005 on.
        EXPECT_EQ(pl.Deduction().ChoicePending(), c.year >= 2005 && !c.chosen);
    }
}

// The choice is written only once made, and only one the year offers.
TEST(ProfitAndLossDeductionTest, AChoiceIsStoredOnlyWhenMadeAndOffered) {
    TAccountBook* book = NewDefaultBook(2026);
    // The bytes of a book without a choice. The refused calls must leave them as they are.
    const std::string unset = WriteComponentStream(*book);
    EXPECT_EQ(unset.find("BlueDeduction"), std::string::npos);
    // In 2026 ETax is not among the options, and None cannot be chosen either: a choice once asked
    // for has to name an amount.
    EXPECT_THROW(ChooseDeduction(book, DeductionChoice::ETax), ERangeError);
    EXPECT_THROW(ChooseDeduction(book, DeductionChoice::None), ERangeError);
    EXPECT_EQ(WriteComponentStream(*book), unset);
    ChooseDeduction(book, DeductionChoice::Electronic);
    const std::string chosen = WriteComponentStream(*book);
    EXPECT_NE(chosen.find("BlueDeduction"), std::string::npos);
    // The bytes are read into a new book, which then has to write the same ones again.
    TAccountBook* again = ReplaceCurrentBook();
    ReadComponentStream(chosen, *again);
    EXPECT_EQ(again->BlueDeduction(), int32_t(DeductionChoice::Electronic));
    EXPECT_EQ(WriteComponentStream(*again), chosen);
}

// What each year offers, and the note of the amount used.
TEST(ProfitAndLossDeductionTest, OptionsAndNotesOfEachYear) {
    struct Case {
        int year;
        // In yen and in the order the options are returned, the highest amount first.
        std::vector<int64_t> offered;
        // The raw stored number: 0 is no choice, 1 is Electronic and 2 is ETax, as the notes of
        // 2026 and 9999 show.
        int32_t stored;
        // Empty for the years with a single amount. Without a choice the note also names the
        // higher amounts that could be had, if there are any.
        const char* note;
    } cases[] = {
        {1998, {350000}, 0, ""},
        {2004, {350000}, 0, ""},
        {2005,
         {650000, 100000},
         0,
         "青色申告特別控除額 650,000円（正規の簿記（複式簿記））：控除額が選ばれていません"},
        {2020,
         {650000, 550000, 100000},
         0,
         "青色申告特別控除額 550,000円（紙の決算書（複式簿記））：控除額が選ばれていません．"
         "e-Taxなら650,000円まで控除できます"},
        {2026,
         {650000, 550000, 100000},
         1,
         "青色申告特別控除額 650,000円（e-Taxによる申告または優良な電子帳簿）"},
        {2027,
         {750000, 650000, 100000},
         0,
         "青色申告特別控除額 "
         "100,000円（紙の決算書，期限後の申告または簡易な記帳）：控除額が選ばれて"
         "いません．e-Taxなら650,000円，優良な電子帳簿も備えれば750,000円まで控除できます"},
        {9999, {750000, 650000, 100000}, 2, "青色申告特別控除額 650,000円（e-Taxによる申告）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        std::vector<int64_t> offered;
        // Currency counts in ten-thousandths of a yen, hence the division: 3,500,000,000 units are
        // 350,000 yen.
        for (const DeductionOption& o : DeductionOptions(c.year))
            offered.push_back(o.amount.units / 10000);
        EXPECT_EQ(offered, c.offered);
        test::TestBook b(c.year);
        b.book->SetBlueDeduction(c.stored);
        EXPECT_EQ(U(DeductionNote(DeductionOf(b.book))), c.note);
    }
}

// ---------------------------------------------------------------------------------------------
// Row lists

TEST(StatementListsTest, MissingListsAreCreatedOnceAndCountZeroUntilThen) {
    test::TestBook b;
    // A plain lookup makes nothing, and the totals below treat the missing lists as zero.
    EXPECT_EQ(FindStatementList(b.book, StatementList::Provision), nullptr);
    EXPECT_EQ(ComputeBSTotals(b.book).leftClosing, Currency());
    // Without a list the rows asked for still come back, so a form can be drawn from them.
    EXPECT_EQ(ListRows(nullptr, 4).size(), 4u);

    EnsureStatementLists(b.book);
    for (int i = 0; i < kStatementListCount; ++i) {
        TSubjectRefList* l = FindStatementList(b.book, StatementList(i));
        ASSERT_NE(l, nullptr) << i;
        EXPECT_EQ(l->Owner(), b.book);
        EXPECT_EQ(l->EntryCount(), 0);
    }
    TSubjectRefList* provision = FindStatementList(b.book, StatementList::Provision);
    // The second call must find the lists of the first: the same pointer comes back, so references
    // to them stay valid.
    EnsureStatementLists(b.book);
    EXPECT_EQ(EnsureRefList(b.book, StatementList::Provision), provision);
    EXPECT_EQ(U(provision->CollectionName()), "引当金繰入額リスト");
}

using DropTest = DefaultBookFixture;

// The expense lists take expenses and the reversal list takes revenue. The two balance sheet lists
// divide the rest by side, so 事業主借 belongs only on the right, and the schedule takes depreciable
// assets alone.
TEST_F(DropTest, ListsAcceptSubjectsByClassAndSide) {
    struct Case {
        StatementList list;
        const char* subject;
        bool accepted;
    } cases[] = {
        {StatementList::Expense0, "雑費", true},
        {StatementList::Expense0, "商品の売上", false},
        {StatementList::Reversal, "商品の売上", true},
        {StatementList::Provision, "現金", false},
        {StatementList::Assets, "現金", true},
        {StatementList::Assets, "事業主借", false},
        {StatementList::DebtsCapital, "事業主借", true},
        {StatementList::DebtsCapital, "元入金", true},
        {StatementList::Assets, "雑費", false},
        {StatementList::DebtsCapital, "雑費", false},
        {StatementList::DeprecAssets, "建物", true},
        {StatementList::DeprecAssets, "現金", false},
        {StatementList::RawMaterial, "現金", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListAccepts(c.list, S(c.subject)), c.accepted) << int(c.list) << " " << c.subject;
    EXPECT_FALSE(ListAccepts(StatementList::Assets, nullptr));
}

TEST_F(DropTest, PlacingRefusesARepeatAndReplacesAnOccupiedRow) {
    TSubjectRefList* l = List(StatementList::Expense1);
    const int entries = l->EntryCount();
    try {
        // A subject stands on a list once. Moving it by placing it again is refused, even though
        // the target is another row.
        PlaceOnRow(l, S("雑費"), 3); // already on row 14
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(U(e.Message()), "雑費は既に表示されています");
    }
    EXPECT_EQ(l->EntryCount(), entries);
    EXPECT_EQ(l->SubjectAt(0, 14), S("雑費"));

    auto* dues = new TAcntLoss(S("経費"));
    dues->SetSubjectName(sj("諸会費"));
    // The old reference is taken out rather than covered: 消耗品費 is no longer listed and the number
    // of entries stays the same.
    PlaceOnRow(l, dues, 0); // row 0 held 消耗品費
    EXPECT_EQ(l->SubjectAt(0, 0), dues);
    EXPECT_EQ(IndexOfSubject(l, S("消耗品費")), -1);
    EXPECT_EQ(l->EntryCount(), entries);

    ClearRow(l, 14);
    ClearRow(l, 12); // empty: nothing
    EXPECT_EQ(l->SubjectAt(0, 14), nullptr);
    // Only the clearing of row 14 counts; row 12 had nothing to remove.
    EXPECT_EQ(l->EntryCount(), entries - 1);
}

// The lists the profit and loss sums count each amount once: a subject, one above it or one
// below it already placed refuses the drop and names where it stands; the reference the drop
// replaces does not count.
TEST_F(DropTest, AnAmountIsPlacedOnceOnTheProfitAndLossLists) {
    // A subject below 雑費, which is already on a list. Its amount is contained in that of 雑費, so
    // listing both would count it twice.
    auto* meetings = new TAcntLoss(S("雑費"));
    meetings->SetSubjectName(sj("会議費"));
    struct Case {
        const char* subject;
        StatementList list;
        int row;
        const char* refusal; // empty: placed
    } cases[] = {
        {"旅費交通費", StatementList::Expense1, 10,
         "旅費交通費は経費項目リスト0に既にあります．同じ金額を二度数えることになるため置けません"},
        {"旅費交通費", StatementList::Provision, 3,
         "旅費交通費は経費項目リスト0に既にあります．同じ金額を二度数えることになるため置けません"},
        {"引当金準備金繰入", StatementList::Expense1, 10,
         "引当金準備金繰入の子科目専従者給与は引当金繰入額リストに既にあります．同じ金額を二度数え"
         "る"
         "ことになるため置けません"},
        {"会議費", StatementList::Expense0, 0,
         "会議費の親科目雑費は経費項目リスト1に既にあります．同じ金額を二度数えることになるため置け"
         "ま"
         "せん"},
        {"会議費", StatementList::Expense1, 14, ""}, // in place of 雑費
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subject) + " on " + U(StatementListName(c.list)));
        // The whole book as bytes: a refused placement must leave no trace, neither a new entry
        // nor a row already cleared.
        const std::string before = WriteComponentStream(*book);
        std::string refusal;
        try {
            PlaceOnRow(List(c.list), S(c.subject), c.row);
        } catch (const Exception& e) {
            refusal = U(e.Message());
        }
        EXPECT_EQ(refusal, c.refusal);
        if (*c.refusal) {
            EXPECT_EQ(WriteComponentStream(*book), before);
        } else {
            EXPECT_EQ(List(c.list)->SubjectAt(0, c.row), S(c.subject));
        }
    }
    // The balance sheet's lists are not the profit and loss's: 現金 stands there as before.
    EXPECT_EQ(DoubleCountOf(book, S("現金"), StatementList::Assets, 1), "");
}

// A book that already counts an amount twice computes its figures and warns, naming both places.
TEST_F(DropTest, ABookThatCountsTwiceIsWarnedOf) {
    Post("旅費交通費", "現金", 1000);
    PLStatement pl;
    EXPECT_TRUE(pl.ComputeStatement(book).empty());
    // The default lists count nothing twice, so the warnings further down come from the two
    // references added here.
    EXPECT_TRUE(pl.Warnings().empty());
    // AddReference places without the check of PlaceOnRow, which would refuse both of these.
    List(StatementList::Expense1)->AddReference(S("旅費交通費"), 0, 10);
    List(StatementList::Provision)->AddReference(S("引当金準備金繰入"), 0, 3);
    EXPECT_TRUE(pl.ComputeStatement(book).empty());
    EXPECT_EQ(pl.Amount(32), Yen(2000)); // as the lists say, twice
    std::vector<std::string> warnings;
    for (const std::string& w : pl.Warnings())
        warnings.push_back(U(w));
    // One warning for each pair. 引当金準備金繰入 gives two, because two subjects below it are on the same
    // list.
    EXPECT_EQ(
        warnings,
        (std::vector<std::string>{
            "旅費交通費（経費項目リスト0）と旅費交通費（経費項目リスト1）の金額が損益計算書で二"
            "度数えられています",
            "専従者給与（引当金繰入額リスト）と引当金準備金繰入（引当金繰入額リスト）の金額が損"
            "益計算書で二度数えられています",
            "貸倒引当金繰入（引当金繰入額リスト）と引当金準備金繰入（引当金繰入額リスト）の金額"
            "が損益計算書で二度数えられています",
        }));
}

TEST_F(DropTest, ScheduleTakesDepreciableAssetsOnly) {
    TSubjectRefList* l = List(StatementList::DeprecAssets);
    PlaceAssetOnRow(l, S("建物"), 2);
    EXPECT_EQ(l->SubjectAt(0, 2), S("建物"));
    // Returns the message of a refusal, or an empty text when the asset was placed.
    auto message = [&](const char* name, int row) {
        try {
            PlaceAssetOnRow(l, S(name), row);
        } catch (const Exception& e) {
            return U(e.Message());
        }
        return std::string();
    };
    EXPECT_EQ(message("建物", 5), "建物は既に表示されています");
    // Row 2 is occupied by 建物. The refusal has to come before the row is cleared, as the last
    // check here shows.
    EXPECT_EQ(message("現金", 2), "現金は減価償却資産ではありません");
    EXPECT_EQ(l->EntryCount(), 1);
    EXPECT_EQ(l->SubjectAt(0, 2), S("建物"));
}

TEST_F(DropTest, RegistrationTakesTheFirstEmptyRowOfAnyPageOnce) {
    TSubjectRefList* l = List(StatementList::DeprecAssets);
    PlaceAssetOnRow(l, S("建物"), 0);
    // The result is the row. 建物 is on row 0, so 車両運搬具 gets row 1, and registering it again returns
    // the same row without a second entry.
    EXPECT_EQ(RegisterDeprecAsset(book, S("車両運搬具")), 1);
    EXPECT_EQ(RegisterDeprecAsset(book, S("車両運搬具")), 1); // already there
    EXPECT_EQ(RegisterDeprecAsset(book, S("建物")), 0);
    EXPECT_THROW(RegisterDeprecAsset(book, S("現金")), Exception);
    const std::vector<TDeprecProperty*> unplaced = UnplacedDeprecAssets(book);
    EXPECT_EQ(std::count(unplaced.begin(), unplaced.end(), S("建物")), 0);
    EXPECT_EQ(std::count(unplaced.begin(), unplaced.end(), S("工具器具備品")), 1);
    // The first page full: the first free row of a later page, the page after the last when
    // every page is full; rows between pages belong to none.
    auto asset = [&](int n) {
        // New assets below 建物, each with its own name, to fill up pages.
        auto* a = new TDeprecProperty(S("建物"));
        a->SetSubjectName(sj("資産") + std::to_string(n));
        return a;
    };
    // Rows 0 and 1 are taken already, so this fills the rest of the first page.
    for (int row = 2; row < kDeprecRows; ++row)
        PlaceAssetOnRow(l, asset(row), row);
    // With 12 rows to a page this is row 25, on the third page. The second page holds nothing and
    // is passed over, so the next free row is 24 and not 12.
    PlaceAssetOnRow(l, asset(25), 2 * kDeprecRows + 1);
    EXPECT_EQ(RegisterDeprecAsset(book, S("工具器具備品")), 2 * kDeprecRows);
    EXPECT_EQ(RegisterDeprecAsset(book, S("工具器具備品")), 2 * kDeprecRows);
    // Rows 24 and 25 are taken; filling 26 to 35 completes the third page, and the next asset
    // opens a new page at row 36.
    for (int row = 2 * kDeprecRows + 2; row < 3 * kDeprecRows; ++row)
        PlaceAssetOnRow(l, asset(row), row);
    EXPECT_EQ(RegisterDeprecAsset(book, asset(99)), 3 * kDeprecRows);
}

// ---------------------------------------------------------------------------------------------
// Balance sheet

using BalanceSheetTest = DefaultBookFixture;

TEST_F(BalanceSheetTest, SidesAgreeAndOneYenBreaksBoth) {
    S("現金")->SetCarriedValue(Yen(1000000));
    S("元入金")->SetCarriedValue(Yen(1000000));
    Post("現金", "商品の売上", 500000);
    Post("雑費", "現金", 120000);
    Post("事業主貸", "現金", 30000);

    BalanceSheet sheet = BuildBalanceSheet(book);
    const BSTotals& t = sheet.totals;
    EXPECT_EQ(t.leftOpening, Yen(1000000));
    EXPECT_EQ(t.rightOpening, Yen(1000000));
    // Sales of 500,000 less 120,000 of 雑費. Added to the 1,000,000 of 元入金 this gives the closing
    // total of the right side.
    EXPECT_EQ(t.income, Yen(380000));
    EXPECT_EQ(t.leftClosing, Yen(1380000)); // 現金 1,350,000 + 事業主貸 30,000
    EXPECT_EQ(t.rightClosing, Yen(1380000));
    EXPECT_FALSE(t.OpeningDiffers());
    EXPECT_FALSE(t.ClosingDiffers());
    EXPECT_EQ(U(BSTotalsLabel(t.OpeningDiffers())), "合 計");
    ASSERT_EQ(sheet.left.size(), 25u);
    ASSERT_EQ(sheet.right.size(), 24u);
    EXPECT_EQ(U(sheet.left[1].caption), "現金");
    EXPECT_EQ(sheet.left[1].opening, Yen(1000000));
    EXPECT_EQ(sheet.left[1].amount, Yen(1350000));
    EXPECT_EQ(U(sheet.left[24].caption), "事業主貸");
    EXPECT_EQ(U(sheet.right[23].caption), "元入金");
    EXPECT_EQ(sheet.left[0].subject, nullptr);

    // One yen less in the opening balance also lowers the closing total, so both comparisons fail.
    S("元入金")->SetCarriedValue(Yen(999999));
    BSTotals broken = ComputeBSTotals(book);
    EXPECT_TRUE(broken.OpeningDiffers());
    EXPECT_TRUE(broken.ClosingDiffers());
    EXPECT_EQ(U(BSTotalsLabel(broken.ClosingDiffers())), "貸借合計が違います");
    // Tags 11 and 12 are the left side's opening and closing totals, 31 and 32 the right side's,
    // and 22 is the income. Only the four totals turn red; the income and the empty box 21 do not.
    struct Box {
        int tag;
        int64_t yen;
        bool red;
    } boxes[] = {{11, 1000000, true}, {12, 1380000, true}, {22, 380000, false},
                 {31, 999999, true},  {32, 1379999, true}, {21, 0, false}};
    for (const Box& b : boxes) {
        EXPECT_EQ(broken.BoxAmount(b.tag), Yen(b.yen)) << b.tag;
        EXPECT_EQ(broken.BoxDiffers(b.tag), b.red) << b.tag;
    }
}

TEST_F(BalanceSheetTest, OpeningAndClosingStatesAreSeparate) {
    S("現金")->SetCarriedValue(Yen(1000));
    S("元入金")->SetCarriedValue(Yen(1000));
    Post("現金", "借入金", 1); // 借入金 is on row 3 of the right list
    EXPECT_FALSE(ComputeBSTotals(book).ClosingDiffers());
    // The loan keeps its 1 yen but is no longer listed, so the right side closes at 1,000 against
    // 1,001 on the left. It had no opening balance, and so the opening totals still agree.
    ClearRow(List(StatementList::DebtsCapital), 3);
    BSTotals t = ComputeBSTotals(book);
    EXPECT_FALSE(t.OpeningDiffers());
    EXPECT_TRUE(t.ClosingDiffers());
    EXPECT_EQ(t.rightClosing, Yen(1000));
    EXPECT_FALSE(t.BoxDiffers(11));
    EXPECT_TRUE(t.BoxDiffers(12));
}

// ---------------------------------------------------------------------------------------------
// Depreciation schedule

class ScheduleTest : public DefaultBookFixture {
protected:
    // The cast is not checked, so the name must be that of a depreciable asset. The reference is
    // added directly, without the checks of PlaceAssetOnRow.
    TDeprecProperty* Asset(const char* name, int row) {
        auto* a = static_cast<TDeprecProperty*>(S(name));
        List(StatementList::DeprecAssets)->AddReference(a, 0, row);
        return a;
    }
};

TEST_F(ScheduleTest, SixteenColumnsAndTheTotalsOfTwoAssets) {
    // Straight-line at ratio 60, bought during the year: A 300,000, life 5, 9 months.
    TDeprecProperty* car = Asset("車両運搬具", 0);
    // The purchase raises the balance within the year, whereas the machine below comes in with a
    // carried balance.
    Post("車両運搬具", "現金", 300000);
    TDepreciation* d = car->Deprec();
    d->SetAcquisitionDate(EncodeDate(1998, 4, 15));
    d->SetAcValue(Yen(300000));
    d->SetDeprecTerm(9);
    d->SetOccRatio(60);
    d->SetSummary(sj("営業用"));
    // Declining-balance at ratio 100, carried in: A 1,000,000, opening 631,000.
    TDeprecProperty* machine = Asset("機械装置", 2);
    machine->SetCarriedValue(Yen(631000));
    TDepreciation* m = machine->Deprec();
    m->SetMode(dmExp);
    m->SetAcValue(Yen(1000000));
    m->SetVolume(2.5);
    m->SetAcquisitionDate(EncodeDate(2003, 11, 1));

    DeprecSchedule s = BuildDeprecSchedule(book);
    ASSERT_EQ(s.rows.size(), 12u);
    // Column 4 is the base, 90% of the cost: 270,000 x 0.200 x 9/12 = 40,500. Of that 60% is
    // 24,300, and 300,000 - 40,500 leaves 259,500.
    const char* carTexts[16] = {"車両運搬具",  "1",           "H10.4",       "    300,000",
                                "    270,000", "定額法",      "5",           "0.200",
                                "9/12",        "     40,500", "          0", "     40,500",
                                "60",          "     24,300", "    259,500", "営業用"};
    // The base is the opening balance: 631,000 x 0.369 = 232,839 for the full year, which leaves
    // 398,161.
    const char* machineTexts[16] = {"機械装置",    "2.5",         "H15.11",      "  1,000,000",
                                    "    631,000", "定率法",      "5",           "0.369",
                                    "12/12",       "    232,839", "          0", "    232,839",
                                    "100",         "    232,839", "    398,161", ""};
    for (int col = 0; col < kDeprecColumns; ++col) {
        EXPECT_EQ(U(s.rows[0].text[size_t(col)]), carTexts[col]) << col;
        EXPECT_EQ(U(s.rows[2].text[size_t(col)]), machineTexts[col]) << col;
        // Nothing stands on row 1 between the two assets; the row is kept so that the rows match
        // those of the form.
        EXPECT_TRUE(s.rows[1].text[size_t(col)].empty()) << col;
    }
    EXPECT_EQ(s.rows[0].asset, car);
    EXPECT_EQ(s.rows[1].subject, nullptr);
    EXPECT_TRUE(s.rows[0].error.empty());

    // Only the money columns 9, 10, 11, 13 and 14 are added up, such as 40,500 + 232,839 =
    // 273,339. Columns without a sum show dashes, and the last one stays empty.
    const char* totals[16] = {"計",  "---",         "---",         "---",
                              "---", "---",         "---",         "---",
                              "---", "    273,339", "          0", "    273,339",
                              "---", "    257,139", "    657,661", ""};
    for (int col = 0; col < kDeprecColumns; ++col)
        EXPECT_EQ(U(s.totals[size_t(col)]), totals[col]) << col;
    EXPECT_EQ(U(DeprecColumnCaption(0)), "減価償却資産の名称等(繰延資産を含む)");
    EXPECT_EQ(U(DeprecColumnCaption(14)), "未償却残高  （期末残高）");
    EXPECT_EQ(DeprecColumnAlign(0), CellAlign::Centre);
    EXPECT_EQ(DeprecColumnAlign(6), CellAlign::Centre);
    EXPECT_EQ(DeprecColumnAlign(7), CellAlign::Right);
}

TEST_F(ScheduleTest, OtherModeAndAFigureThatCannotBeComputed) {
    TDeprecProperty* user = Asset("建物", 0);
    user->SetCarriedValue(Yen(500000));
    // This mode has no rate: the ordinary part is 0 and the special depreciation alone makes up
    // the total of 50,000.
    user->Deprec()->SetMode(dmUser);
    user->Deprec()->SetSpecialDeprecValue(Yen(50000));
    user->Deprec()->SetDeprecTerm(6);
    TDeprecProperty* shortLife = Asset("工具器具備品", 1);
    shortLife->SetCarriedValue(Yen(80000));
    // A life of one year is what makes the calculation of this asset fail.
    shortLife->Deprec()->SetDurable(1);
    List(StatementList::DeprecAssets)->AddReference(S("現金"), 0, 3); // not an asset

    DeprecSchedule s = BuildDeprecSchedule(book);
    EXPECT_EQ(U(s.rows[0].text[5]), "注参照");
    EXPECT_EQ(U(s.rows[0].text[7]), "0.000");
    EXPECT_EQ(U(s.rows[0].text[8]), "6/12");
    EXPECT_EQ(U(s.rows[0].text[9]), "          0");
    EXPECT_EQ(U(s.rows[0].text[11]), "     50,000");

    const DeprecRow& bad = s.rows[1];
    EXPECT_FALSE(bad.error.empty());
    // The columns that depend on the failed calculation are empty, while entered values such as
    // the life in column 6 are still shown.
    for (int col : {7, 9, 11, 13, 14})
        EXPECT_TRUE(bad.text[size_t(col)].empty()) << col;
    EXPECT_EQ(U(bad.text[6]), "1");
    // The special depreciation shown is the part of the total taken: none without a total.
    EXPECT_EQ(U(bad.text[10]), "");
    EXPECT_EQ(U(s.rows[0].text[10]), "     50,000");
    // Sums that would leave a row out are not shown.
    for (int col : {9, 10, 11, 13, 14})
        EXPECT_TRUE(s.totals[size_t(col)].empty()) << col;

    // The schedule's borrowed balances end with it, also after a figure failed.
    shortLife->SetCarriedValue(Yen(90000));
    // The new carried balance must show at once; a balance left over from building the schedule
    // would still give 80,000.
    EXPECT_EQ(shortLife->Deprec()->PreDeprecValue(), Yen(90000));
    EXPECT_EQ(U(DeprecRowOf(user, 0).text[11]), "     50,000");

    EXPECT_EQ(U(s.rows[3].text[0]), "現金");
    // A subject of another class keeps its name on the row but has no asset, so the asset columns
    // stay empty.
    EXPECT_EQ(s.rows[3].asset, nullptr);
    EXPECT_TRUE(s.rows[3].text[3].empty());
}

TEST(ScheduleTextTest, NumberPictures) {
    // One decimal, with halves rounded away from zero. 1.15 must give 1.2 although the double lies
    // just below it. A zero before the point and a ".0" are dropped, and what rounds to zero gives
    // an empty text.
    struct Case {
        double v;
        const char* text;
    } volumes[] = {{2.5, "2.5"},
                   {0.5, ".5"},
                   {3, "3"},
                   {0, ""},
                   {1.25, "1.3"},
                   {1.15, "1.2"},
                   {0.04, ""},
                   {0.05, ".1"},
                   {9.96, "10"},
                   {-2.5, "-2.5"},
                   {123456.7, "123456.7"},
                   {1e20, "100000000000000000000"}};
    for (const Case& c : volumes)
        EXPECT_EQ(FormatVolume(c.v), c.text) << c.v;
    // 2,000 ten-thousandths are 0.2, written with three decimals.
    EXPECT_EQ(FormatRate(Currency::FromUnits(2000)), "0.200");
    EXPECT_EQ(FormatRate(Currency::FromUnits(350)), "0.035");
    EXPECT_EQ(FormatRate(Currency()), "0.000");
    EXPECT_EQ(FormatTerm(6), "6/12");
    EXPECT_EQ(FormatTerm(12), "12/12");
    // 取得年月 in the era of the date, its first year as 1.
    EXPECT_EQ(AcquisitionText(EncodeDate(2026, 9, 1)), "R8.9");
    // The year counts from the first year of the era: 2007 is H19 and 1985 is S60. The era changes
    // by the day, so 30 April 2019 is still H31 and 1 May is R1.
    EXPECT_EQ(AcquisitionText(EncodeDate(2007, 4, 30)), "H19.4");
    EXPECT_EQ(AcquisitionText(EncodeDate(1985, 2, 1)), "S60.2");
    EXPECT_EQ(AcquisitionText(EncodeDate(2019, 5, 1)), "R1.5");
    EXPECT_EQ(AcquisitionText(EncodeDate(2019, 4, 30)), "H31.4");
}

} // namespace
} // namespace zf
