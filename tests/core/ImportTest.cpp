// Statements into slips: reading the files, the rules and memory, duplicates, the one change and
// its undo.
#include "edit/CarryForward.h"
#include "edit/ImportSlips.h"
#include "import/ImportPreview.h"
#include "import/TextKey.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

// Runs small bank and card statements through the import: from raw bytes to rows, to a preview
// against a book, to stored slips, and back out by undo. The reader tests feed ReadStatement a
// table of byte strings and compare lines, dates, signed amounts and reasons. The later tests
// start from an ImportBook, whose Preview joins the reader and the preview, and then call
// StoreImport. A preview reflects the book as it was when built, so a test that has stored slips
// builds a new one to see the effect. Book texts are CP932 and the literals UTF-8, hence sj and
// SjisToUtf8.
Currency Yen(int64_t y) {
    return Currency::FromYen(y);
}

// One expected row. A null date turns the check around: the entry must be unreadable, text is
// compared with its reason, and yen and balance are not looked at.
struct RowWant {
    int line;
    const char* date; // "yyyy-mm-dd", or null for an unreadable row
    int64_t yen;      // signed; or a part of the reason (below) for an unreadable row
    const char* text; // description, or a part of the reason (UTF-8)
    // INT64_MIN leaves the balance unchecked, so a row of a file without that column need not give
    // one.
    int64_t balance = INT64_MIN;
};

struct FileCase {
    const char* name;
    std::string bytes;
    StatementOptions options;
    StatementEncoding encoding;
    std::vector<RowWant> rows;
};

std::string DateText(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    char t[16];
    std::snprintf(t, sizeof t, "%04d-%02d-%02d", y, m, day);
    return t;
}

StatementOptions Columns(const char* text) {
    StatementOptions o;
    o.columns = ParseColumnsOption(text);
    return o;
}

std::vector<FileCase> FileCases() {
    const std::string bom = "\xEF\xBB\xBF";
    return {
        {"utf8 bom, lines above, totals below, two columns, balance",
         bom + "普通預金 入出金明細\n口座番号,1234567\n\n"
               "日付,摘要,お引出し,お預入れ,差引残高\r\n"
               "2026/04/01,ｶ)ｻﾝﾌﾟﾙ,,\"110,000\",\"110,000\"\r\n"
               "2026/04/03,\"NTT, \"\"ﾄﾞｺﾓ\"\"\",\"3,300\",,\"106,700\"\r\n"
               "\r\n"
               "2026/04/05,ATM,1000円,,105700\r\n"
               "合計,,\"4,300\",\"110,000\",\r\n以上\r\n",
         {},
         StatementEncoding::Utf8,
         {{5, "2026-04-01", 110000, "ｶ)ｻﾝﾌﾟﾙ", 110000},
          {6, "2026-04-03", -3300, "NTT, \"ﾄﾞｺﾓ\"", 106700},
          {8, "2026-04-05", -1000, "ATM", 105700}}},
        {"cp932, tab, one signed column, negative forms, date forms",
         Utf8ToSjis("取引日\t内容\t入出金額\t残高\n"
                    "20260401\t振込　サンプル\t１２，０００\t\n"
                    "2026年4月2日\t家賃\t△80,000\t\n"
                    "令和8年4月3日\t手数料\t(220)\t\n"
                    "R8.4.4\t返金\t+500\t\n"
                    "8/4/5\t引落\t−1,000\t\n"
                    "2026-04-06 10:23\t利息\t▲1\t\n"
                    "２０２６／０４／０７\t引出\t-2,000円\t\n"),
         {},
         StatementEncoding::Cp932,
         {{2, "2026-04-01", 12000, "振込　サンプル"},
          {3, "2026-04-02", -80000, "家賃"},
          {4, "2026-04-03", -220, "手数料"},
          {5, "2026-04-04", 500, "返金"},
          {6, "2026-04-05", -1000, "引落"},
          {7, "2026-04-06", -1, "利息"},
          {8, "2026-04-07", -2000, "引出"}}},
        {"broken rows inside the table",
         "日付,摘要,入金,出金\n"
         "2026/04/01,良い行,100,\n"
         "2026/02/30,日付違い,100,\n"
         "2026/04/02,金額違い,abc,\n"
         "2026/04/03,両方,100,200\n"
         "2026/04/04,短い\n"
         "2026/04/05,空,,\n"
         "2026/04/06,ゼロ,0,\n"
         "2026/04/07,最後,,50\n",
         {},
         StatementEncoding::Utf8,
         {{2, "2026-04-01", 100, "良い行"},
          {3, nullptr, 0, "日付「2026/02/30」が読めません"},
          {4, nullptr, 0, "入金「abc」が読めません"},
          {5, nullptr, 0, "入金と出金の両方に金額があります"},
          {6, nullptr, 0, "列が足りません（2列）"},
          {7, nullptr, 0, "金額がありません"},
          {8, nullptr, 0, "金額が0です"},
          {9, "2026-04-07", -50, "最後"}}},
        {"card: the used amount is money out, a refund negative; the payment day is not the date",
         "カード会社 ご利用明細\n"
         "ご利用日,ご利用店名,ご利用金額,支払区分,支払日\n"
         "2026/04/10,ｱﾏｿﾞﾝ,\"2,980\",1回,2026/05/27\n"
         "2026/04/12,ｱﾏｿﾞﾝ,-980,1回,2026/05/27\n"
         ",,ご請求額合計,\"2,000\",\n",
         {},
         StatementEncoding::Utf8,
         {{3, "2026-04-10", -2980, "ｱﾏｿﾞﾝ"}, {4, "2026-04-12", 980, "ｱﾏｿﾞﾝ"}}},
        {"columns given, no header, the first lines skipped",
         "照会結果\n04/01,x,1\n2026/04/01,A,-5,95\n2026/04/02,B,10,105\n",
         Columns("date=1,text=2,amount=3,balance=4"),
         StatementEncoding::Utf8,
         {{3, "2026-04-01", -5, "A", 95}, {4, "2026-04-02", 10, "B", 105}}},
    };
}

TEST(StatementRead, Files) {
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.name);
        const Statement st = ReadStatement(c.bytes, c.options);
        EXPECT_EQ(st.encoding, c.encoding);
        // The loop below indexes both lists, so a different count has to end the test here and not
        // read past the end.
        ASSERT_EQ(st.rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const StatementEntry& got = st.rows[i];
            const RowWant& want = c.rows[i];
            SCOPED_TRACE(want.line);
            EXPECT_EQ(got.line, want.line);
            if (!want.date) {
                EXPECT_FALSE(got.readable);
                EXPECT_EQ(SjisToUtf8(got.reason), want.text);
                continue;
            }
            ASSERT_TRUE(got.readable) << SjisToUtf8(got.reason);
            EXPECT_EQ(DateText(got.date), want.date);
            EXPECT_EQ(got.amount, Yen(want.yen));
            EXPECT_EQ(SjisToUtf8(got.text), want.text);
            if (want.balance != INT64_MIN) {
                EXPECT_EQ(got.balance, Yen(want.balance));
            }
        }
    }
}

TEST(StatementRead, GuessedColumnsAndWrongEncoding) {
    const std::string csv = "日付,摘要,お引出し,お預入れ,差引残高,メモ\n2026/04/01,ｶﾞｽ,1,,9,m\n";
    const Statement st = ReadStatement(csv);
    EXPECT_TRUE(st.columnsGuessed);
    EXPECT_EQ(st.headerLine, 1);
    EXPECT_EQ(ColumnsOptionText(st.columns), "date=1,text=2,out=3,in=4,balance=5,memo=6");
    // UTF-8 read as CP932: the header is not found, and the message says what to do.
    StatementOptions wrong;
    wrong.encoding = StatementEncoding::Cp932;
    EXPECT_THROW(ReadStatement(csv, wrong), EStatementError);
}

// The memory is one text with a line for each account: name, tab, columns. RememberColumns returns
// the new text, so the caller has to keep the result.
TEST(StatementRead, ColumnsRememberedPerAccount) {
    const auto bank = ParseColumnsOption("date=1,text=2,amount=3");
    const auto card = ParseColumnsOption("date=2,text=3,out=5");
    std::string kept = RememberColumns("", "bank", bank);
    kept = RememberColumns(kept, "card", card);
    EXPECT_EQ(RememberedColumns(kept, "bank"), bank);
    EXPECT_EQ(RememberedColumns(kept, "card"), card);
    // Remembering an account again drops its old line and adds the new one at the end, which is
    // why card now stands before bank.
    kept = RememberColumns(kept, "bank", card);
    EXPECT_EQ(kept, "card\tdate=2,text=3,out=5\nbank\tdate=2,text=3,out=5\n");
    EXPECT_EQ(RememberColumns(kept, "card", std::nullopt), "bank\tdate=2,text=3,out=5\n");
    // A name has to match whole: ban is only the beginning of bank and finds nothing.
    EXPECT_FALSE(RememberedColumns(kept, "ban"));
}

TEST(StatementRead, NotATable) {
    // Five inputs that must be refused and not answered with an empty statement. The second gives
    // its length of 8 because it has a zero byte inside, at which a plain literal would end after
    // three characters. The fourth has a good header, but its one line is a total, so no row is
    // left.
    for (const std::string& bytes :
         {std::string("just one line of text\nand another\n"), std::string("a,b\0c,d\n", 8),
          std::string("名前,値\nりんご,3\n"), std::string("日付,金額\n合計,3\n"), std::string()}) {
        SCOPED_TRACE(bytes);
        EXPECT_THROW(ReadStatement(bytes), EStatementError);
    }
    // A column text needs a date and some column of money. One signed amount excludes separate in
    // and out columns, numbers start at 1, a name may come once, and an unknown name refuses the
    // whole text.
    EXPECT_FALSE(ParseColumnsOption("date=1"));
    EXPECT_FALSE(ParseColumnsOption("date=1,amount=2,in=3"));
    EXPECT_FALSE(ParseColumnsOption("date=0,amount=2"));
    EXPECT_FALSE(ParseColumnsOption("date=1,date=2,amount=3"));
    EXPECT_FALSE(ParseColumnsOption("date=1,sum=2"));
    EXPECT_TRUE(ParseColumnsOption("date=1,text=2,out=3,in=4,balance=5"));
}

TEST(StatementRead, DatesAndAmounts) {
    // An era written in the cell wins over the era passed in: H31 is 1988 + 31 = 2019 although
    // Reiwa is given. The passed era serves years of one or two digits without a letter, so
    // 31/4/30 under Heisei is 2019 too. The year argument completes a date such as 4/1, and 0 says
    // there is none to add. A weekday after the date or an era year of 0 makes the cell no date.
    struct {
        const char* cell;
        ShortYearEra era;
        int year;
        const char* want; // null: not a date
    } dates[] = {
        {"H31.4.30", ShortYearEra::Reiwa, 0, "2019-04-30"},
        {"平成元年1月8日", ShortYearEra::Reiwa, 0, "1989-01-08"},
        {"r08/04/01", ShortYearEra::Reiwa, 0, "2026-04-01"},
        {"31/4/30", ShortYearEra::Heisei, 0, "2019-04-30"},
        {"4/1", ShortYearEra::Reiwa, 2026, "2026-04-01"},
        {"4/1", ShortYearEra::Reiwa, 0, nullptr},
        {"R0.4.1", ShortYearEra::Reiwa, 0, nullptr},
        {"2026/04/01(水)", ShortYearEra::Reiwa, 0, nullptr},
        {"123/4/1", ShortYearEra::Reiwa, 0, nullptr},
        {"2026041", ShortYearEra::Reiwa, 0, nullptr},
        {"", ShortYearEra::Reiwa, 0, nullptr},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.cell);
        const auto got = ReadStatementDate(d.cell, d.era, d.year);
        ASSERT_EQ(got.has_value(), d.want != nullptr);
        if (got) {
            EXPECT_EQ(DateText(*got), d.want);
        }
    }
    // Amounts are held in ten-thousandths of a yen: 1,234 yen is 12340000 units and 1234.5 is
    // 12345000. Five decimals therefore do not fit and are refused, not rounded, and twenty nines
    // exceed the 64-bit range.
    struct {
        const char* cell;
        int64_t units; // INT64_MIN: not an amount
    } amounts[] = {
        {"￥1,234", 12340000},
        {"１，２３４円", 12340000},
        {"（500）", -5000000},
        {"1234.5", 12345000},
        {"-0", 0},
        {"1.23456", INT64_MIN},
        {"12a", INT64_MIN},
        {"99999999999999999999", INT64_MIN},
    };
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.cell);
        // Starts as true so that the call has to clear it. Even an unreadable cell such as 12a is
        // not empty, which keeps it apart from a blank one.
        bool empty = true;
        const auto got = ReadStatementAmount(a.cell, empty);
        EXPECT_FALSE(empty);
        ASSERT_EQ(got.has_value(), a.units != INT64_MIN);
        if (got) {
            EXPECT_EQ(got->units, a.units);
        }
    }
}

// Whatever the bytes, the reader answers a statement or refuses the file; it never fails otherwise.
TEST(StatementRead, AnyBytesReadOrRefused) {
    // Fragments that mean something to the reader, mixed with a CP932 lead byte without its second
    // byte, the byte FF, which UTF-8 never uses, and a byte order mark that may land in mid-text.
    // Joined at random they give open quotes, torn rows and half characters.
    const std::string pieces[] = {",",          "\t",
                                  "\"",         "\n",
                                  "\r\n",       "日付",
                                  "摘要",       "入金",
                                  "出金",       "残高",
                                  "2026/04/01", "R8.4.1",
                                  "△",          "(",
                                  ")",          "1,000",
                                  "円",         "\xEF\xBB\xBF",
                                  "\x82",       "\xFF",
                                  "ｶﾞ",         "99999999999999999999"};
    uint32_t seed = 20260401;
    // A linear congruential step that wraps at 32 bits. The low eight bits are dropped since they
    // repeat after a short cycle and the values are used modulo small numbers.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        // Half of them under a header, so that rows are read too.
        std::string bytes = round % 2 ? "日付,摘要,入金,出金,残高\n" : "";
        for (int n = int(next() % 40); n > 0; --n)
            bytes += pieces[next() % std::size(pieces)];
        try {
            const Statement st = ReadStatement(bytes);
            read += !st.rows.empty();
        } catch (const EStatementError&) {
        }
    }
    // Without this the loop would also pass if the reader refused every text.
    EXPECT_GT(read, 0);
}

// The key makes texts equal across half and full width, hiragana and katakana, large and small
// kana, letter case and spaces. Voicing marks stay, so ﾊﾟﾝ is not バン and ﾊﾞﾝ is not ハン, and a
// half-width mark joins the kana before it: ﾃﾞ equals デ.
TEST(TextKeyTest, WidthsAndMarks) {
    EXPECT_EQ(TextKey("ｶ)ｻﾝﾌﾟﾙ"), TextKey("カ)サンプル"));
    EXPECT_EQ(TextKey("ｼﾔｶｲﾎｹﾝ"), TextKey("シャカイ ホケン"));
    EXPECT_EQ(TextKey("ＮＴＴ　ﾄﾞｺﾓ"), TextKey("ntt どこも"));
    EXPECT_EQ(TextKey("ｳﾞｧ"), TextKey("ヴア"));
    EXPECT_NE(TextKey("ﾊﾟﾝ"), TextKey("バン"));
    EXPECT_NE(TextKey("ﾊﾞﾝ"), TextKey("ハン"));
    EXPECT_EQ(TextKey("ﾃﾞﾝｷ"), TextKey("デンキ"));
}

// A default book of 2026 and its subjects.
struct ImportBook {
    TAccountBook* book = NewDefaultBook(2026);
    TAcntSubject* Subject(const char* name) const {
        TAcntSubject* s = FindSubject(Ledger(book), sj(name));
        EXPECT_TRUE(s) << name;
        return s;
    }
    // Set after book because members are initialised in the order of declaration, and Subject
    // looks the name up in that book.
    TAcntSubject* bank = Subject("普通預金");

    ImportPreview Preview(const std::string& csv, std::vector<ImportRule> rules = {}) const {
        return BuildImportPreview(book, ReadStatement(csv), bank, std::move(rules));
    }
    int SlipCount() const { return SlipFolder(book)->SlipCount(); }
    TSlip* Slip(int i) const { return SlipFolder(book)->GetSlip(i); }
};

// With an empty summary a matching row keeps the statement's own text as its summary. The last
// field, the partner, is left empty.
ImportRule Rule(const char* pattern, const char* subject, const char* summary = "") {
    return {sj(pattern), sj(subject), sj(summary), ""};
}

std::vector<RowState> States(const ImportPreview& p) {
    std::vector<RowState> s;
    for (const ImportRow& row : p.rows)
        s.push_back(row.State());
    return s;
}

const std::string kHeader = "日付,摘要,お引出し,お預入れ,差引残高\n";

TEST(ImportRules, OrderWidthsNoMatchAndMemory) {
    ImportBook b;
    const std::string csv = kHeader + "2026/04/01,ｶ)ｻﾝﾌﾟﾙ ｼﾖｳｼﾞ,,110000,\n"
                                      "2026/04/02,NTTﾄﾞｺﾓ ﾃﾞﾝﾜ,3300,,\n"
                                      "2026/04/03,ﾐﾁ ﾉ ｵﾐｾ,500,,\n";
    // The second row matches both ドコモ and ntt, and the order of the list decides. The patterns are
    // written in another width and case than the statement, and neither difference may count.
    const std::vector<ImportRule> rules = {Rule("サンプル", "売上", "サンプル社 入金"),
                                           Rule("ドコモ", "通信費"), Rule("ntt", "雑費")};
    ImportPreview p = b.Preview(csv, rules);
    using S = RowState;
    EXPECT_EQ(States(p), (std::vector{S::New, S::New, S::NoSubject}));
    EXPECT_EQ(SjisToUtf8(p.rows[0].subject), "売上");
    EXPECT_EQ(SjisToUtf8(p.rows[0].summary), "サンプル社 入金");
    EXPECT_EQ(SjisToUtf8(p.rows[1].subject), "通信費"); // the first rule that matches
    EXPECT_EQ(SjisToUtf8(p.rows[1].summary), "NTTﾄﾞｺﾓ ﾃﾞﾝﾜ");
    EXPECT_EQ(p.rows[2].from, ChoiceSource::None);

    // The user's choice, made a rule: the next statement's row takes it; the memory remembers
    // the stored rows' subjects even without a rule.
    ChooseRow(b.book, p, 2, sj("消耗品費"), p.rows[2].summary);
    EXPECT_EQ(p.rows[2].State(), S::New);
    p.rules.push_back(RuleFromRow(p.rows[2]));
    // Applying the rules again must leave a row the user has chosen alone, although the new rule
    // now matches it as well.
    ReapplyRules(b.book, p);
    EXPECT_EQ(p.rows[2].from, ChoiceSource::User);
    ASSERT_EQ(StoreImport(b.book, p).count, 3);
    // The first row is written without the spaces of the April text and still meets the rule made
    // from it. The second has no rule here and takes 通信費 from the slip stored above.
    ImportPreview next = b.Preview(kHeader + "2026/05/03,ﾐﾁﾉｵﾐｾ,700,,\n"
                                             "2026/05/02,NTTﾄﾞｺﾓ ﾃﾞﾝﾜ,3300,,\n",
                                   {RuleFromRow(p.rows[2])});
    EXPECT_EQ(next.rows[0].from, ChoiceSource::Rule);
    EXPECT_EQ(SjisToUtf8(next.rows[0].subject), "消耗品費");
    EXPECT_EQ(next.rows[1].from, ChoiceSource::Memory);
    EXPECT_EQ(SjisToUtf8(next.rows[1].subject), "通信費");

    // A rule's subject must be the book's; a row whose counter subject is the account is not
    // stored.
    EXPECT_EQ(SjisToUtf8(CheckRuleSubjects(b.book, {Rule("x", "ない科目")})),
              "規則1の科目「ない科目」が帳簿にありません");
    ChooseRow(b.book, next, 0, sj("普通預金"), "");
    EXPECT_EQ(next.rows[0].State(), S::NoSubject);
}

TEST(ImportRules, TsvAndTheBook) {
    const std::string tsv =
        Utf8ToSjis("# comment\nｻﾝﾌﾟﾙ\t売上\t入金\tサンプル社\n\nドコモ\t通信費\r\n");
    const std::vector<ImportRule> rules = ParseRules(tsv);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], (ImportRule{sj("ｻﾝﾌﾟﾙ"), sj("売上"), sj("入金"), sj("サンプル社")}));
    EXPECT_EQ(ParseRules(RulesTsv(rules)), rules);
    EXPECT_EQ(ParseRules(RulesFileText("ドコモ\t通信費\n")),
              (std::vector{Rule("ドコモ", "通信費")}));
    EXPECT_THROW(ParseRules(sj("ドコモ\n")), EImportRulesError);
    EXPECT_THROW(ParseRules(sj("\t通信費\n")), EImportRulesError);
    try {
        ParseRules(sj("a\tb\nc\n"));
    } catch (const EImportRulesError& e) {
        EXPECT_EQ(SjisToUtf8(e.Message()),
                  "規則の2行目は「文字列<TAB>科目[<TAB>摘要[<TAB>取引先]]」ではありません");
    }

    // Kept in the book only once set: a book without them is written as before, byte for byte.
    ImportBook b;
    const std::string before = WriteResourceStream(*b.book);
    // The bytes were taken first; from here on the test uses only the reread books, not b.book.
    TAccountBook* reread = ReplaceCurrentBook();
    ReadResourceStream(before, *reread);
    EXPECT_EQ(WriteResourceStream(*reread), before);
    SetBookRules(reread, rules);
    const std::string with = WriteResourceStream(*reread);
    EXPECT_NE(with, before);
    TAccountBook* again = ReplaceCurrentBook();
    ReadResourceStream(with, *again);
    EXPECT_EQ(BookRules(again), rules);
}

TEST(ImportDuplicates, CountedAgainstTheBook) {
    ImportBook b;
    // One slip of 3,300 out of the bank on 4/2 was typed by hand.
    ImportPreview typed = b.Preview(kHeader + "2026/04/02,x,3300,,\n", {Rule("x", "通信費")});
    ASSERT_EQ(StoreImport(b.book, typed).count, 1);
    // Clearing the slip's import number and the book's record makes it look typed by hand, yet it
    // still has to count against the statement.
    SlipFolder(b.book)->GetSlip(0)->SetImportNo(0);
    b.book->SetLastImport("");

    // Two equal rows against one such slip: one new. The same amount in, or on another day, is
    // not the same.
    const std::string csv = kHeader + "2026/04/02,ﾄﾞｺﾓ,3300,,\n"
                                      "2026/04/02,ﾄﾞｺﾓ,3300,,\n"
                                      "2026/04/02,ﾄﾞｺﾓ,,3300,\n"
                                      "2026/04/03,ﾄﾞｺﾓ,3300,,\n";
    ImportPreview p = b.Preview(csv, {Rule("ドコモ", "通信費")});
    using S = RowState;
    // A slip of the book cancels one equal row, not all of them. Equal means the same day, amount
    // and direction, so the deposit and the row of 4/3 are new.
    EXPECT_EQ(States(p), (std::vector{S::Duplicate, S::New, S::New, S::New}));
    // Said to, a duplicate is stored.
    SetStoreAnyway(b.book, p, 0, true);
    EXPECT_EQ(p.Count(S::New), 4);
    SetStoreAnyway(b.book, p, 0, false);
    ASSERT_EQ(StoreImport(b.book, p).count, 3);
    EXPECT_EQ(b.SlipCount(), 4);
    // The same file again: nothing new.
    EXPECT_EQ(b.Preview(csv, {Rule("ドコモ", "通信費")}).Count(S::New), 0);
}

TEST(ImportDuplicates, OverlappingStatementsAndTheBalance) {
    ImportBook b;
    const std::vector<ImportRule> rules = {Rule("給与", "売上"), Rule("家賃", "地代家賃")};
    const std::string march = kHeader + "2026/03/25,給与,,300000,300000\n"
                                        "2026/03/31,家賃,80000,,220000\n";
    const std::string overlap = kHeader + "2026/03/31,家賃,80000,,220000\n"
                                          "2026/04/25,給与,,300000,520000\n"
                                          "2026/04/30,家賃,80000,,440000\n";
    // A preview's book balance already includes the rows that would be stored: 300,000 - 80,000 =
    // 220,000, although the book has no slip yet.
    ImportPreview first = b.Preview(march, rules);
    ASSERT_TRUE(first.balance);
    EXPECT_EQ(first.balance->statement, Yen(220000));
    EXPECT_EQ(first.balance->book, Yen(220000));
    ASSERT_EQ(StoreImport(b.book, first).count, 2);
    ImportPreview second = b.Preview(overlap, rules);
    using S = RowState;
    EXPECT_EQ(States(second), (std::vector{S::Duplicate, S::New, S::New}));
    // The row of 3/31 counts once: 220,000 + 300,000 - 80,000 = 440,000, the last balance of the
    // statement.
    EXPECT_TRUE(second.balance->Difference().IsZero());
    // Without the row of 4/25, the book would be 300,000 short of the statement at 4/30.
    ChooseRow(b.book, second, 1, "", second.rows[1].summary);
    // An empty subject takes the row out, so the book comes to 140,000 against 440,000. The
    // difference is statement minus book.
    EXPECT_EQ(second.balance->Difference(), Yen(300000));
}

TEST(ImportStore, OneChangeWithItsNumberAndTheYear) {
    ImportBook b;
    const std::vector<ImportRule> rules = {Rule("A", "売上")};
    ImportPreview p = b.Preview(kHeader + "2026/04/01,A,,1000,\n"
                                          "2025/12/31,A,,1000,\n"
                                          "2026/04/02,A,1000,,\n",
                                rules);
    // The date itself was read; it is the preview that marks the row, because the book covers
    // 2026. State shows this as Unreadable too.
    EXPECT_EQ(SjisToUtf8(p.rows[1].problem), "帳簿の期間外の日付です");
    EXPECT_EQ(p.rows[1].State(), RowState::Unreadable);
    const StoredRows stored = StoreImport(b.book, p);
    EXPECT_EQ(stored.importNo, 1);
    ASSERT_EQ(b.SlipCount(), 2);
    const TSlip* in = b.Slip(0);
    const TSlip* out = b.Slip(1);
    EXPECT_EQ(in->ImportNo(), 1);
    EXPECT_EQ(in->SlipNo(), 1);
    EXPECT_EQ(out->SlipNo(), 2);
    // Note 0 is the debit side. For a deposit that is the bank, for a withdrawal the rule's
    // subject, with the bank as note 1.
    EXPECT_EQ(in->GetNote(0)->OwnerSubject(), b.bank);
    EXPECT_EQ(in->GetNote(0)->DrCr(), dcDebtor);
    EXPECT_EQ(out->GetNote(0)->OwnerSubject(), b.Subject("売上"));
    EXPECT_EQ(out->GetNote(0)->DrCr(), dcDebtor);
    EXPECT_EQ(out->GetNote(1)->OwnerSubject(), b.bank);
    EXPECT_EQ(StoreImport(b.book, b.Preview(kHeader + "2026/04/03,A,,5,\n", rules)).importNo, 2);

    // Refused as a whole: a day outside the year, a figure beyond the money range.
    ImportedSlip outside{EncodeDate(2027, 1, 1), "", b.bank, b.Subject("売上"), Yen(1), ""};
    ImportedSlip fine{EncodeDate(2026, 5, 1), "", b.bank, b.Subject("売上"), Yen(1), ""};
    // The good slip stands first, so storing one by one would leave it behind; the count below
    // shows that it is not.
    EXPECT_THROW(StoreImportedSlips(b.book, {fine, outside}), EConvertError);
    ImportedSlip huge = fine;
    huge.amount = Currency::FromUnits(INT64_MAX);
    EXPECT_THROW(StoreImportedSlips(b.book, {fine, huge, huge}), EOverflow);
    EXPECT_EQ(b.SlipCount(), 3);
    EXPECT_EQ(b.book->LastImportNo(), 2);
}

TEST(ImportStore, UndoKeepsTheChangedSlips) {
    ImportBook b;
    const std::string typedBefore = WriteResourceStream(*b.book);
    ImportPreview p = b.Preview(kHeader + "2026/04/01,A,,1000,\n"
                                          "2026/04/02,A,,2000,\n"
                                          "2026/04/03,A,,3000,\n",
                                {Rule("A", "売上")});
    ASSERT_EQ(StoreImport(b.book, p).count, 3);
    // One edited field is enough to turn the slip from unchanged to changed, and undo then leaves
    // it in the book.
    b.Slip(1)->SetSummary(sj("直した"));
    LastImportState state = InspectLastImport(b.book);
    EXPECT_EQ(state.importNo, 1);
    EXPECT_EQ(state.unchanged.size(), 2u);
    ASSERT_EQ(state.changed.size(), 1u);
    EXPECT_EQ(state.changed[0]->SlipNo(), 2);

    const UndoneImport undone = UndoLastImport(b.book);
    EXPECT_EQ(undone.removed, 2);
    EXPECT_EQ(undone.keptSlipNos, std::vector<int32_t>{2});
    ASSERT_EQ(b.SlipCount(), 1);
    EXPECT_EQ(SjisToUtf8(b.Slip(0)->Summary()), "直した");
    // Of 1,000, 2,000 and 3,000 yen the edited slip's 2,000 is left, so undo also took the other
    // two out of the balance.
    EXPECT_EQ(b.bank->Balance(), Yen(2000));
    // After an undo no import is on record, and a second undo finds nothing to remove, not even
    // the slip that was kept.
    EXPECT_EQ(InspectLastImport(b.book).importNo, 0);
    EXPECT_EQ(UndoLastImport(b.book).removed, 0);
    // The number of an undone import is not given again.
    EXPECT_EQ(StoreImport(b.book, b.Preview(kHeader + "2026/04/09,A,,1,\n", {Rule("A", "売上")}))
                  .importNo,
              2);
    // The record survives the file.
    const std::string bytes = WriteResourceStream(*b.book);
    TAccountBook* reread = ReplaceCurrentBook();
    ReadResourceStream(bytes, *reread);
    EXPECT_EQ(InspectLastImport(reread).unchanged.size(), 1u);
    EXPECT_EQ(UndoLastImport(reread).removed, 1);
    EXPECT_NE(typedBefore, bytes);
}

TEST(ImportStore, TheNextYearKeepsTheRulesNotTheImport) {
    ImportBook b;
    const std::vector<ImportRule> rules = {Rule("A", "売上")};
    SetBookRules(b.book, rules);
    ASSERT_EQ(StoreImport(b.book, b.Preview(kHeader + "2026/04/01,A,,1000,\n", rules)).count, 1);
    const std::string next = CarryForwardStream(b.book);
    TAccountBook* carried = ReplaceCurrentBook();
    ReadResourceStream(next, *carried);
    EXPECT_EQ(BookRules(carried), rules);
    // The memory of texts and subjects is carried along with the rules, while the import number
    // starts again from 0.
    EXPECT_EQ(BookImportMemory(carried).count(TextKey("A")), 1u);
    EXPECT_EQ(carried->LastImportNo(), 0);
    EXPECT_EQ(InspectLastImport(carried).importNo, 0);
}

TEST(ImportStore, ARulesPartnerGoesOnTheSlip) {
    ImportBook b;
    // The fourth field names the partner. The second rule has none, and its slip must end up with
    // an empty partner.
    const std::vector<ImportRule> rules = {{sj("サンプル"), sj("売上"), "", sj("株式会社サンプル")},
                                           Rule("ドコモ", "通信費")};
    ImportPreview p =
        b.Preview(kHeader + "2026/04/01,ｶ)ｻﾝﾌﾟﾙ,,1000,\n2026/04/02,ﾄﾞｺﾓ,500,,\n", rules);
    ASSERT_EQ(StoreImport(b.book, p).count, 2);
    EXPECT_EQ(SjisToUtf8(b.Slip(0)->Partner()), "株式会社サンプル");
    EXPECT_TRUE(b.Slip(1)->Partner().empty());
    // A partner changed since is a change of the slip.
    b.Slip(0)->SetPartner(sj("サンプル商事"));
    EXPECT_EQ(InspectLastImport(b.book).changed.size(), 1u);
}

} // namespace
} // namespace zf
