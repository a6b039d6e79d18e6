// 消費税 of the 100,000-slip book in a year of 2026: the computation under each method
// (target 50 ms) and the whole `zanflor-cli vat` process on the book as a file (target 0.5 s).
#include "model/BookYear.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "report/Vat.h"
#include "storage/BookStream.h"

#include <benchmark/benchmark.h>

#include "BenchBooks.h"
#include "ModelBenchMain.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every seventh line 8 %, every eleventh purchase without 適格請求書, a 本則 課税事業者.
zf::TAccountBook* VatBook() {
    // The slips go in while the book is of 1998 and the year is changed afterwards, so the tax
    // classes below are read from a book already in 2026.
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::bench::FillBook(book, 100000);
    zf::ChangeBookYear(book, 2026);
    zf::TSlipFolder* folder = zf::SlipFolder(book);
    for (int i = 0, n = folder->SlipCount(); i < n; ++i) {
        zf::TSlip* slip = folder->GetSlip(i);
        for (int k = 0; k < slip->NoteCount(); ++k) {
            zf::TAllotNote* note = slip->GetNote(k);
            const zf::TaxClass c = zf::LineTaxClass(note);
            // The counter i runs over slips, so the 10 % sales lines of slips 0, 7, 14 and on
            // change together. The class is read once per line, before either change.
            if (i % 7 == 0 && c == zf::TaxClass::Sales10)
                note->SetTaxClassByte(uint8_t(zf::TaxClass::Sales8));
            if (i % 11 == 0 && c == zf::TaxClass::Purchase10)
                note->SetNoInvoice(1);
        }
    }
    book->Vat()->SetStatusValue(2);
    book->Vat()->SetMethodValue(int32_t(zf::VatMethod::Honsoku));
    return book;
}

void ComputeVat(benchmark::State& state) {
    // Built outside the timed loop, so making the book does not count towards the computation's
    // time.
    zf::TAccountBook* book = VatBook();
    zf::VatOptions options;
    options.method = zf::VatMethod(state.range(0));
    // DoNotOptimize keeps the compiler from dropping a computation whose result nothing else
    // reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::ComputeVat(book, options).total);
    state.SetLabel(zf::SjisToUtf8(zf::VatMethodName(options.method)));
    zf::ReplaceCurrentBook();
}
// The arguments are VatMethod values, cast back in ComputeVat; each runs as a benchmark of its
// own.
BENCHMARK(ComputeVat)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void CliVat(benchmark::State& state) {
    // The process id keeps two simultaneous runs from writing the same file.
    const std::string path = "/tmp/zanflor-vat-bench-" + std::to_string(getpid()) + ".dfm";
    {
        // The inner block closes the stream, so the whole book is on disk before a child opens it.
        std::ofstream out(path, std::ios::binary);
        out << zf::WriteResourceStream(*VatBook());
    }
    zf::ReplaceCurrentBook();
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            // Returns only when the program cannot be started; _exit then ends the child without
            // the parent's exit handlers, and 127 is reported as a failure below.
            execl(ZANFLOR_CLI, ZANFLOR_CLI, "vat", path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code, so WIFEXITED is asked first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("zanflor-cli vat failed");
    }
    if (!std::getenv("ZANFLOR_KEEP_BENCH_BOOK"))
        std::remove(path.c_str());
}
// The work is done in a child process, so elapsed time is measured and not this process's CPU
// time.
BENCHMARK(CliVat)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
