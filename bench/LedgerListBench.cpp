// Showing a subject with 1,000,000 entries in the explorer: from the click on its tree node until
// the ledger list has painted once, and the memory the shown rows hold. Target: at most 1 s.
#include "UiBenchBook.h"
#include "platform/Pool.h"
#include "toolkit/Text.h"

#include <QTableView>

#include <malloc.h>

namespace {

// Slips of one cash note against one of a few revenue subjects, spread over the year.
zf::TAcntSubject* FillCash(int entries) {
    zf::TAcntLedger* root = zf::Ledger(zf::CurrentBook);
    zf::TAcntSubject* cash = zf::FindSubject(root, zf::sj("現金"));
    std::vector<zf::TAcntSubject*> others;
    for (const char* n : {"商品の売上", "買掛金", "借入金", "未払金"})
        others.push_back(zf::FindSubject(root, zf::sj(n)));
    zf::TSlipFolder* folder = zf::SlipFolder(zf::CurrentBook);
    const zf::TDateTime jan1 = zf::EncodeDate(zf::CurrentBook->Year(), 1, 1);
    for (int i = 0; i < entries; ++i) {
        bool debit = i % 3 != 0;
        zf::TAcntSubject* other = others[size_t(i % 4)];
        zf::TSlip* slip = zf::NewSlip(nullptr, debit ? cash : other, debit ? other : cash,
                                      zf::Currency::FromYen(100 + i % 9973));
        slip->SetDate(jan1 + (i * 7919) % 365);
        slip->SetSummary(zf::sj("売上代金の入金"));
        folder->InsertSlip(slip);
    }
    return cash;
}

double HeapMB() {
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd - zf::FixedPool::FreeBytes()) / (1024.0 * 1024.0);
}

void ShowBusySubject(benchmark::State& state) {
    zf::bench::UiSession session;
    zf::TSbjExplr* explorer = session.ShowExplorer();
    zf::TAcntSubject* cash = FillCash(int(state.range(0)));
    explorer->ReloadData();
    QApplication::processEvents();
    QTreeWidget* tree = explorer->TreeView1;
    QTreeWidgetItem* cashNode = zf::bench::NodeOf(tree, zf::Qs("現金"));
    QTreeWidgetItem* rootNode = tree->topLevelItem(0);
    double rowsMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree->setCurrentItem(rootNode);
        QApplication::processEvents();
        malloc_trim(0);
        double before = HeapMB();
        state.ResumeTiming();
        tree->setCurrentItem(cashNode);
        explorer->ListView1->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        rowsMB = HeapMB() - before;
        state.ResumeTiming();
    }
    if (explorer->ShownSubject() != cash || explorer->LedgerModel()->rowCount() < state.range(0))
        state.SkipWithError("the subject's entries were not shown");
    state.counters["rows_MB"] = rowsMB;
}
BENCHMARK(ShowBusySubject)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return zf::bench::RunUiBenchmarks(argc, argv);
}
