// The freelancer's year-end lists on the 100,000-slip book (target 50 ms each): the fees and
// withheld tax per payer (源泉所得税 a leaf the slips post to, fifty partners), and 家事按分 with
// two shared subjects: the table, and the transfer run again on a book it already holds.
#include "edit/HouseholdShare.h"
#include "edit/Withholding.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"

#include <benchmark/benchmark.h>

#include "BenchBooks.h"
#include "ModelBenchMain.h"

#include <string>

namespace {

zf::TAccountBook* FreelanceBook() {
    zf::TAccountBook* book = zf::NewDefaultBook(2026);
    zf::EnsureWithholdingSubject(book);
    zf::bench::FillBook(book, 100000);
    zf::TSlipFolder* folder = zf::SlipFolder(book);
    for (int i = 0, n = folder->SlipCount(); i < n; ++i)
        folder->GetSlip(i)->SetPartner("payer" + std::to_string(i % 50));
    zf::TAcntLedger* ledger = zf::Ledger(book);
    zf::SetBusinessShareText(book, zf::FindSubject(ledger, zf::sj("地代家賃")), "30");
    zf::SetBusinessShareText(book, zf::FindSubject(ledger, zf::sj("通信費")), "70");
    return book;
}

void WithholdingByPayer(benchmark::State& state) {
    const zf::TAccountBook* book = FreelanceBook();
    for (auto _ : state) {
        const zf::WithholdingList list = zf::BuildWithholdingList(book);
        benchmark::DoNotOptimize(list.tax);
    }
    state.counters["payers"] = double(zf::BuildWithholdingList(book).rows.size());
    zf::ReplaceCurrentBook();
}
BENCHMARK(WithholdingByPayer)->Unit(benchmark::kMillisecond);

void HouseholdTable(benchmark::State& state) {
    const zf::TAccountBook* book = FreelanceBook();
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::BuildHouseholdTable(book).privatePart);
    zf::ReplaceCurrentBook();
}
BENCHMARK(HouseholdTable)->Unit(benchmark::kMillisecond);

void HouseholdTransferAgain(benchmark::State& state) {
    zf::TAccountBook* book = FreelanceBook();
    zf::RecordHouseholdTransfers(book);
    for (auto _ : state)
        benchmark::DoNotOptimize(zf::RecordHouseholdTransfers(book).Changed());
    zf::ReplaceCurrentBook();
}
BENCHMARK(HouseholdTransferAgain)->Unit(benchmark::kMillisecond);

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN()
