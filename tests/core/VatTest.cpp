// 消費税: the classes of the default chart, the settings in the stream, and the return's figures
// under each method against hand-worked years.
#include "report/Vat.h"
#include "TestBook.h"
#include "edit/CarryForward.h"
#include "edit/VatCommands.h"
#include "model/Costs.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "report/Settlement.h"
#include "storage/BookStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace zf;
using zf::test::Yen;

namespace {

// Builds small books, runs the consumption tax code on them and compares the results with figures
// worked out by hand. VatBook wraps a default book of a given year and posts slips by subject name
// or pointer; the tests then set classes on subjects or lines, store the settings and call
// ComputeVat or one of the listings. Settings come before any change to the book's stored copy,
// because Settings() starts from a blank object. Other tests write the book to a stream and read
// it back to see which of these values persist.
struct VatBook {
    TAccountBook* book;
    explicit VatBook(int year) : book(NewDefaultBook(year)) {}

    TAcntSubject* S(const char* utf8) {
        // A missing name is reported but does not stop the test, and null is returned to the
        // caller.
        TAcntSubject* s = FindSubject(Ledger(book), sj(utf8));
        EXPECT_TRUE(s) << utf8;
        return s;
    }
    // A child subject of the parent's class.
    TAcntSubject* Child(const char* parent, const char* utf8) {
        TAcntSubject* p = S(parent);
        // The parent's runtime class makes the object, so the child is of exactly that class and
        // is owned by p. The cast holds because p is itself a subject.
        auto* s = static_cast<TAcntSubject*>(p->ClassType().create(p));
        s->SetSubjectName(sj(utf8));
        return s;
    }
    // This form takes the full date and subject pointers, for subjects made by Child and for dates
    // outside the book's year. The shorter form below looks up names and uses the book's own year.
    TSlip* Post(int y, int m, int d, TAcntSubject* debit, TAcntSubject* credit, int64_t yen) {
        TSlip* slip = NewSlip(nullptr, debit, credit, Yen(yen));
        slip->SetDate(EncodeDate(y, m, d));
        SlipFolder(book)->InsertSlip(slip);
        return slip;
    }
    TSlip* Post(int m, int d, const char* debit, const char* credit, int64_t yen) {
        return Post(book->Year(), m, d, S(debit), S(credit), yen);
    }
    // The note of the slip in that subject.
    static TAllotNote* Line(TSlip* slip, TDrCr side) {
        // The first line on the given side is returned, or null if the slip has none. Slips made
        // by Post with two subjects have one line a side, so the side is enough to pick it.
        for (int i = 0; i < slip->NoteCount(); ++i)
            if (slip->GetNote(i)->DrCr() == side)
                return slip->GetNote(i);
        return nullptr;
    }
    void Settings(VatMethod method, int kubun = 0, bool filed = false) {
        // The settings start blank and replace those of the book, so interim payments or a
        // registration date set earlier would be lost. Tests that need them call this first, then
        // copy *book->Vat(), change the copy and store it.
        TVatSettings s;
        s.SetStatusValue(int32_t(VatStatus::Taxable));
        s.SetMethodValue(int32_t(method));
        s.SetKubun(kubun);
        s.SetKaniFiled(filed);
        SetVatSettings(book, s);
    }
};

class Vat : public ::testing::Test {
protected:
    // Called for its effect on the current book; the pointer it returns is not needed.
    void TearDown() override { NewDefaultBook(1998); }
};

std::string Msg(const Exception& e) {
    return SjisToUtf8(e.Message());
}

} // namespace

// The program's table against the shared table of the default chart's classes.
TEST_F(Vat, DefaultClassesMatchTheTable) {
    // Each row holds a name and a class, separated by a tab and written in UTF-8. Blank lines and
    // lines starting with # are skipped.
    std::ifstream in(std::string(ZANFLOR_TEST_DATA) + "/tax-classes.tsv");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, cls;
        std::getline(fields, name, '\t');
        std::getline(fields, cls, '\t');
        const TaxClass expected = TaxClassOfText(Utf8ToSjis(cls));
        // None is what an unknown spelling gives, so a row that cannot be read stops the test here
        // instead of being compared as a class.
        ASSERT_NE(expected, TaxClass::None) << cls;
        EXPECT_EQ(DefaultTaxClassOfName(Utf8ToSjis(name)), expected) << name;
        // The class must also turn back into the very spelling it was read from.
        EXPECT_EQ(SjisToUtf8(TaxClassText(expected)), cls);
        ++rows;
    }
    // The count keeps an empty or shortened table from passing with few or no comparisons.
    EXPECT_EQ(rows, 35);
}

TEST_F(Vat, ClassOfLinesBySubjectSideAndSlip) {
    VatBook b(2026);
    TAcntSubject* cash = b.S("現金");
    TAcntSubject* pc = b.Child("工具器具備品", "パソコン"); // depreciable, not in the table
    TAcntSubject* news = b.Child("経費", "新聞図書費");     // under the expense root
    TAcntSubject* food = b.Child("売上", "食品売上");       // takes 売上's
    // The side matters as much as the subject: パソコン is a 10 % purchase when debited against cash,
    // but outside the tax when credited by depreciation. Children without a class of their own are
    // covered by 食品売上 and 新聞図書費.
    struct Case {
        TAcntSubject *debit, *credit;
        TaxClass debitClass, creditClass;
    } cases[] = {
        {cash, b.S("売上"), TaxClass::Outside, TaxClass::Sales10},
        {cash, food, TaxClass::Outside, TaxClass::Sales10},
        {b.S("通信費"), cash, TaxClass::Purchase10, TaxClass::Outside},
        {b.S("損害保険料"), b.S("普通預金"), TaxClass::ExemptPurchase, TaxClass::Outside},
        {pc, cash, TaxClass::Purchase10, TaxClass::Outside},
        {b.S("減価償却費"), pc, TaxClass::Outside, TaxClass::Outside},
        {b.S("土地"), b.S("借入金"), TaxClass::ExemptPurchase, TaxClass::Outside},
        {news, b.S("事業主借"), TaxClass::Purchase10, TaxClass::Outside},
        {b.S("商品（製品）"), b.S("買掛金"), TaxClass::Purchase10, TaxClass::Outside},
        {cash, b.S("貸倒引当金繰戻"), TaxClass::Outside, TaxClass::Outside},
    };
    for (const Case& c : cases) {
        TSlip* slip = b.Post(2026, 3, 1, c.debit, c.credit, 1000);
        EXPECT_EQ(LineTaxClass(VatBook::Line(slip, dcDebtor)), c.debitClass)
            << SjisToUtf8(c.debit->SubjectName());
        EXPECT_EQ(LineTaxClass(VatBook::Line(slip, dcCreditor)), c.creditClass)
            << SjisToUtf8(c.credit->SubjectName());
    }
    // A stock count's slip is 対象外 on both sides.
    auto* count = new TInventorySlip(nullptr);
    new TAllotNote(b.S("売上原価"));
    TAllotNote* n = static_cast<TAllotNote*>(b.S("売上原価")->Children().back());
    n->SetSlip(count);
    EXPECT_EQ(LineTaxClass(n), TaxClass::Outside);
    count->Delete();
    // The subject's own class, then the line's.
    SetSubjectTaxClass(food, TaxClass::Sales8);
    // In the table above food read as Sales10 through its parent. Its own Sales8 now comes before
    // that, and the class set on the line comes before both.
    TSlip* slip = b.Post(2026, 3, 2, cash, food, 1080);
    TAllotNote* line = VatBook::Line(slip, dcCreditor);
    EXPECT_EQ(LineTaxClass(line), TaxClass::Sales8);
    SetLineTaxClass(line, TaxClass::ExportSales, false);
    EXPECT_EQ(LineTaxClass(line), TaxClass::ExportSales);
    // インボイスなし only on a 課税仕入 line, the book unchanged when refused.
    EXPECT_THROW(SetLineTaxClass(line, TaxClass::None, true), ERangeError);
    // The refused call also asked for class None, so an unchanged ExportSales shows that neither
    // half of it was applied.
    EXPECT_EQ(LineTaxClass(line), TaxClass::ExportSales);
    EXPECT_FALSE(line->NoInvoice());
}

// An older book is written again byte for byte; what is set is kept, and only that is written.
TEST_F(Vat, StreamKeepsOnlyWhatIsSet) {
    VatBook b(2026);
    b.Post(3, 1, "現金", "売上", 1100);
    // The bytes are taken before ReplaceCurrentBook puts another book in place of this one.
    const std::string old = WriteComponentStream(*b.book);
    {
        TAccountBook* again = ReplaceCurrentBook();
        ReadComponentStream(old, *again);
        EXPECT_EQ(WriteComponentStream(*again), old);
        // Values that were never set leave no property name in the stream, which is what keeps the
        // bytes of such a book unchanged.
        EXPECT_EQ(old.find("TaxClass"), std::string::npos);
        EXPECT_EQ(old.find("Vat."), std::string::npos);
        EXPECT_EQ(old.find("Kubun"), std::string::npos);
    }
    VatBook c(2026);
    TSlip* slip = c.Post(3, 1, "通信費", "現金", 1100);
    // From here each kind of value is set once: class and missing invoice on a line, class and
    // 事業区分 on subjects, and the settings of the book.
    SetLineTaxClass(VatBook::Line(slip, dcDebtor), TaxClass::Purchase8, true);
    SetSubjectTaxClass(c.S("雑費"), TaxClass::ExemptPurchase);
    SetSubjectKubun(c.S("売上"), 5);
    TVatSettings s;
    s.SetStatusValue(2);
    s.SetMethodValue(int32_t(VatMethod::Kani));
    s.SetKaniFiled(1);
    s.SetInterim(Yen(12300));
    SetVatSettings(c.book, s);
    const std::string bytes = WriteComponentStream(*c.book);
    TAccountBook* read = ReplaceCurrentBook();
    ReadComponentStream(bytes, *read);
    EXPECT_EQ(WriteComponentStream(*read), bytes);
    EXPECT_TRUE(*read->Vat() == s);
    TAcntSubject* comm = FindSubject(Ledger(read), sj("通信費"));
    const TAllotNote* note = comm->GetNote(0);
    // The stored byte is read here, not LineTaxClass, which would also give an answer from the
    // subject when the line had lost its own class.
    EXPECT_EQ(TaxClass(note->TaxClassByte()), TaxClass::Purchase8);
    EXPECT_TRUE(note->NoInvoice());
    EXPECT_EQ(SubjectTaxClass(FindSubject(Ledger(read), sj("雑費"))), TaxClass::ExemptPurchase);
    // The 事業区分 was set through 売上 and is asked for here through 商品の売上.
    EXPECT_EQ(SubjectKubun(FindSubject(Ledger(read), sj("商品の売上"))), 5);
}

// A spelling the program does not know is a warning of the read; the line takes its default.
TEST_F(Vat, UnknownSpellingInAFileIsAWarning) {
    VatBook b(2026);
    TSlip* slip = b.Post(3, 1, "通信費", "現金", 1100);
    // The class equals the subject's default but is set on the line, so that its spelling appears
    // in the stream and can be altered.
    SetLineTaxClass(VatBook::Line(slip, dcDebtor), TaxClass::Purchase10, false);
    std::string bytes = WriteComponentStream(*b.book);
    const std::string spelling = sj("課税仕入10%");
    const size_t at = bytes.find(spelling);
    ASSERT_NE(at, std::string::npos);
    // Only the last three bytes, "10%", are exchanged, for three others. The text keeps its length
    // and the rest of the stream stays readable.
    bytes.replace(at + spelling.size() - 3, 3, "99%");
    std::vector<std::string> warnings;
    // The presenter holds a reference to the local warnings, so it is taken out right after the
    // read, before an assertion can leave the function.
    SetReadErrorPresenter([&](const std::string& m) { warnings.push_back(SjisToUtf8(m)); });
    TAccountBook* read = ReplaceCurrentBook();
    ReadComponentStream(bytes, *read);
    SetReadErrorPresenter(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("消費税の区分ではありません：課税仕入99%"), std::string::npos)
        << warnings[0];
    const TAllotNote* note = FindSubject(Ledger(read), sj("通信費"))->GetNote(0);
    EXPECT_EQ(LineTaxClass(note), TaxClass::Purchase10);
    // Purchase10 above could also be the old line value; the zero byte shows that the line stores
    // nothing and the class comes from the subject.
    EXPECT_EQ(note->TaxClassByte(), 0);
}

// The figures of the issue's worked example: 5,500,000 of sales at 10 %.
TEST_F(Vat, WorkedExample) {
    // Sales of 5,500,000 are 5,000,000 before tax, and 7.8 % of that is 390,000. Niwari deducts 80
    // %, Kani with 事業区分 5 deducts 50 %. Honsoku deducts 1,507,000 × 7.8/110 = 106,860, leaving
    // 283,140, cut to 283,100. The local tax is 22/78 of the net tax, again cut to hundreds:
    // 79,848 becomes 79,800.
    struct Case {
        VatMethod method;
        int kubun;
        int64_t purchases;
        int64_t deduction, net, local, total;
    } cases[] = {
        {VatMethod::Niwari, 0, 0, 312'000, 78'000, 22'000, 100'000},
        {VatMethod::Kani, 5, 0, 195'000, 195'000, 55'000, 250'000},
        {VatMethod::Honsoku, 0, 1'507'000, 106'860, 283'100, 79'800, 362'900},
    };
    for (const Case& c : cases) {
        VatBook b(2026);
        b.Settings(c.method, c.kubun, c.method == VatMethod::Kani);
        b.Post(6, 30, "売掛金", "売上", 5'500'000);
        if (c.purchases)
            b.Post(7, 1, "消耗品費", "現金", c.purchases);
        const VatReport r = ComputeVat(b.book);
        SCOPED_TRACE(int(c.method));
        EXPECT_EQ(r.baseTotal, 5'000'000);
        EXPECT_EQ(r.taxTotal, 390'000);
        EXPECT_EQ(r.deductionTotal, c.deduction);
        EXPECT_EQ(r.netTax, c.net);
        EXPECT_EQ(r.localTax, c.local);
        EXPECT_EQ(r.total, c.total);
    }
}

// Hand-worked years, one per method (the working in the comments).
TEST_F(Vat, HandWorkedYears) {
    // base and tax are before returns are taken off, whose tax stands apart in returnTax. total is
    // net plus local less the interim payments and is negative for a refund.
    struct Expect {
        int64_t base, tax, returnTax, deduction, net, local, total;
    };
    // build is a plain function pointer, so the lambdas capture nothing and reach the book through
    // their argument alone.
    struct Case {
        const char* name;
        void (*build)(VatBook&);
        Expect e;
    } cases[] = {
        // 本則 2026, 課税売上割合 4,400,000 / 6,400,000 = 68.75 %: 一括比例配分.
        // 10 %: 3,300,000 → 3,000,000, tax 234,000; 8 %: 1,080,000 → 1,000,000, tax 62,400;
        // return 110,000 × 7.8/110 = 7,800. Purchases 10 %: 1,100,000 − 55,000 returned =
        // 1,045,000 → 74,100; without invoice 220,000 on 9/30 → 15,600 × 80 % = 12,480 and
        // 110,000 on 10/1 → 7,800 × 70 % = 5,460: ⑰ 92,040 × 68.75 % = 63,277; 8 %: 540,000 →
        // 31,200 × 68.75 % = 21,450. ⑦ 84,727 + 7,800 = 92,527; 差引 203,873 → 203,800;
        // 地方 57,482 → 57,400; 中間 50,000 and 14,000: 153,800 + 43,400 = 197,200.
        {"honsoku",
         [](VatBook& b) {
             b.Settings(VatMethod::Honsoku);
             TAcntSubject* food = b.Child("売上", "食品売上");
             SetSubjectTaxClass(food, TaxClass::Sales8);
             TAcntSubject* exp = b.Child("売上", "輸出売上");
             SetSubjectTaxClass(exp, TaxClass::ExportSales);
             TAcntSubject* rent = b.Child("収入", "受取家賃");
             SetSubjectTaxClass(rent, TaxClass::ExemptSales);
             TAcntSubject* cash = b.S("現金");
             b.Post(2026, 3, 1, cash, b.S("売上"), 3'300'000);
             b.Post(2026, 3, 2, cash, food, 1'080'000);
             // A debit to 売上 is a return. It leaves the base at 4,000,000 and appears as the 7,800
             // of return tax.
             b.Post(2026, 3, 3, b.S("売上"), cash, 110'000);
             b.Post(2026, 3, 4, cash, exp, 500'000);
             // Exempt rent counts only in the denominator of the ratio. Above it stand 3,000,000 −
             // 100,000 + 1,000,000 of taxable sales and 500,000 of exports, 4,400,000 in all; the
             // rent brings the whole to 6,400,000.
             b.Post(2026, 3, 5, cash, rent, 2'000'000);
             b.Post(2026, 4, 1, b.S("消耗品費"), cash, 1'100'000);
             b.Post(2026, 4, 2, cash, b.S("消耗品費"), 55'000);
             TSlip* p8 = b.Post(2026, 4, 3, b.S("売上原価"), cash, 540'000);
             SetLineTaxClass(VatBook::Line(p8, dcDebtor), TaxClass::Purchase8, false);
             TSlip* n1 = b.Post(2026, 9, 30, b.S("外注工賃"), cash, 220'000);
             // None with the flag set marks only the missing invoice, and the class still comes
             // from the subject. The two dates lie on either side of the step from 80 % to 70 %.
             SetLineTaxClass(VatBook::Line(n1, dcDebtor), TaxClass::None, true);
             TSlip* n2 = b.Post(2026, 10, 1, b.S("外注工賃"), cash, 110'000);
             SetLineTaxClass(VatBook::Line(n2, dcDebtor), TaxClass::None, true);
             // Neither the insurance nor the wages add anything to the deduction.
             b.Post(2026, 5, 1, b.S("損害保険料"), cash, 30'000);
             b.Post(2026, 5, 2, b.S("給料賃金"), cash, 200'000);
             b.Post(2027, 1, 5, cash, b.S("売上"), 1'100'000); // after the year
             // Starting from a copy of the stored settings keeps the method chosen at the top of
             // this case.
             TVatSettings s = *b.book->Vat();
             s.SetInterim(Yen(50'000));
             s.SetInterimLocal(Yen(14'000));
             SetVatSettings(b.book, s);
         },
         {4'000'000, 296'400, 7'800, 84'727, 203'800, 57'400, 197'200}},
        // 簡易 2025: 第二種 (売上, 食品売上) 8,800,000 of 9,800,000 税抜 = 89.8 % ≥ 75 %.
        // 10 %: 9,900,000 → 9,000,000, tax 702,000, return 220,000 → 15,600: ④ 686,400;
        // 8 %: 1,000,000, tax 62,400. 原則 525,720 + 49,920 = 575,640; 第二種 75 %:
        // 549,120 + 49,920 = 599,040. 差引 764,400 − 614,640 = 149,760 → 149,700; 地方 42,200.
        {"kani",
         [](VatBook& b) {
             // The 1 is the book's own 事業区分. It has no effect on the figures here, since 売上 and
             // 手数料収入 have their own and 食品売上 goes with its parent.
             b.Settings(VatMethod::Kani, 1, true);
             SetSubjectKubun(b.S("売上"), 2);
             TAcntSubject* food = b.Child("売上", "食品売上");
             SetSubjectTaxClass(food, TaxClass::Sales8);
             TAcntSubject* fee = b.Child("収入", "手数料収入");
             SetSubjectKubun(fee, 5);
             TAcntSubject* cash = b.S("現金");
             b.Post(2025, 2, 1, cash, b.S("売上"), 8'800'000);
             b.Post(2025, 2, 2, cash, fee, 1'100'000);
             b.Post(2025, 2, 3, cash, food, 1'080'000);
             // The return lowers second-class sales to 7,800,000 at 10 %. With 1,000,000 of food
             // that makes the 8,800,000, and the fee's 1,000,000 completes the 9,800,000. By the
             // ordinary way the 10 % part is 608,400 × 80 % + 78,000 × 50 % = 525,720, so the 75 %
             // rule gives the larger deduction.
             b.Post(2025, 2, 4, b.S("売上"), cash, 220'000);
             b.Post(2025, 2, 5, b.S("消耗品費"), cash, 5'000'000); // no matter under 簡易
         },
         {10'000'000, 764'400, 15'600, 599'040, 149'700, 42'200, 191'900}},
        // 3割特例 2027: 10 %: 2,200,000 → 2,000,000, tax 156,000 × 70 % = 109,200; 8 %:
        // 216,000 → 200,000, tax 12,480, return 10,800 → 624: (12,480 − 624) × 70 % = 8,299.
        // ⑦ 117,499 + 624; 差引 168,480 − 118,123 = 50,357 → 50,300; 地方 14,187 → 14,100.
        {"3wari",
         [](VatBook& b) {
             b.Settings(VatMethod::Sanwari);
             TAcntSubject* food = b.Child("売上", "食品売上");
             SetSubjectTaxClass(food, TaxClass::Sales8);
             TAcntSubject* cash = b.S("現金");
             b.Post(2027, 1, 10, cash, b.S("売上"), 2'200'000);
             b.Post(2027, 1, 11, cash, food, 216'000);
             // The return is debited to food and so is taxed at that subject's 8 %: 10,800 ×
             // 6.24/108 = 624.
             b.Post(2027, 1, 12, food, cash, 10'800);
         },
         {2'200'000, 168'480, 624, 117'499, 50'300, 14'100, 64'400}},
        // 本則 2025 with a refund: 1,100,000 of sales, tax 78,000; a building of 3,300,000,
        // tax 234,000 (land aside): 控除不足 156,000, 地方 還付 44,000 (not cut); 中間 10,000
        // comes back as well: −210,000.
        {"refund",
         [](VatBook& b) {
             b.Settings(VatMethod::Honsoku);
             b.Post(3, 1, "現金", "売上", 1'100'000);
             // The whole tax on the building is deducted in the year of purchase, 3,300,000 ×
             // 7.8/110 = 234,000. That exceeds the 78,000 on sales, so net and local are zero and
             // the refund shows in total alone: 156,000 + 44,000 + 10,000.
             b.Post(4, 1, "建物", "借入金", 3'300'000);
             b.Post(4, 1, "土地", "借入金", 5'000'000);
             // Depreciation credits the building but is outside the tax, so the purchase is not
             // reduced by it.
             b.Post(12, 31, "減価償却費", "建物", 100'000);
             TVatSettings s = *b.book->Vat();
             s.SetInterim(Yen(10'000));
             SetVatSettings(b.book, s);
         },
         {1'000'000, 78'000, 0, 234'000, 0, 0, -210'000}},
        // 2割特例 2023 from the registration on 10/1: the sales of May are left out.
        // 2,200,000 → 2,000,000, tax 156,000 × 80 % = 124,800; 差引 31,200; 地方 8,800.
        {"2wari-2023",
         [](VatBook& b) {
             b.Settings(VatMethod::Niwari);
             TVatSettings s = *b.book->Vat();
             // The day of registration itself counts, as the sale of 10/1 is in the figures.
             s.SetRegistered(EncodeDate(2023, 10, 1));
             SetVatSettings(b.book, s);
             b.Post(5, 1, "現金", "売上", 1'100'000);
             b.Post(10, 1, "現金", "売上", 2'200'000);
         },
         {2'000'000, 156'000, 0, 124'800, 31'200, 8'800, 40'000}},
        // 中間納付 above the year's tax: 78,000 and 22,000 against 100,000 and 30,000.
        {"interim-refund",
         [](VatBook& b) {
             b.Settings(VatMethod::Niwari);
             TVatSettings s = *b.book->Vat();
             // The year's own net and local tax stay at 78,000 and 22,000; only total goes below
             // zero, by 22,000 and 8,000.
             s.SetInterim(Yen(100'000));
             s.SetInterimLocal(Yen(30'000));
             SetVatSettings(b.book, s);
             b.Post(6, 30, "売掛金", "売上", 5'500'000);
         },
         {5'000'000, 390'000, 0, 312'000, 78'000, 22'000, -30'000}},
    };
    // The years pair with the cases by position, so a case added or moved above needs its year at
    // the same place here.
    const int years[] = {2026, 2025, 2027, 2025, 2023, 2026};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VatBook b(years[i++]);
        c.build(b);
        const VatReport r = ComputeVat(b.book);
        EXPECT_EQ(r.baseTotal, c.e.base);
        EXPECT_EQ(r.taxTotal, c.e.tax);
        EXPECT_EQ(r.returnTaxTotal, c.e.returnTax);
        EXPECT_EQ(r.deductionTotal, c.e.deduction);
        EXPECT_EQ(r.netTax, c.e.net);
        EXPECT_EQ(r.localTax, c.e.local);
        EXPECT_EQ(r.total, c.e.total);
        // Each figure's lines sum to what it shows: the 税込 sales of 第一表 ②.
        const VatRow& tax = r.rows[1];
        Currency sales;
        for (const VatLine& l : VatTraceLines(b.book, {}, tax.trace))
            sales += l.amount;
        EXPECT_EQ(sales, r.salesIncl[0] + r.salesIncl[1]);
    }
}

TEST_F(Vat, KaniFormulaAndRefundLines) {
    VatBook b(2025);
    b.Settings(VatMethod::Kani, 1, true);
    // Sales in class 2 are 8,000,000 of 9,000,000 before tax, about 88.9 %, which is over the 75 %
    // limit and brings up the special formula.
    SetSubjectKubun(b.S("売上"), 2);
    TAcntSubject* fee = b.Child("収入", "手数料収入");
    SetSubjectKubun(fee, 5);
    b.Post(2, 1, "現金", "売上", 8'800'000);
    b.Post(2, 2, "現金", "手数料収入", 1'100'000);
    const VatReport r = ComputeVat(b.book);
    EXPECT_EQ(SjisToUtf8(r.kaniFormula), "特例計算：第2種事業で75%以上");
    // A what-if of one 事業区分 for all sales: 第五種.
    VatOptions o;
    // The option overrides both subjects' own classes: 9,900,000 gives 702,000 of tax, and class 5
    // deducts half, 351,000.
    o.kubun = 5;
    EXPECT_EQ(ComputeVat(b.book, o).deductionTotal, 702'000 / 2);
    // The lines of 第五種 alone.
    EXPECT_EQ(VatTraceLines(b.book, {}, vtSales10, 5).size(), 1u);
}

TEST_F(Vat, Refusals) {
    struct Case {
        // stored goes into the book and asked goes into the options. Unset in asked falls back to
        // the stored method, as in the 2019 row; the fourth and fifth rows ask for a method
        // outside its years. Some messages are only fragments, hence the search by find.
        int year;
        VatStatus status;
        VatMethod stored, asked;
        int kubun;
        const char* message;
    } cases[] = {
        {2019, VatStatus::Taxable, VatMethod::Honsoku, VatMethod::Unset, 0,
         "2019年分の消費税は計算できません（2020年分から計算します）"},
        {2026, VatStatus::Exempt, VatMethod::Unset, VatMethod::Honsoku, 0, "免税事業者の帳簿です"},
        {2026, VatStatus::Unset, VatMethod::Unset, VatMethod::Unset, 0, "計算方式を選んで"},
        {2027, VatStatus::Taxable, VatMethod::Unset, VatMethod::Niwari, 0,
         "2割特例は2023年分から2026年分までに使えます（2027年分には使えません）"},
        {2026, VatStatus::Taxable, VatMethod::Unset, VatMethod::Sanwari, 0,
         "3割特例は2027年分から2028年分までに使えます"},
        {2026, VatStatus::Taxable, VatMethod::Kani, VatMethod::Unset, 7, "事業区分は1から6まで"},
    };
    for (const Case& c : cases) {
        VatBook b(c.year);
        // Status and method go directly into the book's settings object, so the refusals under
        // test are those of ComputeVat and not of SetVatSettings.
        b.book->Vat()->SetStatusValue(int32_t(c.status));
        b.book->Vat()->SetMethodValue(int32_t(c.stored));
        try {
            ComputeVat(b.book, {c.asked, c.kubun});
            ADD_FAILURE() << c.message;
        } catch (const EVatRefused& e) {
            EXPECT_NE(Msg(e).find(c.message), std::string::npos) << Msg(e);
        }
    }
    // The settings refuse a method of another year and keep the old ones.
    VatBook b(2027);
    TVatSettings s;
    s.SetMethodValue(int32_t(VatMethod::Niwari));
    EXPECT_THROW(SetVatSettings(b.book, s), ERangeError);
    // The new book had no settings, and it must still have none after the refused store.
    EXPECT_TRUE(b.book->Vat()->Empty());
}

TEST_F(Vat, ComparisonNamesTheLowerMethod) {
    VatBook b(2026);
    // The book itself uses Kani, yet the advice has to name Niwari. Both totals are those of the
    // worked example, 100,000 and 250,000.
    b.Settings(VatMethod::Kani, 5, true);
    b.Post(6, 30, "売掛金", "売上", 5'500'000);
    const VatComparison c = CompareVatMethods(b.book);
    // The size is asserted because the lines below index into the list.
    ASSERT_EQ(c.totals.size(), 2u);
    EXPECT_EQ(c.totals[0].method, VatMethod::Niwari);
    EXPECT_EQ(c.totals[0].total, 100'000);
    EXPECT_EQ(c.totals[1].method, VatMethod::Kani);
    EXPECT_EQ(c.totals[1].total, 250'000);
    EXPECT_NE(SjisToUtf8(c.advice).find("2割特例の税額が最も少なくなります"), std::string::npos);
}

TEST_F(Vat, ClassCheckListsContradictions) {
    VatBook b(2026);
    TSlip* a = b.Post(3, 1, "通信費", "現金", 1000);
    // Each of the three slips gets a class on its line that contradicts the subject: a sales class
    // on an expense, Outside on sales, and a purchase class on income. The fourth slip keeps its
    // default and must not be listed.
    SetLineTaxClass(VatBook::Line(a, dcDebtor), TaxClass::Sales10, false);
    TSlip* c = b.Post(3, 2, "現金", "売上", 2000);
    SetLineTaxClass(VatBook::Line(c, dcCreditor), TaxClass::Outside, false);
    TSlip* d = b.Post(3, 3, "現金", "商品の売上", 3000);
    SetLineTaxClass(VatBook::Line(d, dcCreditor), TaxClass::Purchase10, false);
    b.Post(3, 4, "現金", "売上", 4000); // sound
    const auto issues = VatClassCheck(b.book);
    ASSERT_EQ(issues.size(), 3u);
    EXPECT_EQ(SjisToUtf8(issues[0].message), "経費の科目に売上の区分");
    EXPECT_EQ(SjisToUtf8(issues[1].message), "売上の科目に対象外");
    EXPECT_EQ(SjisToUtf8(issues[2].message), "収入の科目に仕入の区分");
    // Listed, never changed.
    EXPECT_EQ(LineTaxClass(VatBook::Line(a, dcDebtor)), TaxClass::Sales10);
}

TEST_F(Vat, ReducedRateRowOfPageTwo) {
    VatBook b(2026);
    TAcntSubject* food = b.Child("売上", "食品売上");
    SetSubjectTaxClass(food, TaxClass::Sales8);
    b.Post(2026, 1, 5, b.S("現金"), food, 108'000);
    // The return is taken off, 108,000 − 8,000 = 100,000. The amounts stay tax-inclusive and the
    // 10 % sale is left out.
    b.Post(2026, 1, 6, food, b.S("現金"), 8'000);
    b.Post(1, 7, "現金", "売上", 110'000);
    TSlip* p = b.Post(1, 8, "売上原価", "買掛金", 54'000);
    SetLineTaxClass(VatBook::Line(p, dcDebtor), TaxClass::Purchase8, false);
    TSlip* q = b.Post(1, 9, "接待交際費", "現金", 5'400); // 8 %, but not 仕入金額
    SetLineTaxClass(VatBook::Line(q, dcDebtor), TaxClass::Purchase8, false);
    const ReducedRateAmounts r = ReducedRateFigures(b.book);
    EXPECT_EQ(r.sales, Yen(100'000));
    EXPECT_EQ(r.purchases, Yen(54'000));
    // Page 2 of the 決算書 fills the row for a 課税事業者 only.
    EXPECT_FALSE(Settlement(b.book).page2.monthly.hasReduced);
    // The same slips now fill the row, because Settings makes the book taxable; the method plays
    // no part in the expected amounts.
    b.Settings(VatMethod::Niwari, 1, false);
    const MonthlySales m = Settlement(b.book).page2.monthly;
    EXPECT_TRUE(m.hasReduced);
    EXPECT_EQ(m.reducedSales, Yen(100'000));
    EXPECT_EQ(m.reducedPurchases, Yen(54'000));
}

TEST_F(Vat, CarryKeepsTheClassesAndLeavesTheYearsOwn) {
    VatBook b(2026);
    b.Settings(VatMethod::Niwari, 5, true);
    // The interim payments are added to a copy so that the method, 事業区分 and filing set above are
    // kept.
    TVatSettings s = *b.book->Vat();
    s.SetInterim(Yen(1000));
    s.SetInterimLocal(Yen(200));
    SetVatSettings(b.book, s);
    SetSubjectTaxClass(b.S("雑費"), TaxClass::ExemptPurchase);
    SetSubjectKubun(b.S("売上"), 2);
    b.Post(3, 1, "現金", "売上", 1100);
    const std::string bytes = CarryForwardStream(b.book);
    TAccountBook* next = ReplaceCurrentBook();
    // The carried book comes with a resource header, so it is read by ReadResourceStream and not
    // by ReadComponentStream as in the tests above.
    ReadResourceStream(bytes, *next);
    EXPECT_EQ(next->Year(), 2027);
    const TVatSettings* v = next->Vat();
    EXPECT_EQ(v->Status(), VatStatus::Taxable);
    EXPECT_EQ(v->Method(), VatMethod::Unset); // the 2割特例 ends with 2026
    EXPECT_EQ(v->Kubun(), 5);
    EXPECT_TRUE(v->KaniFiled());
    // Interim payments belong to the closed year, so 1000 and 200 both come back as zero.
    EXPECT_EQ(v->Interim(), Currency());
    EXPECT_EQ(v->InterimLocal(), Currency());
    EXPECT_EQ(SubjectTaxClass(FindSubject(Ledger(next), sj("雑費"))), TaxClass::ExemptPurchase);
    EXPECT_EQ(SubjectKubun(FindSubject(Ledger(next), sj("売上"))), 2);
}

TEST_F(Vat, InvoiceSharesByDate) {
    // The dates come in pairs, the last day of one share and the first day of the next, so a step
    // one day off fails. The share falls through 100, 80, 70, 50 and 30 to 0, each time on 10/1.
    struct Case {
        int y, m, d, percent;
    } cases[] = {{2023, 9, 30, 100}, {2023, 10, 1, 80}, {2026, 9, 30, 80}, {2026, 10, 1, 70},
                 {2028, 9, 30, 70},  {2028, 10, 1, 50}, {2030, 9, 30, 50}, {2030, 10, 1, 30},
                 {2031, 9, 30, 30},  {2031, 10, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NoInvoiceSharePercent(EncodeDate(c.y, c.m, c.d)), c.percent)
            << c.y << "-" << c.m << "-" << c.d;
}
