// The explorer's entry and subject commands on a book of 100,000 slips opened from a file, each
// with the refresh of the explorer that follows; the shown ledger, 現金, has about 16,700 entries.
// Targets: deleting one entry's slip from the list, moving one entry to another subject by a drop
// on the tree, and changing a subject's code each take at most 100 ms.
#include "UiBenchBook.h"
#include "edit/SubjectCommands.h"
#include "explorer/SubjectTree.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <memory>

namespace {

// The program set up on the big book, the explorer showing the ledger of 現金.
class Session : public zf::bench::UiSession {
public:
    Session() {
        zf::SetupModule->OpenBook(WriteTwoLineBook(zf::bench::kBookSlips));
        explorer = ShowExplorer();
        cash = Subject("現金");
        explorer->TreeView1->setCurrentItem(zf::SubjectNode(explorer->TreeView1, cash));
        QApplication::processEvents();
        dialogs.shown.clear();
    }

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
        zf::SetSubjectCode(zf::CurrentBook, s.cash, std::to_string(9000 + i++ % 2));
        s.explorer->FillLedger();
    }
    if (s.cash->Code() != std::to_string(9000 + (i - 1) % 2) || !s.Quiet())
        state.SkipWithError("the code was not set");
    state.counters["ledger_rows"] = s.Rows();
}
BENCHMARK(ChangeSubjectCode)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return zf::bench::RunUiBenchmarks(argc, argv, [] { session.reset(); });
}
