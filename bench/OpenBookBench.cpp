// Opening a book of 100,000 slips from the explorer's menu until the explorer shows its root
// ledger and has painted once. Target: at most 1 s.
#include "Setups.h"
#include "explorer/SbjExpFm.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// A default book with 100,000 two-line slips spread over the year and a few subjects.
std::string BigBookBytes(int slips) {
    zf::TAcntLedger* root = zf::Ledger(zf::CurrentBook);
    std::vector<zf::TAcntSubject*> debit, credit;
    for (const char* n : {"現金", "普通預金", "売掛金", "旅費交通費", "通信費", "消耗品費"})
        debit.push_back(zf::FindSubject(root, zf::sj(n)));
    for (const char* n : {"商品の売上", "買掛金", "借入金", "未払金"})
        credit.push_back(zf::FindSubject(root, zf::sj(n)));
    zf::TSlipFolder* folder = zf::SlipFolder(zf::CurrentBook);
    const zf::TDateTime jan1 = zf::EncodeDate(zf::CurrentBook->Year(), 1, 1);
    for (int i = 0; i < slips; ++i) {
        zf::TSlip* slip = zf::NewSlip(nullptr, debit[size_t(i % 6)], credit[size_t(i % 4)],
                                      zf::Currency::FromYen(100 + i % 9973));
        slip->SetDate(jan1 + (i * 7919) % 365);
        slip->SetSummary(zf::sj("売上代金の入金"));
        folder->InsertSlip(slip);
    }
    return zf::WriteResourceStream(*zf::CurrentBook);
}

void OpenBookFromMenu(benchmark::State& state) {
    QTemporaryDir dir;
    zf::ScriptedDialogs dialogs;
    zf::DialogsScope scope(dialogs);
    dialogs.AnswerConfirm(zf::DialogResult::No);
    zf::SetupModule = new zf::TSetupModule(dir.path().toStdString());
    zf::SetupModule->SetUp1Create();
    zf::TSbjExplr* explorer = zf::SbjExplr;
    explorer->show();
    explorer->FormActivate();

    const QString path = dir.filePath("big.dfm");
    {
        QFile f(path);
        const std::string bytes = BigBookBytes(int(state.range(0)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), qint64(bytes.size()));
    }
    for (auto _ : state) {
        dialogs.AnswerOpenFile(path);
        explorer->Open1->trigger();
        QApplication::processEvents();
        benchmark::DoNotOptimize(explorer->LedgerModel()->rowCount());
    }
    if (zf::SlipFolder(zf::CurrentBook)->SlipCount() != state.range(0))
        state.SkipWithError("the book was not read whole");
    zf::SetupModule->Free();
}
BENCHMARK(OpenBookFromMenu)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    zf::InitModel();
    zf::InstallFontSubstitutions();
    zf::InstallReadErrorWarnings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zf::DoneModel();
    return 0;
}
