// Opening a book of 100,000 slips from the explorer's menu until the explorer shows its root
// ledger and has painted once. Target: at most 1 s.
#include "UiBenchBook.h"

#include <QAction>

namespace {

void OpenBookFromMenu(benchmark::State& state) {
    zf::bench::UiSession session;
    zf::ScriptedDialogs& dialogs = session.dialogs;
    zf::TSbjExplr* explorer = session.ShowExplorer();
    const QString path = session.WriteTwoLineBook(int(state.range(0)));
    for (auto _ : state) {
        dialogs.AnswerOpenFile(path);
        explorer->Open1->trigger();
        QApplication::processEvents();
        benchmark::DoNotOptimize(explorer->LedgerModel()->rowCount());
    }
    if (zf::SlipFolder(zf::CurrentBook)->SlipCount() != state.range(0))
        state.SkipWithError("the book was not read whole");
}
BENCHMARK(OpenBookFromMenu)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return zf::bench::RunUiBenchmarks(argc, argv);
}
