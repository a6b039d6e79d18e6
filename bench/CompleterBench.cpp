// Subject completion on a chart of 5,000 subjects: a key typed into a subject field until the
// list answers (target: at most 16 ms), and the refresh of the list when a field gets the focus.
#include "UiBenchBook.h"
#include "model/DefaultBook.h"
#include "toolkit/SubjectCompleter.h"
#include "toolkit/Text.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <string>

namespace {

constexpr int kSubjects = 5000;

struct Chart {
    Chart() {
        zf::NewDefaultBook(2026);
        zf::TAcntLedger* root = zf::Ledger(zf::CurrentBook);
        zf::TAcntSubject* expenses = zf::FindSubject(root, zf::sj("経費"));
        zf::TAcntSubject* assets = zf::FindSubject(root, zf::sj("流動資産"));
        const int before = completer.SubjectCount();
        for (int i = 0; i < kSubjects; ++i) {
            auto* s = new zf::TAcntLoss(i % 2 ? expenses : assets);
            s->SetSubjectName(zf::sj("取引先別経費") + std::to_string(i));
            s->SetCode(std::to_string(10000 + i));
        }
        renamed = zf::FindSubject(root, zf::sj("取引先別経費7"));
        field.setCompleter(&completer);
        completer.Attach(&field);
        field.show();
        field.setFocus();
        completer.Refresh();
        subjects = completer.SubjectCount() - before;
    }
    // One subject gets a name it never had: the next refresh resets the list.
    void Rename() { renamed->SetSubjectName(zf::sj("改名") + std::to_string(renames++)); }
    void Key(int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&field, &press);
    }

    zf::TSubjectCompleter completer{[] { return zf::CurrentBook; }, nullptr};
    QLineEdit field;
    int subjects = 0;
    zf::TAcntSubject* renamed = nullptr;
    int renames = 0;
};

std::unique_ptr<Chart> chart;

Chart& TheChart() {
    if (!chart)
        chart = std::make_unique<Chart>();
    return *chart;
}

// The first key typed into a field after the chart changed (nothing filtered before): the list
// of every subject whose name or code holds it, all 5,000 of them.
void TypeAKey(benchmark::State& state) {
    Chart& c = TheChart();
    int matches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.field.clear();
        c.Rename();
        c.completer.Refresh();
        state.ResumeTiming();
        c.Key(0, zf::Qs("取"));
        matches = c.completer.completionCount();
    }
    if (matches < kSubjects || !c.completer.popup()->isVisible())
        state.SkipWithError("the list did not answer");
    state.counters["subjects"] = c.subjects;
    state.counters["matches"] = matches;
}
BENCHMARK(TypeAKey)->Unit(benchmark::kMillisecond);

// Part of a code: few matches out of all.
void TypeACodeDigit(benchmark::State& state) {
    Chart& c = TheChart();
    int matches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.field.setText("1234");
        c.Rename();
        c.completer.Refresh();
        state.ResumeTiming();
        c.Key(Qt::Key_5, "5");
        matches = c.completer.completionCount();
    }
    if (matches != 1)
        state.SkipWithError("the code was not found");
    state.counters["matches"] = matches;
}
BENCHMARK(TypeACodeDigit)->Unit(benchmark::kMillisecond);

// A field gets the focus: the list checked against the chart, one subject renamed.
void RefreshOnFocus(benchmark::State& state) {
    Chart& c = TheChart();
    for (auto _ : state) {
        c.Rename();
        c.completer.Refresh();
    }
    state.counters["subjects"] = c.completer.SubjectCount();
}
BENCHMARK(RefreshOnFocus)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return zf::bench::RunUiBenchmarks(argc, argv, [] { chart.reset(); });
}
