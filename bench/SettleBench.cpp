// The settlement window on a book of 100,000 slips: ReloadData (target at most 100 ms), one
// repaint of the balance sheet page and of the depreciation schedule page (at most 16 ms each),
// and `zanflor-cli pdf` as a whole process (at most 1 s).
#include "Setups.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "report/Statements.h"
#include "settlement/BSPanel.h"
#include "settlement/DPPanel.h"
#include "settlement/PLPanel.h"
#include "settlement/StlForm.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace zf;

// The book of the explorer's benchmark: 100,000 two-line slips spread over the year, with two
// depreciable assets on the schedule.
void FillBigBook(int slips) {
    TAcntLedger* root = Ledger(CurrentBook);
    std::vector<TAcntSubject*> debit, credit;
    for (const char* n : {"現金", "普通預金", "売掛金", "旅費交通費", "通信費", "消耗品費"})
        debit.push_back(FindSubject(root, sj(n)));
    for (const char* n : {"商品の売上", "買掛金", "借入金", "未払金"})
        credit.push_back(FindSubject(root, sj(n)));
    TSlipFolder* folder = SlipFolder(CurrentBook);
    const TDateTime jan1 = EncodeDate(CurrentBook->Year(), 1, 1);
    for (int i = 0; i < slips; ++i) {
        TSlip* slip = NewSlip(nullptr, debit[size_t(i % 6)], credit[size_t(i % 4)],
                              Currency::FromYen(100 + i % 9973));
        slip->SetDate(jan1 + (i * 7919) % 365);
        slip->SetSummary(sj("売上代金の入金"));
        folder->InsertSlip(slip);
    }
    int row = 0;
    for (const char* n : {"車両運搬具", "建物"}) {
        auto* asset = As<TDeprecProperty>(FindSubject(root, sj(n)));
        TSlip* slip = NewSlip(nullptr, asset, debit[0], Currency::FromYen(3000000));
        slip->SetDate(jan1 + 100);
        folder->InsertSlip(slip);
        TDepreciation* d = asset->Deprec();
        d->SetAcquisitionDate(jan1 + 100);
        d->SetAcValue(Currency::FromYen(3000000));
        d->SetDurable(10);
        d->SetDeprecTerm(8);
        d->SetOccRatio(80);
        PlaceOnRow(EnsureRefList(CurrentBook, StatementList::DeprecAssets), asset, row++);
    }
}

struct Fixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
    Fixture() {
        dialogs.AnswerConfirm(DialogResult::No);
        SetupModule = new TSetupModule(dir.path().toStdString());
        SetupModule->SetUp1Create();
        dialogs.shown.clear();
        FillBigBook(100000);
        SettleForm->resize(990, 701);
        SettleForm->show();
        QApplication::processEvents();
    }
    ~Fixture() { SetupModule->Free(); }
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
        w->repaint();
        // The schedule's rows are shared by one paint pass only.
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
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

void CliPdfProcess(benchmark::State& state) {
    Shared();
    const QString book = Shared().dir.filePath("big.dfm");
    {
        QFile f(book);
        const std::string bytes = WriteResourceStream(*CurrentBook);
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), qint64(bytes.size()));
    }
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InitModel();
    InstallFontSubstitutions();
    InstallReadErrorWarnings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &Shared();
    DoneModel();
    return 0;
}
