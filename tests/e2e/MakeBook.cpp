// Writes a data file for the window scenarios: the built-in default book (of 1998 unless --year
// says) plus one slip per posting given on the command line. --sibling-entry adds, last in the
// book, a reference list whose entry names the loss subject placed after it in the same list (the
// shape of a damaged book whose teardown once used the subject after it was gone).
// --assets N places N depreciable assets (資産1 ...) on the depreciation schedule's rows.
// --declining places on the schedule's first row 複合機, a declining-balance asset bought on
// 2026-04-15 for 1,000,000 (5 years) that opens the year at 250,000 against 元入金.
// --vat STATUS:METHOD:KUBUN:FILED sets the 消費税 settings by their stored numbers (2:3:5:1 is a
// 課税事業者 of 簡易課税, 第五種, 届出書 filed). A subject written NAME@CLASS gives its line that
// class, NAME@CLASS! or NAME@! marks it インボイスなし as well.
// --filer types the header's 住所, フリガナ・氏名 and 電話番号 of a sample filer.
//   zanflor_e2e_book OUT [--year N] [--sibling-entry] [--assets N] [--declining]
//                    [--vat S:M:K:F] [--filer]
//                    [DEBIT CREDIT YEN MM/DD SUMMARY]...
// Subject names and the summary are UTF-8; the file holds them in Shift-JIS as the program does.
#include "edit/ListPlacement.h"
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "model/Deprec.h"
#include "model/FormData.h"
#include "model/TaxClass.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/SharedFile.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

using namespace zf;

namespace {

TAcntSubject* Subject(const char* utf8) {
    TAcntSubject* s = FindSubject(Ledger(CurrentBook), Utf8ToSjis(utf8));
    if (!s) {
        std::fprintf(stderr, "no subject %s\n", utf8);
        std::exit(2);
    }
    return s;
}

// The subject of a NAME@CLASS[!] field, and what its line takes.
struct LineSpec {
    TAcntSubject* subject;
    std::string cls;
    bool noInvoice = false;
};
LineSpec Line(const std::string& field) {
    const size_t at = field.find('@');
    if (at == std::string::npos)
        return {Subject(field.c_str()), {}};
    LineSpec spec{Subject(field.substr(0, at).c_str()), field.substr(at + 1)};
    if (!spec.cls.empty() && spec.cls.back() == '!') {
        spec.noInvoice = true;
        spec.cls.pop_back();
    }
    return spec;
}

void Apply(TSlip* slip, const LineSpec& spec, TDrCr side) {
    for (int i = 0; i < slip->NoteCount(); ++i)
        if (TAllotNote* n = slip->GetNote(i); n->DrCr() == side) {
            n->SetTaxClassName(Utf8ToSjis(spec.cls));
            n->SetNoInvoice(spec.noInvoice);
        }
}

} // namespace

int main(int argc, char** argv) {
    int first = 2, year = 1998;
    if (argc >= first + 2 && std::strcmp(argv[first], "--year") == 0) {
        year = std::atoi(argv[first + 1]);
        first += 2;
    }
    const bool siblingEntry = argc > first && std::string(argv[first]) == "--sibling-entry";
    if (siblingEntry)
        ++first;
    int assets = 0;
    if (argc >= first + 2 && std::strcmp(argv[first], "--assets") == 0) {
        assets = std::atoi(argv[first + 1]);
        first += 2;
    }
    const bool declining = argc > first && std::string(argv[first]) == "--declining";
    if (declining)
        ++first;
    int vat[4] = {};
    const bool hasVat = argc >= first + 2 && std::strcmp(argv[first], "--vat") == 0;
    if (hasVat) {
        std::sscanf(argv[first + 1], "%d:%d:%d:%d", &vat[0], &vat[1], &vat[2], &vat[3]);
        first += 2;
    }
    const bool filer = argc > first && std::string(argv[first]) == "--filer";
    if (filer)
        ++first;
    if (argc < 2 || (argc - first) % 5 != 0) {
        std::fprintf(stderr, "usage: zanflor_e2e_book OUT [--year N] [--sibling-entry] "
                             "[--assets N] [--declining] [--vat S:M:K:F] [--filer] "
                             "[DEBIT CREDIT YEN MM/DD SUMMARY]...\n");
        return 2;
    }
    try {
        ConfigureProcessHeap();
        InitModel();
        NewDefaultBook(year);
        if (hasVat) {
            TVatSettings* v = CurrentBook->Vat();
            v->SetStatusValue(vat[0]);
            v->SetMethodValue(vat[1]);
            v->SetKubun(vat[2]);
            v->SetKaniFiled(vat[3]);
        }
        for (int i = first; i + 4 < argc; i += 5) {
            int month = 0, day = 0;
            if (std::sscanf(argv[i + 3], "%d/%d", &month, &day) != 2)
                throw std::runtime_error(std::string("not a date: ") + argv[i + 3]);
            const LineSpec debit = Line(argv[i]), credit = Line(argv[i + 1]);
            TSlip* slip = NewSlip(nullptr, debit.subject, credit.subject,
                                  Currency::FromYen(std::atoll(argv[i + 2])));
            Apply(slip, debit, dcDebtor);
            Apply(slip, credit, dcCreditor);
            slip->SetDate(EncodeDate(CurrentBook->Year(), month, day));
            slip->SetSummary(Utf8ToSjis(argv[i + 4]));
            SlipFolder(CurrentBook)->InsertSlip(slip);
        }
        for (int i = 0; i < assets; ++i) {
            TSubjectRefList* schedule = EnsureRefList(CurrentBook, StatementList::DeprecAssets);
            auto* a = new TDeprecProperty(Subject("固定資産"));
            a->SetSubjectName(Utf8ToSjis("資産") + std::to_string(i + 1));
            a->SetCarriedValue(Currency::FromYen(1200000 + 10000 * i));
            a->Deprec()->SetAcValue(Currency::FromYen(1200000 + 10000 * i));
            a->Deprec()->SetAcquisitionDate(EncodeDate(1990 + i % 8, 1 + i % 12, 1));
            a->Deprec()->SetDurable(5 + i % 10);
            a->Deprec()->SetDeprecTerm(12);
            schedule->AddReference(a, 0, i);
        }
        if (filer) {
            TFilerTexts* f = CurrentBook->Filer();
            f->SetText(FilerField::Address, Utf8ToSjis("東京都千代田区神田1-1"));
            f->SetText(FilerField::FilerName, Utf8ToSjis("ﾐﾎﾝ ﾀﾛｳ\r\n見本　太郎"));
            f->SetText(FilerField::Phone, Utf8ToSjis("03-1234-5678"));
        }
        if (declining) {
            auto* a = new TDeprecProperty(Subject("工具器具備品"));
            a->SetSubjectName(Utf8ToSjis("複合機"));
            a->SetCarriedValue(Currency::FromYen(250000));
            Subject("元入金")->SetCarriedValue(Currency::FromYen(250000));
            TDepreciation* d = a->Deprec();
            d->SetAcquisitionDate(EncodeDate(2026, 4, 15));
            d->SetMode(dmExp);
            d->SetAcValue(Currency::FromYen(1000000));
            d->SetDurable(5);
            d->SetDeprecTerm(12);
            EnsureRefList(CurrentBook, StatementList::DeprecAssets)->AddReference(a, 0, 0);
        }
        if (siblingEntry) {
            auto* list = new TSubjectRefList(CurrentBook);
            auto* entry = new TSubjectRefContainer(list);
            auto* loss = new TAcntLoss(list);
            loss->SetSubjectName(Utf8ToSjis("隣の損失"));
            entry->SetSubject(loss);
        }
        WriteFileAtomically(argv[1], WriteResourceStream(*CurrentBook));
        DoneModel();
    } catch (const Exception& e) {
        std::fprintf(stderr, "zanflor_e2e_book: %s\n", SjisToUtf8(e.Message()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zanflor_e2e_book: %s\n", e.what());
        return 1;
    }
    return 0;
}
