// A bank statement of 10,000 rows: its preview (read, rules, duplicates, balance) against the
// 100,000-slip book, and storing its rows into that book as one change.
#include "BenchBooks.h"
#include "edit/ImportSlips.h"
#include "import/ImportPreview.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"

#include <benchmark/benchmark.h>

#include "ModelBenchMain.h"

namespace {

using namespace zf;

// Indexed by i % 8 in StatementOf. The names are half-width while the patterns in Rules() are
// full-width, so a row finds its rule only if matching folds the width.
constexpr const char* kPayees[] = {"ｶ)ｻﾝﾌﾟﾙ ｼﾖｳｼﾞ", "NTTﾄﾞｺﾓ", "ﾔﾁﾝ ｵｵﾔｻﾝ", "ﾃﾞﾝｷﾘﾖｳｷﾝ",
                                   "ｶﾞｽﾘﾖｳｷﾝ",      "ｽｲﾄﾞｳ",   "ATM",       "ﾌﾘｺﾐ ﾃｽｳﾘﾖｳ"};

// Rows of 1998 in date order, one in ten without a rule; the UTF-8 or CP932 bytes.
std::string StatementOf(int rows, bool cp932) {
    // A title and an empty line stand above the column heads, so the reader has to find the heads
    // on the third line.
    std::string csv = "普通預金 入出金明細\n\n日付,摘要,お引出し,お預入れ,差引残高,メモ\n";
    int64_t balance = 0;
    for (int i = 0; i < rows; ++i) {
        int y = 0, m = 0, d = 0;
        // 35796 is 1998-01-01 as a day number, and i * 365 / rows spreads the rows over the year:
        // with 10,000 rows the last falls on day 364, 31 December.
        DecodeDate(35796 + i * 365 / rows, y, m, d);
        // Yields 1,000 to 90,999 yen. The product is an int, which holds up to about 271,000 rows.
        const int64_t yen = 1000 + (i * 7919) % 90000;
        const bool in = i % 8 == 0;
        balance += in ? yen : -yen;
        char line[160];
        // With 10,000 rows, row 1 reads 1998/01/01,NTTﾄﾞｺﾓ 1,8919,,"-7919", since row 0 paid in
        // 1,000 and this one draws 8,919. Deposits fall on even i and ﾌﾒｲ on odd i, so every
        // deposit keeps the first payee. The to_string temporaries live until the call ends.
        std::snprintf(line, sizeof line, "%d/%02d/%02d,%s %d,%s,%s,\"%lld\",\n", y, m, d,
                      i % 10 == 9 ? "ﾌﾒｲ" : kPayees[i % 8], i % 50,
                      in ? "" : std::to_string(yen).c_str(), in ? std::to_string(yen).c_str() : "",
                      static_cast<long long>(balance));
        csv += line;
    }
    return cp932 ? Utf8ToSjis(csv) : csv;
}

std::vector<ImportRule> Rules() {
    std::vector<ImportRule> rules;
    for (int i = 0; i < 30; ++i) // rules that never match come first, as a long list has them
        rules.push_back({sj("ﾐｯﾁｬｸ") + std::to_string(i), sj("雑費"), "", ""});
    // One pattern for each entry of kPayees, and none for ﾌﾒｲ, which PreviewStatement counts on.
    for (const char* p :
         {"サンプル", "ドコモ", "ヤチン", "デンキ", "ガス", "スイドウ", "ATM", "テスウリヨウ"})
        rules.push_back({sj(p), sj("雑費"), "", ""});
    return rules;
}

TAccountBook* BenchBook() {
    // The year has to agree with the dates StatementOf writes.
    TAccountBook* book = NewDefaultBook(1998);
    bench::FillBook(book, 100000);
    return book;
}

void PreviewStatement(benchmark::State& state) {
    TAccountBook* book = BenchBook();
    TAcntSubject* bank = FindSubject(Ledger(book), sj("普通預金"));
    const std::string csv = StatementOf(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        ImportPreview p = BuildImportPreview(book, ReadStatement(csv), bank, Rules());
        benchmark::DoNotOptimize(p);
        // ﾌﾒｲ first appears at row 9, so a statement of fewer than ten rows would fail this check.
        if (int(p.rows.size()) != state.range(0) || p.Count(RowState::NoSubject) == 0)
            state.SkipWithError("unexpected preview");
    }
}
BENCHMARK(PreviewStatement)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"rows", "cp932"});

void StoreStatement(benchmark::State& state) {
    const std::string csv = StatementOf(int(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        TAccountBook* book = BenchBook();
        TAcntSubject* bank = FindSubject(Ledger(book), sj("普通預金"));
        std::vector<ImportRule> rules = Rules();
        // Gives the ﾌﾒｲ rows a subject too, as the check below expects every row to be stored.
        rules.push_back({sj("ﾌﾒｲ"), sj("雑費"), "", ""});
        ImportPreview p = BuildImportPreview(book, ReadStatement(csv), bank, rules);
        state.ResumeTiming();
        const StoredRows stored = StoreImport(book, p);
        state.PauseTiming();
        if (stored.count != state.range(0))
            state.SkipWithError("not every row stored");
        // The timer must be running again when the next pass calls PauseTiming.
        state.ResumeTiming();
    }
}
// The count is fixed because the library would otherwise choose it from the timed part alone and
// repeat the far longer untimed filling of the book.
BENCHMARK(StoreStatement)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 元に戻す of that import: its 10,000 slips leave the 110,000-slip book.
void UndoStatement(benchmark::State& state) {
    const std::string csv = StatementOf(int(state.range(0)), false);
    for (auto _ : state) {
        state.PauseTiming();
        TAccountBook* book = BenchBook();
        TAcntSubject* bank = FindSubject(Ledger(book), sj("普通預金"));
        std::vector<ImportRule> rules = Rules();
        rules.push_back({sj("ﾌﾒｲ"), sj("雑費"), "", ""});
        // The import is only preparation here; the check on undone.removed also shows whether it
        // stored every row.
        StoreImport(book, BuildImportPreview(book, ReadStatement(csv), bank, rules));
        state.ResumeTiming();
        const UndoneImport undone = UndoLastImport(book);
        state.PauseTiming();
        if (undone.removed != state.range(0))
            state.SkipWithError("not every slip removed");
        state.ResumeTiming();
    }
}
BENCHMARK(UndoStatement)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Stands outside the namespace because it defines main(), which calls InitModel before any
// benchmark builds a book.
ZANFLOR_MODEL_BENCHMARK_MAIN()
