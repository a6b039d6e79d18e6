/*
 * Builds default books and checks their chart of accounts, starting figures and year, both for the
 * standard chart and for the freelancer's. ChartText turns a whole book into text, which one test
 * compares with a golden file and another uses to tell the two charts apart; the other tests
 * assert directly on components, dates and look-ups. NewDefaultBook makes its book the global
 * CurrentBook, so each test builds its own instead of relying on one left by another. The clock is
 * global too, and the test that replaces it puts it back straight after the build.
 */
#include "model/DefaultBook.h"
#include "model/Costs.h"
#include "model/Deprec.h"
#include "platform/DateTime.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zf {
namespace {

// A GUID name here is N followed by 32 upper-case hex digits, 33 characters in all. "Income" fails
// on its length and is kept as a fixed name; lower-case digits fail too.
bool IsGuidName(std::string_view name) {
    // The length is tested first, so name[0] and substr(1) are not reached with an empty name.
    if (name.size() != 33 || name[0] != 'N')
        return false;
    for (char c : name.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The default chart as text, one line per component: the book's own components in order, the
// ledger's tree in pre-order indented by depth (class, fixed component name or * for a GUID
// name, subject name, code or -), each reference list's entries (subject, column, row).
std::string ChartText(const TAccountBook* book) {
    std::ostringstream out;
    // GUID names differ from one build to the next, so printing them would make the golden
    // comparison fail on every run.
    auto name = [](std::string_view n) {
        return IsGuidName(n) ? std::string("*") : std::string(n);
    };
    // The dash keeps the number of fields on a line the same when a name or code is empty, and the
    // conversion makes the dump UTF-8.
    auto text = [](const std::string& sjis) {
        return sjis.empty() ? std::string("-") : SjisToUtf8(sjis);
    };
    for (int i = 0; i < book->ComponentCount(); ++i) {
        const TComponent* c = book->Components(i);
        out << c->ClassName() << ' ' << name(c->Name());
        if (auto* list = As<TSubjectRefList>(c))
            out << ' ' << text(list->CollectionName());
        out << '\n';
        if (auto* list = As<TSubjectRefList>(c)) {
            for (int k = 0; k < list->EntryCount(); ++k) {
                const TSubjectRefContainer* e = list->Entry(k);
                // A null entry prints as "? -1 -1" and an entry without a subject as "?" with its
                // own position, so a broken reference shows up as a difference in the text and not
                // as a crash.
                out << "  " << (e && e->Subject() ? text(e->Subject()->SubjectName()) : "?") << ' '
                    << (e ? e->Col() : -1) << ' ' << (e ? e->Row() : -1) << '\n';
            }
        }
        if (auto* ledger = As<TAcntLedger>(c)) {
            // The lambda receives itself as self because it cannot refer to its own name. The
            // explicit void return type is needed: a deduced one would not yet be known at the
            // recursive call.
            auto walk = [&](auto& self, const TComponent* node, int depth) -> void {
                auto* s = As<TAcntSubject>(node);
                out << std::string(size_t(2 * depth), ' ') << node->ClassName() << ' '
                    << name(node->Name());
                if (s)
                    out << ' ' << text(s->SubjectName()) << ' ' << text(s->Code());
                out << '\n';
                // Only subjects below subjects are followed, so a child of another kind would be
                // left out of the dump. FreshFiguresAndFixedComponents covers that case, since it
                // fails on any node of the ledger that is not a subject.
                if (s)
                    for (int k = 0; k < node->ComponentCount(); ++k)
                        if (As<TAcntSubject>(node->Components(k)))
                            self(self, node->Components(k), depth + 1);
            };
            for (int k = 0; k < ledger->ComponentCount(); ++k)
                walk(walk, ledger->Components(k), 1);
        }
    }
    return out.str();
}

// The expected chart is a golden file; after a deliberate change of the chart, rewrite it with
//   ZANFLOR_UPDATE_GOLDEN=1 build/tests/zanflor_core_tests --gtest_filter=DefaultBook.*
TEST(DefaultBook, ChartMatchesTheGoldenDump) {
    const std::string path = ZANFLOR_TEST_DATA "/default-book.golden";
    const std::string actual = ChartText(NewDefaultBook(1998));
    // Only the first character of the variable is looked at; unset, empty or "0" runs the
    // comparison. A rewriting run ends as skipped, so it does not count as a pass of the new
    // chart.
    if (const char* update = std::getenv("ZANFLOR_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << path;
    }
    // Binary mode on both reading and writing keeps line ends untranslated, so the bytes compare
    // alike on Windows too.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str());
}

// Collects c itself and then everything below it in pre-order, so the ledger is checked along with
// its subjects.
void Flatten(const TComponent* c, std::vector<const TComponent*>& out) {
    out.push_back(c);
    for (int i = 0; i < c->ComponentCount(); ++i)
        Flatten(c->Components(i), out);
}

// What the golden dump does not show: the book's figures, the subjects' carried values, the
// fixed components and the look-ups by name.
TEST(DefaultBook, FreshFiguresAndFixedComponents) {
    TAccountBook* book = NewDefaultBook(1998);
    EXPECT_EQ(book, CurrentBook);
    EXPECT_EQ(book->Year(), 1998);
    EXPECT_EQ(book->Period(), 0);
    // 35796 is the day number of 1 January 1998. The literal pins the day count itself, which a
    // comparison with EncodeDate would not.
    EXPECT_EQ(book->StartDate(), 35796);

    TAcntLedger* ledger = Ledger(book);
    // The order is fixed: ledger at 0, income at 1, slip folder at 2, and nothing but reference
    // lists from 3 on. A component added in between breaks the index-based checks below.
    ASSERT_EQ(book->Components(0), ledger);
    std::vector<const TComponent*> nodes;
    Flatten(ledger, nodes);
    for (const TComponent* node : nodes) {
        auto* s = As<TAcntSubject>(node);
        ASSERT_NE(s, nullptr) << node->ClassName();
        EXPECT_EQ(s->CarriedValue(), Currency()) << SjisToUtf8(s->SubjectName());
    }

    auto* income = As<TAcntIncome>(book->Components(1));
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income, IncomeSubject(book));
    EXPECT_EQ(income->Name(), "Income");
    EXPECT_EQ(SjisToUtf8(income->SubjectName()), "所得");
    EXPECT_EQ(income->Code(), "");
    EXPECT_EQ(income->ComponentCount(), 0);

    auto* folder = As<TSlipFolder>(book->Components(2));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Name(), "SlipFolder");
    EXPECT_EQ(folder->LastSlipNo(), 0);
    EXPECT_EQ(folder->SlipCount(), 0);
    EXPECT_EQ(folder->ComponentCount(), 0);

    for (int i = 3; i < book->ComponentCount(); ++i) {
        auto* list = As<TSubjectRefList>(book->Components(i));
        ASSERT_NE(list, nullptr);
        // Getting the same list back also shows that no two lists share a collection name, as one
        // of them could then not be found.
        EXPECT_EQ(FindRefList(book, list->CollectionName()), list);
        for (int k = 0; k < list->EntryCount(); ++k)
            EXPECT_EQ(list->Entry(k)->Name(), "");
    }

    // The fixed names are found across modules, as the stream reader resolves references.
    EXPECT_EQ(FindModule("loss"), ExpenseRoot(ledger));
    EXPECT_EQ(FindModule("Income"), income);
}

TEST(DefaultBook, DepreciableAssetsCarryTheirData) {
    TAccountBook* book = NewDefaultBook(1998);
    int count = 0;
    for (const char* name : {"建物", "建物付属設備", "機械装置", "車両運搬具", "工具器具備品"}) {
        SCOPED_TRACE(name);
        auto* asset = As<TDeprecProperty>(FindSubject(Ledger(book), sj(name)));
        ASSERT_NE(asset, nullptr);
        EXPECT_FALSE(asset->Is<TInvisibleProperty>());
        const TDepreciation* d = asset->Deprec();
        EXPECT_EQ(d->ClassName(), "TDepreciation");
        EXPECT_EQ(d->Owner(), asset);
        EXPECT_EQ(d->Volume(), 1.0);
        // The same day as the book's StartDate, 1 January 1998.
        EXPECT_EQ(d->AcquisitionDate(), 35796);
        EXPECT_EQ(d->AcValue(), Currency());
        EXPECT_EQ(d->UserBaseValue(), Currency());
        EXPECT_EQ(d->Mode(), dmLinear);
        EXPECT_EQ(d->Durable(), 5);
        EXPECT_EQ(d->DeprecTerm(), 12);
        EXPECT_EQ(d->SpecialDeprecValue(), Currency());
        EXPECT_EQ(d->OccRatio(), 100);
        EXPECT_EQ(d->Summary(), "");
        ++count;
    }
    EXPECT_EQ(count, 5);
}

// A new book is of the clock's year, its assets acquired on 1 January of it; a leap year and
// the first and last years of the calendar too.
TEST(DefaultBook, IsOfTheClocksYearWithItsAssetsFromTheFirstOfJanuary) {
    for (int year : {1998, 2024, 2026, 1, 9999}) {
        SCOPED_TRACE(year);
        // With today on 31 December, an acquisition date taken from the clock instead of the start
        // of the year would fail the checks below.
        SetTodayProvider([year] { return EncodeDate(year, 12, 31); });
        TAccountBook* book = NewDefaultBook(NewBookYear());
        // Restored before the first expectation, so a failure cannot leave the fixed date to later
        // tests.
        SetTodayProvider({});
        EXPECT_EQ(book->Year(), year);
        EXPECT_EQ(book->StartDate(), EncodeDate(year, 1, 1));
        for (const char* name : {"建物", "工具器具備品"})
            EXPECT_EQ(As<TDeprecProperty>(FindSubject(Ledger(book), sj(name)))
                          ->Deprec()
                          ->AcquisitionDate(),
                      EncodeDate(year, 1, 1))
                << name;
    }
}

TEST(DefaultBook, EveryBuildIsFreshAndBalanced) {
    TAccountBook* first = NewDefaultBook(1998);
    // Copied into a string so that the comparison does not depend on the first book outliving the
    // second build.
    std::string ledgerName(Ledger(first)->Name());
    TAccountBook* second = NewDefaultBook(1998);
    EXPECT_EQ(CurrentBook, second);
    EXPECT_NE(Ledger(second)->Name(), ledgerName);
    EXPECT_EQ(Ledger(second)->Balance(), Currency());
    EXPECT_EQ(IncomeSubject(second)->Balance(), Currency());
}

TEST(DefaultBook, BuildsIntoABookThatIsNotCurrent) {
    TAccountBook* current = NewDefaultBook(1998);
    auto* other = new TAccountBook(RootModule);
    // Unlike NewDefaultBook, this fills the book it is given and leaves CurrentBook alone.
    BuildDefaultBook(other, 1998);
    EXPECT_EQ(CurrentBook, current);
    TAcntSubject* cash = FindSubject(Ledger(other), sj("現金"));
    ASSERT_NE(cash, nullptr);
    EXPECT_NE(cash, FindSubject(Ledger(current), sj("現金")));
    // Deleting the other book must not take subjects of the current one with it, which the last
    // look-up checks.
    other->Delete();
    EXPECT_NE(FindSubject(Ledger(current), sj("現金")), nullptr);
}

// The years the new-book question offers, across the year's end and the range's ends.
TEST(DefaultBook, OffersThisYearAndFromJanuaryToMarchTheYearJustEnded) {
    // This year comes first, then the one just ended, and years outside 1998 to 2100 drop out:
    // February 1998 offers no 1997, and January 2101 offers only 2100.
    struct {
        TDateTime today;
        std::vector<int> offered;
    } cases[] = {
        {EncodeDate(2026, 12, 31), {2026}},      {EncodeDate(2027, 1, 1), {2027, 2026}},
        {EncodeDate(2027, 3, 31), {2027, 2026}}, {EncodeDate(2027, 4, 1), {2027}},
        {EncodeDate(2028, 2, 29), {2028, 2027}}, {EncodeDate(1998, 2, 1), {1998}},
        {EncodeDate(2101, 1, 5), {2100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OfferedBookYears(c.today), c.offered) << c.today;
    // Both ends of the range are accepted; the years next to them, and 0, are refused with the
    // message.
    for (int year : {1998, 2100})
        EXPECT_EQ(RefusedBookYear(year), "") << year;
    for (int year : {1997, 2101, 0})
        EXPECT_EQ(SjisToUtf8(RefusedBookYear(year)),
                  "年度は1998年から2100年までの西暦で指定して下さい")
            << year;
}

// The freelancer's chart: the standard one with five expense subjects before 雑費, on the free
// rows ㉕-㉙ of the 損益計算書; everything else as in the standard chart.
TEST(DefaultBook, TheFreelancersChartAddsFiveExpensesOnFreeRows) {
    const std::string standard = ChartText(NewDefaultBook(2026));
    TAccountBook* book = NewDefaultBook(2026, ChartKind::Freelance);
    TSubjectRefList* rows = FindRefList(book, sj("経費項目リスト1"));
    const char* added[] = {"支払手数料", "新聞図書費", "研修費", "会議費", "車両費"};
    for (int i = 0; i < 5; ++i) {
        TAcntSubject* s = FindSubject(Ledger(book), sj(added[i]));
        ASSERT_NE(s, nullptr) << added[i];
        EXPECT_NE(As<TAcntLoss>(s), nullptr);
        // The five take rows 8 to 12 of column 0 in the order of the array: 支払手数料 on 8, 車両費 on 12.
        EXPECT_EQ(rows->SubjectAt(0, 8 + i), s);
    }
    TAcntSubject* misc = FindSubject(Ledger(book), sj("雑費"));
    // 雑費 must directly follow 車両費, the last of the five, in the tree as well; its row in the list
    // is checked separately because tree order and list position are independent.
    EXPECT_EQ(misc->ComponentIndex() - 1,
              FindSubject(Ledger(book), sj("車両費"))->ComponentIndex());
    EXPECT_EQ(rows->SubjectAt(0, 14), misc);
    // ChartText masks the GUID names, so the texts differ because of the charts and not merely
    // because the book was built again.
    EXPECT_NE(ChartText(book), standard);
}

} // namespace
} // namespace zf
