// Page 2's tables of the 100,000-slip book: the monthly sales and purchases, the wage tables,
// the provision and deduction computations (target 20 ms), with typed rows and a subject on the
// 雑収入 row.
#include "edit/FormEntry.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "report/FormTables.h"

#include <benchmark/benchmark.h>

#include "BenchBooks.h"
#include "ModelBenchMain.h"

namespace {

void Page2Tables(benchmark::State& state) {
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    auto* misc = new zf::TAcntProfit(zf::FindSubject(zf::Ledger(book), zf::sj("収入")));
    misc->SetSubjectName(zf::sj("雑収入"));
    zf::PlaceOnIncomeRow(book, zf::IncomeRow::Miscellaneous, misc);
    zf::FormRowValues row;
    row.payee = zf::sj("従業員");
    row.months = 12;
    row.amount = zf::Currency::FromYen(3000000);
    zf::StoreFormRows(book, zf::FormTableKind::Wages, std::vector<zf::FormRowValues>(8, row));
    zf::bench::FillBook(book, 100000);
    zf::PLStatement pl;
    for (auto _ : state) {
        const zf::BookFigures figures(book);
        pl.ComputeStatement(book, figures);
        const zf::FormPage2 p = zf::BuildFormPage2(book, figures, pl);
        benchmark::DoNotOptimize(p.monthly.sales[0]);
        benchmark::DoNotOptimize(p.badDebt.limit);
    }
    zf::ReplaceCurrentBook();
}
BENCHMARK(Page2Tables)->Unit(benchmark::kMillisecond);

// The monthly table alone: its own pass over the slips.
void MonthlySales(benchmark::State& state) {
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::bench::FillBook(book, 100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::ComputeMonthlySales(book).sales[0]);
    zf::ReplaceCurrentBook();
}
BENCHMARK(MonthlySales)->Unit(benchmark::kMillisecond);

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
