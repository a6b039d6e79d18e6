#include "report/Deduction.h"

#include "model/CorrectionRecord.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <array>

namespace zf {
namespace {

constexpr int kChoices = 4; // Electronic, ETax, Paper, Simple

// The arrays are indexed by the choice's value minus 1. An amount is filled in even where the
// choice is not offered, because the note still quotes it.
struct DeductionRule {
    int firstYear;
    std::array<int64_t, kChoices> yen;
    std::array<const char*, kChoices> label;
    std::array<bool, kChoices> offered;
};

// One row for each change of the law, oldest first; the next reform is one more row. The years
// up to 2004 keep the single 350,000 of the books of the late 1990s.
const DeductionRule kRules[] = {
    {1,
     {350000, 350000, 350000, 350000},
     {"青色申告特別控除", "青色申告特別控除", "青色申告特別控除", "青色申告特別控除"},
     {false, false, true, false}},
    {2005,
     {650000, 650000, 650000, 100000},
     {"正規の簿記（複式簿記）", "正規の簿記（複式簿記）", "正規の簿記（複式簿記）", "簡易な記帳"},
     {false, false, true, true}},
    {2020,
     {650000, 650000, 550000, 100000},
     {"e-Taxによる申告または優良な電子帳簿", "e-Taxによる申告または優良な電子帳簿",
      "紙の決算書（複式簿記）", "簡易な記帳"},
     {true, false, true, true}},
    {2027,
     {750000, 650000, 100000, 100000},
     {"e-Taxによる申告かつ優良な電子帳簿", "e-Taxによる申告",
      "紙の決算書，期限後の申告または簡易な記帳", "紙の決算書，期限後の申告または簡易な記帳"},
     {true, true, true, false}},
};

// The last row that has begun wins, so the rows must stay in ascending order: 2022 gets the 2020
// row. A year below 1, such as the 0 of a missing book, gets the first.
const DeductionRule& RuleOf(int year) {
    const DeductionRule* rule = &kRules[0];
    for (const DeductionRule& r : kRules)
        if (year >= r.firstYear)
            rule = &r;
    return *rule;
}

// None would give -1, so it must not be passed.
int IndexOf(DeductionChoice c) {
    return int(c) - 1;
}

std::string Yen(Currency c) {
    return FormatYenGrouped(c) + sj("円");
}

} // namespace

bool ElectronicBooksHeld(const TAccountBook* book, std::string* why) {
    constexpr int kFirstYearNeedingTheBooks = 2027;
    if (!book || book->Year() < kFirstYearNeedingTheBooks)
        return true;
    // Slips entered before the record began: counted each time (a pass over the slips).
    const TSlipFolder* folder = SlipFolder(book);
    int older = 0;
    for (int i = 0, n = folder ? folder->SlipCount() : 0; i < n; ++i)
        older += folder->GetSlip(i)->Entered() == 0 ? 1 : 0;
    if (older > 0 || book->CorrectionRecord().empty())
        return RecordCoversYear(book, why);
    // The record's check reads it whole, and the statements ask for the deduction several times
    // a refresh: its answer is kept until the edit layer announces a change, or the record (its
    // size and last hash) or the number of slips is another.
    struct Kept {
        const TAccountBook* book = nullptr;
        unsigned changes = 0;
        std::string tail;
        int slips = -1;
        bool held = false;
        std::string why;
    };
    static Kept kept;
    const std::string& record = book->CorrectionRecord();
    const std::string tail = std::to_string(record.size()) +
                             record.substr(record.size() - std::min<size_t>(record.size(), 32));
    const int slips = folder ? folder->SlipCount() : 0;
    if (kept.book != book || kept.changes != BookChangeCount() || kept.tail != tail ||
        kept.slips != slips) {
        kept = {book, BookChangeCount(), tail, slips, false, {}};
        kept.held = RecordCoversYear(book, &kept.why);
    }
    if (why && !kept.held)
        *why = kept.why;
    return kept.held;
}

std::vector<DeductionOption> DeductionOptions(int year) {
    const DeductionRule& rule = RuleOf(year);
    std::vector<DeductionOption> options;
    for (int i = 0; i < kChoices; ++i)
        if (rule.offered[size_t(i)])
            options.push_back({DeductionChoice(i + 1), Currency::FromYen(rule.yen[size_t(i)]),
                               sj(rule.label[size_t(i)])});
    return options;
}

YearDeduction DeductionOf(const TAccountBook* book) {
    YearDeduction d;
    d.year = book ? book->Year() : 0;
    const DeductionRule& rule = RuleOf(d.year);
    int offered = 0;
    for (bool o : rule.offered)
        offered += o ? 1 : 0;
    d.offersChoice = offered > 1;
    const int stored = book ? book->BlueDeduction() : 0;
    int index = IndexOf(DeductionChoice::Paper);
    d.electronicHeld = ElectronicBooksHeld(book, &d.electronicRefusal);
    d.electronicRefused = stored == int(DeductionChoice::Electronic) &&
                          rule.offered[size_t(stored - 1)] && !d.electronicHeld;
    if (stored >= 1 && stored <= kChoices && rule.offered[size_t(stored - 1)] &&
        !d.electronicRefused) {
        index = stored - 1;
        d.chosen = true;
    }
    d.cap = Currency::FromYen(rule.yen[size_t(index)]);
    d.label = sj(rule.label[size_t(index)]);
    d.eTax = Currency::FromYen(rule.yen[size_t(IndexOf(DeductionChoice::ETax))]);
    d.electronic = Currency::FromYen(rule.yen[size_t(IndexOf(DeductionChoice::Electronic))]);
    return d;
}

int32_t CarriedDeductionChoice(int32_t stored, int year) {
    if (year + 1 != 2027) // the only step whose numbers change their meaning
        return stored;
    switch (DeductionChoice(stored)) {
    case DeductionChoice::Paper:
    case DeductionChoice::Simple:
        return int32_t(DeductionChoice::Paper);
    case DeductionChoice::Electronic:
    case DeductionChoice::ETax:
        return int32_t(DeductionChoice::None);
    default:
        return stored;
    }
}

Currency DeductionLine(Currency line43, const YearDeduction& deduction) {
    if (line43 <= Currency())
        return Currency();
    return line43 > deduction.cap ? deduction.cap : line43;
}

std::string DeductionNote(const YearDeduction& d) {
    if (!d.offersChoice)
        return std::string();
    std::string note = sj("青色申告特別控除額 ") + Yen(d.cap) + sj("（") + d.label + sj("）");
    if (!d.chosen) {
        if (d.electronicRefused)
            note += sj("：") + Yen(d.electronic) + sj("は選べません（") + d.electronicRefusal +
                    sj("）");
        else
            note += sj("：控除額が選ばれていません");
        // What filing otherwise would add, where the year's law allows more than the default.
        if (d.eTax > d.cap) {
            note += sj("．e-Taxなら") + Yen(d.eTax);
            if (d.electronic > d.eTax && d.electronicHeld)
                note += sj("，優良な電子帳簿も備えれば") + Yen(d.electronic);
            note += sj("まで控除できます");
        } else if (d.electronic > d.cap && d.electronicHeld) {
            note += sj("．e-Taxで優良な電子帳簿も備えれば") + Yen(d.electronic) +
                    sj("まで控除できます");
        }
    }
    return note;
}

} // namespace zf
