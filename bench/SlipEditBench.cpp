// The slip editor on a book of 100,000 slips opened from a file: saving a new slip and saving an
// edited slip, each with the explorer's refresh of a ledger of 25,000 entries that follows
// (target: at most 100 ms), and calling a slip by its number (target: at most 10 ms).
#include "Setups.h"
#include "entry/SlpEdtFm.h"
#include "explorer/SbjExpFm.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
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

// The program set up on the big book, the explorer showing the ledger of 商品の売上.
class Session {
public:
    Session() {
        dialogs_.AnswerConfirm(zf::DialogResult::No);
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
        const QString shown = zf::Qs("商品の売上");
        for (QTreeWidgetItemIterator it(explorer->TreeView1); *it; ++it)
            if ((*it)->text(0) == shown)
                explorer->TreeView1->setCurrentItem(*it);
        editor = zf::SlipEdit;
        editor->EditSlip(nullptr);
        QApplication::processEvents();
        dialogs_.shown.clear();
    }
    ~Session() { zf::SetupModule->Free(); }

    void Lines(const char* debit, const char* amount, const char* credit) {
        editor->DateEdit->setText("7/15");
        editor->SummEdit->setText(zf::Qs("売上代金の入金"));
        editor->DebitEdits[0]->setText(zf::Qs(debit));
        editor->AmountEdits[0]->setText(zf::Qs(amount));
        editor->CreditEdits[0]->setText(zf::Qs(credit));
    }
    // True when the last command showed nothing (no error, no question).
    bool Quiet() const { return dialogs_.shown.empty(); }
    int Entries() const { return explorer->LedgerModel()->rowCount(); }

    zf::TSbjExplr* explorer = nullptr;
    zf::TSlipEdit* editor = nullptr;

private:
    QTemporaryDir dir_;
    zf::ScriptedDialogs dialogs_;
    zf::DialogsScope scope_{dialogs_};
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
    for (auto _ : state)
        s.editor->SaveNewBtnClick();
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
