/*
 * Turns form input into changes of the book and keeps no state of its own. Breakdown tables and
 * income row lists are components made under the book once there is something to store, and
 * deleted when they are cleared. The Set functions do nothing without a book. The sample texts are
 * the yardstick by which the takeover tells untouched header fields from the filer's own.
 */
#include "edit/FormEntry.h"

#include "model/BookText.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "report/HouseholdShare.h"

namespace zf {

void SetFilerText(TAccountBook* book, FilerField field, const std::string& text) {
    if (book)
        book->Filer()->SetText(field, text);
}

void SetFilerDatum(TAccountBook* book, FilerDatum datum, const std::string& text) {
    if (book)
        book->Filer()->SetDatum(datum, text);
}

void SetSubmitDateText(TAccountBook* book, const std::string& text) {
    if (!book)
        return;
    // Only half-width blanks in front are dropped. In a book for 2024, "  3/15" gives begin 2, and
    // "3/15" is read with 2025 as its year.
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        book->SetSubmitDate(0);
        return;
    }
    book->SetSubmitDate(TextToDate(text.substr(begin), book->Year() + 1));
}

void StoreFormRows(TAccountBook* book, FormTableKind kind, const std::vector<FormRowValues>& rows) {
    if (!book)
        return;
    TFormTable* table = FindFormTable(book, kind);
    std::vector<const FormRowValues*> kept;
    for (const FormRowValues& r : rows)
        if (!r.Blank())
            kept.push_back(&r);
    if (kept.empty()) {
        if (table)
            table->Delete();
        return;
    }
    if (!table) {
        table = new TFormTable(book);
        table->SetTableName(FormTableName(kind));
    }
    // The old rows go last first, and Delete has to take each one out of the table or this loop
    // would not end. The cast relies on the table holding nothing but TDataComponent children.
    while (table->ComponentCount() > 0)
        static_cast<TDataComponent*>(table->Components(table->ComponentCount() - 1))->Delete();
    for (const FormRowValues* r : kept) {
        // A copy, so that a proposed expense does not reach the caller's rows. Without a proposal
        // the expense stays zero.
        FormRowValues v = *r;
        // A rent row without its 必要経費算入額 takes the one the rent subject's share proposes;
        // a typed one is kept as typed.
        if (kind == FormTableKind::Rent && v.expense.IsZero() && !v.amount.IsZero())
            if (std::optional<Currency> proposed = ProposedRentExpense(book, v.amount))
                v.expense = *proposed;
        (new TFormRow(table))->Values = v;
    }
}

const std::array<std::string, kFilerFieldCount>& SampleFilerTexts() {
    // The order must follow FilerField, because TakeOverFilerTexts casts the array index to it.
    // The comparison there is exact, so changing one character here would make an untouched sample
    // field count as the filer's own.
    static const std::array<std::string, kFilerFieldCount> sample{
        sj("東京都千代田区千代田1-1"),
        sj("ﾐﾎﾝ ﾀﾛｳ\n見本　太郎"),
        sj("　同上"),
        sj("自宅 03-0000-0000\n事業所 03-0000-0001"),
        sj("小売業"),
        sj("見本商店"),
        sj("青色申告会"),
        sj("東京都千代田区千代田2-2"),
        sj("税理　花子"),
        sj("03-0000-0002"),
    };
    return sample;
}

bool TakeOverFilerTexts(TAccountBook* book,
                        const std::array<std::optional<std::string>, kFilerFieldCount>& kept) {
    if (!book || !book->Filer()->Empty())
        return false;
    const auto& sample = SampleFilerTexts();
    bool taken = false;
    for (int i = 0; i < kFilerFieldCount; ++i) {
        const auto& text = kept[size_t(i)];
        if (text && !text->empty() && *text != sample[size_t(i)]) {
            book->Filer()->SetText(FilerField(i), *text);
            taken = true;
        }
    }
    // The loop skipped this text because it equals its sample, so on its own it cannot make the
    // takeover count as done.
    const auto office = size_t(FilerField::Office);
    if (taken && kept[office] && *kept[office] == sample[office])
        book->Filer()->SetText(FilerField::Office, *kept[office]);
    return taken;
}

void PlaceOnIncomeRow(TAccountBook* book, IncomeRow row, TAcntSubject* subject) {
    if (!book || !subject)
        return;
    // A refused revenue subject is reported to the user; the test after this one drops other
    // refused subjects silently.
    if (subject->Is<TAcntProfit>() && !IncomeRowAccepts(book, subject))
        throw Exception(subject->SubjectName() + sj("は既に表示されています"));
    if (!IncomeRowAccepts(book, subject))
        return;
    TSubjectRefList* list = FindIncomeRowList(book, row);
    if (!list) {
        list = new TSubjectRefList(book);
        list->SetCollectionName(IncomeRowListName(row));
    }
    // Appends: with two entries already in the list the subject goes on row 2.
    list->AddReference(subject, 0, list->EntryCount());
}

void ClearIncomeRow(TAccountBook* book, IncomeRow row) {
    if (TSubjectRefList* list = FindIncomeRowList(book, row))
        list->Delete();
}

} // namespace zf
