#pragma once
// 定型仕訳: keeping the slip editor's fields as a template, filling them from one, and storing
// a template's slip for each month of a range (毎月の伝票を作成). Texts are Shift-JIS.

#include "edit/SlipLines.h"
#include "model/SlipTemplate.h"

#include <string>
#include <vector>

namespace zf {

// Keeps the fields (date left out) as the template of that name, replacing one of the same
// name. Subjects are kept by name (codes of code-input mode turned into names); a subject that
// is not in the book fails as the slip's save would. Fails with "定型仕訳の名前を入れて下さい"
// or "定型仕訳に科目がありません".
TSlipTemplate* StoreSlipTemplate(TAccountBook* book, const std::string& name,
                                 const SlipInput& fields);
void DeleteSlipTemplate(TAccountBook* book, const std::string& name);
// The fields a template fills (no date): subjects by name, or in code-input mode (`byCode`, with
// the book's ledger) by code where the subject has one.
SlipInput TemplateFields(const TSlipTemplate* slipTemplate, const TAcntLedger* ledger = nullptr,
                         bool byCode = false);

// The days of months `from` to `to` (1 to 12) of the book's year on `day` (1 to 31); a day past a
// month's end takes its last day (the 31st in February is the 28th or the 29th). Fails with
// "月は 1 から 12 まで、開始月から終了月の順に入れて下さい" or "日は 1 から 31 までで入れて下さい".
std::vector<TDateTime> MonthlyDates(const TAccountBook* book, int from, int to, int day = 15);

struct MonthlyPreviewRow {
    std::string date; // "yyyy/mm/dd"
    std::string summary;
    std::string amount; // the debit total, "0," format, or the total's refusal
};
std::vector<MonthlyPreviewRow> MonthlyPreview(const TSlipTemplate* slipTemplate,
                                              const std::vector<TDateTime>& dates);

// Stores the template's slip on each date through SaveSlipLines (every check of a typed slip;
// a side that is not positive is refused). The first slip is built before the others, so a
// template the book refuses stores nothing. Answers the slips stored.
std::vector<TSlip*> StoreMonthlySlips(TAccountBook* book, const TSlipTemplate* slipTemplate,
                                      const std::vector<TDateTime>& dates);

} // namespace zf
