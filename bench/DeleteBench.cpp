// Deleting a subject that half of a 100,000-slip book touches: every slip of its notes goes, with
// the slips' lines in the other subjects.
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"

#include <benchmark/benchmark.h>

#include "ModelBenchMain.h"

namespace {

// Each pass builds a fresh book with the timer paused, because the deletion uses the book up; only
// the Delete call is timed.
void DeleteBusySubject(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        zf::TAccountBook* book = zf::NewDefaultBook(1998);
        zf::TAcntSubject* ledger = zf::Ledger(book);
        zf::TAcntSubject* cash = zf::FindSubject(ledger, zf::sj("現金"));
        zf::TAcntSubject* sales = zf::FindSubject(ledger, zf::sj("売上"));
        zf::TAcntSubject* bank = zf::FindSubject(ledger, zf::sj("普通預金"));
        for (int i = 0; i < n; ++i) {
            // Odd i pairs cash with sales and even i with bank, so n = 10000 gives sales 5000
            // slips.
            zf::TSlip* slip =
                zf::NewSlip(nullptr, cash, i % 2 ? sales : bank, zf::Currency::FromYen(100));
            slip->SetDate(35796 + i % 365);
            zf::SlipFolder(book)->InsertSlip(slip);
        }
        state.ResumeTiming();
        sales->Delete();
        state.PauseTiming();
        // Only the slips against bank may remain, 5000 of 10000. The test needs an even n: n = 5
        // would leave 3, while n / 2 is 2.
        if (zf::SlipFolder(book)->SlipCount() != n / 2)
            state.SkipWithError("wrong number of slips left");
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(DeleteBusySubject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
