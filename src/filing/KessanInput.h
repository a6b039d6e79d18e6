#pragma once
// What the e-Tax writer takes: every figure and text of the four pages of the 決算書 that the
// program prints, and the filer's data of the IT part. One adapter fills it from the settlement
// value of the report layer (KessanFromSettlement); the writer computes nothing of its own. Texts
// are Shift-JIS, as the book holds them; amounts are Currency and written in whole yen.

#include "model/FormData.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zf {
class TAccountBook;
struct Settlement;
} // namespace zf

namespace zf::filing {

// The filer, as the settlement window's header and the e-Tax dialog hold it.
struct FilerInput {
    std::array<std::string, kFilerFieldCount> texts{}; // by FilerField
    std::array<std::string, kFilerDatumCount> data{};  // by FilerDatum
    std::string submitDate;                            // 提出日 YYYY-MM-DD; empty: not written
    std::string circumstances; // 本年中における特殊事情, as the schedule's page shows it
};

// A row of page 1's grids or page 4's sheet: its place on the program's grid, the subject.
struct PlacedRow {
    int row = 0;         // grid row (0-based)
    std::string caption; // SubjectName
    Currency opening;    // page 4 only
    Currency amount;
};

struct PLFigures {
    bool computed = false;             // false: a named subject is missing (see `missing`)
    std::array<Currency, 46> line{};   // by form line 1-45: the computed lines
    std::vector<PlacedRow> expenses0;  // Grid1 rows (lines 8-16)
    std::vector<PlacedRow> expenses1;  // Grid2 rows (lines 17-31)
    std::vector<PlacedRow> reversals;  // Grid3 rows (lines 34-36)
    std::vector<PlacedRow> provisions; // Grid4 rows (lines 38-41)
    // References placed outside a grid's rows: counted in the totals, shown nowhere.
    std::vector<std::string> unplaced;
};

struct Page2Figures {
    std::array<Currency, 12> sales{}, purchases{};
    Currency household, miscellaneous, salesTotal, purchaseTotal;
    bool hasReduced = false; // うち軽減税率対象: a 課税事業者's 8 % lines
    Currency reducedSales, reducedPurchases;
    std::vector<FormRowValues> wages, familyWages;
    int32_t wageMonths = 0, familyMonths = 0;
    Currency wageAmount, wageBonus, wageWithholding;
    Currency familyAmount, familyBonus, familyWithholding;
    Currency badDebtIndividual, badDebtReceivables, badDebtLimit, badDebtLumpSum, badDebtTotal;
    std::vector<FormRowValues> rent;
    Currency deductionIncome, deductionCap, deduction;
};

struct ScheduleRow {
    std::string name;
    std::string volume; // "#.#", empty for none
    TDateTime acquisition = 0;
    Currency acValue, baseValue;
    std::optional<Currency> guarantee; // 償却保証額 of a declining balance of the law of 2007
    std::string mode;                  // 定額法 and the like
    int32_t durable = 0;
    std::string rate; // "0.200"
    int32_t term = 0; // months
    Currency ordinary, special, total, expense, endValue;
    int32_t occRatio = 0;
    std::string summary;
};

struct Page3Figures {
    std::vector<ScheduleRow> schedule; // the assets in schedule order, empty rows left out
    Currency ordinary, special, total, expense, endValue; // the schedule's 計
    std::vector<FormRowValues> interest, fees;
};

struct Page4Figures {
    std::vector<PlacedRow> assets; // 資産の部 rows
    std::vector<PlacedRow> debts;  // 負債・資本の部 rows
    Currency leftOpening, leftClosing, rightOpening, rightClosing, income;
    std::vector<std::string> unplaced;
};

// What stops the writing, and what is said beside it.
struct KessanWarnings {
    std::vector<std::string> blocking; // the file is not written while any holds
    std::vector<std::string> notes;    // shown; the file is written
};

struct KessanInput {
    int year = 0;
    TDateTime today = 0; // sakuseiDay
    FilerInput filer;
    PLFigures pl;
    Page2Figures page2;
    Page3Figures page3;
    Page4Figures page4;
    KessanWarnings warnings;
};

// The figures of the book's settlement as the window, the PDF and `statements` show them, with
// the warnings that hold the writing back. The filer's data are the book's; `today` is Today().
KessanInput KessanFromSettlement(const Settlement& settlement);
// The same of a settlement computed now.
KessanInput KessanFromReport(const TAccountBook* book);

} // namespace zf::filing
