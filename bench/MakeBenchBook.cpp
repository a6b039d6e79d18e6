// Writes the book the read benchmarks use to a data file, for timing whole programs on it:
//   MakeBenchBook SLIPS FILE [ASSETS [recorded]]   (ASSETS depreciable assets on the schedule's
//   rows; "recorded": their cost brought in as capital and the year's depreciation posted, so
//   that the year can be carried forward)
#include "edit/DeprecEntry.h"
#include "edit/ListPlacement.h"
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"

#include "BenchBooks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5 || std::atoi(argv[1]) < 0) {
        std::fputs("usage: MakeBenchBook SLIPS FILE [ASSETS]\n", stderr);
        return 2;
    }
    zf::ConfigureProcessHeap();
    zf::InitModel();
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::bench::FillBook(book, std::atoi(argv[1]));
    const int assets = argc >= 4 ? std::atoi(argv[3]) : 0;
    const bool recorded = argc == 5 && std::string(argv[4]) == "recorded";

    zf::TAcntSubject* capital = zf::FindSubject(zf::Ledger(book), zf::sj("元入金"));
    std::vector<zf::TDeprecProperty*> made;
    // Recorded assets stand under a subject the balance sheet lists.
    zf::TAcntSubject* fixed =
        zf::FindSubject(zf::Ledger(book), zf::sj(recorded ? "工具器具備品" : "固定資産"));
    zf::TSubjectRefList* list = zf::EnsureRefList(book, zf::StatementList::DeprecAssets);
    for (int i = 0; i < assets && fixed; ++i) {
        auto* a = new zf::TDeprecProperty(fixed);
        a->SetSubjectName(zf::sj("資産") + std::to_string(i + 1));
        a->SetCarriedValue(zf::Currency::FromYen(1000000 + 1000 * i));
        zf::TDepreciation* d = a->Deprec();
        d->SetAcValue(zf::Currency::FromYen(1000000 + 1000 * i));
        d->SetAcquisitionDate(zf::EncodeDate(1990 + i % 8, 1 + i % 12, 1));
        d->SetDurable(5 + i % 20);
        d->SetDeprecTerm(12);
        zf::PlaceOnRow(list, a, i);
        made.push_back(a);
        if (recorded)
            capital->SetCarriedValue(capital->CarriedValue() + a->CarriedValue());
    }
    for (zf::TDeprecProperty* a : made)
        if (recorded)
            zf::RecordDeprec(book, a);
    std::string bytes = zf::WriteResourceStream(*book);
    FILE* f = std::fopen(argv[2], "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = f && std::fclose(f) == 0 && ok;
    if (!ok)
        std::perror(argv[2]);
    zf::DoneModel();
    return ok ? 0 : 1;
}
