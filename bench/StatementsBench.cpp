// The three statements of the 100,000-slip book: computing the settlement (the profit and loss
// lines, the balance sheet, the depreciation schedule, page 2's tables and the warnings; target
// 20 ms together), and the whole
// `zanflor-cli statements` process on that book as a file (target 0.4 s).
#include "edit/ListPlacement.h"
#include "model/BookYear.h"
#include "model/DefaultBook.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"
#include "report/Settlement.h"
#include "report/Statements.h"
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

constexpr int kSlips = 100000;

std::vector<zf::TDeprecMode> BenchModes() {
    return {zf::dmLinear, zf::dmExp, zf::dmUser, zf::dmLumpSum, zf::dmSmallAmount};
}

// The default book's five depreciable assets placed in the schedule, then the slips.
zf::TAccountBook* StatementBook() {
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::TSubjectRefList* list = zf::EnsureRefList(book, zf::StatementList::DeprecAssets);
    int row = 0;
    for (const char* name : {"建物", "建物付属設備", "機械装置", "車両運搬具", "工具器具備品"})
        list->AddReference(zf::FindSubject(zf::Ledger(book), zf::sj(name)), 0, row++);
    zf::bench::FillBook(book, kSlips);
    return book;
}

// The settlement of the book each iteration, as its window, the PDF and the CLI take it: the
// three statements, page 2's tables, the schedule and the warnings, from one pass of figures;
// the book goes after.
void RunStatements(benchmark::State& state, zf::TAccountBook* book) {
    for (auto _ : state) {
        const zf::Settlement s(book);
        if (!s.Computable())
            state.SkipWithError("a named subject is missing");
        benchmark::DoNotOptimize(s.statement.Amount(45));
        benchmark::DoNotOptimize(s.balanceSheet.totals.rightClosing);
        benchmark::DoNotOptimize(s.schedule.totals[14].data());
        benchmark::DoNotOptimize(s.warnings.size());
    }
    zf::ReplaceCurrentBook();
}

void ComputeStatements(benchmark::State& state) {
    zf::TAccountBook* book = StatementBook();
    RunStatements(state, book);
}
BENCHMARK(ComputeStatements)->Unit(benchmark::kMillisecond);

// The same with 1,000 depreciable assets of every method in the ledger (acquired over the years
// before and after 2007-04-01, twelve of them on the schedule), in a book of the year given.
zf::TAccountBook* ThousandAssetBook(int year) {
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::TAcntSubject* fixed = zf::FindSubject(zf::Ledger(book), zf::sj("固定資産"));
    zf::TSubjectRefList* list = zf::EnsureRefList(book, zf::StatementList::DeprecAssets);
    const std::vector<zf::TDeprecMode> modes = BenchModes();
    for (int i = 0; i < 1000; ++i) {
        auto* asset = new zf::TDeprecProperty(fixed);
        asset->SetSubjectName("asset" + std::to_string(i));
        zf::TDepreciation* d = asset->Deprec();
        d->SetAcquisitionDate(zf::EncodeDate(1990 + i % 37, 1 + i % 12, 1));
        d->SetAcValue(zf::Currency::FromYen(100000 + (i % 9) * 10000));
        d->SetMode(modes[size_t(i) % modes.size()]);
        d->SetDurable(2 + i % 40);
        d->SetDeprecTerm(1 + i % 12);
        d->SetOccRatio(50 + i % 51);
        if (i < zf::kDeprecRows)
            list->AddReference(asset, 0, i);
    }
    zf::bench::FillBook(book, kSlips);
    zf::ChangeBookYear(book, year);
    return book;
}

void ComputeStatementsThousandAssets(benchmark::State& state) {
    zf::TAccountBook* book = ThousandAssetBook(int(state.range(0)));
    RunStatements(state, book);
}
BENCHMARK(ComputeStatementsThousandAssets)->Arg(1998)->Arg(2026)->Unit(benchmark::kMillisecond);

// One statement on its own, as a page of the settlement window computes it.
void OneStatement(benchmark::State& state) {
    zf::TAccountBook* book = StatementBook();
    zf::PLStatement pl;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            pl.ComputeStatement(book);
            break;
        case 1:
            benchmark::DoNotOptimize(zf::BuildBalanceSheet(book).totals.rightClosing);
            break;
        default:
            benchmark::DoNotOptimize(zf::BuildDeprecSchedule(book).totals[14].data());
            break;
        }
    }
    state.SetLabel(state.range(0) == 0   ? "profit and loss"
                   : state.range(0) == 1 ? "balance sheet"
                                         : "depreciation schedule");
    zf::ReplaceCurrentBook();
}
BENCHMARK(OneStatement)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void CliStatements(benchmark::State& state) {
    const std::string path = "/tmp/zanflor-statements-bench-" + std::to_string(getpid()) + ".dfm";
    {
        std::ofstream out(path, std::ios::binary);
        out << zf::WriteResourceStream(*StatementBook());
    }
    zf::ReplaceCurrentBook();
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            execl(ZANFLOR_CLI, ZANFLOR_CLI, "statements", path.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("zanflor-cli statements failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(CliStatements)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
