// 売掛金 and 買掛金 by partner: balances at a date, settlements taking the oldest entries first,
// the opening balance without a partner.
#include "DefaultBookFixture.h"

#include "report/PartnerBalances.h"

namespace zf::test {
namespace {

// Posts slips for three partners to a 1998 book and compares what BuildPartnerBalances makes of
// them at several dates with figures worked out by hand. PostTo tags a fixture slip with its
// partner and returns it, so that a case can name the very slip it expects to be still open. Of
// then picks one subject's rows out of the result.
class PartnerBalancesTest : public DefaultBookFixture {
protected:
    TSlip* PostTo(const char* partner, int month, int day, const char* debit, const char* credit,
                  int64_t yen) {
        TSlip* s = Post(month, day, S(debit), S(credit), yen);
        s->SetPartner(sj(partner));
        s->SetSummary(sj("取引"));
        return s;
    }
    const SubjectPartners& Of(const std::vector<SubjectPartners>& all, const char* name) {
        for (const SubjectPartners& s : all)
            if (s.subject == S(name))
                return s;
        // The failure does not end the test, so a reference still has to be returned: the caller's
        // vector must hold at least one subject, and must outlive the result.
        ADD_FAILURE() << "no rows of the subject";
        return all.front();
    }
};

TEST_F(PartnerBalancesTest, OpenBalancesAndUnpaidEntriesByPartner) {
    S("売掛金")->SetCarriedValue(Currency::FromYen(5000));
    TSlip* a1 = PostTo("A出版", 1, 31, "売掛金", "売上", 100000);
    TSlip* a2 = PostTo("A出版", 2, 28, "売掛金", "売上", 80000);
    TSlip* b1 = PostTo("B商事", 3, 10, "売掛金", "売上", 50000);
    PostTo("A出版", 3, 31, "普通預金", "売掛金", 130000); // pays January and half of February
    PostTo("B商事", 4, 30, "普通預金", "売掛金", 50000);
    PostTo("C印刷", 5, 1, "仕入", "買掛金", 30000);

    struct Case {
        int month, day;
        const char* partner;
        int64_t balance;
        std::vector<std::pair<const TSlip*, int64_t>> unpaid;
    };
    // A slip dated on the very day asked for counts. At 3/31 the 130,000 from A出版 clears a1
    // (100,000) and takes 30,000 off a2, which leaves 50,000 of its 80,000 open.
    const Case cases[] = {
        {2, 28, "A出版", 180000, {{a1, 100000}, {a2, 80000}}},
        {3, 31, "A出版", 50000, {{a2, 50000}}},
        {3, 31, "B商事", 50000, {{b1, 50000}}},
        {12, 31, "B商事", 0, {}},
        {12, 31, "", 5000, {{nullptr, 5000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + " " + c.partner);
        const auto all = BuildPartnerBalances(book, EncodeDate(1998, c.month, c.day));
        const SubjectPartners& receivables = Of(all, "売掛金");
        const PartnerBalance* row = nullptr;
        for (const PartnerBalance& p : receivables.partners)
            if (p.partner == sj(c.partner))
                row = &p;
        // B商事 owes nothing at 12/31, yet its row must still be there with a balance of 0.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->balance, Currency::FromYen(c.balance));
        ASSERT_EQ(row->unpaid.size(), c.unpaid.size());
        for (size_t i = 0; i < c.unpaid.size(); ++i) {
            EXPECT_EQ(row->unpaid[i].slip, c.unpaid[i].first);
            EXPECT_EQ(row->unpaid[i].open, Currency::FromYen(c.unpaid[i].second));
        }
    }
    const auto year = BuildPartnerBalances(book, EncodeDate(1998, 12, 31));
    // A出版 50,000 + B商事 0 + 5,000 carried without a partner.
    EXPECT_EQ(Of(year, "売掛金").balance, Currency::FromYen(55000));
    EXPECT_EQ(Of(year, "売掛金").balance, S("売掛金")->Balance());
    const SubjectPartners& payables = Of(year, "買掛金");
    // 買掛金 has no carried value here, so no row without a partner stands beside the one of C印刷.
    ASSERT_EQ(payables.partners.size(), 1u);
    EXPECT_EQ(payables.partners[0].balance, Currency::FromYen(30000)); // owed by the filer
}

} // namespace
} // namespace zf::test
