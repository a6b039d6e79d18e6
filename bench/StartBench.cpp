// The program's start on a book of 100,000 slips (as the read benchmarks make them) lying in the
// program folder as Data1.dfm: from the setup module's creation until the explorer, shown, has
// answered a click on a subject in its tree by filling its ledger list. Target: at most 0.5 s,
// together with the start of the process itself (not measured here; Qt's start, some 0.05 s,
// runs while the book is read). bench/time-start.sh times the whole of it from outside.
#include "AppWindows.h"
#include "explorer/SbjExpFm.h"
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include "BenchBooks.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void WriteBook(const QString& path, int slips) {
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::bench::FillBook(book, slips);
    const std::string bytes = zf::WriteResourceStream(*book);
    zf::ReplaceCurrentBook();
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes.data(), qint64(bytes.size()));
}

void Click(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void StartOnBigBook(benchmark::State& state) {
    QTemporaryDir dir;
    WriteBook(dir.filePath("Data1.dfm"), int(state.range(0)));
    zf::ScriptedDialogs dialogs;
    zf::DialogsScope scope(dialogs);
    int rows = 0;
    for (auto _ : state) {
        // As the program starts (there without a Qt start for the read to overlap).
        zf::SetupModule = new zf::TSetupModule(dir.path().toStdString(), zf::ApplicationWindows());
        zf::SetupModule->BeginEarlyRead();
        zf::SetupModule->SetUp1Create();
        zf::TSbjExplr* explorer = zf::SbjExplr;
        explorer->PrepareFirstShow();
        explorer->show();
        explorer->activateWindow();
        QApplication::processEvents();
        QTreeWidget* tree = explorer->TreeView1;
        QTreeWidgetItem* cash = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !cash; ++it)
            if ((*it)->text(0) == zf::Qs("現金"))
                cash = *it;
        if (cash) {
            tree->scrollToItem(cash);
            Click(tree->viewport(), tree->visualItemRect(cash).center());
        }
        explorer->ListView1->repaint();
        QApplication::processEvents();
        rows = explorer->LedgerModel()->rowCount();
        state.PauseTiming();
        if (!cash || explorer->ShownSubject() == nullptr ||
            explorer->ShownSubject()->SubjectName() != zf::sj("現金"))
            state.SkipWithError("the click did not show the subject");
        zf::SetupModule->Free();
        zf::ReplaceCurrentBook();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(StartOnBigBook)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    zf::ConfigureProcessHeap();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zanflor");
    zf::InitModel();
    zf::InstallFontSubstitutions();
    zf::InstallReadErrorWarnings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zf::DoneModel();
    return 0;
}
