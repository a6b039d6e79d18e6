// The e-Tax data of the 決算書: every figure of a hand-worked book at its element, each written
// file validated by xmllint against the official form schema (and the stand-in envelope), the
// refusals, the pages past the form's repeat limits, and a golden of a whole file.
#include "filing/KessanXml.h"
#include "filing/EtaxText.h"
#include "filing/FilerData.h"
#include "filing/FormElements.h"
#include "filing/TaxOffices.h"

#include "edit/DeductionChoice.h"
#include "edit/DeprecEntry.h"
#include "edit/FormEntry.h"
#include "edit/InventoryCount.h"
#include "edit/ListPlacement.h"
#include "report/Statements.h"
#include "storage/BookStream.h"

#include "../ScratchDir.h"
#include "DefaultBookFixture.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace zf {
namespace {

using namespace filing;

// Takes a year worked out by hand through KessanFromReport and WriteKessanXml and examines what
// comes out: figures by XPath, refusals and notes by their text, one whole file against a golden,
// and several files by xmllint. In the fixture SetUp makes a fresh book, HandWorked fills it, and
// Repeats, Notes, MoreFilerData and EveryMethod each add a variation on top. Tests that go through
// several states call SetUp again for each one. The refusal cases alter the KessanInput after the
// book was read, while the warning cases alter the book itself.
std::string U(const std::string& sjis) {
    return SjisToUtf8(sjis);
}
// Refusals and notes come as CP932 lines; they are joined as UTF-8 with a line end after each, so
// the tests can search one text for a phrase.
std::string J(const std::vector<std::string>& sjisLines) {
    std::string out;
    for (const std::string& l : sjisLines)
        out += SjisToUtf8(l) + "\n";
    return out;
}

// The official schemas stay outside the project: found beside the source tree, or skipped.
std::string SchemaDir() {
    return ZANFLOR_ETAX_SCHEMAS;
}
bool HaveSchemas() {
    // Only the wrapper schema is looked for, since it is the one that Xmllint names on the command
    // line.
    return std::filesystem::exists(SchemaDir() + "/wrap/KOA210-12-wrap.xsd");
}

// The files validated, in a folder of this process (kept when a validation failed).
std::string ValidatedFolder() {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    return std::filesystem::temp_directory_path() /
           ("zanflor-etax-tests-" + std::to_string(::getpid()));
}

// xmllint's verdict on a written file: empty when it validates, else its messages.
std::string Xmllint(const std::string& xml, const std::string& name) {
    const std::string dir = ValidatedFolder();
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/" + name + ".xtx";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // xmllint opens the file.
    std::ofstream(file, std::ios::binary) << xml;
    const std::string log = file + ".log";
    // Both output streams go to the log, because the messages of a failed validation are what the
    // caller wants to see. The quotes keep paths with spaces whole.
    const std::string cmd = "xmllint --noout --schema '" + SchemaDir() +
                            "/wrap/KOA210-12-wrap.xsd' '" + file + "' > '" + log + "' 2>&1";
    // Only zero counts as valid. On POSIX the value is a wait status, so an exit code of 3 is
    // printed as 768.
    const int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    return rc == 0 ? std::string() : "xmllint exit " + std::to_string(rc) + ":\n" + s.str();
}

// The text of an XPath over the written file (prefix s: the form's namespace, gen: the shared
// types').
class Xml {
public:
    // The document is parsed from memory, and the context refers to it without owning it. Text
    // that is no XML leaves doc_ null, which Parsed reports.
    explicit Xml(const std::string& xml)
        : doc_(xmlReadMemory(xml.data(), int(xml.size()), "kessan.xtx", nullptr, 0)) {
        ctx_ = xmlXPathNewContext(doc_);
        // XPath 1.0 has no default namespace: a name without a prefix matches only elements of no
        // namespace, so the queries have to write s: or gen: before an element's name.
        xmlXPathRegisterNs(ctx_, BAD_CAST "s", BAD_CAST "http://xml.e-tax.nta.go.jp/XSD/shotoku");
        xmlXPathRegisterNs(ctx_, BAD_CAST "gen", BAD_CAST "http://xml.e-tax.nta.go.jp/XSD/general");
    }
    ~Xml() {
        // The context points into the document and therefore goes first.
        xmlXPathFreeContext(ctx_);
        xmlFreeDoc(doc_);
    }
    // A copy would free the same two pointers a second time.
    Xml(const Xml&) = delete;
    Xml& operator=(const Xml&) = delete;
    // "(none)" when nothing matches.
    std::string Text(const std::string& xpath) const {
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
        std::string out = "(none)";
        // Takes the first node of the set. An element that is there but empty gives an empty text,
        // so it is not mistaken for a missing one.
        if (r && r->nodesetval && r->nodesetval->nodeNr > 0) {
            xmlChar* t = xmlNodeGetContent(r->nodesetval->nodeTab[0]);
            out = reinterpret_cast<const char*>(t);
            xmlFree(t);
        }
        xmlXPathFreeObject(r);
        return out;
    }
    int Count(const std::string& xpath) const {
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
        const int n = r && r->nodesetval ? r->nodesetval->nodeNr : 0;
        xmlXPathFreeObject(r);
        return n;
    }
    bool Parsed() const { return doc_ != nullptr; }

private:
    xmlDocPtr doc_;
    xmlXPathContextPtr ctx_ = nullptr;
};

class KessanXmlTest : public test::DefaultBookFixture {
protected:
    void SetUp() override {
        // Some tests call SetUp again to start over, so what an earlier round left here has to go.
        circumstances.clear();
        // Today is fixed because the file carries it as sakuseiDay and the golden is compared byte
        // for byte.
        SetTodayProvider([] { return EncodeDate(2027, 2, 10); });
        book = NewDefaultBook(2026);
        ledger = Ledger(book);
        TFilerTexts* f = book->Filer();
        f->SetText(FilerField::Address, sj("東京都千代田区千代田1-1"));
        // Two lines in one text: the reading first, then the name. The phone text works alike,
        // with the home number on the first line and the business number on the second.
        f->SetText(FilerField::FilerName, sj("ﾐﾎﾝ ﾀﾛｳ\r\n見本　太郎"));
        f->SetText(FilerField::Phone, sj("03-1234-5678\r\n03-9876-5432"));
        f->SetText(FilerField::Trade, sj("小売業"));
        f->SetText(FilerField::TradeName, sj("見本商店"));
        f->SetDatum(FilerDatum::UserId, "1234567890123456");
        f->SetDatum(FilerDatum::TaxOffice, "01101");
        f->SetDatum(FilerDatum::PostalCode, "100-0001");
        f->SetDatum(FilerDatum::Birthday, "1980-04-01");
    }
    void TearDown() override { SetTodayProvider({}); }

    // The hand-worked year: sales 1,600,000, goods bought 200,000 of which 50,000 remain,
    // 通信費 12,000, 地代家賃 120,000 and the car's straight-line 60,000.
    void HandWorked() {
        // The opening sheet has to balance: 700,000 + 300,000 on the left, 1,000,000 on the right.
        // The postings name the debit subject before the credit. Cash ends at 700,000 + 300,000 -
        // 200,000 - 12,000 - 120,000 - 50,000 + 100,000 = 718,000 and receivables at 1,500,000 -
        // 300,000 = 1,200,000.
        S("現金")->SetCarriedValue(Yen(700000));
        S("車両運搬具")->SetCarriedValue(Yen(300000));
        S("元入金")->SetCarriedValue(Yen(1000000));
        Post(3, 5, S("売掛金"), S("商品の売上"), 1500000);
        Post(4, 10, S("現金"), S("売掛金"), 300000);
        Post(5, 10, S("商品（製品）"), S("現金"), 200000);
        Post(6, 1, S("通信費"), S("現金"), 12000);
        Post(7, 1, S("地代家賃"), S("現金"), 120000);
        Post(8, 1, S("事業主貸"), S("現金"), 50000);
        Post(9, 1, S("現金"), S("商品の売上"), 100000);
        // Counting 50,000 left of 200,000 moves 150,000 to 売上原価, so the count has to follow the
        // purchase.
        ASSERT_TRUE(RecordInventoryCount(book, As<TInventoryProperty>(S("商品（製品）")),
                                         {"12/31", "50000", sj("売上原価"), ""}, nullptr));
        auto* car = static_cast<TDeprecProperty*>(S("車両運搬具"));
        // Gives the book its list for the schedule. Repeats and EveryMethod only look that list
        // up, so they have to run after this, and their rows begin at 1 because the car is row 0.
        EnsureRefList(book, StatementList::DeprecAssets)->AddReference(car, 0, 0);
        car->Deprec()->SetAcquisitionDate(EncodeDate(2025, 1, 15));
        car->Deprec()->SetAcValue(Yen(300000));
        car->Deprec()->SetDurable(5);
        car->Deprec()->SetDeprecTerm(12);
        car->Deprec()->SetOccRatio(100);
        // The depreciation is recorded once all terms are set: 300,000 over 5 years, 12 months and
        // full business use give 60,000.
        ASSERT_TRUE(RecordDeprec(book, car));
        ChooseDeduction(book, DeductionChoice::Electronic);
        FormRowValues rent;
        rent.payee = sj("東京都千代田区神田1-2\r\n大家　一郎");
        rent.item = sj("店舗");
        rent.amount = Yen(120000);
        rent.expense = Yen(120000);
        StoreFormRows(book, FormTableKind::Rent, {rent});
        FormRowValues fee;
        fee.payee = sj("見本税理士事務所");
        fee.amount = Yen(50000);
        fee.expense = Yen(50000);
        fee.withholding = Yen(5105);
        StoreFormRows(book, FormTableKind::Fees, {fee});
    }
    // Nine assets on the schedule, six 専従者 rows, five wage rows, three rent rows and seven
    // added asset rows on the balance sheet: past every repeat limit of the form.
    void Repeats() {
        // Nine assets: seven on the first page 3, the 次葉合計 of the other two.
        const char* assets[] = {"建物", "建物付属設備", "機械装置", "工具器具備品"};
        TSubjectRefList* schedule = FindStatementList(book, StatementList::DeprecAssets);
        // Eight assets join the car to make nine rows. Each costs 100,000 over 10 years and so
        // adds 10,000 of depreciation.
        for (int i = 0; i < 8; ++i) {
            auto* a = new TDeprecProperty(S(assets[i % 4]));
            a->SetSubjectName(sj("資産") + std::to_string(i + 1));
            a->SetCarriedValue(Yen(100000));
            a->Deprec()->SetAcValue(Yen(100000));
            a->Deprec()->SetDurable(10);
            a->Deprec()->SetDeprecTerm(12);
            a->Deprec()->SetOccRatio(100);
            a->Deprec()->SetAcquisitionDate(EncodeDate(2020, 4, 1));
            schedule->AddReference(a, 0, i + 1);
            ASSERT_TRUE(RecordDeprec(book, a));
        }
        // Six 専従者 rows, five wage rows (the fifth into その他), three rent rows.
        std::vector<FormRowValues> family, wages, rent;
        for (int i = 0; i < 6; ++i) {
            FormRowValues r;
            r.payee = sj("見本　") + std::to_string(i);
            r.relation = sj("妻");
            r.months = 12;
            r.amount = Yen(100000);
            family.push_back(r);
            if (i < 5) {
                r.relation.clear();
                wages.push_back(r);
            }
            if (i < 3) {
                FormRowValues t;
                t.payee = sj("大家") + std::to_string(i);
                t.amount = t.expense = Yen(40000);
                rent.push_back(t);
            }
        }
        StoreFormRows(book, FormTableKind::FamilyWages, family);
        StoreFormRows(book, FormTableKind::Wages, wages);
        // Replaces the one rent row of HandWorked; three rows remain, not four.
        StoreFormRows(book, FormTableKind::Rent, rent);
        // The eight carried values add 800,000 to the assets, and capital rises by as much so that
        // the opening sheet still balances.
        S("元入金")->SetCarriedValue(Yen(1800000));
        // The amounts equal the sums of the rows above, 6 and 5 times 100,000, so the tables and
        // the profit and loss lines agree.
        Post(12, 25, S("専従者給与"), S("現金"), 600000);
        Post(12, 25, S("給料賃金"), S("現金"), 500000);
        // Seven added asset rows on page 4: five on the first page, two on the next.
        TSubjectRefList* left = FindStatementList(book, StatementList::Assets);
        for (int i = 0; i < 7; ++i) {
            auto* s = new TAcntProperty(S("流動資産"));
            s->SetSubjectName(sj("仮払") + std::to_string(i));
            left->AddReference(s, 0, 17 + i);
        }
    }
    // Notes that do not hold the file back.
    void Notes() {
        // 70,000 is above the limit of 66,000, which is 5.5 % of the 1,200,000 of receivables.
        Post(12, 31, S("貸倒引当金繰入"), S("貸倒引当金"), 70000);
        Post(12, 31, S("給料賃金"), S("現金"), 10000);
    }
    void MoreFilerData() {
        book->SetSubmitDate(EncodeDate(2027, 3, 1)); // 提出日, kept in the book
        circumstances = sj("特になし");
        TFilerTexts* f = book->Filer();
        // A reading in hiragana, half-width kana in the name and full-width digits in the id:
        // forms that have to be converted before they go into the file.
        f->SetText(FilerField::FilerName, sj("みほん　たろう\r\n見本　ﾀﾛｳ"));
        f->SetDatum(FilerDatum::UserId, sj("１２３４５６７８９０１２３４５６"));

        f->SetText(FilerField::AccountantName, sj("税理士　見本"));
        f->SetText(FilerField::AccountantPhone, sj("03-0000-0000"));
    }
    // One asset of each method besides the car's straight line, each recorded for the year.
    void EveryMethod() {
        struct Method {
            TDeprecMode mode;
            int life;
            int64_t yen;
        };
        const Method methods[] = {{dmExp, 8, 240000},
                                  {dmUser, 6, 240000},
                                  {dmLumpSum, 3, 150000},
                                  {dmSmallAmount, 4, 240000}};
        TSubjectRefList* schedule = FindStatementList(book, StatementList::DeprecAssets);
        int row = 1;
        for (const auto& [mode, life, yen] : methods) {
            auto* a = new TDeprecProperty(S("工具器具備品"));
            a->SetSubjectName(sj("方法") + std::to_string(row));
            a->SetCarriedValue(Yen(yen));
            a->Deprec()->SetMode(mode);
            a->Deprec()->SetAcValue(Yen(yen));
            a->Deprec()->SetDurable(life);
            a->Deprec()->SetDeprecTerm(7);
            a->Deprec()->SetOccRatio(80);
            // 定率法 of the assets bought before 2007-04 (the program computes no later ones).
            a->Deprec()->SetAcquisitionDate(mode == dmExp ? EncodeDate(2006, 3, 1)
                                                          : EncodeDate(2026, 6, 10));
            if (mode == dmUser)
                a->Deprec()->SetUserBaseValue(Yen(200000));
            schedule->AddReference(a, 0, row++);
            ASSERT_TRUE(RecordDeprec(book, a));
        }
        // A declining balance of the law of 2007: its 償却保証額 under the 取得価額.
        auto* copier = new TDeprecProperty(S("工具器具備品"));
        copier->SetSubjectName(sj("複合機"));
        Post(4, 15, copier, S("現金"), 1000000);
        copier->Deprec()->SetMode(dmExp);
        copier->Deprec()->SetAcValue(Yen(1000000));
        // Life and price give the 償却保証額 that is checked later: 108,000, or 10.8 % of the price for
        // a life of 5 years.
        copier->Deprec()->SetDurable(5);
        copier->Deprec()->SetDeprecTerm(9);
        copier->Deprec()->SetAcquisitionDate(EncodeDate(2026, 4, 15));
        schedule->AddReference(copier, 0, row);
        ASSERT_TRUE(RecordDeprec(book, copier));
        // Only the four carried values, 240,000 + 240,000 + 150,000 + 240,000 = 870,000, need
        // capital against them. The copier was bought for cash during the year and leaves the
        // opening sheet alone.
        S("元入金")->SetCarriedValue(Yen(1870000));
    }
    static Currency Yen(int64_t y) { return Currency::FromYen(y); }

    // The 特殊事情 comes with the input (the schedule's page and --filer give it).
    std::string circumstances;
    // Reads the book afresh on each call, so a test can change the book and write again.
    KessanXml Write() {
        KessanInput in = KessanFromReport(book);
        in.filer.circumstances = circumstances;
        return WriteKessanXml(in);
    }
};

TEST(KessanText, HalfWidthKanaBecomesFullWidthAndTheCharactersOfGenStr) {
    EXPECT_EQ(WidenKana("ﾐﾎﾝ ﾊﾅｺ"), "ミホン ハナコ");
    // A kana and its voicing mark are two half-width characters and become one full-width
    // character. A mark with nothing to join, as after the full stop, becomes a character of its
    // own.
    EXPECT_EQ(WidenKana("ｶﾞｷﾞﾊﾟﾋﾟｳﾞｯﾂﾞｰ｡ﾞ"), "ガギパピヴッヅー。゛");
    EXPECT_EQ(EtaxUtf8(sj("ｻﾝﾌﾟﾙ商店①")), "サンプル商店①");
    // The half-width ｡ is allowed while the half-width kana FF76 and a lone ﾟ are not, so a text
    // with half-width kana has to be widened before it can pass. Of the control characters here
    // the tab passes; 01, 7F and 85 do not.
    struct Case {
        char32_t c;
        bool allowed;
    } cases[] = {
        {U'A', true},  {U'\t', true}, {0x01, false},    {0x7F, false},   {U'é', true},
        {0x85, false}, {U'α', true},  {U'Ж', true},     {U'※', true},    {U'Ⅳ', true},
        {U'→', true},  {U'∞', true},  {U'①', true},     {U'─', true},    {U'■', true},
        {U'、', true}, {U'あ', true}, {U'ア', true},    {U'㈱', true},   {U'㎡', true},
        {U'漢', true}, {U'﨑', true}, {U'Ａ', true},    {U'｡', true},    {0xFF76, false},
        {U'★', false}, {U'♪', false}, {0x1F600, false}, {0xFFFD, false}, {U'ﾟ', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllowedChar(c.c), c.allowed) << DescribeChar(c.c);
    EXPECT_EQ(FirstDisallowed("見本★商店"), std::optional<char32_t>(U'★'));
    EXPECT_EQ(CharCount("見本ab"), 4u);
    std::string kana = "みほん たろう";
    // Works on the string in place. Nothing returned means success; otherwise the result is the
    // first character that has no katakana form. The space becomes full-width as well.
    EXPECT_EQ(ToKatakana(kana), std::nullopt);
    EXPECT_EQ(kana, "ミホン　タロウ");
    kana = "ミホン太郎";
    EXPECT_EQ(ToKatakana(kana), std::optional<char32_t>(U'太'));
}

TEST(KessanText, FilerDataOfTheBookTexts) {
    EXPECT_EQ(SplitPhone("03-1234-5678"), (std::array<std::string, 3>{"03", "1234", "5678"}));
    // Brackets and full-width forms separate the parts too, and the digits come back in half
    // width. A number without separators is not split, because area codes differ in length.
    EXPECT_EQ(SplitPhone("（０９０）１２３４－５６７８"),
              (std::array<std::string, 3>{"090", "1234", "5678"}));
    EXPECT_EQ(SplitPhone("0312345678"), std::nullopt);
    // Seven digits need no hyphen, since the split after the third is fixed; with a hyphen the
    // parts have to be three and four long.
    EXPECT_EQ(SplitPostalCode("1000001"), (std::array<std::string, 2>{"100", "0001"}));
    EXPECT_EQ(SplitPostalCode("10-0001"), std::nullopt);
    EXPECT_EQ(ParseIsoDate("1980-04-01"), std::optional<TDateTime>(EncodeDate(1980, 4, 1)));
    EXPECT_EQ(ParseIsoDate("1980-02-30"), std::nullopt);
    EXPECT_EQ(ParseIsoDate("80-4-1"), std::nullopt);
    const NameLines n = SplitName(sj("ﾐﾎﾝ ﾀﾛｳ\r\n見本　太郎"));
    EXPECT_EQ(n.kana, "ﾐﾎﾝ ﾀﾛｳ");
    EXPECT_EQ(n.name, "見本　太郎");
    EXPECT_EQ(SplitName(sj("見本太郎")).name, "見本太郎");
    ASSERT_NE(FindTaxOffice("麹町税務署"), nullptr);
    EXPECT_STREQ(FindTaxOffice("麹町税務署")->code, "01101");
    EXPECT_EQ(FindTaxOffice("01001"), nullptr); // a bureau, not a tax office
    EXPECT_GT(TaxOffices().size(), 500u);

    FilerInput f;
    std::string error;
    ASSERT_TRUE(SetFilerField(f, "フリガナ", "ミホン", error));
    ASSERT_TRUE(SetFilerField(f, "氏名", "見本", error));
    ASSERT_TRUE(SetFilerField(f, "事業所電話番号", "03-1-2", error));
    ASSERT_TRUE(SetFilerField(f, "税務署", "神田", error));
    // フリガナ and 氏名 were set one after the other and share one text, so setting one keeps the other.
    // Setting only the business number leaves the first line empty to hold its place.
    EXPECT_EQ(U(f.texts[size_t(FilerField::FilerName)]), "ミホン\r\n見本");
    EXPECT_EQ(U(f.texts[size_t(FilerField::Phone)]), "\r\n03-1-2");
    EXPECT_EQ(f.data[size_t(FilerDatum::TaxOffice)], "01103");
    EXPECT_FALSE(SetFilerField(f, "年収", "1", error));
    EXPECT_NE(error.find("年収"), std::string::npos);
}

TEST(KessanElements, TheTableOfTheFormsSchema) {
    const std::vector<FormElement>& all = FormElements();
    // The exact count shows at once when the table gains or loses an element.
    ASSERT_EQ(all.size(), 398u);
    auto at = [&](const char* path) -> const FormElement& {
        const int i = FindFormElement(path);
        // An unknown path is reported, and index 0 is then used so that the checks do not read
        // outside the table.
        EXPECT_GE(i, 0) << path;
        return all[size_t(std::max(i, 0))];
    };
    EXPECT_EQ(at("KOA210-1/AMF00000/AMF00010/AMF00090/AMF00100").kind, ValueKind::Amount);
    EXPECT_EQ(at("KOA210-3/AMF01590/AMF01600").maxOccurs, 7);
    const FormElement& rate = at("KOA210-3/AMF01590/AMF01600/AMF01680/AMF01690");
    EXPECT_EQ(rate.kind, ValueKind::Decimal);
    // One digit before the point and three after give the rate its form: a fifth is written 0.200.
    EXPECT_EQ(rate.intDigits, 1);
    EXPECT_EQ(rate.fracDigits, 3);
    const FormElement& months = at("KOA210-2/AMF01070/AMF01250/AMF01260");
    EXPECT_EQ(months.kind, ValueKind::Integer);
    EXPECT_EQ(months.max, 9999);
    EXPECT_EQ(at("KOA210-3/AMF01590/AMF01600/AMF01670").min, 2);
    EXPECT_EQ(at("KOA210-3/AMF01590/AMF01600/AMF01790").maxLength, 15);
    EXPECT_EQ(at("KOA210-3/AMF02220/AMF02230/AMF02240").kind, ValueKind::AnyText);
    EXPECT_EQ(at("KOA210-3/AMF02220/AMF02230/AMF02240").maxLength, 30);
    EXPECT_EQ(at("KOA210-1/AMA00000").idref, "NENBUN");
    // -1 means no upper limit on the repeats.
    EXPECT_EQ(at("KOA210-4").maxOccurs, -1);
}

// Every figure of the hand-worked book at its element, page by page.
TEST_F(KessanXmlTest, EveryFigureOfAHandWorkedBookAtItsElement) {
    HandWorked();
    const KessanXml out = Write();
    // A refused book has an empty xml, and the queries below would say nothing useful about it.
    ASSERT_TRUE(out.Written()) << J(out.refusals);
    const Xml x(out.xml);
    ASSERT_TRUE(x.Parsed());
    EXPECT_EQ(out.pages, (std::array<int, 4>{1, 1, 1, 1}));
    struct Expect {
        const char* xpath; // below the first page element of its page, "p1//"... shortened
        const char* text;
    };
    // The brackets matter: (//x)[1] is the first in the whole document, while //x[1] is the first
    // under each parent.
    const std::string p1 = "(//s:KOA210-1)[1]", p2 = "(//s:KOA210-2)[1]", p3 = "(//s:KOA210-3)[1]",
                      p4 = "(//s:KOA210-4)[1]", it = "//s:IT";
    // Cost of goods is 200,000 - 50,000 = 150,000, leaving 1,450,000; the expenses 12,000 +
    // 120,000 + 60,000 = 192,000 leave 1,258,000, and the deduction of 650,000 leaves 608,000. The
    // closing sheet adds 718,000 + 1,200,000 + 50,000 + 240,000 + 50,000 = 2,258,000, equal to
    // capital 1,000,000 plus profit 1,258,000. Years are written by era: 1980 is era 3, year 55,
    // and 2026 is era 5, year 8.
    const std::vector<std::pair<std::string, std::string>> expected = {
        // IT
        {it + "/s:ZEIMUSHO/gen:zeimusho_CD", "01101"},
        {it + "/s:ZEIMUSHO/gen:zeimusho_NM", "麹町"},
        {it + "/s:NOZEISHA_ID", "1234567890123456"},
        {it + "/s:NOZEISHA_NM_KN", "ミホン　タロウ"},
        {it + "/s:NOZEISHA_NM", "見本　太郎"},
        {it + "/s:NOZEISHA_ZIP/gen:zip2", "0001"},
        {it + "/s:NOZEISHA_ADR", "東京都千代田区千代田1-1"},
        {it + "/s:NOZEISHA_TEL/gen:tel2", "1234"},
        {it + "/s:BIRTHDAY/gen:era", "3"},
        {it + "/s:BIRTHDAY/gen:yy", "55"},
        {it + "/s:NENBUN/gen:era", "5"},
        {it + "/s:NENBUN/gen:yy", "8"},
        {it + "/s:TETSUZUKI/s:procedure_CD", "RKO0010"},
        {"//s:KOA210/@sakuseiDay", "2027-02-10"},
        // page 1: the header and ①-㊺
        {p1 + "/s:AMA00000/@IDREF", "NENBUN"},
        {p1 + "//s:AMB00080/gen:tel1", "03"},
        {p1 + "//s:AMB00080/gen:tel3", "5432"},
        {p1 + "//s:AMF00100", "1600000"},
        {p1 + "//s:AMF00120", "0"},
        {p1 + "//s:AMF00130", "200000"},
        {p1 + "//s:AMF00140", "200000"},
        {p1 + "//s:AMF00150", "50000"},
        {p1 + "//s:AMF00160", "150000"},
        {p1 + "//s:AMF00170", "1450000"},
        {p1 + "//s:AMF00230", "12000"},
        {p1 + "//s:AMF00290", "60000"},
        {p1 + "//s:AMF00340", "120000"},
        {p1 + "//s:AMF00380", "192000"},
        {p1 + "//s:AMF00390", "1258000"},
        {p1 + "//s:AMF00440", "0"},
        {p1 + "//s:AMF00490", "0"},
        {p1 + "//s:AMF00500", "1258000"},
        {p1 + "//s:AMF00510", "650000"},
        {p1 + "//s:AMF00530", "608000"},
        // page 2
        {p2 + "//s:AMF00650/s:AMF00660", "1500000"},
        {p2 + "//s:AMF00710/s:AMF00730", "200000"},
        {p2 + "//s:AMF00830/s:AMF00840", "100000"},
        {p2 + "//s:AMF00980", "1600000"},
        {p2 + "//s:AMF00990", "200000"},
        {p2 + "//s:AMF01030", "1200000"},
        {p2 + "//s:AMF01040", "66000"},
        {p2 + "//s:AMF01060", "0"},
        {p2 + "//s:AMF02120/s:AMF02130/s:AMF02140", "東京都千代田区神田1-2"},
        {p2 + "//s:AMF02120/s:AMF02130/s:AMF02150", "大家　一郎"},
        {p2 + "//s:AMF02160", "店舗"},
        {p2 + "//s:AMF02200", "120000"},
        {p2 + "//s:AMF02210", "120000"},
        {p2 + "//s:AMF01520", "1258000"},
        {p2 + "//s:AMF01530/s:AMF01540", "650000"},
        {p2 + "//s:AMF01530/s:AMF01550", "650000"},
        // page 3: the schedule and the fees
        {p3 + "/s:AMK00000/@IDREF", "NENBUN"},
        {p3 + "//s:AMF01600/s:AMF01610", "車両運搬具"},
        {p3 + "//s:AMF01600/s:AMF01620", "1"},
        {p3 + "//s:AMF01630/gen:era", "5"},
        {p3 + "//s:AMF01630/gen:yy", "7"},
        {p3 + "//s:AMF01630/gen:mm", "1"},
        {p3 + "//s:AMF01640", "300000"},
        {p3 + "//s:AMF01650", "300000"},
        {p3 + "//s:AMF01660", "定額法"},
        {p3 + "//s:AMF01670", "5"},
        {p3 + "//s:AMF01690", "0.200"},
        {p3 + "//s:AMF01720", "12"},
        {p3 + "//s:AMF01730", "60000"},
        {p3 + "//s:AMF01750", "60000"},
        {p3 + "//s:AMF01760", "100"},
        {p3 + "//s:AMF01770", "60000"},
        {p3 + "//s:AMF01780", "240000"},
        {p3 + "//s:AMF01840", "60000"},
        {p3 + "//s:AMF01850", "240000"},
        {p3 + "//s:AMF02040/s:AMF02050/s:AMF02070", "見本税理士事務所"},
        {p3 + "//s:AMF02080", "50000"},
        {p3 + "//s:AMF02100", "5105"},
        // page 4: both sides, opening and closing
        {p4 + "//s:AMG00010/gen:dd", "31"},
        {p4 + "//s:AMG00060", "700000"},
        {p4 + "//s:AMG00190", "300000"},
        {p4 + "//s:AMG00230", "1000000"},
        {p4 + "//s:AMG00260", "718000"},
        {p4 + "//s:AMG00310", "1200000"},
        {p4 + "//s:AMG00330", "50000"},
        {p4 + "//s:AMG00390", "240000"},
        {p4 + "//s:AMG00430", "50000"},
        {p4 + "//s:AMG00440", "2258000"},
        {p4 + "//s:AMG00600", "1000000"},
        {p4 + "//s:AMG00610", "1000000"},
        {p4 + "//s:AMG00740", "1000000"},
        {p4 + "//s:AMG00750", "1258000"},
        {p4 + "//s:AMG00760", "2258000"},
        // 債権償却特別勘定 on the right's row 13: an added row of the first block
        {p4 + "//s:AMG00465/s:AMG00470", "債権償却特別勘定"},
    };
    for (const auto& [xpath, text] : expected)
        EXPECT_EQ(x.Text(xpath), text) << xpath;
    // Nothing the program leaves empty: no wage tables, no interest, no 特殊事情.
    EXPECT_EQ(x.Count("//s:AMF01070 | //s:AMF01320 | //s:AMF01870 | //s:AMF02110"), 0);
    EXPECT_EQ(x.Count("//s:AME00000"), 0); // no 提出日 typed
    EXPECT_TRUE(out.notes.empty()) << J(out.notes);
}

TEST_F(KessanXmlTest, ThePagesPastTheFormsRepeatLimits) {
    HandWorked();
    Repeats();
    const KessanXml out = Write();
    ASSERT_TRUE(out.Written()) << J(out.refusals);
    const Xml x(out.xml);
    EXPECT_EQ(out.pages, (std::array<int, 4>{1, 2, 2, 2}));
    EXPECT_EQ(x.Count("(//s:KOA210-3)[1]//s:AMF01600"), 7);
    EXPECT_EQ(x.Count("(//s:KOA210-3)[2]//s:AMF01600"), 2);
    EXPECT_EQ(x.Text("(//s:KOA210-3)[2]/@page"), "2");
    // 建物 … each 100,000 over 10 years: 10,000 a year; the car's 60,000 is on the first page.
    EXPECT_EQ(x.Text("(//s:KOA210-3)[1]//s:AMF01791/s:AMF01792"), "次葉合計");
    // The two assets on the second page bring 20,000, and the total on the first page covers both
    // pages: 60,000 + 8 x 10,000 = 140,000, the same as the depreciation on page 1.
    EXPECT_EQ(x.Text("(//s:KOA210-3)[1]//s:AMF01791/s:AMF01796"), "20000");
    EXPECT_EQ(x.Text("(//s:KOA210-3)[1]//s:AMF01800/s:AMF01840"), "140000");
    EXPECT_EQ(x.Text("(//s:KOA210-1)[1]//s:AMF00290"), "140000");
    // Four of the six rows fit the first page. The other two are summed there in AMF01421, with 2
    // x 12 = 24 months and 200,000, and written out on the next page.
    EXPECT_EQ(x.Count("(//s:KOA210-2)[1]//s:AMF01330"), 4);
    EXPECT_EQ(x.Count("(//s:KOA210-2)[2]//s:AMF01330"), 2);
    EXPECT_EQ(x.Text("(//s:KOA210-2)[1]//s:AMF01421//s:AMF01425"), "200000");
    EXPECT_EQ(x.Text("(//s:KOA210-2)[1]//s:AMF01421/s:AMF01423"), "24");
    EXPECT_EQ(x.Text("(//s:KOA210-2)[1]//s:AMF01430//s:AMF01460"), "600000");
    EXPECT_EQ(x.Count("(//s:KOA210-2)[1]//s:AMF01080"), 4);
    // The fifth wage row becomes one person under その他; the 60 months are those of all five rows, 5
    // x 12.
    EXPECT_EQ(x.Text("(//s:KOA210-2)[1]//s:AMF01170/s:AMF01180"), "1");
    EXPECT_EQ(x.Text("(//s:KOA210-2)[1]//s:AMF01170//s:AMF01210"), "100000");
    EXPECT_EQ(x.Text("(//s:KOA210-2)[1]//s:AMF01250/s:AMF01260"), "60");
    EXPECT_EQ(x.Count("(//s:KOA210-2)[1]/s:AMF02120"), 2);
    EXPECT_EQ(x.Count("(//s:KOA210-2)[2]/s:AMF02120"), 1);
    EXPECT_EQ(x.Count("(//s:KOA210-4)[1]//s:AMG00025"), 5);
    // The names count from 0, so 仮払6 is the seventh row and the second of the two on the next
    // page.
    EXPECT_EQ(x.Text("(//s:KOA210-4)[2]//s:AMG00025[2]/s:AMG00030"), "仮払6");
}

// What stops the file, each said with its page and field, and what is said beside a file.
TEST_F(KessanXmlTest, Refusals) {
    HandWorked();
    struct Case {
        const char* what;
        std::function<void(KessanInput&)> change;
        const char* said; // a part of one refusal (UTF-8)
    };
    const Case cases[] = {
        {"no user id", [](KessanInput& in) { in.filer.data[size_t(FilerDatum::UserId)].clear(); },
         "申告者の利用者識別番号：入力されていません"},
        {"user id of 15 digits",
         [](KessanInput& in) { in.filer.data[size_t(FilerDatum::UserId)] = "123456789012345"; },
         "16桁の数字ではありません"},
        {"a disallowed character",
         [](KessanInput& in) {
             in.pl.expenses1.push_back({10, sj("研修費") + "\x81\x9a", {}, {}});
         },
         "1ページ目の「経費（科目名）」(AMF00060)：「研修費★」の U+2605 「★」 は e-Tax "
         "で使えない文字です"},
        {"a 摘要 past 15 characters",
         [](KessanInput& in) {
             // One character over the limit of 15, which shows that the count is in characters and
             // that the text is refused, not cut.
             in.page3.schedule[0].summary = sj("営業用の車両で主に配達に使うもの");
         },
         "3ページ目の「摘要」(AMF01790)：「営業用の車両で主に配達に使うもの」は 16 文字です（15 "
         "文字まで）"},
        {"a month count past 12",
         [](KessanInput& in) {
             FormRowValues r;
             r.payee = sj("見本");
             r.months = 13;
             r.amount = Yen(1);
             in.page2.wages.push_back(r);
         },
         "2ページ目の「従事月数」(AMF01110)：13 は 1 から 12 までの整数ではありません"},
        {"an asset's name past 16 characters",
         [](KessanInput& in) {
             in.page3.schedule[0].name = sj("営業用の軽自動車（配達用・二台目）");
         },
         "3ページ目の「減価償却資産の名称等（繰延資産を含む）」(AMF01610)"
         "：「営業用の軽自動車（配達用・二台目）」は 17 "
         "文字です（16 文字まで）"},
        {"a year without a version", [](KessanInput& in) { in.year = 2025; },
         "2025年分の決算書の e-Tax "
         "様式はこのプログラムにありません。書き出せる年分：2026年分（令和8年分）"},
        {"a reading that is no katakana",
         [](KessanInput& in) {
             in.filer.texts[size_t(FilerField::FilerName)] = sj("見本\r\n見本　太郎");
         },
         "申告者のフリガナ：U+898B 「見」 はカタカナではありません"},
        {"a phone number without its parts",
         [](KessanInput& in) { in.filer.texts[size_t(FilerField::Phone)] = sj("0312345678"); },
         "1ページ目の電話番号（自宅）「0312345678」は 市外局番-市内局番-加入者番号 "
         "の形ではありません"},
        {"no tax office",
         [](KessanInput& in) { in.filer.data[size_t(FilerDatum::TaxOffice)].clear(); },
         "申告者の税務署：提出先の税務署が入力されていません"},
        {"a 家事消費 total that is not line 1",
         [](KessanInput& in) { in.page2.salesTotal = in.page2.salesTotal + Yen(1); },
         "検算：2ページ目の売上（収入）金額の計 1600001 が ① 1600000 と違います"},
        {"㊸ that is not ㉝ + ㊲ − ㊷", [](KessanInput& in) { in.pl.line[43] = Yen(1); },
         "検算：青色申告特別控除前の所得金額(43) 1 が 差引金額(33) + 繰戻額等の計(37) - "
         "繰入額等の計(42) = 1258000 と違います"},
    };
    for (const Case& c : cases) {
        // A new input for each case, so that one change does not carry over to the next.
        KessanInput in = KessanFromReport(book);
        c.change(in);
        const KessanXml out = WriteKessanXml(in);
        EXPECT_FALSE(out.Written()) << c.what;
        EXPECT_TRUE(out.xml.empty()) << c.what;
        // Only a part is searched for, because a change may cause more than one refusal.
        EXPECT_NE(J(out.refusals).find(c.said), std::string::npos) << c.what << "\n"
                                                                   << J(out.refusals);
    }
}

// A 決算書 the program warns about is not written; the lesser warnings are said beside the file.
TEST_F(KessanXmlTest, WarningsThatHoldTheFileBackAndThoseThatDoNot) {
    HandWorked();
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* said;
    };
    // The functions read the fixture's book when they are called, so they act on the one that
    // SetUp has just made in the loop, not on the one from the top of the test. The first case
    // posts 1,000 more than the schedule, 61,000 against 60,000; the second puts the opening sheet
    // out by one yen.
    const Case cases[] = {
        {"schedule vs line 18", [&] { Post(12, 31, S("減価償却費"), S("現金"), 1000); },
         "18 減価償却費 61,000 円が減価償却費の計算の必要経費算入額の計 60,000 円と違います"},
        {"an unbalanced sheet", [&] { S("現金")->SetCarriedValue(Yen(700001)); },
         "貸借対照表の1月1日期首の合計が違います"},
        {"a subject left off the P&L",
         [&] {
             // The new subject is posted to but placed on no line, so its 3,000 would be missing
             // from the form.
             auto* s = new TAcntLoss(S("経費"));
             s->SetSubjectName(sj("研修費"));
             Post(6, 2, s, S("現金"), 3000);
         },
         "研修費の 3,000 円が損益計算書のどの行にも載っていません"},
        {"no 売上原価", [&] { S("売上原価")->SetSubjectName(sj("仕入")); },
         "売上原価 科目が見つかりません"},
        {"a revenue outside line 1",
         [&] {
             auto* s = new TAcntProfit(ledger);
             s->SetSubjectName(sj("別の収入"));
             Post(6, 2, S("現金"), s, 5000);
         },
         "別の収入 (5,000 円) が損益計算書のどの行にも入っていません"},
        {"a refused depreciation row",
         [&] { static_cast<TDeprecProperty*>(S("車両運搬具"))->Deprec()->SetDurable(1); },
         "減価償却費の計算 1 行目 車両運搬具"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh book; otherwise the second would still carry the extra
        // posting of the first.
        SetUp();
        HandWorked();
        c.change();
        const KessanXml out = Write();
        EXPECT_FALSE(out.Written()) << c.what;
        EXPECT_NE(J(out.refusals).find(c.said), std::string::npos) << c.what << "\n"
                                                                   << J(out.refusals);
    }
    // 貸倒引当金 past its limit and a wage line without its table: said, and written.
    SetUp();
    HandWorked();
    Notes();
    const KessanXml out = Write();
    ASSERT_TRUE(out.Written()) << J(out.refusals);
    const std::string notes = J(out.notes);
    EXPECT_NE(notes.find("貸倒引当金の繰入額 70,000 円が繰入限度額 66,000 円を超えています"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("給料賃金の内訳が空です"), std::string::npos) << notes;
    // The paper's 55万円 chosen for a file sent through e-Tax: said, and written.
    ChooseDeduction(book, DeductionChoice::Paper);
    const std::string paper = J(Write().notes);
    EXPECT_NE(paper.find("e-Taxで提出するなら 650,000円まで控除できます"), std::string::npos)
        << paper;
}

TEST_F(KessanXmlTest, EveryMethodOfTheScheduleAtItsElements) {
    HandWorked();
    EveryMethod();
    const KessanXml out = Write();
    ASSERT_TRUE(out.Written()) << J(out.refusals);
    const Xml x(out.xml);
    // The expected values come from the program's own schedule, so the loop checks that they reach
    // the right element, not that they are right.
    const DeprecSchedule s = BuildDeprecSchedule(book);
    int written = 0;
    for (const DeprecRow& r : s.rows) {
        if (!r.asset)
            continue;
        // Finds the asset's row by its name, so the names have to differ within the schedule.
        const std::string at = "//s:AMF01600[s:AMF01610 = '" + U(r.text[0]) + "']/s:";
        EXPECT_EQ(x.Text(at + "AMF01660"), U(r.text[5])) << at;
        EXPECT_EQ(x.Text(at + "AMF01750"), std::to_string(r.amount[11]->TruncYen())) << at;
        EXPECT_EQ(x.Text(at + "AMF01770"), std::to_string(r.amount[13]->TruncYen())) << at;
        // Without a guarantee the element has to be absent, not empty or zero.
        EXPECT_EQ(x.Text(at + "AMF01645"),
                  r.guarantee ? std::to_string(r.guarantee->TruncYen()) : "(none)")
            << at;
        ++written;
    }
    // The car, the four methods and the copier. The count also keeps the loop from passing with
    // nothing compared.
    EXPECT_EQ(written, 6);
    EXPECT_EQ(x.Text("//s:AMF01600[s:AMF01610 = '複合機']/s:AMF01645"), "108000");
}

TEST_F(KessanXmlTest, TheFilersDataAsEtaxTakesIt) {
    HandWorked();
    MoreFilerData();
    book->Filer()->SetText(FilerField::Trade, sj("　 \r\n")); // blanks only: no 業種名
    const KessanXml out = Write();
    ASSERT_TRUE(out.Written()) << J(out.refusals);
    const Xml x(out.xml);
    EXPECT_EQ(x.Text("//s:IT/s:NOZEISHA_NM_KN"), "ミホン　タロウ");
    EXPECT_EQ(x.Text("//s:IT/s:NOZEISHA_NM"), "見本　タロウ"); // half-width kana made full-width
    EXPECT_EQ(x.Text("//s:IT/s:NOZEISHA_ID"), "1234567890123456");
    // The submit date in 2027 is year 9 of its era. Page 1 does not repeat the date; it refers to
    // the entry by its ID.
    EXPECT_EQ(x.Text("//s:IT/s:TEISYUTSU_DAY/gen:yy"), "9");
    EXPECT_EQ(x.Text("//s:KOA210-1/s:AME00000/@IDREF"), "TEISYUTSU_DAY");
    EXPECT_EQ(x.Text("//s:IT/s:DAIRI_TEL/gen:tel1"), "03");
    EXPECT_EQ(x.Text("//s:KOA210-1//s:AMC00020/@IDREF"), "DAIRI_NM");
    EXPECT_EQ(x.Text("//s:KOA210-3/s:AMF02110"), "特になし");
    EXPECT_EQ(x.Count("//s:SHOKUGYO | //s:AMB00090"), 0);
    // Every reference finds its entry of IT.
    EXPECT_EQ(x.Count("//*[@IDREF and not(@IDREF = //s:IT/*/@ID)]"), 0);
}

TEST_F(KessanXmlTest, TheFilersDataIsWrittenOnlyWhenSet) {
    // Set, they come back from the file; a book without them writes none of their names.
    const std::string bytes = WriteResourceStream(*book);
    TAccountBook* read = ReplaceCurrentBook();
    ReadResourceStream(bytes, *read);
    EXPECT_EQ(read->Filer()->Datum(FilerDatum::UserId), "1234567890123456");
    EXPECT_EQ(read->Filer()->Datum(FilerDatum::Birthday), "1980-04-01");
    // Writing what was read gives the same bytes, so nothing is lost or reordered on the way.
    EXPECT_EQ(WriteResourceStream(*read), bytes);
    const std::string plain = WriteResourceStream(*NewDefaultBook(2026));
    for (const char* name : {"UserId", "TaxOffice", "Birthday", "PostalCode"})
        EXPECT_EQ(plain.find(name), std::string::npos) << name;
}

// The whole file of a small book; ZANFLOR_UPDATE_GOLDEN=1 writes it again.
TEST_F(KessanXmlTest, GoldenOfASmallBook) {
    HandWorked();
    const KessanXml out = Write();
    ASSERT_TRUE(out.Written()) << J(out.refusals);
    const std::string path = std::string(ZANFLOR_TEST_DATA) + "/etax/hand-worked-kessan.xtx";
    // In a run that updates, the file is written first and then read back, so the comparison below
    // holds by itself and says nothing about the new content.
    if (std::getenv("ZANFLOR_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << out.xml;
    // Opened in binary so that line ends are compared as they are. A missing file reads as empty
    // and fails the comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(out.xml, golden.str());
}

// Every kind of file the tests write, checked by libxml2's xmllint against the official form
// schema inside the stand-in envelope; skipped (never passed) where the schemas are not at hand.
TEST_F(KessanXmlTest, EveryFileWrittenValidatesAgainstTheOfficialSchemas) {
    if (!HaveSchemas())
        GTEST_SKIP() << "no e-Tax schemas at " << SchemaDir()
                     << ": the files written are not validated";
    // With the schemas present a missing xmllint is a failure, not a reason to skip.
    ASSERT_EQ(std::system("xmllint --version > /dev/null 2>&1"), 0)
        << "xmllint (libxml2-utils, tools/setup.sh) is needed to validate the e-Tax files";
    // Each function adds to a filled book; the first adds nothing. The name also becomes the
    // file's name in the folder.
    const std::pair<const char*, std::function<void()>> variants[] = {
        {"hand-worked", [] {}},
        {"repeats", [&] { Repeats(); }},
        {"notes", [&] { Notes(); }},
        {"filer", [&] { MoreFilerData(); }},
        {"methods", [&] { EveryMethod(); }},
    };
    for (const auto& [name, variant] : variants) {
        SetUp();
        HandWorked();
        variant();
        const KessanXml out = Write();
        ASSERT_TRUE(out.Written()) << name << "\n" << J(out.refusals);
        EXPECT_EQ(Xmllint(out.xml, name), "") << name;
    }
    // Page 2's うち軽減税率対象 of a 課税事業者.
    SetUp();
    HandWorked();
    // The reduced rate is switched on in the input itself. Only the sales get a figure, and
    // AMF00997 is still written, as 0.
    KessanInput reduced = KessanFromReport(book);
    reduced.page2.hasReduced = true;
    reduced.page2.reducedSales = Yen(100000);
    const KessanXml withReduced = WriteKessanXml(reduced);
    ASSERT_TRUE(withReduced.Written()) << J(withReduced.refusals);
    EXPECT_EQ(Xml(withReduced.xml).Text("//s:AMF00993/s:AMF00995"), "100000");
    EXPECT_EQ(Xml(withReduced.xml).Text("//s:AMF00993/s:AMF00997"), "0");
    EXPECT_EQ(Xmllint(withReduced.xml, "reduced"), "");
    // An empty year of a fresh book with the filer's data alone.
    SetUp();
    // No HandWorked here: a year without a posting still gives a complete file.
    const KessanXml empty = Write();
    ASSERT_TRUE(empty.Written()) << J(empty.refusals);
    EXPECT_EQ(Xmllint(empty.xml, "empty"), "");
    // HasFailure covers the whole test, so one bad variant keeps the files of all.
    if (!HasFailure())
        std::filesystem::remove_all(ValidatedFolder());
}

} // namespace
} // namespace zf
