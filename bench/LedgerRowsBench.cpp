// The explorer's ledger rows of a subject with 50,000 entries, by year and by month; and of its
// parent, whose child row sums all of them. Target: at most 100 ms for the rows.
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "report/LedgerRows.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Holds the model's lifetime as well as the chart: the constructor starts the model before it
// makes a book, and the destructor ends it, since BENCHMARK_MAIN has no place for either step.
struct Book {
    zf::TAcntSubject* assets = nullptr;
    zf::TAcntSubject* cash = nullptr;

    explicit Book(int entries) {
        zf::ConfigureProcessHeap();
        zf::InitModel();
        zf::TAccountBook* book = zf::ReplaceCurrentBook();
        book->SetYear(1998);
        auto* ledger = new zf::TAcntLedger(book);
        auto* folder = new zf::TSlipFolder(book);
        assets = new zf::TAcntProperty(ledger);
        assets->SetSubjectName(zf::sj("資産"));
        cash = new zf::TAcntProperty(assets);
        cash->SetSubjectName(zf::sj("現金"));
        auto* revenue = new zf::TAcntProfit(ledger);
        revenue->SetSubjectName(zf::sj("収入"));
        std::vector<zf::TAcntSubject*> others;
        for (int i = 0; i < 20; ++i) {
            auto* s = new zf::TAcntProfit(revenue);
            s->SetSubjectName(zf::sj("売上") + std::to_string(i));
            others.push_back(s);
        }
        const zf::TDateTime jan1 = zf::EncodeDate(1998, 1, 1);
        for (int i = 0; i < entries; ++i) {
            zf::TAcntSubject* other = others[size_t(i % 20)];
            // Two slips in three pass cash first: i = 0 passes it second, i = 1 and 2 first. As 3
            // and 20 share no factor, each of the 20 other subjects gets both kinds.
            bool debit = i % 3 != 0;
            zf::TSlip* slip = zf::NewSlip(nullptr, debit ? cash : other, debit ? other : cash,
                                          zf::Currency::FromYen(1000 + i % 997));
            // 7919 and 365 share no factor, so 365 slips in a row fall on 365 different days:
            // offsets 0, 254 and 143 for i = 0, 1 and 2. The largest offset, 364, is still in
            // 1998.
            slip->SetDate(jan1 + (i * 7919) % 365); // scattered over the year, out of order
            slip->SetSummary(zf::sj("商品売上代金の入金"));
            folder->InsertSlip(slip);
        }
    }
    ~Book() { zf::DoneModel(); }
};

Book& TheBook() {
    // Built on the first call, which each benchmark makes before its timed loop, so the filling is
    // not measured; later calls share the same book.
    static Book book(50000);
    return book;
}

// What one screen of the list asks for: the first rows' texts.
void Screen(const zf::LedgerView& v) {
    for (size_t i = 0; i < 40 && i < v.rows.size(); ++i)
        benchmark::DoNotOptimize(v.rows[i].text[4].data());
}

void RowsOfLeafByYear(benchmark::State& state) {
    Book& b = TheBook();
    for (auto _ : state) {
        zf::LedgerView v = zf::BuildLedgerView(zf::CurrentBook, b.cash, false, 0);
        Screen(v);
    }
    // The rate counts entries, not passes: the year view covers all 50000 slips.
    state.SetItemsProcessed(state.iterations() * 50000);
}
BENCHMARK(RowsOfLeafByYear)->Unit(benchmark::kMillisecond);

void RowsOfLeafByMonth(benchmark::State& state) {
    Book& b = TheBook();
    for (auto _ : state) {
        zf::LedgerView v = zf::BuildLedgerView(zf::CurrentBook, b.cash, true, 6);
        Screen(v);
    }
}
BENCHMARK(RowsOfLeafByMonth)->Unit(benchmark::kMillisecond);

void RowsOfParentByMonth(benchmark::State& state) {
    Book& b = TheBook();
    for (auto _ : state) {
        // No slip is posted to assets itself; the entries all belong to cash below it.
        zf::LedgerView v = zf::BuildLedgerView(zf::CurrentBook, b.assets, true, 6);
        Screen(v);
    }
}
BENCHMARK(RowsOfParentByMonth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
