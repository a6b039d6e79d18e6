// 家事按分: the share's range, the transfer stored once per subject and updated in place, the
// rent table's proposal and warning, and the bytes of a book that never had a share.
#include "DefaultBookFixture.h"

#include "edit/CarryForward.h"
#include "edit/FormEntry.h"
#include "edit/HouseholdShare.h"
#include "edit/SlipTemplates.h"
#include "report/BookFigures.h"
#include "report/FormTables.h"
#include "storage/BookStream.h"

namespace zf::test {
namespace {

// Works on the fixture's book, through the book and ledger members. A test that replaces the book
// must set both again before it looks up subjects or transfers.
class HouseholdShareTest : public DefaultBookFixture {
protected:
    // A year of rent (12 × 80,000) and phone bills (12 × 9,870) from the bank.
    void KeepAYear() {
        for (int m = 1; m <= 12; ++m) {
            Post(m, 25, S("地代家賃"), S("普通預金"), 80000);
            Post(m, 10, S("通信費"), S("普通預金"), 9870);
        }
    }
    // Finds the transfers by their class, not by summary or date, and returns them in the order of
    // the slip folder. The tests index this list: 0 is 通信費 and 1 is 地代家賃, as the table's ledger
    // order records them.
    std::vector<THouseholdSlip*> Transfers() {
        std::vector<THouseholdSlip*> out;
        for (int i = 0, n = SlipFolder(book)->SlipCount(); i < n; ++i)
            if (auto* s = dynamic_cast<THouseholdSlip*>(SlipFolder(book)->GetSlip(i)))
                out.push_back(s);
        return out;
    }
};

TEST_F(HouseholdShareTest, ShareTextsInAndOutOfRange) {
    const std::string range = sj("事業割合は 0 から 100 までの整数で入れて下さい");
    struct Case {
        const char* text;
        int32_t share; // -1: none
        bool refused;
    } cases[] = {
        {"60", 60, false}, {"0", 0, false},   {"100", 100, false}, {" 45 ", 45, false},
        {"", -1, false},   {"　", -1, false}, {"101", -1, true},   {"-1", -1, true},
        {"6.5", -1, true}, {"abc", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Back to no share before each case, so that a refused text can be seen to leave the
        // subject unchanged and no earlier case shows through.
        S("地代家賃")->SetBusinessShare(-1);
        // Blanks around a number are ignored, and a text of blanks alone, full-width ones
        // included, takes the share away. That is not the same as 0, which makes the whole expense
        // private.
        const std::string thrown =
            Thrown([&] { SetBusinessShareText(book, S("地代家賃"), sj(c.text)); });
        EXPECT_EQ(thrown, c.refused ? range : "(nothing thrown)");
        EXPECT_EQ(S("地代家賃")->BusinessShare(), c.share);
    }
    // Only expense subjects are shared between business and home.
    for (const char* name : {"普通預金", "売上", "経費"})
        EXPECT_EQ(Thrown([&] { SetBusinessShareText(book, S(name), sj("50")); }),
                  sj("家事按分は経費の科目にだけ設定できます"))
            << name;
}

TEST_F(HouseholdShareTest, TransferMovesThePrivatePartsOnceAndFollowsTheShare) {
    KeepAYear();
    SetBusinessShareText(book, S("地代家賃"), sj("30"));
    SetBusinessShareText(book, S("通信費"), sj("70"));
    // 960,000 × 30% = 288,000 business; 118,440 × 70% = 82,908 business.
    HouseholdTable table = BuildHouseholdTable(book);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].subject, S("通信費")); // ledger order
    EXPECT_EQ(table.rows[1].business, Currency::FromYen(288000));
    EXPECT_EQ(table.rows[1].privatePart, Currency::FromYen(672000));
    EXPECT_EQ(table.rows[0].business, Currency::FromYen(82908));
    EXPECT_EQ(table.rows[0].privatePart, Currency::FromYen(35532));
    EXPECT_FALSE(table.UpToDate());

    const HouseholdRecord first = RecordHouseholdTransfers(book);
    EXPECT_EQ(first.added, 2);
    ASSERT_EQ(Transfers().size(), 2u);
    EXPECT_EQ(S("地代家賃")->Balance(), Currency::FromYen(288000));
    EXPECT_EQ(S("通信費")->Balance(), Currency::FromYen(82908));
    // Each transfer credits the expense and debits 事業主貸, so the expense keeps its business part
    // and the drawings collect both private parts, 707,532 yen in all.
    EXPECT_EQ(S("事業主貸")->Balance(), Currency::FromYen(672000 + 35532));
    EXPECT_EQ(Transfers()[0]->Date(), EncodeDate(1998, 12, 31));

    // Twice changes nothing: the totals add the stored transfer back.
    const std::string bytes = WriteResourceStream(*book);
    // The rent's balance is now only 288,000. Taking 30 % of that would give 86,400 and shrink the
    // expense at each run; adding the stored 672,000 back gives 960,000 again.
    table = BuildHouseholdTable(book);
    EXPECT_TRUE(table.UpToDate());
    EXPECT_EQ(table.rows[1].total, Currency::FromYen(960000));
    EXPECT_FALSE(RecordHouseholdTransfers(book).Changed());
    EXPECT_EQ(WriteResourceStream(*book), bytes);

    // A changed share updates the slip in place (its number stays); a later bill is taken in.
    const int32_t rentSlipNo = Transfers()[1]->SlipNo();
    // Both slips have to change: the rent's private part falls to 576,000 by the new share, and
    // the phone's rises to 35,571 because the bill of 130 raises its total to 118,570.
    SetBusinessShareText(book, S("地代家賃"), sj("40"));
    Post(12, 28, S("通信費"), S("現金"), 130);
    const HouseholdRecord second = RecordHouseholdTransfers(book);
    EXPECT_EQ(second.updated, 2);
    EXPECT_EQ(second.added, 0);
    ASSERT_EQ(Transfers().size(), 2u);
    EXPECT_EQ(Transfers()[1]->SlipNo(), rentSlipNo);
    EXPECT_EQ(Transfers()[1]->Summary(), HouseholdSummary(40));
    EXPECT_EQ(S("地代家賃")->Balance(), Currency::FromYen(384000));
    EXPECT_EQ(S("通信費")->Balance(), Currency::FromYen(82999)); // 118,570 × 70%, truncated
    // 100% leaves nothing private, and a share taken away takes its transfer with it.
    SetBusinessShareText(book, S("地代家賃"), sj("100"));
    SetBusinessShareText(book, S("通信費"), sj(""));
    // Both transfers go, for different reasons: one has a private part of zero, the other no share
    // at all. The drawings are then back to nothing.
    EXPECT_EQ(RecordHouseholdTransfers(book).removed, 2);
    EXPECT_TRUE(Transfers().empty());
    EXPECT_EQ(S("事業主貸")->Balance(), Currency());
}

TEST_F(HouseholdShareTest, TransferReadsBackAsItsOwnKindAndAnUnsharedBookKeepsItsBytes) {
    KeepAYear();
    const std::string plain = WriteResourceStream(*book);
    TAccountBook* again = ReplaceCurrentBook();
    ReadResourceStream(plain, *again);
    EXPECT_EQ(WriteResourceStream(*again), plain);
    book = again;
    ledger = Ledger(book);

    // A share of 0 must survive the stream as 0 and not as "none". All 960,000 yen become private,
    // and the phone bills, which have no share, get no transfer.
    SetBusinessShareText(book, S("地代家賃"), sj("0"));
    RecordHouseholdTransfers(book);
    const std::string shared = WriteResourceStream(*book);
    EXPECT_NE(shared, plain);
    book = ReplaceCurrentBook();
    ReadResourceStream(shared, *book);
    ledger = Ledger(book);
    EXPECT_EQ(S("地代家賃")->BusinessShare(), 0);
    ASSERT_EQ(Transfers().size(), 1u);
    EXPECT_EQ(S("地代家賃")->Balance(), Currency());
    // A transfer read back as a plain slip would not be found again, and this run would add a
    // second one. No change shows that it kept its class.
    EXPECT_FALSE(RecordHouseholdTransfers(book).Changed());
    EXPECT_EQ(WriteResourceStream(*book), shared);
}

TEST_F(HouseholdShareTest, SharesAndTemplatesGoOnToTheNextYearWithoutTheTransfers) {
    KeepAYear();
    SetBusinessShareText(book, S("地代家賃"), sj("30"));
    RecordHouseholdTransfers(book);
    SlipInput rent;
    rent.summary = sj("家賃");
    rent.lines[0] = {sj("地代家賃"), "80,000", sj("普通預金")};
    StoreSlipTemplate(book, sj("家賃"), rent);
    // The share and the template are settings and go on, but the transfer belongs to the closed
    // year's expenses and must not reduce the new year's.
    const std::string next = CarryForwardStream(book);
    book = ReplaceCurrentBook();
    ReadResourceStream(next, *book);
    ledger = Ledger(book);
    EXPECT_EQ(S("地代家賃")->BusinessShare(), 30);
    EXPECT_TRUE(Transfers().empty());
    EXPECT_NE(FindSlipTemplate(book, sj("家賃")), nullptr);
}

TEST_F(HouseholdShareTest, MissingDrawingsRefusedBeforeAnyChange) {
    KeepAYear();
    SetBusinessShareText(book, S("地代家賃"), sj("50"));
    S("事業主貸")->SetSubjectName(sj("店主貸"));
    // Taken after the share is set and the subject renamed, so the comparison covers the refused
    // recording alone.
    const std::string before = WriteResourceStream(*book);
    EXPECT_EQ(Thrown([&] { RecordHouseholdTransfers(book); }), sj("事業主貸科目がありません"));
    EXPECT_EQ(WriteResourceStream(*book), before);
}

TEST_F(HouseholdShareTest, RentTableTakesTheShareUnlessTyped) {
    KeepAYear();
    SetBusinessShareText(book, S("地代家賃"), sj("30"));
    RecordHouseholdTransfers(book);
    FormRowValues proposed;
    proposed.payee = sj("大家");
    proposed.amount = Currency::FromYen(960000);
    StoreFormRows(book, FormTableKind::Rent, {proposed});
    EXPECT_EQ(FormRows(book, FormTableKind::Rent)[0].expense, Currency::FromYen(288000));
    EXPECT_FALSE(RentWarning(book, BookFigures(book)));

    // A typed figure is kept; when it disagrees with the share the warning says so, once the
    // page's line agrees with the table.
    FormRowValues typed = proposed;
    typed.expense = Currency::FromYen(300000);
    StoreFormRows(book, FormTableKind::Rent, {typed});
    EXPECT_EQ(FormRows(book, FormTableKind::Rent)[0].expense, Currency::FromYen(300000));
    Post(12, 31, S("地代家賃"), S("普通預金"), 12000); // line 23 now 300,000 too
    EXPECT_EQ(RentWarning(book, BookFigures(book)),
              sj("地代家賃の内訳の必要経費算入額の計 300,000 円が事業割合 30% による 288,000 "
                 "円と違います"));
}

} // namespace
} // namespace zf::test
