// The settlement window on a book of 100,000 slips: ReloadData (target at most 100 ms), one
// repaint of the balance sheet page and of the depreciation schedule page (at most 16 ms each),
// and `zanflor-cli pdf` as a whole process (at most 1 s), with 1,000 assets on the schedule.
#include "BenchBooks.h"
#include "UiBenchBook.h"
#include "edit/ListPlacement.h"
#include "report/Statements.h"
#include "settlement/BSPanel.h"
#include "settlement/DPPanel.h"
#include "settlement/PLPanel.h"
#include "settlement/StlForm.h"

#include <QProcess>
#include <QTabWidget>

namespace {

using namespace zf;

// The benchmarks' shared book of 100,000 slips over every leaf subject, with 1,000 depreciable
// assets on the schedule.
void FillBigBook(int slips) {
    bench::FillBook(CurrentBook, slips);
    TAcntLedger* root = Ledger(CurrentBook);
    int row = 0;
    for (const char* n : {"車両運搬具", "建物"}) {
        auto* asset = As<TDeprecProperty>(FindSubject(root, sj(n)));
        TDepreciation* d = asset->Deprec();
        d->SetAcquisitionDate(EncodeDate(CurrentBook->Year(), 4, 10));
        d->SetAcValue(Currency::FromYen(3000000));
        d->SetDurable(10);
        d->SetDeprecTerm(8);
        d->SetOccRatio(80);
        PlaceOnRow(EnsureRefList(CurrentBook, StatementList::DeprecAssets), asset, row++);
    }
    // And 998 more, so that the schedule runs over continuation pages.
    TAcntSubject* fixed = FindSubject(root, sj("固定資産"));
    for (int i = 0; row < 1000; ++i) {
        auto* a = new TDeprecProperty(fixed);
        a->SetSubjectName(sj("資産") + std::to_string(i + 1));
        a->SetCarriedValue(Currency::FromYen(1000000 + 1000 * i));
        a->Deprec()->SetAcValue(Currency::FromYen(1000000 + 1000 * i));
        a->Deprec()->SetAcquisitionDate(EncodeDate(1990 + i % 8, 1 + i % 12, 1));
        a->Deprec()->SetDurable(5 + i % 20);
        a->Deprec()->SetDeprecTerm(12);
        PlaceOnRow(EnsureRefList(CurrentBook, StatementList::DeprecAssets), a, row++);
    }
}

struct Fixture : bench::UiSession {
    Fixture() {
        dialogs.shown.clear();
        FillBigBook(100000);
        SettleForm->resize(990, 701);
        SettleForm->show();
        QApplication::processEvents();
    }
};

Fixture& Shared() {
    static Fixture* f = new Fixture; // freed at the end of main
    return *f;
}

void SettleReloadData(benchmark::State& state) {
    Shared();
    for (auto _ : state)
        SettleForm->ReloadData();
    if (!Shared().dialogs.shown.empty())
        state.SkipWithError("a message was shown");
}
BENCHMARK(SettleReloadData)->Unit(benchmark::kMillisecond);

void RepaintPage(benchmark::State& state, int page, TStatementPanelFm* (*panel)()) {
    Shared();
    SettleForm->ReloadData();
    SettleForm->PageControl1->setCurrentIndex(page);
    QApplication::processEvents();
    QWidget* w = panel()->Panel1;
    for (auto _ : state) {
        // Everything on the page painted once, into an image (an offscreen window's backing
        // store is not painted by update()).
        benchmark::DoNotOptimize(w->grab());
    }
}
void RepaintBalanceSheet(benchmark::State& state) {
    RepaintPage(state, 3, [] { return static_cast<TStatementPanelFm*>(BSPanelFm); });
}
void RepaintSchedule(benchmark::State& state) {
    RepaintPage(state, 2, [] { return static_cast<TStatementPanelFm*>(DPPanelFm); });
}
BENCHMARK(RepaintBalanceSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintSchedule)->Unit(benchmark::kMillisecond);

// The one pass over the slips that a change of the book costs the shown window (its repaints
// reuse the figures until the next change).
void FiguresOnly(benchmark::State& state) {
    Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(BookFigures(CurrentBook));
}
BENCHMARK(FiguresOnly)->Unit(benchmark::kMillisecond);

void CliPdfProcess(benchmark::State& state) {
    Shared();
    const QString book = Shared().dir.filePath("big.dfm");
    bench::PutFile(book, WriteResourceStream(*CurrentBook));
    const QString out = Shared().dir.filePath("big.pdf");
    for (auto _ : state) {
        QProcess p;
        p.start(ZANFLOR_CLI, {"pdf", book, out});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            state.SkipWithError("zanflor-cli pdf failed");
            break;
        }
    }
}
BENCHMARK(CliPdfProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return zf::bench::RunUiBenchmarks(argc, argv, [] { delete &Shared(); });
}
