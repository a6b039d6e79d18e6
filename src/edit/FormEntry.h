#pragma once
// Storing what the filer types onto the form: the header's texts, the rows of the breakdown
// tables and the subjects placed on page 2's 家事消費等 and 雑収入 rows.

#include "model/FormData.h"
#include "report/FormTables.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zf {

void SetFilerText(TAccountBook* book, FilerField field, const std::string& text);
// The e-Tax data of the filer (利用者識別番号 and the like); an empty text leaves the book.
void SetFilerDatum(TAccountBook* book, FilerDatum datum, const std::string& text);

// The 提出日 as typed: year/month/day, or month/day of the year after the book's (the year the
// return is filed); an empty text clears it. A text that is no date throws TextToDate's error,
// the date unchanged.
void SetSubmitDateText(TAccountBook* book, const std::string& text);

// Replaces the table's rows by the rows given, leaving out blank ones. With no row left the
// table leaves the book, so a book whose rows were all cleared writes what it wrote before.
void StoreFormRows(TAccountBook* book, FormTableKind kind, const std::vector<FormRowValues>& rows);

// The header texts that earlier versions kept with the settlement window, pre-filled with a
// sample identity: a field still holding its sample text is none of the filer's.
const std::array<std::string, kFilerFieldCount>& SampleFilerTexts();
// Takes the texts kept with the window into a book whose header is still empty: every field
// that differs from its sample. The sample's "　同上" (事業所所在地) comes along only with some
// other field. Answers whether anything was taken; a book with texts of its own is left alone.
bool TakeOverFilerTexts(TAccountBook* book,
                        const std::array<std::optional<std::string>, kFilerFieldCount>& kept);

// Places a revenue subject on 家事消費等 or 雑収入 (creating the row's list): fails with
// "<name>は既に表示されています" when either row holds it already, and changes nothing for a
// subject IncomeRowAccepts refuses otherwise.
void PlaceOnIncomeRow(TAccountBook* book, IncomeRow row, TAcntSubject* subject);
// Takes every subject off the row; its list leaves the book.
void ClearIncomeRow(TAccountBook* book, IncomeRow row);

} // namespace zf
