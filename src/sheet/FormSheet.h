#pragma once
// Page 2 of the form (月別売上(収入)等) and the typed breakdown tables of page 3, laid out and
// filled for the painter of StatementSheet.
#include "report/FormTables.h"
#include "report/Settlement.h"
#include "sheet/StatementSheet.h"

namespace zf::sheet {

// Rows each breakdown table shows; a table with more rows shows in its last row how many more
// there are, with their sums.
inline constexpr int kDetailRows = 3;
inline constexpr int kWageRows = 4;
inline constexpr int kFamilyWageRows = 3;
// 1月 to 12月, 家事消費等, 雑収入, 計, うち軽減税率対象 (a 課税事業者's 8 % lines).
inline constexpr int kMonthRows = 16;

// The three breakdown tables and the frame of 本年中における特殊事情 on the schedule's page.
void AddDetailTables(Layout& layout);
// Whether a text of the schedule's layout is one of theirs.
bool IsDetailTableText(const QString& name);
// Their texts, from the book's rows; with `checks`, also the warning (red, "Rent.check") when
// the rent table's total differs from line 23 (the screen shows it, the print does not).
void FillDetailTables(Content& content, const Settlement& settlement, bool checks = false);

const Layout& Page2Layout();
// With `checks`, the warnings of totals that differ from page 1 or exceed their limit.
Content Page2Content(const Settlement& settlement, bool checks = false);

// The header's field names ("Memo1" ... "Memo10") in the order of FilerField.
const QString& FilerFieldName(FilerField field);
// The header texts the book keeps, by field name.
std::map<QString, QString> HeaderFieldsOf(const TAccountBook* book);

} // namespace zf::sheet
