#pragma once
// main() of the core benchmarks: the model lives for the whole run, as in the program, and
// ends before the static class tables do.
#include "model/AcntCls.h"
#include "platform/Pool.h"

#include <benchmark/benchmark.h>

#define ZANFLOR_MODEL_BENCHMARK_MAIN()                                                             \
    int main(int argc, char** argv) {                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        zf::ConfigureProcessHeap();                                                                \
        zf::InitModel();                                                                           \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        zf::DoneModel();                                                                           \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
