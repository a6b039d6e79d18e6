/*
 * Checks the figures behind the form's second page against a small book: monthly sales and
 * purchases, wages, bad debts, rent and the deduction, plus the rows and filer texts a user types
 * in. The tests of totals post their slips first and build BookFigures, the statement and the
 * tables afterwards, then compare them with hand-worked yen or with a line of page one. Storage is
 * judged by bytes, comparing the stream before typing, after reading back and after clearing. The
 * last two tests need no postings and run from tables of cases.
 */
#include "report/FormTables.h"
#include "edit/FormEntry.h"
#include "edit/InventoryCount.h"
#include "storage/BookStream.h"

#include "DefaultBookFixture.h"

namespace zf {
namespace {

Currency Yen(int64_t y) {
    return Currency::FromYen(y);
}

class FormTablesTest : public test::DefaultBookFixture {
protected:
    // The new subject hangs below 収入 and is on no row list yet; the test places it with
    // PlaceOnIncomeRow, or lets its name decide.
    TAcntSubject* Revenue(const char* name) {
        auto* s = new TAcntProfit(FindSubject(ledger, sj("収入")));
        s->SetSubjectName(sj(name));
        return s;
    }
    // Computed anew at each call, so it holds only what was posted before. A non-empty result from
    // ComputeStatement fails the test but does not stop it.
    PLStatement Statement() {
        PLStatement pl;
        EXPECT_TRUE(pl.ComputeStatement(book).empty());
        return pl;
    }
};

TEST_F(FormTablesTest, MonthsAddUpToLinesOneAndThreeWithoutCountingPlacedRowsTwice) {
    TAcntSubject* cash = S("現金");
    TAcntSubject* sales = S("商品の売上");
    TAcntSubject* goods = S("商品（製品）");
    TAcntSubject* cost = S("売上原価");
    goods->SetCarriedValue(Yen(100000)); // the opening stock is not a purchase
    cost->SetCarriedValue(Yen(7));       // counts in January
    TAcntSubject* misc = Revenue("雑収入");
    TAcntSubject* household = Revenue("家事消費");
    auto* householdPart = new TAcntProfit(household); // below a placed subject: its row too
    householdPart->SetSubjectName(sj("自家消費"));
    PlaceOnIncomeRow(book, IncomeRow::Miscellaneous, misc);
    PlaceOnIncomeRow(book, IncomeRow::Household, household);

    // The sales side adds up to 500,000 - 20,000 + 3,000 + 4,000 = 487,000 yen. The last two
    // amounts belong to the placed rows, so the months themselves hold only 480,000.
    Post(3, 5, cash, sales, 500000);
    Post(4, 2, sales, cash, 20000); // a return lowers April
    Post(4, 9, cash, misc, 3000);
    Post(8, 1, S("事業主貸"), householdPart, 4000);
    Post(9, 30, S("貸倒引当金"), S("貸倒引当金繰戻"), 9000); // not line 1
    // The purchase side adds up to 7 + 300,000 + 50,000 - 10,000 - 1,000 = 339,007 yen. The 25,000
    // moved in July credits one subject and debits the other, so it cancels out.
    Post(5, 10, goods, cash, 300000);
    Post(6, 10, cost, cash, 50000);
    Post(7, 1, cash, goods, 10000); // goods sent back
    Post(7, 2, cost, goods, 25000); // moved between the two: no purchase
    Post(11, 3, cash, cost, 1000);  // a credit to 売上原価 lowers November
    // The closing count is booked against 売上原価 on 12/31, yet December's purchases are expected to
    // stay 0: a change of stock is not a purchase.
    TInventorySlip* count = RecordInventoryCount(book, As<TInventoryProperty>(goods),
                                                 {"12/31", "200000", sj("売上原価"), ""}, nullptr);
    ASSERT_TRUE(count);

    const MonthlySales m = ComputeMonthlySales(book);
    const PLStatement pl = Statement();
    EXPECT_EQ(m.SalesTotal(), pl.Amount(1));
    EXPECT_EQ(m.PurchaseTotal(), pl.Amount(3));
    // The arrays start at January = 0, so index 2 is March. August is 0 because its 4,000 is
    // already in the household row, and September because the allowance taken back is not a sale.
    EXPECT_EQ(m.sales[2], Yen(500000));
    EXPECT_EQ(m.sales[3], Yen(-20000));
    EXPECT_EQ(m.sales[7], Yen(0));
    EXPECT_EQ(m.sales[8], Yen(0));
    EXPECT_EQ(m.miscellaneous, Yen(3000));
    EXPECT_EQ(m.household, Yen(4000));
    const std::array<int64_t, 12> purchases = {7,      0, 0, 0, 300000, 50000,
                                               -10000, 0, 0, 0, -1000,  0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m.purchases[size_t(i)], Yen(purchases[size_t(i)])) << "month " << i + 1;

    // A subject on both rows is refused. A row cleared takes the subject of its own name by
    // default; a subject of another name gives its part back to the months.
    EXPECT_EQ(Thrown([&] { PlaceOnIncomeRow(book, IncomeRow::Household, misc); }),
              sj("雑収入は既に表示されています"));
    ClearIncomeRow(book, IncomeRow::Miscellaneous);
    EXPECT_EQ(FindIncomeRowList(book, IncomeRow::Miscellaneous), nullptr);
    EXPECT_EQ(ComputeMonthlySales(book).miscellaneous, Yen(3000));
    misc->SetSubjectName(sj("受取利息"));
    const MonthlySales after = ComputeMonthlySales(book);
    // With neither a placement nor the matching name, the 3,000 returns to April: -20,000 + 3,000
    // = -17,000. The total stays the same because the amount only moves from the row to a month.
    EXPECT_EQ(after.miscellaneous, Yen(0));
    EXPECT_EQ(after.sales[3], Yen(-17000));
    EXPECT_EQ(after.SalesTotal(), pl.Amount(1));
}

TEST_F(FormTablesTest, TypedRowsAndTextsAreKeptAndABookWithoutThemKeepsItsBytes) {
    // The reference for both ends of the test: reading the tables must not alter it, and clearing
    // all typed input must lead back to it.
    const std::string untouched = WriteResourceStream(*book);
    // Building every table and checking the rent leaves the book as it was.
    const BookFigures figures(book);
    BuildFormPage2(book, figures, Statement());
    EXPECT_FALSE(RentWarning(book, figures));
    EXPECT_EQ(WriteResourceStream(*book), untouched);

    SetFilerText(book, FilerField::FilerName, sj("ﾔﾏﾀﾞ ﾊﾅｺ\n山田　花子"));
    SetFilerText(book, FilerField::AccountantPhone, "03-1234-5678");
    FormRowValues rent;
    rent.payee = sj("大家 一郎");
    rent.item = sj("店舗");
    rent.amount = Yen(960000);
    rent.expense = Yen(960000);
    FormRowValues clerk;
    clerk.payee = sj("佐藤");
    clerk.age = 30;
    clerk.months = 12;
    clerk.amount = Yen(2400000);
    clerk.bonus = Currency::FromUnits(5); // half a thousandth of a yen survives
    // The blank row in front is dropped on storing, so only the rent row is expected back. The two
    // equal wage rows both stay, as rows are not merged by content.
    StoreFormRows(book, FormTableKind::Rent, {FormRowValues{}, rent});
    StoreFormRows(book, FormTableKind::Wages, {clerk, clerk});
    const std::string written = WriteResourceStream(*book);
    EXPECT_NE(written.find("Filer.FilerName"), std::string::npos);
    EXPECT_EQ(written.find("Filer.Address"), std::string::npos); // unset: not written

    TAccountBook* again = ReplaceCurrentBook();
    ReadResourceStream(written, *again);
    EXPECT_EQ(WriteResourceStream(*again), written);
    EXPECT_EQ(again->Filer()->Text(FilerField::FilerName), sj("ﾔﾏﾀﾞ ﾊﾅｺ\n山田　花子"));
    EXPECT_EQ(again->Filer()->Text(FilerField::AccountantPhone), "03-1234-5678");
    EXPECT_EQ(FormRows(again, FormTableKind::Rent), std::vector<FormRowValues>{rent});
    EXPECT_EQ(FormRows(again, FormTableKind::Wages), (std::vector<FormRowValues>{clerk, clerk}));
    EXPECT_TRUE(FormRows(again, FormTableKind::Fees).empty());

    // Cleared again, the book writes what it wrote before anything was typed.
    for (int f = 0; f < kFilerFieldCount; ++f)
        SetFilerText(again, FilerField(f), "");
    StoreFormRows(again, FormTableKind::Rent, {});
    // Storing a single blank row counts as storing none, so it clears the table just as the empty
    // list does for the rent.
    StoreFormRows(again, FormTableKind::Wages, {FormRowValues{}});
    EXPECT_EQ(WriteResourceStream(*again), untouched);
}

TEST_F(FormTablesTest, TotalsHeldAgainstPageOne) {
    Post(6, 25, S("給料賃金"), S("現金"), 250000);
    Post(6, 25, S("地代家賃"), S("現金"), 80000);
    Post(12, 31, S("貸倒引当金繰入"), S("貸倒引当金"), 60000);
    Post(3, 1, S("売掛金"), S("商品の売上"), 1000000);
    Post(3, 2, S("受取手形"), S("商品の売上"), 99999);

    // The row's total is 200,000 + 50,000 = 250,000, the wages posted above. The withholding of
    // 3,000 is no part of it.
    FormRowValues a;
    a.months = 12;
    a.amount = Yen(200000);
    a.bonus = Yen(50000);
    a.withholding = Yen(3000);
    StoreFormRows(book, FormTableKind::Wages, {a});
    const BookFigures figures(book);
    WageTable w = BuildWageTable(book, FormTableKind::Wages, figures);
    EXPECT_EQ(w.Total(), Yen(250000));
    EXPECT_FALSE(w.Differs());
    EXPECT_FALSE(BuildWageTable(book, FormTableKind::FamilyWages, figures).Differs()); // no rows

    const BadDebtTable b = BuildBadDebtTable(book, figures);
    // Both the accounts and the notes receivable count: 1,000,000 + 99,999. The limit is 5.5 % of
    // that, and the odd 99,999 is there to show the cut to the yen. The 60,000 set aside stays
    // below it.
    EXPECT_EQ(b.receivables, Yen(1099999));
    EXPECT_EQ(b.limit, Yen(60499)); // 60,499.945 truncated
    EXPECT_EQ(b.lumpSum, Yen(60000));
    EXPECT_EQ(b.Total(), Yen(60000));
    EXPECT_FALSE(b.OverLimit());

    FormRowValues rent;
    rent.amount = Yen(100000);
    rent.expense = Yen(80000);
    StoreFormRows(book, FormTableKind::Rent, {rent});
    EXPECT_FALSE(RentWarning(book, BookFigures(book)));
    rent.expense = Yen(96000);
    StoreFormRows(book, FormTableKind::Rent, {rent});
    EXPECT_EQ(
        RentWarning(book, BookFigures(book)),
        sj("地代家賃の内訳の必要経費算入額の計 96,000 円が 23 地代家賃の 80,000 円と違います"));

    const PLStatement pl = Statement();
    // The postings leave 1,099,999 - 250,000 - 80,000 - 60,000 = 709,999 yen, more than the cap,
    // so the whole 350,000 is deducted.
    const DeductionTable d = BuildDeductionTable(book, pl);
    EXPECT_EQ(d.income, pl.Amount(43));
    EXPECT_EQ(d.cap, Yen(350000));
    EXPECT_EQ(d.deduction, Yen(350000));
}

TEST(FormCells, TypedTextsIntoRowsAndBack) {
    struct Case {
        FormColumn column;
        const char* typed;
        const char* shown; // null: refused
    } cases[] = {
        {FormColumn::Amount, "1,234,567", "1,234,567"},
        {FormColumn::Expense, "", ""},
        {FormColumn::Withholding, "-", nullptr},
        {FormColumn::Age, "45", "45"},
        {FormColumn::Months, "12ヶ月", nullptr},
        {FormColumn::Months, "1000", nullptr},
        {FormColumn::Age, "-1", nullptr},
        {FormColumn::Payee, "東京都港区 大家", "東京都港区 大家"},
        {FormColumn::Total, "5", ""}, // the sum is not typed
    };
    for (const Case& c : cases) {
        FormRowValues row;
        // A refused text must throw before it touches the row, which is why the row is still blank
        // afterwards. A text for the total is different: it is ignored without an exception.
        if (!c.shown) {
            EXPECT_THROW(SetFormCell(c.column, row, sj(c.typed)), Exception) << c.typed;
            EXPECT_TRUE(row.Blank());
            continue;
        }
        SetFormCell(c.column, row, sj(c.typed));
        EXPECT_EQ(FormCellText(c.column, row), sj(c.shown)) << c.typed;
    }
    FormRowValues wage;
    SetFormCell(FormColumn::Amount, wage, "100000");
    SetFormCell(FormColumn::Bonus, wage, "25000");
    // The total is worked out from the other cells when shown: 100,000 + 25,000.
    EXPECT_EQ(FormCellText(FormColumn::Total, wage), "125,000");
}

TEST(FilerTakeOver, OnlyTheFilersOwnTextsIntoABookWithoutAny) {
    using Kept = std::array<std::optional<std::string>, kFilerFieldCount>;
    // Starts as a full copy of the sample texts. Changing the name alone in the second copy leaves
    // every other field equal to the sample, so the test can tell which of those are left out.
    Kept sample;
    for (int i = 0; i < kFilerFieldCount; ++i)
        sample[size_t(i)] = SampleFilerTexts()[size_t(i)];
    Kept own = sample;
    own[size_t(FilerField::FilerName)] = sj("ﾔﾏﾀﾞ\n山田");
    struct Case {
        const char* what;
        Kept kept;
        bool bookHasText;
        bool taken;
    } cases[] = {
        {"the sample is no one's", sample, false, false},
        {"nothing kept", Kept{}, false, false},
        {"the filer's name, and 同上 with it", own, false, true},
        {"a book with texts of its own", own, true, false},
    };
    for (const Case& c : cases) {
        TAccountBook* book = ReplaceCurrentBook();
        if (c.bookHasText)
            SetFilerText(book, FilerField::Trade, sj("飲食業"));
        // A book that already has one text, even in another field, takes nothing, so kept texts
        // are not mixed with its own.
        EXPECT_EQ(TakeOverFilerTexts(book, c.kept), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(book->Filer()->Text(FilerField::FilerName), sj("ﾔﾏﾀﾞ\n山田"));
            // 同上 comes along although it equals the sample, while the sample address is left out.
            EXPECT_EQ(book->Filer()->Text(FilerField::Office), sj("　同上"));
            EXPECT_EQ(book->Filer()->Text(FilerField::Address), ""); // the sample stays out
        }
    }
}

} // namespace
} // namespace zf
