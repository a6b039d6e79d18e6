// The e-Tax file of the 100,000-slip book of 2026 with 1,000 depreciable assets, all of them on
// the schedule (143 pages 3): the figures taken from the report layer and the file built and
// checked (target 0.5 s), and the whole `zanflor-cli etax` process on that book as a file.
#include "edit/ListPlacement.h"
#include "filing/KessanXml.h"
#include "model/BookYear.h"
#include "model/DefaultBook.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"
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

zf::TAccountBook* EtaxBook() {
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::TAcntSubject* fixed = zf::FindSubject(zf::Ledger(book), zf::sj("固定資産"));
    zf::TSubjectRefList* list = zf::EnsureRefList(book, zf::StatementList::DeprecAssets);
    const zf::TDeprecMode modes[] = {zf::dmLinear, zf::dmExp};
    for (int i = 0; i < 1000; ++i) {
        auto* asset = new zf::TDeprecProperty(fixed);
        asset->SetSubjectName("asset" + std::to_string(i));
        zf::TDepreciation* d = asset->Deprec();
        d->SetAcquisitionDate(zf::EncodeDate(2008 + i % 17, 1 + i % 12, 1));
        d->SetAcValue(zf::Currency::FromYen(100000 + (i % 9) * 10000));
        d->SetMode(modes[i % 2]);
        d->SetDurable(2 + i % 40);
        d->SetDeprecTerm(1 + i % 12);
        d->SetOccRatio(50 + i % 51);
        list->AddReference(asset, 0, i);
    }
    zf::bench::FillBook(book, 100000);
    zf::ChangeBookYear(book, 2026);
    zf::TFilerTexts* f = book->Filer();
    f->SetText(zf::FilerField::Address, zf::sj("東京都千代田区千代田1-1"));
    f->SetText(zf::FilerField::FilerName, zf::sj("ミホン　タロウ\r\n見本　太郎"));
    f->SetDatum(zf::FilerDatum::UserId, "1234567890123456");
    f->SetDatum(zf::FilerDatum::TaxOffice, "01101");
    return book;
}

// The random slips of the bench book do not agree with its schedule, and their hundredths of a
// yen make the whole-yen lines disagree by a yen: what holds such a book back is set aside
// here, so that every iteration builds, checks and writes the whole file.
void WriteEtax(benchmark::State& state) {
    zf::TAccountBook* book = EtaxBook();
    size_t bytes = 0;
    for (auto _ : state) {
        zf::filing::KessanInput in = zf::filing::KessanFromReport(book);
        in.warnings.blocking.clear();
        in.page3.expense = in.pl.line[18];
        const auto yen = [](zf::Currency c) {
            return zf::Currency::FromYen(zf::DivRoundHalfEven(c.units, zf::Currency::kScale));
        };
        in.pl.line[43] = yen(in.pl.line[33]) + yen(in.pl.line[37]) - yen(in.pl.line[42]);
        const zf::filing::KessanXml out = zf::filing::WriteKessanXml(in);
        if (!out.Written())
            state.SkipWithError(zf::SjisToUtf8(out.refusals.front()).c_str());
        bytes = out.xml.size();
    }
    state.counters["bytes"] = double(bytes);
    zf::ReplaceCurrentBook();
}
BENCHMARK(WriteEtax)->Unit(benchmark::kMillisecond);

// The whole process: the book read from its file, the figures, the checks (the book is refused
// for what its random slips do not agree with, so nothing is written but everything is checked).
void CliEtax(benchmark::State& state) {
    const std::string path = "/tmp/zanflor-etax-bench-" + std::to_string(getpid()) + ".dfm";
    const std::string out = path + ".xtx";
    {
        std::ofstream file(path, std::ios::binary);
        file << zf::WriteResourceStream(*EtaxBook());
    }
    zf::ReplaceCurrentBook();
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl(ZANFLOR_CLI, ZANFLOR_CLI, "etax", path.c_str(), out.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
            state.SkipWithError("zanflor-cli etax failed");
    }
    std::remove(path.c_str());
    std::remove(out.c_str());
}
BENCHMARK(CliEtax)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
