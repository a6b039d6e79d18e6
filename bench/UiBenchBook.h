#pragma once
// What the benchmarks of the windows share: the 100,000-slip book they open, the program set up
// in a scratch folder with scripted dialogs, and main().
#include "AppWindows.h"
#include "explorer/SbjExpFm.h"
#include "model/AcntCls.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zf::bench {

constexpr int kBookSlips = 100000;

// The current book (a default one) with two-line slips spread over the year and a few
// subjects, written as a data file's bytes.
inline std::string TwoLineBookBytes(int slips) {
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
    return WriteResourceStream(*CurrentBook);
}

inline void PutFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes.data(), qint64(bytes.size()));
}

// The first node of the tree showing that text, or null.
inline QTreeWidgetItem* NodeOf(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// The program started in a scratch folder on an unbound default book (the question about an
// existing data file answered No, the new book of the year offered), dialogs scripted for its life;
// the setup module is freed before the dialogs go.
class UiSession {
public:
    UiSession() {
        dialogs.AnswerConfirm(DialogResult::No).AnswerNewBookDefault();
        SetupModule = new TSetupModule(dir.path().toStdString(), ApplicationWindows());
        SetupModule->SetUp1Create();
    }
    ~UiSession() { SetupModule->Free(); }
    UiSession(const UiSession&) = delete;
    UiSession& operator=(const UiSession&) = delete;

    // The explorer shown and activated, as the user first sees it.
    TSbjExplr* ShowExplorer() const {
        SbjExplr->show();
        SbjExplr->FormActivate();
        return SbjExplr;
    }
    // The current book filled by TwoLineBookBytes and written as big.dfm; its path.
    QString WriteTwoLineBook(int slips) const {
        const QString path = dir.filePath("big.dfm");
        PutFile(path, TwoLineBookBytes(slips));
        return path;
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;

private:
    DialogsScope scope_{dialogs};
};

// main() of a benchmark of the windows: an offscreen application and the model around the run;
// `release` ends what the benchmarks kept while the model is still there.
inline int RunUiBenchmarks(int argc, char** argv, void (*release)() = nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ConfigureProcessHeap();
    QApplication app(argc, argv);
    InitModel();
    InstallFontSubstitutions();
    InstallReadErrorWarnings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (release)
        release();
    benchmark::Shutdown();
    DoneModel();
    return 0;
}

} // namespace zf::bench
