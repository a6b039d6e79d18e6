// The journal, the general ledger, the trial balance and the slip search on a hand-worked book,
// held against the explorer's ledger and the statements.
#include "report/Books.h"
#include "DefaultBookFixture.h"
#include "TestBook.h"
#include "edit/SlipLines.h"
#include "report/LedgerRows.h"
#include "report/SlipSearch.h"
#include "report/Statements.h"
#include "storage/BookStream.h"

#include <fstream>
#include <sstream>

namespace zf::test {
namespace {

// Names are written in UTF-8 like the rest of this source, and amounts are whole yen that go
// through Yen() when the slips are built.
struct Line {
    const char* subject;
    int64_t yen;
};
// The debits and credits of a slip must add up to the same amount, as in slip 12, where 99,340 +
// 660 meets a single credit of 100,000; the equal totals tested below rest on this. No slip number
// is given, because it follows from the place in the list.
struct HandSlip {
    int month, day;
    std::vector<Line> debits, credits;
    const char* summary;
    const char* partner;
};

// The hand-worked year 1998: carried 現金 100,000, 普通預金 500,000 and 元入金 600,000. Slip 22
// is entered last but dated 2/10.
const std::vector<HandSlip>& HandSlips() {
    // The position in this list decides the slip number, so a new slip belongs at the end.
    // Inserting or moving one renumbers those after it, and with them the numbers expected by the
    // search, ledger and journal tests.
    static const std::vector<HandSlip> slips = {
        {1, 5, {{"売掛金", 50000}}, {{"売上", 50000}}, "商品売上", "株式会社アオイ"},
        {1, 10, {{"雑費", 3000}}, {{"現金", 3000}}, "文具", "文具堂"},
        {1, 15, {{"通信費", 8000}}, {{"普通預金", 8000}}, "電話代", "ＮＴＴ"},
        {1, 25, {{"普通預金", 50000}}, {{"売掛金", 50000}}, "入金", "株式会社アオイ"},
        {1, 31, {{"事業主貸", 20000}}, {{"現金", 20000}}, "生活費", ""},
        {2, 3, {{"売掛金", 80000}}, {{"売上", 80000}}, "商品売上", "有限会社ミドリ"},
        {2, 14, {{"旅費交通費", 1200}}, {{"現金", 1200}}, "電車", "ＪＲ"},
        {2, 20, {{"修繕費", 12000}}, {{"買掛金", 12000}}, "プリンタ修理", "文具堂"},
        {2, 28, {{"普通預金", 80000}}, {{"売掛金", 80000}}, "入金", "有限会社ミドリ"},
        {3, 1, {{"買掛金", 12000}}, {{"普通預金", 12000}}, "支払", "文具堂"},
        {3, 5, {{"売掛金", 100000}}, {{"売上", 100000}}, "商品売上", "株式会社アオイ"},
        {3,
         25,
         {{"普通預金", 99340}, {"雑費", 660}},
         {{"売掛金", 100000}},
         "入金（振込手数料差引）",
         "株式会社アオイ"},
        {3, 31, {{"現金", 33000}}, {{"売上", 30000}, {"預り金", 3000}}, "現金売上", "喫茶ハナ"},
        {4, 10, {{"地代家賃", 50000}}, {{"普通預金", 50000}}, "家賃4月", "山田不動産"},
        {4, 30, {{"現金", 30000}}, {{"普通預金", 30000}}, "引き出し", ""},
        {5, 10, {{"地代家賃", 50000}}, {{"普通預金", 50000}}, "家賃5月", "山田不動産"},
        {5, 20, {{"水道光熱費", 4500}}, {{"現金", 4500}}, "電気代", "東京電力"},
        {6, 10, {{"地代家賃", 50000}}, {{"普通預金", 50000}}, "家賃6月", "山田不動産"},
        {6, 15, {{"売掛金", 120000}}, {{"売上", 120000}}, "商品売上", "株式会社アオイ"},
        {12, 20, {{"普通預金", 120000}}, {{"売掛金", 120000}}, "入金", "株式会社アオイ"},
        {12, 28, {{"接待交際費", 5000}}, {{"現金", 5000}}, "贈答品", "百貨店ミツワ"},
        {2, 10, {{"通信費", 2000}}, {{"現金", 2000}}, "切手", "郵便局"},
    };
    return slips;
}

class BooksTest : public DefaultBookFixture {
protected:
    // The base fixture has to run first, since the carried values and slips go into the book it
    // provides. The carried values balance, 100,000 + 500,000 on the debit side against 600,000 on
    // the credit side, which the trial balance test counts on.
    void SetUp() override {
        DefaultBookFixture::SetUp();
        S("現金")->SetCarriedValue(Yen(100000));
        S("普通預金")->SetCarriedValue(Yen(500000));
        S("元入金")->SetCarriedValue(Yen(600000));
        for (const HandSlip& h : HandSlips()) {
            auto* slip = new TSlip(nullptr);
            slip->SetDate(EncodeDate(1998, h.month, h.day));
            slip->SetSummary(sj(h.summary));
            slip->SetPartner(sj(h.partner));
            // Debits are attached before credits, and each note is tied to its slip, side and
            // amount before the slip goes into the folder, so that the folder receives complete
            // slips.
            for (TDrCr side : {dcDebtor, dcCreditor})
                for (const Line& l : side == dcDebtor ? h.debits : h.credits) {
                    auto* note = new TAllotNote(S(l.subject));
                    note->SetSlip(slip);
                    note->SetDrCr(side);
                    note->SetV(Yen(l.yen));
                }
            // Numbers are given in the order of insertion and not by date. The last slip therefore
            // becomes 22 although its date places it seventh in the journal.
            SlipFolder(book)->InsertSlip(slip);
        }
    }
    static std::string U(const std::string& sjis) { return SjisToUtf8(sjis); }
    // The rows of a table as "cell|cell|..." in UTF-8.
    static std::vector<std::string> Lines(const BooksTable& t) {
        // Bars stand only between cells, so empty cells show up as adjacent bars: "||||雑費|660||"
        // is a row of eight cells with the first four and the last two empty. A dropped or shifted
        // column changes the string even if the missing cell was blank.
        std::vector<std::string> out;
        for (const auto& row : t.Rows()) {
            std::string s;
            for (size_t i = 0; i < row.size(); ++i)
                s += (i ? "|" : "") + U(row[i]);
            out.push_back(s);
        }
        return out;
    }
    // The result refers into the caller's vector, so that vector must outlive it; passing a
    // temporary would leave it dangling. Subjects are compared by pointer. A missing one is
    // reported as a failure, and the test goes on with the first section, so the figures checked
    // after it may fail too.
    const LedgerSection& Section(const std::vector<LedgerSection>& all, const char* name) {
        for (const LedgerSection& s : all)
            if (s.subject == S(name))
                return s;
        ADD_FAILURE() << name << " has no section";
        return all.front();
    }
};

TEST_F(BooksTest, JournalListsEveryLineInDateOrderWithRunningTotals) {
    const Journal j = BuildJournal(book, BookSpan(book));
    EXPECT_EQ(j.slipCount, 22);
    ASSERT_EQ(j.rows.size(), 26u); // two slips of three lines each
    EXPECT_EQ(j.debitTotal, Yen(980700));
    EXPECT_EQ(j.creditTotal, Yen(980700));
    EXPECT_EQ(j.rows.back().debitRunning, j.debitTotal);
    // The flag turns on thousands separators. The table adds a totals row after the 26 journal
    // rows, which is why back() holds the totals here while j.rows.back() is still a line of a
    // slip.
    const std::vector<std::string> lines = Lines(JournalTable(j, {true}));
    // Slip 22, dated 2/10, sits between 2/3 and 2/14.
    EXPECT_EQ(lines[5], "1998/02/03|6|商品売上|有限会社ミドリ|売掛金|80,000|売上|80,000");
    EXPECT_EQ(lines[6], "1998/02/10|22|切手|郵便局|通信費|2,000|現金|2,000");
    EXPECT_EQ(lines[7], "1998/02/14|7|電車|ＪＲ|旅費交通費|1,200|現金|1,200");
    // Lines as the slip editor lays them out: unpaired debits, then unpaired credits.
    EXPECT_EQ(lines[12], "1998/03/25|12|入金（振込手数料差引）|株式会社アオイ|普通預金|99,340||");
    // The rows after a slip's first leave date, number, summary and partner blank, so the reader
    // sees where a slip starts. Slip 12 takes rows 12 to 14 and slip 13 rows 15 to 17, since
    // neither has equal numbers of debits and credits.
    EXPECT_EQ(lines[13], "||||雑費|660||");
    EXPECT_EQ(lines[14], "||||||売掛金|100,000");
    EXPECT_EQ(lines[16], "||||||売上|30,000");
    EXPECT_EQ(lines.back(), "||合計|||980,700||980,700");
    // Plain amounts for files.
    EXPECT_EQ(Lines(JournalTable(j, {false})).back(), "||合計|||980700||980700");
    // A running total half way: through slip 22 (the seventh row).
    EXPECT_EQ(j.rows[6].debitRunning, Yen(50000 + 3000 + 8000 + 50000 + 20000 + 80000 + 2000));
}

TEST_F(BooksTest, JournalRowsMatchTheSlipEditorsLines) {
    // The journal supplies one row per line, so only a slip's first row is followed up and each
    // slip is compared once. SlipRows and ShowSlipLines lay the lines out separately, and this
    // test keeps the two layouts from drifting apart.
    for (const JournalRow& r : BuildJournal(book, BookSpan(book)).rows) {
        if (!r.firstOfSlip)
            continue;
        const SlipView view = ShowSlipLines(r.slip);
        const std::vector<JournalRow> rows = SlipRows(r.slip);
        // The count is asserted and not just expected, because the loop below uses the same index
        // for both lists.
        ASSERT_EQ(int(rows.size()), view.placedLines) << r.slip->SlipNo();
        for (size_t i = 0; i < rows.size(); ++i) {
            // An unpaired row has no subject on one side. The null pointer becomes an empty string
            // here, to match the blank cell of the editor.
            const auto name = [](const TAcntSubject* s) { return s ? s->SubjectName() : ""; };
            EXPECT_EQ(name(rows[i].debitSubject), view.lines[i].debit);
            EXPECT_EQ(name(rows[i].creditSubject), view.lines[i].credit);
        }
    }
}

TEST_F(BooksTest, JournalOfAMonthSpan) {
    // Both months are included: slips 6 to 13 and the late-entered 22 make nine, and the span ends
    // on 31 March and not on the first.
    const Journal j = BuildJournal(book, MonthSpan(book, 2, 3));
    EXPECT_EQ(j.slipCount, 9);
    EXPECT_EQ(j.debitTotal,
              Yen(80000 + 2000 + 1200 + 12000 + 80000 + 12000 + 100000 + 100000 + 33000));
    EXPECT_EQ(U(BookDateText(MonthSpan(book, 2, 3).to)), "1998/03/31");
}

TEST_F(BooksTest, LedgerSectionsRunTheBalanceWithMonthTotals) {
    const auto all = BuildGeneralLedger(book, BookSpan(book));
    const LedgerSection& cash = Section(all, "現金");
    EXPECT_EQ(cash.opening, Yen(100000));
    EXPECT_EQ(cash.debit, Yen(63000));
    EXPECT_EQ(cash.credit, Yen(35700));
    EXPECT_EQ(cash.closing, Yen(127300));
    // The expected rows show three rules of the table. A month total appears only for months with
    // entries, so nothing stands between May and December. A slip with several lines opposite
    // shows 諸口 in place of a subject, as slip 13 does. Each balance follows from the one above,
    // such as 77,000 - 2,000 = 75,000 for slip 22.
    const std::vector<std::string> lines = Lines(LedgerTable({cash}, {true}));
    const std::vector<std::string> expected = {
        "現金||||前期繰越||||100,000",
        "現金|1998/01/10|2|雑費|文具|文具堂||3,000|97,000",
        "現金|1998/01/31|5|事業主貸|生活費|||20,000|77,000",
        "現金||||1月計||0|23,000|77,000",
        "現金|1998/02/10|22|通信費|切手|郵便局||2,000|75,000",
        "現金|1998/02/14|7|旅費交通費|電車|ＪＲ||1,200|73,800",
        "現金||||2月計||0|3,200|73,800",
        "現金|1998/03/31|13|諸口|現金売上|喫茶ハナ|33,000||106,800",
        "現金||||3月計||33,000|0|106,800",
        "現金|1998/04/30|15|普通預金|引き出し||30,000||136,800",
        "現金||||4月計||30,000|0|136,800",
        "現金|1998/05/20|17|水道光熱費|電気代|東京電力||4,500|132,300",
        "現金||||5月計||0|4,500|132,300",
        "現金|1998/12/28|21|接待交際費|贈答品|百貨店ミツワ||5,000|127,300",
        "現金||||12月計||0|5,000|127,300",
        "現金||||合計||63,000|35,700|127,300",
    };
    EXPECT_EQ(lines, expected);

    // The bank starts at 500,000, takes in 50,000 + 80,000 + 99,340 + 120,000 and pays out
    // 200,000, which leaves 649,340. The 660 fee of slip 12 never reaches it.
    const LedgerSection& bank = Section(all, "普通預金");
    EXPECT_EQ(bank.debit, Yen(349340));
    EXPECT_EQ(bank.credit, Yen(200000));
    EXPECT_EQ(bank.closing, Yen(649340));
    const LedgerSection& receivable = Section(all, "売掛金");
    EXPECT_EQ(receivable.debit, Yen(350000));
    EXPECT_EQ(receivable.closing, Yen(0));
    // The 3/25 entry has two debits on the other side.
    const auto many = std::find_if(receivable.rows.begin(), receivable.rows.end(),
                                   [](const LedgerBookRow& r) { return r.many; });
    // Asserted before the iterator is used, since reading through end() would be undefined.
    ASSERT_NE(many, receivable.rows.end());
    EXPECT_EQ(many->note->Slip()->SlipNo(), 12);
    // A credit subject runs its balance on the credit side.
    EXPECT_EQ(Section(all, "売上").closing, Yen(380000));
    // 元入金 has a carried value but no slips, so its two rows are the opening and the total, with no
    // month total between them.
    EXPECT_EQ(Section(all, "預り金").closing, Yen(3000));
    // Subjects without entries or a carried value have no section; 元入金 has one.
    EXPECT_EQ(Section(all, "元入金").rows.size(), 2u);
    for (const LedgerSection& s : all)
        EXPECT_NE(s.subject, S("当座預金"));
}

TEST_F(BooksTest, LedgerOfASpanOpensWithWhatCameBefore) {
    // The opening is the carried 500,000 plus the movements of January to March: 50,000 + 80,000 +
    // 99,340 received less 8,000 + 12,000 paid gives 709,340. April then takes off 50,000 of rent
    // and 30,000 withdrawn.
    const LedgerSection bank = BuildLedgerSection(book, S("普通預金"), MonthSpan(book, 4, 4));
    EXPECT_EQ(bank.opening, Yen(709340)); // the end of March
    EXPECT_EQ(bank.credit, Yen(80000));
    EXPECT_EQ(bank.closing, Yen(629340));
    EXPECT_EQ(bank.closing, S("普通預金")->MonthEndBalance(4));
}

TEST_F(BooksTest, TrialBalanceAgreesWithTheExplorerAndTheStatements) {
    const TrialBalance t = BuildTrialBalance(book);
    EXPECT_EQ(t.debitTotal, Yen(980700));
    EXPECT_EQ(t.creditTotal, Yen(980700));
    EXPECT_EQ(t.openingDebitSide, Yen(600000));
    EXPECT_EQ(t.openingCreditSide, Yen(600000));
    // The debit side is 資産 at 796,640 plus 経費 at 186,360. The credit side is 収入 at 380,000, 元入金 at
    // 600,000 and 預り金 at 3,000; 買掛金 has been paid off and adds nothing.
    EXPECT_EQ(t.closingDebitSide, Yen(983000));
    EXPECT_EQ(t.closingCreditSide, Yen(983000));
    // Returns a copy, so the row stays valid by itself. A name that isn't found is reported and
    // yields a default row instead of stopping the test.
    const auto row = [&](const char* name) {
        for (const TrialRow& r : t.rows)
            if (r.subject == S(name))
                return r;
        ADD_FAILURE() << name;
        return TrialRow{};
    };
    EXPECT_EQ(row("資産").closing, Yen(796640));
    EXPECT_EQ(row("経費").closing, Yen(186360));
    EXPECT_EQ(row("収入").closing, Yen(380000));
    EXPECT_EQ(row("その他の預金").closing, Yen(649340)); // a parent sums its child
    EXPECT_EQ(row("その他の預金").depth, 2);
    for (const TrialRow& r : t.rows) {
        // The explorer's view is built for the whole year here, and the trial balance has to reach
        // the same four figures for parents and children alike.
        const LedgerView v = BuildLedgerView(book, r.subject, false, 1);
        EXPECT_EQ(r.opening, v.start) << U(r.subject->SubjectName());
        EXPECT_EQ(r.closing, v.running) << U(r.subject->SubjectName());
        EXPECT_EQ(r.debit, v.debitSum) << U(r.subject->SubjectName());
        EXPECT_EQ(r.credit, v.creditSum) << U(r.subject->SubjectName());
    }
    // Every ledger section closes where the explorer does.
    for (const LedgerSection& s : BuildGeneralLedger(book, BookSpan(book)))
        EXPECT_EQ(s.closing, BuildLedgerView(book, s.subject, false, 1).running);
    const BSTotals bs = ComputeBSTotals(book);
    EXPECT_EQ(bs.leftClosing, row("資産").closing);
    EXPECT_EQ(bs.income, row("収入").closing - row("経費").closing);
    // The statement's right side holds the year's income in place of the gross 収入: 983,000 -
    // 380,000 + 193,640 = 796,640, the same as the left side.
    EXPECT_EQ(bs.rightClosing, t.closingCreditSide - row("収入").closing + bs.income);
}

TEST_F(BooksTest, TrialBalanceOfMonthsOneToN) {
    const TrialBalance t = BuildTrialBalance(book, 3);
    EXPECT_EQ(t.lastMonth, 3);
    for (const TrialRow& r : t.rows) {
        if (r.subject == S("現金")) {
            EXPECT_EQ(r.debit, Yen(33000));
            EXPECT_EQ(r.credit, Yen(26200));
            EXPECT_EQ(r.closing, Yen(106800));
        }
        if (r.subject == S("普通預金")) {
            EXPECT_EQ(r.debit, Yen(229340));
            EXPECT_EQ(r.closing, Yen(709340));
        }
        // With true and 3 the explorer's view also stops at the end of March, where the whole-year
        // tests pass false.
        EXPECT_EQ(r.closing, BuildLedgerView(book, r.subject, true, 3).running);
    }
    EXPECT_EQ(t.debitTotal, t.creditTotal);
    EXPECT_EQ(t.closingDebitSide, t.closingCreditSide);
    const std::vector<std::string> lines = Lines(TrialTable(t, {false}));
    // The debit of 資産 is 33,000 of cash, 229,340 of bank, 230,000 of receivables and 20,000 of
    // drawings. The closing is 600,000 + 512,340 - 276,200 = 836,140.
    EXPECT_EQ(lines.front(), "資産||600000|512340|276200|836140");
}

TEST_F(BooksTest, SearchByEachCriterionAndTogether) {
    // CheckQuery runs first, so a query it refuses throws and fails the test. The numbers come
    // back in date order, which is why slip 22 follows 6 in the February search.
    const auto numbers = [&](const SlipQuery& q) {
        CheckQuery(book, q);
        std::vector<int> out;
        for (const SlipHit& h : SearchSlips(book, q))
            out.push_back(h.slip->SlipNo());
        return out;
    };
    SlipQuery q;
    q.partner = sj("アオイ");
    EXPECT_EQ(numbers(q), (std::vector<int>{1, 4, 11, 12, 19, 20}));
    q = {};
    q.text = sj("家賃");
    EXPECT_EQ(numbers(q), (std::vector<int>{14, 16, 18}));
    q = {};
    q.from = EncodeDate(1998, 2, 1);
    q.to = EncodeDate(1998, 2, 28);
    EXPECT_EQ(numbers(q), (std::vector<int>{6, 22, 7, 8, 9}));
    q = {};
    q.minAmount = Yen(600);
    q.maxAmount = Yen(700); // the 雑費 line of slip 12
    // Amounts are compared line by line: slip 12 matches through its 660 line although the slip as
    // a whole comes to 100,000.
    EXPECT_EQ(numbers(q), (std::vector<int>{12}));
    q = {};
    q.subject = S("経費"); // lines on subjects below it
    // No line is booked on 経費 itself. The eleven slips are 2, 3, 7, 8, 12, 14, 16, 17, 18, 21 and
    // 22, each with a line on a subject beneath it.
    EXPECT_EQ(numbers(q).size(), 11u);
    q = {};
    q.subject = S("預り金");
    EXPECT_EQ(numbers(q), (std::vector<int>{13}));
    // All of them together.
    q = {};
    q.partner = sj("株式会社");
    q.minAmount = Yen(100000);
    q.from = EncodeDate(1998, 3, 1);
    q.to = EncodeDate(1998, 6, 30);
    q.subject = S("売掛金");
    EXPECT_EQ(numbers(q), (std::vector<int>{11, 12, 19}));
    // The query isn't reset, so the text narrows the three hits above to the one whose summary
    // contains 入金.
    q.text = sj("入金");
    EXPECT_EQ(numbers(q), (std::vector<int>{12}));
    EXPECT_EQ(SearchSlips(book, q).front().amount, Yen(100000));
    EXPECT_EQ(numbers({}).size(), 22u);
}

TEST_F(BooksTest, BadRangesAreRefusedNamingTheYear) {
    SlipQuery q;
    q.from = EncodeDate(1998, 5, 1);
    q.to = EncodeDate(1998, 4, 1);
    EXPECT_EQ(U(Thrown([&] { CheckQuery(book, q); })),
              "期間の始め（1998/05/01）が終わり（1998/04/01）より後です");
    q = {};
    // Only the start is set. The message shows that an open end is filled with the last day of the
    // book's year, and that the year is complained of although the start also lies after that end.
    q.from = EncodeDate(1999, 1, 1);
    EXPECT_EQ(
        U(Thrown([&] { CheckQuery(book, q); })),
        "期間 1999/01/01～1998/12/31 は帳簿の年度（1998年度：1998/01/01～1998/12/31）の外です");
    q = {};
    q.minAmount = Yen(10);
    q.maxAmount = Yen(9);
    EXPECT_EQ(U(Thrown([&] { CheckQuery(book, q); })), "金額の下限（10）が上限（9）より大きいです");
}

TEST(SjisContains, MatchesOnlyAtCharacterBoundaries) {
    // "ア" is 83 41 and "A" is 41: "A" is not inside "ア", but is inside "アA".
    EXPECT_FALSE(SjisContains(sj("ア"), "A"));
    EXPECT_TRUE(SjisContains(sj("アA"), "A"));
    EXPECT_TRUE(SjisContains(sj("株式会社アオイ"), sj("アオイ")));
    EXPECT_TRUE(SjisContains("abc", ""));
    EXPECT_FALSE(SjisContains("", "a"));
}

TEST_F(BooksTest, PartnersUsedOnceEachForCompletion) {
    const std::vector<std::string> partners = PartnersUsed(book);
    EXPECT_EQ(partners.size(), 10u);
    // The order is that of the Shift-JIS bytes, as std::string compares them, and not a reading
    // order.
    EXPECT_TRUE(std::is_sorted(partners.begin(), partners.end()));
}

// A partner is written only when a slip has one: an older book saves to the same bytes, and a
// partner set survives a save and a read, copied along with the slip and kept by the editor.
TEST_F(BooksTest, PartnerIsWrittenOnlyWhenSet) {
    std::ifstream in(std::string(ZANFLOR_TEST_DATA) + "/cli/statements.dfm", std::ios::binary);
    std::stringstream older;
    older << in.rdbuf();
    // A missing file would give an empty string, so this stops the test before it tries to read
    // one as a book.
    ASSERT_FALSE(older.str().empty());
    TAccountBook* read = ReplaceCurrentBook();
    ReadResourceStream(older.str(), *read);
    EXPECT_EQ(WriteResourceStream(*read), older.str());

    TSlip* first = SlipFolder(read)->GetSlip(0);
    first->SetPartner(sj("株式会社アオイ"));
    const std::string withPartner = WriteResourceStream(*read);
    EXPECT_NE(withPartner.find(sj("株式会社アオイ")), std::string::npos);
    // The bytes were taken before the book is replaced, so whatever the new book knows of the
    // partner came through the stream.
    TAccountBook* again = ReplaceCurrentBook();
    ReadResourceStream(withPartner, *again);
    EXPECT_EQ(U(SlipFolder(again)->GetSlip(0)->Partner()), "株式会社アオイ");
    SlipFolder(again)->GetSlip(0)->SetPartner("");
    EXPECT_EQ(WriteResourceStream(*again), older.str());
}

TEST_F(BooksTest, TheExplorersLedgerShowsThePartnerAfterTheSummary) {
    const LedgerView v = BuildLedgerView(book, S("現金"), false, 1);
    ASSERT_GE(v.rows.size(), 4u);
    // Slips 2 and 5 are the first two entries on 現金 and stand at rows 1 and 2.
    EXPECT_EQ(U(v.rows[1].text[0]), "文具［文具堂］");
    EXPECT_EQ(U(v.rows[2].text[0]), "生活費"); // a slip without a partner
}

TEST_F(BooksTest, TheSlipEditorStoresAndShowsThePartner) {
    SlipInput input;
    input.date = "7/1";
    input.summary = sj("売上");
    input.partner = sj("喫茶ハナ");
    input.lines[0] = {sj("現金"), "1,000", sj("売上")};
    const auto yes = [](const std::string&) { return true; };
    // Null for the slip means a new one is entered; passing the slip, as further down, edits it in
    // place, and the same pointer is read afterwards. The callback answers yes to whatever the
    // save asks.
    TSlip* slip = SaveSlipLines(book, nullptr, input, yes);
    EXPECT_EQ(U(slip->Partner()), "喫茶ハナ");
    EXPECT_EQ(U(ShowSlipLines(slip).partner), "喫茶ハナ");
    // An edit replaces it; a copy carries it.
    input.partner = sj("ＪＲ");
    SaveSlipLines(book, slip, input, yes);
    EXPECT_EQ(U(slip->Partner()), "ＪＲ");
    auto* copy = new TSlip(nullptr);
    copy->CopyFrom(*slip);
    EXPECT_EQ(U(copy->Partner()), "ＪＲ");
    // The copy was never put into a folder, so the test has to delete it itself.
    copy->Delete();
}

} // namespace
} // namespace zf::test
