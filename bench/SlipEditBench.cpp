// The slip editor on a book of 100,000 slips opened from a file: saving a new slip and saving an
// edited slip, each with the explorer's refresh of a ledger of 25,000 entries that follows
// (target: at most 100 ms), and calling a slip by its number (target: at most 10 ms).
#include "UiBenchBook.h"
#include "entry/SlpEdtFm.h"
#include "toolkit/Text.h"

#include <QLineEdit>

#include <memory>

namespace {

constexpr int kSlips = zf::bench::kBookSlips;

// The program set up on the big book, the explorer showing the ledger of 商品の売上.
class Session : public zf::bench::UiSession {
public:
    Session() {
        zf::SetupModule->OpenBook(WriteTwoLineBook(kSlips));
        explorer = ShowExplorer();
        explorer->TreeView1->setCurrentItem(
            zf::bench::NodeOf(explorer->TreeView1, zf::Qs("商品の売上")));
        editor = zf::SlipEdit;
        editor->EditSlip(nullptr);
        QApplication::processEvents();
        dialogs.shown.clear();
    }

    void Lines(const char* debit, const char* amount, const char* credit) {
        editor->DateEdit->setText("7/15");
        editor->SummEdit->setText(zf::Qs("売上代金の入金"));
        editor->DebitEdits[0]->setText(zf::Qs(debit));
        editor->AmountEdits[0]->setText(zf::Qs(amount));
        editor->CreditEdits[0]->setText(zf::Qs(credit));
    }
    // True when the last command showed nothing (no error, no question).
    bool Quiet() const { return dialogs.shown.empty(); }
    int Entries() const { return explorer->LedgerModel()->rowCount(); }

    zf::TSbjExplr* explorer = nullptr;
    zf::TSlipEdit* editor = nullptr;
};

// Made by the first benchmark that runs, ended by main() while the model is still there.
std::unique_ptr<Session> session;

Session& TheSession() {
    if (!session)
        session = std::make_unique<Session>();
    return *session;
}

void SaveNewSlip(benchmark::State& state) {
    Session& s = TheSession();
    s.Lines("現金", "1,000", "商品の売上");
    const int before = zf::SlipFolder(zf::CurrentBook)->SlipCount();
    int i = 0;
    for (auto _ : state) {
        // Each slip differs from the one stored before it, which would ask first.
        state.PauseTiming();
        s.editor->AmountEdits[0]->setText(QString::number(1000 + i++));
        state.ResumeTiming();
        s.editor->SaveNewBtnClick();
    }
    if (zf::SlipFolder(zf::CurrentBook)->SlipCount() != before + int(state.iterations()) ||
        !s.Quiet())
        state.SkipWithError("the slips were not saved");
    state.counters["ledger_rows"] = s.Entries();
}
BENCHMARK(SaveNewSlip)->Unit(benchmark::kMillisecond)->Iterations(20);

void SaveEditedSlip(benchmark::State& state) {
    Session& s = TheSession();
    zf::TSlipFolder* folder = zf::SlipFolder(zf::CurrentBook);
    zf::TSlip* slip = folder->GetSlip(kSlips / 2);
    const int before = folder->SlipCount();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.editor->EditSlip(slip);
        s.editor->AmountEdits[0]->setText(QString::number(2000 + i++));
        state.ResumeTiming();
        s.editor->SaveNewBtnClick();
    }
    if (folder->SlipCount() != before || !s.Quiet() || slip->NoteCount() != 2)
        state.SkipWithError("the slip was not saved in place");
    state.counters["ledger_rows"] = s.Entries();
}
BENCHMARK(SaveEditedSlip)->Unit(benchmark::kMillisecond)->Iterations(20);

void CallByNumber(benchmark::State& state) {
    Session& s = TheSession();
    zf::TSlipFolder* folder = zf::SlipFolder(zf::CurrentBook);
    zf::TSlip* last = folder->GetSlip(folder->SlipCount() - 1);
    for (auto _ : state) {
        s.editor->SlipNoEdit->setText(QString::number(last->SlipNo()));
        s.editor->CallByNoBtnClick();
    }
    if (s.editor->EditedSlip() != last || !s.Quiet())
        state.SkipWithError("the slip was not called");
}
BENCHMARK(CallByNumber)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return zf::bench::RunUiBenchmarks(argc, argv, [] { session.reset(); });
}
