// Reading (with reference resolution) and writing books of 10k, 100k and 1M slips of two to four
// notes each on the default chart. Counters: stream size, heap held by the loaded book, and the
// growth of the peak resident size while reading (MB; the peak is reset through clear_refs).
// ReadSameBookAgain reads one book eight times more and counts how much the resident size grew.
// ReadRecordedBook and WriteRecordedBook: the 100k book as it stands (0), with an entry time on
// every slip (1), and with one correction of every slip in its record besides (2); the read
// checks the record as the program and the CLI do.
// ReadBookReleasing reads as the program and the CLI do: told that the bytes behind it may go,
// the reader keeps copies of the few texts it still needs and reads the references' texts again
// where they stand (the bytes stay here: only the copies count).
#include "model/AcntCls.h"
#include "model/CorrectionRecord.h"
#include "model/DefaultBook.h"
#include "platform/Pool.h"
#include "storage/BookStream.h"

#include <benchmark/benchmark.h>

#include "BenchBooks.h"
#include "ModelBenchMain.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string& BookFile(int n) {
    static std::map<int, std::string> files;
    auto it = files.find(n);
    if (it != files.end())
        return it->second;
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::bench::FillBook(book, n);
    std::string data = zf::WriteResourceStream(*book);
    zf::ReplaceCurrentBook();
    return files[n] = std::move(data);
}

double StatusMB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t len = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, len, key) == 0)
            return std::stod(line.substr(len + 1)) / 1024.0;
    return 0;
}

// Heap in use, not counting pooled objects kept free for the next book.
double HeapMB() {
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd - zf::FixedPool::FreeBytes()) / (1024.0 * 1024.0);
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Read(benchmark::State& state, bool releasing) {
    const int n = int(state.range(0));
    const zf::ReadProgress release = [](size_t) {};
    const std::string& data = BookFile(n);
    double held = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zf::ReplaceCurrentBook();
        malloc_trim(0);
        double heapBefore = HeapMB();
        // Pooled objects kept from the last book are resident already and will be reused.
        double rssBefore =
            StatusMB("VmRSS:") - double(zf::FixedPool::FreeBytes()) / (1024.0 * 1024.0);
        ResetPeak();
        state.ResumeTiming();
        zf::ReadResourceStream(data, *zf::CurrentBook, releasing ? release : zf::ReadProgress());
        state.PauseTiming();
        held = HeapMB() - heapBefore;
        peak = StatusMB("VmHWM:") - rssBefore;
        state.ResumeTiming();
    }
    zf::ReplaceCurrentBook();
    state.counters["stream_MB"] = double(data.size()) / (1024.0 * 1024.0);
    state.counters["book_MB"] = held;
    state.counters["peak_MB"] = peak;
    state.SetComplexityN(n);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
void ReadBook(benchmark::State& state) {
    Read(state, false);
}
BENCHMARK(ReadBook)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void ReadBookReleasing(benchmark::State& state) {
    Read(state, true);
}
BENCHMARK(ReadBookReleasing)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same book read again and again, as a user opens it again: the resident size after the
// last read less that after the first (MB) must stay near 0, whatever the number of reads.
void ReadSameBookAgain(benchmark::State& state) {
    const std::string& data = BookFile(int(state.range(0)));
    auto read = [&] {
        std::string copy = data; // the program's bytes go as it reads: so do these
        zf::ReadResourceStream(copy, *zf::ReplaceCurrentBook(), [](size_t) {});
    };
    read();
    const double first = StatusMB("VmRSS:");
    for (auto _ : state)
        read();
    state.counters["rss_growth_MB"] = StatusMB("VmRSS:") - first;
    zf::ReplaceCurrentBook();
}
BENCHMARK(ReadSameBookAgain)->Arg(100000)->Iterations(8)->Unit(benchmark::kMillisecond);

void WriteBook(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string& data = BookFile(n);
    zf::ReadResourceStream(data, *zf::ReplaceCurrentBook());
    size_t size = 0;
    for (auto _ : state) {
        std::string out = zf::WriteResourceStream(*zf::CurrentBook);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    if (size != data.size())
        state.SkipWithError("the written book differs in size from the one read");
    zf::ReplaceCurrentBook();
    state.SetComplexityN(n);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(WriteBook)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

const std::string& RecordedBookFile(int n, int kind) {
    static std::map<std::pair<int, int>, std::string> files;
    auto it = files.find({n, kind});
    if (it != files.end())
        return it->second;
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::bench::FillBook(book, n);
    zf::TSlipFolder* folder = zf::SlipFolder(book);
    std::vector<zf::RecordEntry> entries;
    for (int i = 0; i < folder->SlipCount(); ++i) {
        zf::TSlip* slip = folder->GetSlip(i);
        if (kind >= 1)
            slip->SetEntered(852000000 + i);
        if (kind >= 2) {
            zf::RecordEntry e;
            e.madeAt = 35900 + i * 0.001;
            e.slipNo = slip->SlipNo();
            e.after = zf::ContentOf(slip);
            e.before = e.after;
            e.before->summary = "Sales";
            entries.push_back(std::move(e));
        }
    }
    zf::AppendRecordEntries(book, entries);
    std::string data = zf::WriteResourceStream(*book);
    zf::ReplaceCurrentBook();
    return files[{n, kind}] = std::move(data);
}

void ReadRecordedBook(benchmark::State& state) {
    const std::string& data = RecordedBookFile(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        zf::ReplaceCurrentBook();
        state.ResumeTiming();
        zf::ReadResourceStream(data, *zf::CurrentBook);
        if (!zf::ReadRecord(zf::CurrentBook).Sound())
            state.SkipWithError("the record does not agree with the book");
    }
    zf::ReplaceCurrentBook();
    state.counters["stream_MB"] = double(data.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(ReadRecordedBook)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

void WriteRecordedBook(benchmark::State& state) {
    const std::string& data = RecordedBookFile(int(state.range(0)), int(state.range(1)));
    zf::ReadResourceStream(data, *zf::ReplaceCurrentBook());
    size_t size = 0;
    for (auto _ : state) {
        std::string out = zf::WriteResourceStream(*zf::CurrentBook);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    if (size != data.size())
        state.SkipWithError("the written book differs in size from the one read");
    zf::ReplaceCurrentBook();
    state.counters["stream_MB"] = double(size) / (1024.0 * 1024.0);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(WriteRecordedBook)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
