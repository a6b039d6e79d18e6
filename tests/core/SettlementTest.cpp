// The settlement value: hand-worked books whose pages agree, and each way they can disagree
// with the warning it gives; a new subject's row; the rows past the printed lines; the carried
// deduction choice.
#include "report/Settlement.h"
#include "DefaultBookFixture.h"
#include "edit/CarryForward.h"
#include "edit/DeprecEntry.h"
#include "edit/FormEntry.h"
#include "edit/ListPlacement.h"
#include "model/Deprec.h"
#include "model/FormData.h"
#include "storage/BookStream.h"

#include <functional>

namespace zf::test {
namespace {

// Builds one year of bookkeeping whose figures agree on every page, then has the tests disturb it
// and compare the Settlement computed from the book with numbers worked out by hand. A Settlement
// is constructed after the last change to the book, and its statement, schedule, balance sheet,
// warnings and unplaced subjects are read from that one value. KeepAYear supplies the agreeing
// year and leaves the asset and its depreciation slip in fields, through which single cases change
// the one or delete the other.
class SettlementTest : public DefaultBookFixture {
protected:
    // Sales 900,000, cost of sales 160,000 (200,000 bought, 40,000 in stock), 通信費 30,000 and
    // a fixture of 300,000 over 5 years from April (1998's law: 90 % of the cost × 0.200 × 9/12
    // = 40,500, all of it the business's), recorded: income 669,500.
    void KeepAYear() {
        // The two carried values must be equal: they are the two sides of the opening balance
        // sheet, and a difference of one yen already gives a warning.
        S("元入金")->SetCarriedValue(Currency::FromYen(1000000));
        S("現金")->SetCarriedValue(Currency::FromYen(1000000));
        Post(2, 1, S("現金"), S("商品の売上"), 900000);
        Post(2, 2, S("売上原価"), S("現金"), 200000);
        Post(3, 1, S("通信費"), S("現金"), 30000);
        // Closing stock is taken back out of the cost of sales: 200,000 - 40,000 = 160,000.
        Post(12, 31, S("商品（製品）"), S("売上原価"), 40000);
        asset = static_cast<TDeprecProperty*>(S("工具器具備品"));
        asset->Deprec()->SetAcValue(Currency::FromYen(300000));
        asset->Deprec()->SetAcquisitionDate(EncodeDate(1998, 4, 1));
        asset->Deprec()->SetDurable(5);
        asset->Deprec()->SetDeprecTerm(9);
        Post(4, 1, asset, S("現金"), 300000);
        PlaceOnRow(EnsureRefList(book, StatementList::DeprecAssets), asset, 0);
        // Recording posts the 40,500 as a slip of its own. Later changes to the asset's terms move
        // the schedule but not this slip, which is what the depreciation cases rely on.
        deprecSlip = RecordDeprec(book, asset);
    }
    std::vector<SettlementIssue> Issues(const Settlement& s) {
        std::vector<SettlementIssue> issues;
        for (const SettlementWarning& w : s.warnings)
            issues.push_back(w.issue);
        return issues;
    }
    // Without a parent the subject goes directly below the expense root. It is put on no statement
    // row, so what is posted to it stays unplaced unless its parent is on a row or the test places
    // it.
    TAcntSubject* NewExpense(const char* name, TAcntSubject* parent = nullptr) {
        auto* s = new TAcntLoss(parent ? parent : ExpenseRoot(ledger));
        s->SetSubjectName(sj(name));
        return s;
    }

    // Both pointers are null until KeepAYear runs, and belong to the book it filled last.
    TDeprecProperty* asset = nullptr;
    TSlip* deprecSlip = nullptr;
};

TEST_F(SettlementTest, AKeptYearAgreesOnEveryPage) {
    KeepAYear();
    const Settlement s(book);
    ASSERT_TRUE(s.Computable());
    EXPECT_EQ(s.statement.Amount(1), Currency::FromYen(900000));
    EXPECT_EQ(s.statement.Amount(6), Currency::FromYen(160000));
    EXPECT_EQ(s.statement.Amount(32), Currency::FromYen(70500)); // 通信費 + 減価償却費
    // 900,000 - 160,000 - 70,500 = 669,500.
    EXPECT_EQ(s.statement.Amount(43), Currency::FromYen(669500));
    EXPECT_EQ(s.plRows[1][1].amount, Currency::FromYen(40500)); // line 18
    EXPECT_EQ(*s.schedule.rows[0].amount[13], Currency::FromYen(40500));
    // The book value left at the year's end: 300,000 - 40,500. The balance sheet has to show the
    // same figure for the asset.
    EXPECT_EQ(*s.schedule.rows[0].amount[14], Currency::FromYen(259500));
    EXPECT_EQ(s.balanceSheet.totals.income, Currency::FromYen(669500));
    EXPECT_FALSE(s.balanceSheet.totals.ClosingDiffers());
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(s.warnings.empty()) << SjisToUtf8(s.warnings.front().text);
    EXPECT_TRUE(s.unplaced.empty());
}

// Each case starts from the agreeing year, spoils one thing and looks for one warning by its kind
// and a piece of its text. Page counts from 0, the profit and loss statement. One change may give
// several warnings: a depreciation term of 12 months is used twice, once for the expense and once
// for the book value.
TEST_F(SettlementTest, EachDisagreementIsWarnedBesideItsFigure) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        SettlementIssue issue;
        int page, line;
        const char* text;
    };
    // The lambdas look up subjects and read asset when they are called, not when the table is
    // built, so they act on the book made for their own case. With a term of 12 months the
    // schedule gives 300,000 × 0.9 × 0.200 = 54,000 and a book value of 246,000, while the ledger
    // keeps the recorded 40,500 and 259,500.
    const std::vector<Case> cases = {
        {"a subject of the user's own on no row",
         [this] { Post(5, 1, NewExpense("新聞図書費"), S("現金"), 12000); },
         SettlementIssue::Unplaced, 0, 32,
         "新聞図書費の 12,000 円が損益計算書のどの行にも載っていません"},
        {"an amount posted to the expense root itself",
         [this] { Post(5, 1, ExpenseRoot(ledger), S("現金"), 7000); }, SettlementIssue::Unplaced, 0,
         32, "経費の 7,000 円が"},
        {"placed past the fifteen printed rows",
         [this] {
             auto* fees = NewExpense("諸会費");
             Post(5, 1, fees, S("現金"), 5000);
             // Added to the list directly, because PlaceOnRow throws for a row past the printed
             // ones. Rows count from 0, so 19 is the 20th row in the warning.
             EnsureRefList(book, StatementList::Expense1)->AddReference(fees, 0, 19);
         },
         SettlementIssue::PastPrintedRows, 0, 32, "諸会費は経費項目リスト1の 20 行目にあり"},
        {"depreciation recorded and then changed", [this] { asset->Deprec()->SetDeprecTerm(12); },
         SettlementIssue::DeprecExpense, 0, 18,
         "18 減価償却費 40,500 円が減価償却費の計算の必要経費算入額の計 54,000 円と違います"},
        {"the schedule's book value against the balance sheet's",
         [this] { asset->Deprec()->SetDeprecTerm(12); }, SettlementIssue::DeprecBookValue, 2, 0,
         "未償却残高の計 246,000 円が貸借対照表の減価償却資産の期末残高 259,500 円と違います"},
        {"depreciation not recorded", [this] { deprecSlip->Delete(); },
         SettlementIssue::DeprecExpense, 0, 18, "18 減価償却費 0 円"},
        {"wages without their table", [this] { Post(6, 1, S("給料賃金"), S("現金"), 100000); },
         SettlementIssue::Wages, 1, 20,
         "給料賃金の内訳が空です（損益計算書の 20 給料賃金 100,000 円）"},
        {"family wages against a table that totals differently",
         [this] {
             Post(6, 1, S("専従者給与"), S("現金"), 240000);
             FormRowValues r;
             r.payee = sj("山田花子");
             r.amount = Currency::FromYen(200000);
             StoreFormRows(book, FormTableKind::FamilyWages, {r});
         },
         SettlementIssue::FamilyWages, 1, 38,
         "の合計 200,000 円が損益計算書の 38 専従者給与 240,000 円と違います"},
        {"bad-debt provision above its limit",
         [this] {
             // The limit of 33,000 is 5.5 % of the 600,000 receivable, and the provision of 40,000
             // is above it.
             Post(6, 1, S("売掛金"), S("商品の売上"), 600000);
             Post(12, 31, S("貸倒引当金繰入"), S("貸倒引当金"), 40000);
         },
         SettlementIssue::BadDebtOverLimit, 1, 39,
         "貸倒引当金の繰入額 40,000 円が繰入限度額 33,000 円を超えています"},
        {"the sides of the balance sheet",
         [this] { S("現金")->SetCarriedValue(Currency::FromYen(1000001)); },
         SettlementIssue::BalanceSheet, 3, 0, "1月1日期首の合計が違います"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run again for every case, so that the postings of one do not reach the next; KeepAYear
        // then points asset and deprecSlip into the new book.
        SetUp();
        KeepAYear();
        c.spoil();
        const Settlement s(book);
        ASSERT_TRUE(s.Computable());
        // Other warnings may stand beside the expected one, so the whole list is searched instead
        // of taking its first entry.
        const SettlementWarning* found = nullptr;
        for (const SettlementWarning& w : s.warnings)
            if (w.issue == c.issue && w.text.find(sj(c.text)) != std::string::npos)
                found = &w;
        ASSERT_NE(found, nullptr) << (s.warnings.empty() ? "no warning"
                                                         : SjisToUtf8(s.warnings.front().text));
        EXPECT_EQ(found->page, c.page);
        EXPECT_EQ(found->line, c.line);
    }
}

// A child's amount is reported with its topmost unplaced parent: 12,000 + 3,900 = 15,900 for
// 新聞図書費. The 800 for 切手 is not missing, since 通信費 above it is on a row. The total missed is 15,900
// + 36,000 = 51,900.
TEST_F(SettlementTest, UnplacedAmountsAreWhatLine32Misses) {
    KeepAYear();
    TAcntSubject* books = NewExpense("新聞図書費");
    TAcntSubject* training = NewExpense("研修費");
    Post(5, 1, books, S("現金"), 12000);
    Post(5, 2, NewExpense("雑誌", books), S("現金"), 3900); // counted with its parent
    Post(5, 3, training, S("現金"), 36000);
    Post(5, 4, NewExpense("切手", S("通信費")), S("現金"), 800); // its parent is placed
    const Settlement s(book);
    ASSERT_EQ(s.unplaced.size(), 2u);
    EXPECT_EQ(s.unplaced[0].subject, books);
    EXPECT_EQ(s.unplaced[0].amount, Currency::FromYen(15900));
    EXPECT_EQ(s.unplaced[1].amount, Currency::FromYen(36000));
    // 51,900 short on line 32: the income the books hold is that much lower than line 43.
    EXPECT_EQ(s.statement.Amount(43) - s.balanceSheet.totals.income, Currency::FromYen(51900));
}

TEST_F(SettlementTest, WithoutASubjectTheStatementsNeedNothingIsComputed) {
    KeepAYear();
    // The statements find this subject by its name, so renaming it is enough to make it missing.
    S("売上原価")->SetSubjectName(sj("原価"));
    const Settlement s(book);
    EXPECT_FALSE(s.Computable());
    ASSERT_EQ(s.missing.size(), 1u);
    EXPECT_EQ(s.missing[0], sj("売上原価 科目が見つかりません"));
    EXPECT_EQ(s.statement.Amount(1), Currency());
}

// The cases share one book and depend on their order: the first expense takes row 8, so the second
// gets row 9. A subject below one that is already counted on a line gets no row of its own.
TEST_F(SettlementTest, ANewSubjectTakesTheFirstFreeRowOfItsGrid) {
    struct Case {
        const char* what;
        const char* parent; // null: the expense root
        bool revenue;
        StatementList list;
        int row; // -1: not placed
    };
    const Case cases[] = {
        {"expense", nullptr, false, StatementList::Expense1, 8},
        {"another expense", nullptr, false, StatementList::Expense1, 9},
        {"below a placed subject", "通信費", false, StatementList::Expense1, -1},
        {"繰入額等", "引当金準備金繰入", false, StatementList::Provision, 2},
        {"繰戻額等", "引当金準備金繰戻", true, StatementList::Reversal, 1},
        {"below 売上原価 (line 3)", "売上原価", false, StatementList::Expense1, -1},
        {"revenue (line 1)", "売上", true, StatementList::Expense1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAcntSubject* parent = c.parent ? S(c.parent) : ExpenseRoot(ledger);
        // The cast gives both branches one pointer type; TAcntProfit* and TAcntLoss* have no
        // common type by themselves.
        TAcntSubject* s =
            c.revenue ? static_cast<TAcntSubject*>(new TAcntProfit(parent)) : new TAcntLoss(parent);
        EXPECT_EQ(PlaceNewSubject(book, s), c.row);
        if (c.row >= 0) {
            EXPECT_EQ(FindStatementList(book, c.list)->SubjectAt(0, c.row), s);
        }
    }
    // Lines ㉕–㉚ full: the next one stays off, and says so once it has an amount.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PlaceNewSubject(book, new TAcntLoss(ExpenseRoot(ledger))), 10 + i);
    TAcntSubject* left = NewExpense("予備費");
    EXPECT_EQ(PlaceNewSubject(book, left), -1);
    Post(5, 1, left, S("現金"), 1000);
    const Settlement s(book);
    // The subjects made before this one have no row or no amount either way, but only this one has
    // a posting, so it is the only one reported.
    ASSERT_EQ(s.unplaced.size(), 1u);
    EXPECT_EQ(s.unplaced[0].subject, left);
}

// The row argument counts from 0 and the message from 1, so 15 is refused as the 16th row. Thrown
// returns the message of the exception, or "(nothing thrown)" when there was none.
TEST_F(SettlementTest, APlacementPastThePrintedRowsIsRefused) {
    TAcntSubject* fees = NewExpense("諸会費");
    TSubjectRefList* second = EnsureRefList(book, StatementList::Expense1);
    EXPECT_NE(Thrown([&] {
                  PlaceOnRow(second, fees, 15);
              }).find(sj("諸会費は経費項目リスト1の 16 行目にあり，印刷される 15 行の外です")),
              std::string::npos);
    EXPECT_NE(Thrown([&] { PlaceOnRow(EnsureRefList(book, StatementList::Expense0), fees, 9); }),
              "(nothing thrown)");
    // A refused placement must leave the list as it was.
    EXPECT_EQ(IndexOfSubject(second, fees), -1);
    PlaceOnRow(second, fees, 13); // line ㉚
    EXPECT_EQ(second->SubjectAt(0, 13), fees);
}

// The year is that of the book being closed. Among these cases only the step out of 2026 changes a
// choice: Electronic becomes None, so that it has to be chosen again, and Simple joins Paper. The
// same Electronic passes unchanged out of 2025 and 2027.
TEST(CarriedDeductionChoice, KeepsTheChoicesMeaning) {
    struct Case {
        DeductionChoice stored;
        int year;
        DeductionChoice carried;
    };
    const Case cases[] = {
        {DeductionChoice::Electronic, 2026, DeductionChoice::None},
        {DeductionChoice::Paper, 2026, DeductionChoice::Paper},
        {DeductionChoice::Simple, 2026, DeductionChoice::Paper},
        {DeductionChoice::None, 2026, DeductionChoice::None},
        {DeductionChoice::Electronic, 2025, DeductionChoice::Electronic},
        {DeductionChoice::Electronic, 2027, DeductionChoice::Electronic},
        {DeductionChoice::ETax, 2027, DeductionChoice::ETax},
        {DeductionChoice::Paper, 1998, DeductionChoice::Paper},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarriedDeductionChoice(int32_t(c.stored), c.year), int32_t(c.carried))
            << int(c.stored) << " in " << c.year;
}

class CarryChoiceTest : public DefaultBookFixture {
protected:
    // Replaces the fixture's book with one for 2026, the year whose carry-forward changes the
    // stored choice.
    void SetUp() override {
        book = NewDefaultBook(2026);
        ledger = Ledger(book);
        S("元入金")->SetCarriedValue(Currency::FromYen(100000));
        S("現金")->SetCarriedValue(Currency::FromYen(100000));
        Post(3, 1, S("現金"), S("商品の売上"), 900000);
    }
    // The stream has to be written before ReplaceCurrentBook, which gives up the old book. After
    // this call book and ledger must no longer be used, only the returned book.
    TAccountBook* Carried() {
        const std::string bytes = CarryForwardStream(book);
        TAccountBook* next = ReplaceCurrentBook();
        ReadResourceStream(bytes, *next);
        return next;
    }
};

TEST_F(CarryChoiceTest, EtaxOrElectronicOf2026IsNotChosenIn2027) {
    book->SetBlueDeduction(int32_t(DeductionChoice::Electronic));
    const TAccountBook* next = Carried();
    EXPECT_EQ(next->Year(), 2027);
    EXPECT_EQ(next->BlueDeduction(), 0);
    const YearDeduction d = DeductionOf(next);
    EXPECT_FALSE(d.chosen);
    // With nothing chosen the cap falls back to 100,000, and the note names the larger amounts
    // that a choice would allow.
    EXPECT_EQ(d.cap, Currency::FromYen(100000));
    const std::string note = DeductionNote(d);
    EXPECT_NE(note.find(sj("e-Taxなら650,000円")), std::string::npos) << SjisToUtf8(note);
    EXPECT_NE(note.find(sj("750,000円")), std::string::npos) << SjisToUtf8(note);
}

TEST_F(CarryChoiceTest, PaperOf2026IsThePaperRowOf2027) {
    book->SetBlueDeduction(int32_t(DeductionChoice::Paper));
    const YearDeduction d = DeductionOf(Carried());
    // The cap equals that of a book without a choice; only chosen tells the two apart.
    EXPECT_TRUE(d.chosen);
    EXPECT_EQ(d.cap, Currency::FromYen(100000));
}

} // namespace
} // namespace zf::test

namespace zf::test {
namespace {

TEST_F(SettlementTest, TheSubmitDateIsTheFilersAndKeptOnlyWhenSet) {
    KeepAYear();
    // Taken before any date is set, to be compared with the bytes written once the date is cleared
    // again.
    const std::string before = WriteResourceStream(*book);
    EXPECT_EQ(Settlement(book).submitDate, std::string()); // not the day of printing
    struct Case {
        const char* typed;
        TDateTime date;
    };
    const Case cases[] = {
        {"3/15", EncodeDate(1999, 3, 15)}, // the year after the book's
        {"1999/3/14", EncodeDate(1999, 3, 14)},
        {" ", 0},
    };
    // Each entry overwrites the one before, so the blank text really clears a date that was set.
    for (const Case& c : cases) {
        SetSubmitDateText(book, c.typed);
        EXPECT_EQ(book->SubmitDate(), c.date) << c.typed;
    }
    SetSubmitDateText(book, "3/15");
    EXPECT_EQ(Settlement(book).submitDate, sj("平成11年3月15日"));
    EXPECT_NE(Thrown([&] { SetSubmitDateText(book, "x"); }), "(nothing thrown)");
    // Text that cannot be read as a date throws and leaves the earlier date in place.
    EXPECT_EQ(book->SubmitDate(), EncodeDate(1999, 3, 15));
    // Read back it stays; cleared, the book writes what it wrote before.
    const std::string dated = WriteResourceStream(*book);
    // From here on the old book is gone, and only again may be used.
    TAccountBook* again = ReplaceCurrentBook();
    ReadResourceStream(dated, *again);
    EXPECT_EQ(again->SubmitDate(), EncodeDate(1999, 3, 15));
    SetSubmitDateText(again, "");
    EXPECT_EQ(WriteResourceStream(*again), before);
}

// A row of page 2 takes the subject bearing its name until another subject is placed on it. The
// displaced subject's amount then counts among the sales of its month: 雑収入's 2,500 moves to June,
// which is sales[5]. Each row is decided by itself, so 家事消費等 keeps its 8,000.
TEST_F(SettlementTest, SubjectsNamedForPage2sRowsFillThemUntilOthersArePlaced) {
    KeepAYear();
    auto revenue = [&](const char* name) {
        auto* s = new TAcntProfit(RevenueRoot(ledger));
        s->SetSubjectName(sj(name));
        return s;
    };
    TAcntSubject* household = revenue("家事消費等");
    TAcntSubject* misc = revenue("雑収入");
    Post(6, 1, S("事業主貸"), household, 8000);
    Post(6, 2, S("現金"), misc, 2500);
    // Copied out, because the temporary Settlement is gone at the end of the statement.
    MonthlySales m = Settlement(book).page2.monthly;
    EXPECT_EQ(m.household, Currency::FromYen(8000));
    EXPECT_EQ(m.miscellaneous, Currency::FromYen(2500));
    EXPECT_EQ(m.sales[5], Currency());
    // Another subject placed on 雑収入: the one of that name goes back to its month.
    TAcntSubject* interest = revenue("受取利息");
    Post(7, 1, S("現金"), interest, 100);
    PlaceOnIncomeRow(book, IncomeRow::Miscellaneous, interest);
    m = Settlement(book).page2.monthly;
    EXPECT_EQ(m.miscellaneous, Currency::FromYen(100));
    EXPECT_EQ(m.sales[5], Currency::FromYen(2500));
    EXPECT_EQ(m.household, Currency::FromYen(8000));
}

} // namespace
} // namespace zf::test
