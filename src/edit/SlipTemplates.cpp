/*
 * Keeps slip editor fields as named templates of a book and turns a template back into fields, a
 * preview or one slip a month. Storing resolves the subjects to names first and replaces the old
 * template afterwards. For the monthly run, MonthlyDates yields the dates, MonthlyPreview shows
 * what would come of them, and StoreMonthlySlips sends each through SaveSlipLines, so generated
 * slips meet the same checks as typed ones.
 */
#include "edit/SlipTemplates.h"

#include "edit/InventoryCount.h"

#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <cstdio>

namespace zf {

// Builds the converted lines in a local grid, so an unknown subject throws while the template of
// that name is still untouched.
TSlipTemplate* StoreSlipTemplate(TAccountBook* book, const std::string& name,
                                 const SlipInput& fields) {
    if (name.find_first_not_of(' ') == std::string::npos)
        throw Exception(sj("定型仕訳の名前を入れて下さい"));
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        throw Exception(sj("帳簿に総勘定元帳または伝票綴りがありません"));
    // Names are checked and taken before the book changes.
    SlipGrid lines{};
    bool any = false;
    for (int i = 0; i < kSlipLines; ++i) {
        const SlipLine& from = fields.lines[size_t(i)];
        SlipLine& to = lines[size_t(i)];
        // The amount is kept as text, so a remainder marker stays a marker and is worked out when
        // a slip is made from the template.
        to.amount = from.amount;
        // Runs the same conversion for debit and credit: each pair holds the text to read and the
        // place for the name found.
        for (auto [text, out] : {std::pair{&from.debit, &to.debit}, {&from.credit, &to.credit}})
            if (!text->empty()) {
                *out = FindSlipSubject(ledger, *text, fields.byCode)->SubjectName();
                any = true;
            }
    }
    if (!any)
        throw Exception(sj("定型仕訳に科目がありません"));
    // Must stay below the lookups: a refused store would otherwise have removed the old template
    // already.
    DeleteSlipTemplate(book, name);
    auto* t = new TSlipTemplate(book);
    t->SetTemplateName(name);
    t->SetSummary(fields.summary);
    t->SetPartner(fields.partner);
    int last = kSlipLines;
    while (last > 0 && lines[size_t(last - 1)] == SlipLine{})
        --last;
    for (int i = 0; i < last; ++i) {
        auto* l = new TTemplateLine(t);
        l->SetDebit(lines[size_t(i)].debit);
        l->SetAmount(lines[size_t(i)].amount);
        l->SetCredit(lines[size_t(i)].credit);
    }
    return t;
}

// A name without a template is no error, which StoreSlipTemplate relies on when it stores a new
// name.
void DeleteSlipTemplate(TAccountBook* book, const std::string& name) {
    if (TSlipTemplate* t = FindSlipTemplate(book, name))
        t->Delete();
}

SlipInput TemplateFields(const TSlipTemplate* t, const TAcntLedger* ledger, bool byCode) {
    SlipInput in;
    // A null template gives blank fields.
    if (!t)
        return in;
    in.summary = t->Summary();
    in.partner = t->Partner();
    // Falls back to the stored name when the ledger has no such subject or the subject has no
    // code. A subject since removed thus stays visible in the field and is refused on saving.
    auto text = [&](const std::string& name) {
        const TAcntSubject* s =
            byCode && ledger && !name.empty() ? FindSubject(ledger, name) : nullptr;
        return s && !s->Code().empty() ? s->Code() : name;
    };
    const std::vector<const TTemplateLine*> lines = t->Lines();
    // Lines beyond the grid's size are left out.
    for (size_t i = 0; i < lines.size() && i < size_t(kSlipLines); ++i)
        in.lines[i] = {text(lines[i]->Debit()), lines[i]->Amount(), text(lines[i]->Credit())};
    return in;
}

// Both months lie in the book's one year, so a range running over the year's end, such as 11 to 2,
// is refused by the order test.
std::vector<TDateTime> MonthlyDates(const TAccountBook* book, int from, int to, int day) {
    if (from < 1 || to > 12 || from > to)
        throw Exception(sj("月は 1 から 12 まで、開始月から終了月の順に入れて下さい"));
    if (day < 1 || day > 31)
        throw Exception(sj("日は 1 から 31 までで入れて下さい"));
    std::vector<TDateTime> dates;
    const int year = book->Year();
    for (int m = from; m <= to; ++m)
        dates.push_back(EncodeDate(year, m, std::min(day, DaysInMonth(year, m))));
    return dates;
}

// Stores nothing. The summary and amount are read once because the rows differ in their date
// alone.
std::vector<MonthlyPreviewRow> MonthlyPreview(const TSlipTemplate* t,
                                              const std::vector<TDateTime>& dates) {
    std::vector<MonthlyPreviewRow> rows;
    const SlipInput fields = TemplateFields(t);
    const std::string amount = GridTotals(fields.lines).debit;
    for (TDateTime d : dates) {
        int y = 0, m = 0, dd = 0;
        DecodeDate(d, y, m, dd);
        char text[16];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", y, m, dd);
        rows.push_back({text, fields.summary, amount});
    }
    return rows;
}

// Uses names for the subjects, which fits the false default of SlipInput::byCode.
std::vector<TSlip*> StoreMonthlySlips(TAccountBook* book, const TSlipTemplate* t,
                                      const std::vector<TDateTime>& dates) {
    std::vector<TSlip*> stored;
    SlipInput input = TemplateFields(t);
    // Nobody is there to answer during the run, so the question about a figure that is not
    // positive gets "no" and SaveSlipLines throws. The repeat question is left out, and equal
    // slips are stored without asking.
    const auto refuse = [](const std::string&) { return false; };
    for (TDateTime d : dates) {
        input.date = MonthDayText(d);
        if (TSlip* s = SaveSlipLines(book, nullptr, input, refuse))
            stored.push_back(s);
    }
    return stored;
}

} // namespace zf
