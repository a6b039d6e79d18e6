// Creating and destroying N collection modules under one owner: the registry, the sibling-name
// index and the owned list must keep this linear.
#include "model/AcntCls.h"

#include <benchmark/benchmark.h>

#include "ModelBenchMain.h"

namespace {

void CreateAndDestroyModules(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        auto* owner = new zf::TCollectionModule(zf::RootModule);
        for (int i = 0; i < n; ++i)
            new zf::TCollectionModule(
                owner); // each with a fresh GUID name, checked against siblings
        benchmark::DoNotOptimize(zf::FindModule(owner->Components(n / 2)->Name()));
        owner->Delete();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CreateAndDestroyModules)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void FindModuleAmongMany(benchmark::State& state) {
    auto* owner = new zf::TCollectionModule(zf::RootModule);
    for (int i = 0; i < state.range(0); ++i)
        new zf::TCollectionModule(owner);
    std::string last(owner->Components(owner->ComponentCount() - 1)->Name());
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::FindModule(last));
    owner->Delete();
}
BENCHMARK(FindModuleAmongMany)->Arg(1000)->Arg(1000000);

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
