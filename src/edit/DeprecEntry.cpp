#include "edit/DeprecEntry.h"

#include "edit/BookNotice.h"
#include "model/BookText.h"
#include "model/BookYear.h"
#include "model/LedgerRange.h"
#include "platform/Era.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zf {
namespace {

const TAcntLedger* BookLedger(const TAccountBook* book) {
    return book ? Ledger(book) : nullptr;
}

TAcntSubject* Named(const TAccountBook* book, const char* utf8Name) {
    const TAcntLedger* ledger = BookLedger(book);
    return ledger ? FindSubject(ledger, sj(utf8Name)) : nullptr;
}

// The general floating-point text: up to 15 significant digits, no trailing zeros, and never
// an exponent, which the field's reading would drop ("1e-07" would read as "1-07").
std::string FloatText(double v) {
    if (!std::isfinite(v))
        return "0";
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    const char* e = std::strchr(buf, 'e');
    if (!e)
        return buf;
    int exponent = std::atoi(e + 1);
    std::snprintf(buf, sizeof buf, "%.*f", exponent < 14 ? 14 - exponent : 0, v);
    std::string text = buf;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

// The months of use of an asset acquired in the book's year, a part month counting as whole;
// 0 for one of another year.
int MonthsInYearOf(const TDeprecProperty* asset, TDateTime acquired) {
    const TComponent* c = asset;
    while (c && !c->Is<TAccountBook>())
        c = c->Owner();
    int y = 0, m = 0, d = 0;
    if (!c || !std::isfinite(acquired))
        return 0;
    try {
        DecodeDate(acquired, y, m, d);
    } catch (const Exception&) {
        return 0;
    }
    return y == static_cast<const TAccountBook*>(c)->Year() ? 13 - m : 0;
}

} // namespace

const std::array<std::string, kDeprecModeCount>& DeprecEntryModeLabels() {
    static const std::array<std::string, kDeprecModeCount> labels{
        sj("定額法"), sj("定率法"), sj("その他"), sj("一括償却資産"), sj("少額減価償却資産")};
    return labels;
}

void CheckDeprecEntry(const TAccountBook* book) {
    TAcntSubject* expense = Named(book, "減価償却費");
    if (!expense || !expense->Is<TAcntLoss>())
        throw Exception(sj("経費の子科目に減価償却費がありません"));
}

DeprecFields DeprecFieldsOf(const TDeprecProperty* asset) {
    DeprecFields f;
    if (!asset || !asset->Deprec())
        return f;
    const TDepreciation& d = *asset->Deprec();
    f.name = asset->SubjectName();
    f.caption = f.name + sj(" についての詳細");
    f.kind = asset->Description();
    f.volume = FloatText(d.Volume());
    f.acquisitionDate = FormatDate("y/m/d", d.AcquisitionDate());
    f.acValue = FormatYenGrouped(d.AcValue());
    // A base the rules refuse (a 改定取得価額 not known) leaves the field empty: the dialog is
    // where it is typed.
    try {
        f.baseValue = FormatYenGrouped(d.BaseValue());
    } catch (const EDeprecRefused&) {
    }
    f.mode = int(d.Mode());
    f.durable = std::to_string(d.Durable());
    // A full year stored for an asset bought during the book's year: the months from its
    // acquisition are proposed.
    const int proposed = d.DeprecTerm() == 12 ? MonthsInYearOf(asset, d.AcquisitionDate()) : 0;
    f.deprecTerm = std::to_string(proposed > 0 ? proposed : d.DeprecTerm());
    f.specialDeprecValue = FormatYenGrouped(d.SpecialDeprecValue());
    if (!d.RevisedAcValue().IsZero())
        f.revisedAcValue = FormatYenGrouped(d.RevisedAcValue());
    f.occRatio = std::to_string(d.OccRatio());
    f.summary = d.Summary();
    return f;
}

void ReadDeprecFields(TDeprecProperty* asset, const DeprecFields& typed,
                      const DeprecFields& shown) {
    if (!asset || !asset->Deprec())
        return;
    TDepreciation& d = *asset->Deprec();
    d.SetVolume(ReadFloatField(sj("数量または面積"), typed.volume));
    // The field shows a two-digit year; read back unchanged it must not move the date.
    const bool dateTyped = typed.acquisitionDate != shown.acquisitionDate;
    if (dateTyped)
        d.SetAcquisitionDate(
            TextToDate(typed.acquisitionDate, CurrentBook ? CurrentBook->Year() : 0));
    d.SetAcValue(ReadAmountField(sj("取得価額"), typed.acValue));
    if (typed.mode >= dmLinear && typed.mode < kDeprecModeCount)
        d.SetMode(TDeprecMode(typed.mode));
    // Edit4 is read-only: "その他" takes over the base shown when the dialog was filled.
    if (d.Mode() == dmUser)
        d.SetUserBaseValue(ReadAmountField(sj("償却の基礎になる金額"), typed.baseValue));
    d.SetDurable(ReadWholeNumber(typed.durable));
    // A new acquisition date in the book's year with the months left as shown: its months.
    const int proposed = dateTyped && typed.deprecTerm == shown.deprecTerm
                             ? MonthsInYearOf(asset, d.AcquisitionDate())
                             : 0;
    d.SetDeprecTerm(proposed > 0 ? proposed : ReadWholeNumber(typed.deprecTerm));
    d.SetSpecialDeprecValue(ReadAmountField(sj("割増（特別）償却費"), typed.specialDeprecValue));
    const bool noRevised = typed.revisedAcValue.find_first_not_of(' ') == std::string::npos;
    d.SetRevisedAcValue(noRevised ? Currency()
                                  : ReadAmountField(sj("改定取得価額"), typed.revisedAcValue));
    d.SetOccRatio(std::clamp(ReadWholeNumber(typed.occRatio), 0, 100));
    // A 少額減価償却資産 names the rule it is taken under unless the filer wrote something else.
    d.SetSummary(typed.summary.empty() && d.Mode() == dmSmallAmount ? sj("措法28条の2")
                                                                    : typed.summary);
}

TDeprecSlip* RecordDeprec(TAccountBook* book, TDeprecProperty* asset) {
    TAcntSubject* expenseSubject = Named(book, "減価償却費");
    TAcntSubject* drawings = Named(book, "事業主貸");
    if (!expenseSubject || !drawings)
        throw Exception(sj("減価償却費または事業主貸科目がありません"));
    if (!asset || !asset->Deprec())
        return nullptr;
    // The value before the year's depreciation, not the balance: a posting that took the asset
    // to 0 (an intangible asset's last year, a small asset taken whole) must be recordable again.
    if (asset->Deprec()->PreDeprecValue().IsZero())
        throw Exception(sj("償却前の価額が０円です．期首残高または取得時の取引を入力して下さい"));
    TSlipFolder* folder = SlipFolder(book);
    if (!folder)
        throw Exception(sj("伝票フォルダがありません"));

    // Everything that can fail comes before the first change. The figures do not depend on the
    // earlier posting (its notes are added back), so they hold after it is deleted.
    const TDepreciation& d = *asset->Deprec();
    const TDateTime date = EncodeDate(book->Year(), 12, 31);
    const bool whole = d.OccRatio() >= 100;
    const Currency total = d.TotalDeprecValue();
    const Currency expense = whole ? total : d.ExpenseDeprecValue();
    const Currency privatePart = total - expense;

    std::vector<TSlip*> earlier;
    for (TAllotNote* note : d.DeprecNotes())
        if (std::find(earlier.begin(), earlier.end(), note->Slip()) == earlier.end())
            earlier.push_back(note->Slip());
    LedgerChange change;
    for (TSlip* slip : earlier)
        for (int i = 0, n = slip ? slip->NoteCount() : 0; i < n; ++i)
            if (const TAllotNote* note = slip->GetNote(i))
                change.leaving.push_back(note);
    change.postings = {{asset, dcCreditor, total}, {expenseSubject, dcDebtor, expense}};
    if (!whole)
        change.postings.push_back({drawings, dcDebtor, privatePart});
    CheckLedgerChange(Ledger(book), change);
    SlipWatch watch(book);
    for (TSlip* slip : earlier) {
        watch.Before(slip);
        slip->Delete();
    }

    TSlip* slip;
    if (whole) {
        slip = NewSlip(&TDeprecSlip::StaticClass(), expenseSubject, asset, total);
    } else {
        slip = new TDeprecSlip(nullptr);
        auto post = [slip](TAcntSubject* subject, TDrCr side, Currency amount) {
            auto* note = new TAllotNote(subject);
            note->SetSlip(slip);
            note->SetDrCr(side);
            note->SetV(amount);
        };
        post(asset, dcCreditor, total);
        post(expenseSubject, dcDebtor, expense);
        post(drawings, dcDebtor, privatePart);
    }
    slip->SetSummary(sj("減価償却実施"));
    slip->SetDate(date);
    folder->InsertSlip(slip);
    watch.Added(slip);
    watch.Announce(BookChange::Contents);
    return static_cast<TDeprecSlip*>(slip);
}

} // namespace zf
