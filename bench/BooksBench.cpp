// The books of the 100,000-slip book as data: the journal, the general ledger of every subject
// and the trial balance (target 100 ms each), a search by partner and amount (100 ms); and as
// whole `zanflor-cli` processes: the three as text (0.5 s each) and the journal PDF of 10,000
// slips (3 s).
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "report/Books.h"
#include "report/SlipSearch.h"
#include "storage/BookStream.h"

#include <benchmark/benchmark.h>

#include "BenchBooks.h"
#include "ModelBenchMain.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bench book with a partner on every slip (500 of them).
zf::TAccountBook* PartnerBook(int slips) {
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::bench::FillBook(book, slips);
    zf::TSlipFolder* folder = zf::SlipFolder(book);
    // Partners go round by slip index, so each of the 500 names lands on 200 slips of a
    // 100,000-slip book.
    for (int i = 0, n = folder->SlipCount(); i < n; ++i)
        folder->GetSlip(i)->SetPartner(zf::sj("取引先") + std::to_string(i % 500));
    return book;
}

// Builds the big book once and hands it to the in-process benchmarks, which only read it. The kept
// pointer is compared with CurrentBook before use, so after RunCli has replaced the current book
// the next caller gets a newly built one instead of the old pointer.
zf::TAccountBook* SharedBook() {
    static zf::TAccountBook* book = nullptr;
    if (!book || book != zf::CurrentBook)
        book = PartnerBook(100000);
    return book;
}

void Journal(benchmark::State& state) {
    zf::TAccountBook* book = SharedBook();
    // Reading one total through DoNotOptimize keeps the compiler from dropping the build being
    // timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::BuildJournal(book, zf::BookSpan(book)).debitTotal);
}
BENCHMARK(Journal)->Unit(benchmark::kMillisecond);

void GeneralLedger(benchmark::State& state) {
    zf::TAccountBook* book = SharedBook();
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::BuildGeneralLedger(book, zf::BookSpan(book)).size());
}
BENCHMARK(GeneralLedger)->Unit(benchmark::kMillisecond);

void TrialBalance(benchmark::State& state) {
    zf::TAccountBook* book = SharedBook();
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::BuildTrialBalance(book, int(state.range(0))).debitTotal);
    state.SetLabel(state.range(0) == 12 ? "year" : "months 1-6");
}
BENCHMARK(TrialBalance)->Arg(12)->Arg(6)->Unit(benchmark::kMillisecond);

void Search(benchmark::State& state) {
    zf::TAccountBook* book = SharedBook();
    zf::SlipQuery q;
    // Slips 42, 542, 1042 and so on carry exactly this name, 200 of the 100,000.
    q.partner = zf::sj("取引先42");
    q.minAmount = zf::Currency::FromYen(1000);
    q.maxAmount = zf::Currency::FromYen(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::SearchSlips(book, q).size());
}
BENCHMARK(Search)->Unit(benchmark::kMillisecond);

// A whole zanflor-cli process on a book file of `slips` slips.
void RunCli(benchmark::State& state, int slips, std::vector<std::string> args) {
    const std::string path = "/tmp/zanflor-books-bench-" + std::to_string(getpid()) + ".dfm";
    {
        // The inner scope closes the stream, so the whole book is on disk before a child opens it.
        std::ofstream out(path, std::ios::binary);
        out << zf::WriteResourceStream(*PartnerBook(slips));
    }
    zf::ReplaceCurrentBook();
    // The book path goes right after the command, so args must hold at least the command: "search
    // --min 1000" becomes "search <path> --min 1000".
    args.insert(args.begin() + 1, path);
    std::vector<char*> argv{const_cast<char*>(ZANFLOR_CLI)};
    // argv points into the strings of args, so args must not change from here on.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            execv(ZANFLOR_CLI, argv.data());
            // Reached only if execv fails; _exit leaves without running the parent's exit handlers
            // or flushing its copied buffers, and 127 makes the parent report the error.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("zanflor-cli failed");
    }
    std::remove(path.c_str());
    std::remove("/tmp/zanflor-books-bench.pdf");
}

void CliBooks(benchmark::State& state) {
    const char* command[] = {"journal", "ledger", "trial", "search"};
    std::vector<std::string> args{command[state.range(0)]};
    if (state.range(0) == 3)
        args.insert(args.end(), {"--partner", "取引先42", "--min", "1000"});
    // Only index 3, the search, takes options.
    RunCli(state, 100000, args);
    state.SetLabel(command[state.range(0)]);
}
// DenseRange includes both ends, so it must match the command array. Real time is used because the
// work is done in a child, whose CPU time the parent's clock does not count.
BENCHMARK(CliBooks)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void CliJournalPdf(benchmark::State& state) {
    RunCli(state, 10000, {"pdf-books", "/tmp/zanflor-books-bench.pdf", "--journal"});
}
BENCHMARK(CliJournalPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
