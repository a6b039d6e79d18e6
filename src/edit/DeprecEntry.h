#pragma once
// The depreciation entry of one asset as data: the field texts the entry dialog shows, reading
// them back into the asset's parameters, and recording the year's depreciation slip. Texts are
// Shift-JIS.

#include "model/Deprec.h"

#include <array>
#include <string>

namespace zf {

// The dialog's mode list ("定額法", "定率法", "その他", "一括償却資産", "少額減価償却資産"),
// indexed by the mode.
const std::array<std::string, kDeprecModeCount>& DeprecEntryModeLabels();

// The dialog's texts, top to bottom; `mode` is the list index of ComboBox5.
struct DeprecFields {
    std::string caption;            // "<name> についての詳細"
    std::string name;               // NameLabel: SubjectName
    std::string kind;               // KindLabel: the class description
    std::string volume;             // Edit1: general floating-point text
    std::string acquisitionDate;    // Edit2: "y/m/d"
    std::string acValue;            // Edit3: "0,"
    std::string baseValue;          // Edit4 (read-only): "0," of the stored parameters' base
    int mode = 0;                   // ComboBox5
    std::string durable;            // Edit6
    std::string deprecTerm;         // Edit7
    std::string specialDeprecValue; // Edit8: "0,"
    std::string revisedAcValue;     // Edit11: 改定取得価額, "0,"; empty when not set
    std::string occRatio;           // Edit9
    std::string summary;            // Edit10
};

// The opening check of the entry: fails with "経費の子科目に減価償却費がありません" unless the
// book's ledger has a subject "減価償却費" that is an expense subject (TAcntLoss).
void CheckDeprecEntry(const TAccountBook* book);

// The fields as the dialog shows them for the asset (ShowDeprec).
DeprecFields DeprecFieldsOf(const TDeprecProperty* asset);

// Reads the typed fields into the asset's parameters in the dialog's order, each value stored
// as soon as it is read: volume, acquisition date, cost, mode, the user base (mode "その他"
// takes Edit4's text), life, months (1 to 12, "償却期間が間違っています"), special
// depreciation, 改定取得価額 (empty: not set), ratio (limited to 0..100), summary (left empty
// for a 少額減価償却資産: "措法28条の2"). A text that
// cannot be read fails with its conversion error; the values read before it stay stored. `shown`
// holds the texts last shown: an acquisition date whose text is unchanged keeps the stored date, so
// a two-digit year never moves it to another century.
void ReadDeprecFields(TDeprecProperty* asset, const DeprecFields& typed, const DeprecFields& shown);

// Records the asset's depreciation of the book's year ("減価償却費を伝票に記録", after the
// fields are read): the TDeprecSlip "減価償却実施" dated 31 December of the book's year,
// credit on the asset of TotalDeprecValue against a debit on 減価償却費 (ratio 100 or more), or
// against debits on 減価償却費 of ExpenseDeprecValue and on 事業主貸 of the rest, added to the
// slip folder. The asset's earlier depreciation slips are deleted, with all their notes.
// Fails with "減価償却費または事業主貸科目がありません",
// "償却前の価額が０円です．期首残高または取得時の取引を入力して下さい" (the value before the year's
// depreciation is 0: an asset whose recorded depreciation took it to 0 records again), or the
// error of a figure
// (a life below 2); every figure is computed before anything is deleted, so a failure leaves
// the book exactly as it was. Answers the new slip.
TDeprecSlip* RecordDeprec(TAccountBook* book, TDeprecProperty* asset);

} // namespace zf
