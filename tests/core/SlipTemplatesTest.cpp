// 定型仕訳: a template kept and filled back, the days of a monthly range (a day past a month's
// end), the slips stored from it, and the bytes of a book that never kept one.
#include "DefaultBookFixture.h"

#include "edit/SlipTemplates.h"
#include "storage/BookStream.h"

namespace zf::test {
namespace {

class SlipTemplatesTest : public DefaultBookFixture {
protected:
    // Debits 80,000 and 3,300 against two credits. The "-" of the third line comes out as 3,300:
    // the monthly test below finds 現金 at -9,900 after three months.
    SlipInput Rent() {
        SlipInput in;
        in.summary = sj("家賃");
        in.partner = sj("大家商事");
        in.lines[0] = {sj("地代家賃"), "80,000", sj("普通預金")};
        in.lines[1] = {sj("通信費"), "3,300", ""};
        in.lines[2] = {"", "-", sj("現金")};
        return in;
    }
};

TEST_F(SlipTemplatesTest, KeptByNameAndFilledBack) {
    // The bytes before a template is kept; deleting the template at the end must bring back
    // exactly these.
    const std::string plain = WriteResourceStream(*book);
    SlipInput byCode = Rent();
    byCode.byCode = true;
    byCode.lines[0] = {"417", "80,000", "104"}; // codes are kept as names
    byCode.lines[1].debit = "406";
    byCode.lines[2].credit = "101";
    StoreSlipTemplate(book, sj("家賃"), byCode);
    const SlipInput back = TemplateFields(FindSlipTemplate(book, sj("家賃")));
    EXPECT_EQ(back.lines, Rent().lines);
    EXPECT_EQ(back.summary, sj("家賃"));
    EXPECT_EQ(back.partner, sj("大家商事"));

    // One name, one template; the book reads back with it and keeps its bytes.
    StoreSlipTemplate(book, sj("家賃"), Rent());
    EXPECT_EQ(SlipTemplates(book).size(), 1u);
    const std::string kept = WriteResourceStream(*book);
    // The kept bytes are read into a new current book, so the fixture's pointer has to move to it
    // before the checks that follow.
    book = ReplaceCurrentBook();
    ReadResourceStream(kept, *book);
    EXPECT_EQ(TemplateFields(FindSlipTemplate(book, sj("家賃"))).lines, Rent().lines);
    EXPECT_EQ(WriteResourceStream(*book), kept);
    DeleteSlipTemplate(book, sj("家賃"));
    EXPECT_EQ(WriteResourceStream(*book), plain);

    // The fixture's ledger still came from the book that was replaced above.
    ledger = Ledger(book);
    // Three refusals: a subject the book does not have, a name that is only a blank, and an input
    // without subjects. None of them may leave a template behind.
    SlipInput unknown = Rent();
    unknown.lines[0].debit = sj("家賃科目");
    EXPECT_NE(Thrown([&] { StoreSlipTemplate(book, sj("x"), unknown); }), "(nothing thrown)");
    EXPECT_EQ(Thrown([&] { StoreSlipTemplate(book, " ", Rent()); }),
              sj("定型仕訳の名前を入れて下さい"));
    EXPECT_EQ(Thrown([&] { StoreSlipTemplate(book, sj("x"), SlipInput{}); }),
              sj("定型仕訳に科目がありません"));
    EXPECT_TRUE(SlipTemplates(book).empty());
}

TEST_F(SlipTemplatesTest, MonthlyDaysTakeTheMonthsLastDay) {
    book->SetYear(2024); // a leap year
    struct Case {
        int from, to, day;
        // A day past the end is cut to the month's last one: 31 from April to June gives 30, 31,
        // 30.
        std::vector<int> days; // of the months from..to
    } cases[] = {
        {1, 3, 31, {31, 29, 31}}, {1, 12, 15, {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}},
        {2, 2, 30, {29}},         {4, 6, 31, {30, 31, 30}},
        {12, 12, 1, {1}},
    };
    for (const Case& c : cases) {
        const std::vector<TDateTime> dates = MonthlyDates(book, c.from, c.to, c.day);
        // Stops here on a wrong count, because the loop indexes c.days by the positions of dates.
        ASSERT_EQ(dates.size(), c.days.size());
        for (size_t i = 0; i < dates.size(); ++i)
            EXPECT_EQ(dates[i], EncodeDate(2024, c.from + int(i), c.days[i]));
    }
    book->SetYear(2026);
    EXPECT_EQ(MonthlyDates(book, 2, 2, 31)[0], EncodeDate(2026, 2, 28));
    const std::string months = sj("月は 1 から 12 まで、開始月から終了月の順に入れて下さい");
    EXPECT_EQ(Thrown([&] { MonthlyDates(book, 0, 3); }), months);
    EXPECT_EQ(Thrown([&] { MonthlyDates(book, 5, 4); }), months);
    EXPECT_EQ(Thrown([&] { MonthlyDates(book, 1, 13); }), months);
    // 31 is cut to the length of the month, but 32 is refused, as no month has it.
    EXPECT_EQ(Thrown([&] { MonthlyDates(book, 1, 2, 32); }),
              sj("日は 1 から 31 までで入れて下さい"));
}

TEST_F(SlipTemplatesTest, MonthlySlipsStoredThroughTheSlipChecks) {
    book->SetYear(2026);
    const TSlipTemplate* t = StoreSlipTemplate(book, sj("家賃"), Rent());
    const std::vector<TDateTime> dates = MonthlyDates(book, 1, 3, 31);
    const std::vector<MonthlyPreviewRow> preview = MonthlyPreview(t, dates);
    ASSERT_EQ(preview.size(), 3u);
    EXPECT_EQ(preview[1].date, "2026/02/28");
    // The amount is the total of one month's slip: 80,000 + 3,300.
    EXPECT_EQ(preview[1].amount, "83,300");

    const std::vector<TSlip*> slips = StoreMonthlySlips(book, t, dates);
    ASSERT_EQ(slips.size(), 3u);
    EXPECT_EQ(slips[1]->Date(), EncodeDate(2026, 2, 28));
    EXPECT_EQ(slips[1]->Partner(), sj("大家商事"));
    // Three months of 80,000; 現金 pays only the 3,300 line, three times.
    EXPECT_EQ(S("地代家賃")->Balance(), Currency::FromYen(240000));
    EXPECT_EQ(S("現金")->Balance(), Currency::FromYen(-9900));

    // A template whose subject left the book stores nothing.
    S("通信費")->SetSubjectName(sj("電話代"));
    // The template keeps names, so the renamed 通信費 is no longer found. Its 80,000 line is still
    // good, and the unchanged count shows that no partial slip gets in.
    const int before = SlipFolder(book)->SlipCount();
    EXPECT_NE(Thrown([&] { StoreMonthlySlips(book, t, dates); }), "(nothing thrown)");
    EXPECT_EQ(SlipFolder(book)->SlipCount(), before);
}

} // namespace
} // namespace zf::test
