// The explorer's entry and subject commands on a book of 100,000 slips opened from a file, each
// with the refresh of the explorer that follows; the shown ledger, 現金, has about 16,700 entries.
// Targets: deleting one entry's slip from the list, moving one entry to another subject by a drop
// on the tree, and changing a subject's code each take at most 100 ms.
#include "Setups.h"
#include "explorer/SbjExpFm.h"
#include "explorer/SubjectTree.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "report/SubjectCommands.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSlips = 100000;

// A default book with two-line slips spread over the year and a few subjects.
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

// The program set up on the big book, the explorer showing the ledger of 現金.
class Session {
public:
    Session() {
        dialogs.AnswerConfirm(zf::DialogResult::No);
        zf::SetupModule = new zf::TSetupModule(dir_.path().toStdString());
        zf::SetupModule->SetUp1Create();
        const QString path = dir_.filePath("big.dfm");
        {
            QFile f(path);
            const std::string bytes = BigBookBytes(kSlips);
            f.open(QIODevice::WriteOnly);
            f.write(bytes.data(), qint64(bytes.size()));
        }
        zf::SetupModule->OpenBook(path);
        explorer = zf::SbjExplr;
        explorer->show();
        explorer->FormActivate();
        cash = Subject("現金");
        explorer->TreeView1->setCurrentItem(zf::SubjectNode(explorer->TreeView1, cash));
        QApplication::processEvents();
        dialogs.shown.clear();
    }
    ~Session() { zf::SetupModule->Free(); }

    zf::TAcntSubject* Subject(const char* name) const {
        return zf::FindSubject(zf::Ledger(zf::CurrentBook), zf::sj(name));
    }
    // Selects the list row of the shown subject's first entry.
    void SelectFirstEntry() {
        zf::LedgerListModel* m = explorer->LedgerModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (zf::As<zf::TAllotNote>(m->Row(r)->object)) {
                explorer->ListView1->selectionModel()->select(m->index(r, 0),
                                                              QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
                return;
            }
    }
    bool Quiet() const { return dialogs.ShownOf(zf::ScriptedDialogs::Kind::Error).empty(); }
    int Rows() const { return explorer->LedgerModel()->rowCount(); }

    zf::TSbjExplr* explorer = nullptr;
    zf::TAcntSubject* cash = nullptr;
    zf::ScriptedDialogs dialogs;

private:
    QTemporaryDir dir_;
    zf::DialogsScope scope_{dialogs};
};

std::unique_ptr<Session> session;

Session& TheSession() {
    if (!session)
        session = std::make_unique<Session>();
    return *session;
}

void DeleteOneEntrySlip(benchmark::State& state) {
    Session& s = TheSession();
    const int before = zf::SlipFolder(zf::CurrentBook)->SlipCount();
    for (auto _ : state) {
        state.PauseTiming();
        s.SelectFirstEntry();
        s.dialogs.AnswerConfirm(zf::DialogResult::Ok);
        state.ResumeTiming();
        s.explorer->DeleteNoteClick(); // the slip and the ledger refreshed
    }
    if (zf::SlipFolder(zf::CurrentBook)->SlipCount() != before - int(state.iterations()) ||
        !s.Quiet())
        state.SkipWithError("the slips were not deleted");
    state.counters["ledger_rows"] = s.Rows();
}
BENCHMARK(DeleteOneEntrySlip)->Unit(benchmark::kMillisecond)->Iterations(20);

void MoveOneEntryByDrop(benchmark::State& state) {
    Session& s = TheSession();
    zf::TAcntSubject* target = s.Subject("当座預金");
    const int before = target->NoteCount();
    for (auto _ : state) {
        state.PauseTiming();
        s.SelectFirstEntry();
        const zf::DragPayload payload = s.explorer->ViewsStartDrag(s.explorer->ListView1);
        QTreeWidgetItem* node = zf::SubjectNode(s.explorer->TreeView1, target);
        state.ResumeTiming();
        s.explorer->TreeView1DragDrop(payload, node); // the entry moved, tree and ledger rebuilt
    }
    if (target->NoteCount() != before + int(state.iterations()) || !s.Quiet() ||
        s.explorer->ShownSubject() != s.cash)
        state.SkipWithError("the entries were not moved");
    state.counters["ledger_rows"] = s.Rows();
}
BENCHMARK(MoveOneEntryByDrop)->Unit(benchmark::kMillisecond)->Iterations(20);

// The command past its editor: the code checked against the whole ledger and stored, then the
// explorer's refresh.
void ChangeSubjectCode(benchmark::State& state) {
    Session& s = TheSession();
    int i = 0;
    for (auto _ : state) {
        zf::SetSubjectCode(s.cash, std::to_string(9000 + i++ % 2));
        s.explorer->FillLedger();
    }
    if (s.cash->Code() != std::to_string(9000 + (i - 1) % 2) || !s.Quiet())
        state.SkipWithError("the code was not set");
    state.counters["ledger_rows"] = s.Rows();
}
BENCHMARK(ChangeSubjectCode)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    zf::InitModel();
    zf::InstallFontSubstitutions();
    zf::InstallReadErrorWarnings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    session.reset();
    benchmark::Shutdown();
    zf::DoneModel();
    return 0;
}
