// 源泉徴収: the tax of a fee by the year's rates, the fee worked back from what was received, the
// slip proposed, and a year of fees from three payers listed per payer beside their 支払調書.
#include "DefaultBookFixture.h"

#include "edit/CarryForward.h"
#include "edit/Withholding.h"
#include "storage/BookStream.h"

namespace zf::test {
namespace {

Currency Yen(int64_t y) {
    return Currency::FromYen(y);
}

TEST(WithholdingRates, TaxOfAFee) {
    struct Case {
        int year;
        int64_t fee, tax;
    } cases[] = {
        {2026, 100000, 10210},
        {2026, 55555, 5672},
        {2026, 1000000, 102100},
        {2026, 1000001, 102100},
        {2026, 1500000, 204200},
        {2026, 9, 0},
        {2026, 0, 0},
        {1998, 100000, 10000},
        {1998, 1500000, 200000},
        {2013, 100000, 10210},
        {2012, 100000, 10000},
        {2038, 100000, 10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithheldTax(c.year, Yen(c.fee)), Yen(c.tax)) << c.year << " " << c.fee;
}

TEST(WithholdingRates, ReceivedWorksBackToTheLargerFee) {
    struct Case {
        int64_t received, fee;
    } cases[] = {
        {89790, 100000},    // 99,999 gives 89,790 too
        {897900, 1000000},  // and 999,999
        {1295800, 1500000}, // and 1,499,999
        {897901, 1000001},  // just above the threshold
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeeFromReceived(2026, Yen(c.received)), Yen(c.fee)) << c.received;
    // Every fee's net works back to a fee of the same net, never a smaller one.
    for (int year : {1998, 2026})
        for (int64_t fee = 1; fee < 2200000; fee += 97) {
            const Currency net = Yen(fee) - WithheldTax(year, Yen(fee));
            const Currency back = FeeFromReceived(year, net);
            ASSERT_GE(back, Yen(fee)) << year << " " << fee;
            ASSERT_EQ(back - WithheldTax(year, back), net) << year << " " << fee;
        }
}

class WithholdingYearTest : public DefaultBookFixture {
protected:
    void SetUp() override {
        DefaultBookFixture::SetUp();
        book->SetYear(2026);
    }
    void Receive(const char* payer, const char* date, const WithholdingProposal& p,
                 const char* receipt = "普通預金") {
        SlipInput in;
        in.date = date;
        in.summary = sj("翻訳料");
        in.partner = sj(payer);
        in.lines = WithholdingLines(book, p, S(receipt), S("売上"));
        SaveSlipLines(book, nullptr, in, [](const std::string&) { return false; });
    }
};

TEST_F(WithholdingYearTest, ThreePayersListedWithTheirStatements) {
    const std::string plain = WriteResourceStream(*book);
    EXPECT_EQ(WithholdingSubject(book), nullptr);
    EXPECT_EQ(BuildWithholdingList(book).rows.size(), 0u);
    for (const char* date : {"1/31", "2/28", "3/31"})
        Receive("A出版", date, ProposeFromFee(book, Yen(100000)));
    Receive("B商事", "6/30", ProposeFromReceived(book, Yen(1295800)));
    // C工房's fee was booked to 売掛金 first; its payment settles it net of the tax.
    Post(8, 1, S("売掛金"), S("売上"), 55555);
    SlipInput settle;
    settle.date = "9/30";
    settle.partner = sj("C工房");
    const WithholdingProposal c = ProposeFromFee(book, Yen(55555));
    settle.lines[0] = {sj("普通預金"), FormatYenGrouped(c.received), ""};
    settle.lines[1] = {sj("源泉所得税"), FormatYenGrouped(c.tax), ""};
    settle.lines[2] = {"", "55,555", sj("売掛金")};
    SaveSlipLines(book, nullptr, settle, [](const std::string&) { return false; });

    ASSERT_NE(WithholdingSubject(book), nullptr);
    EXPECT_EQ(WithholdingSubject(book)->Owner(), S("事業主貸"));
    EXPECT_EQ(S("源泉所得税"), WithholdingSubject(book)); // made once, found after
    EXPECT_EQ(S("源泉所得税")->Balance(), Yen(3 * 10210 + 204200 + 5672));

    SetPayerStatement(book, sj("A出版"), sj("東京都千代田区"), "300,000", "30,630");
    SetPayerStatement(book, sj("B商事"), "", "1,500,000", "204,199");
    SetPayerStatement(book, sj("D社"), "", "10,000", "1,021");
    const WithholdingList list = BuildWithholdingList(book);
    struct Row {
        const char* payer;
        int payments;
        int64_t fees, tax;
        const char* check;
    } expected[] = {
        {"A出版", 3, 300000, 30630, "一致"},
        {"B商事", 1, 1500000, 204200, "不一致"},
        {"C工房", 1, 55555, 5672, ""},
        {"D社", 0, 0, 0, "不一致"},
    };
    ASSERT_EQ(list.rows.size(), std::size(expected));
    for (size_t i = 0; i < list.rows.size(); ++i) {
        const PayerRow& r = list.rows[i];
        SCOPED_TRACE(expected[i].payer);
        EXPECT_EQ(r.payer, sj(expected[i].payer));
        EXPECT_EQ(r.payments, expected[i].payments);
        EXPECT_EQ(r.fees, Yen(expected[i].fees));
        EXPECT_EQ(r.tax, Yen(expected[i].tax));
        EXPECT_EQ(WithholdingTexts(r)[6], sj(expected[i].check));
    }
    EXPECT_EQ(WithholdingTexts(list.rows[0])[1], sj("東京都千代田区"));
    EXPECT_EQ(list.fees, Yen(1855555));
    EXPECT_EQ(list.tax, Yen(240502));

    // The next year starts without this year's 支払調書, with the subject.
    const std::string next = CarryForwardStream(book);
    TAccountBook* carried = ReplaceCurrentBook();
    ReadResourceStream(next, *carried);
    EXPECT_TRUE(PayerStatements(carried).empty());
    EXPECT_NE(WithholdingSubject(carried), nullptr);
    EXPECT_EQ(BuildWithholdingList(carried).tax, Currency());
}

TEST_F(WithholdingYearTest, ClearedStatementsLeaveTheBook) {
    const std::string plain = WriteResourceStream(*book);
    SetPayerStatement(book, sj("A出版"), sj("東京都千代田区"), "300,000", "30,630");
    SetPayerStatement(book, sj("B商事"), "", "1,500,000", "204,199");
    SetPayerStatement(book, sj("D社"), "", "10,000", "1,021");
    EXPECT_NE(WriteResourceStream(*book), plain);
    // Statements cleared leave the book.
    for (const char* payer : {"A出版", "B商事", "D社"})
        SetPayerStatement(book, sj(payer), "", "", "");
    EXPECT_TRUE(PayerStatements(book).empty());
    EXPECT_EQ(WriteResourceStream(*book), plain);
}

TEST_F(WithholdingYearTest, ProposedLinesInCodeModeAndWithoutDrawings) {
    const SlipGrid lines =
        WithholdingLines(book, ProposeFromFee(book, Yen(100000)), S("普通預金"), S("売上"), true);
    EXPECT_EQ(lines[0], (SlipLine{"104", "89,790", ""}));
    EXPECT_EQ(lines[1], (SlipLine{sj("源泉所得税"), "10,210", ""})); // no code of its own
    EXPECT_EQ(lines[2], (SlipLine{"", "100,000", "501"}));
    S("源泉所得税")->Delete();
    S("事業主貸")->SetSubjectName(sj("店主貸"));
    EXPECT_EQ(Thrown([&] { EnsureWithholdingSubject(book); }), sj("事業主貸科目がありません"));
}

} // namespace
} // namespace zf::test
