#pragma once
// What the filer types onto the form besides the books: the header's texts and the rows of the
// breakdown tables. All of it is written only once typed, so a book without it keeps its bytes.

#include "model/AcntCls.h"

#include <array>
#include <string>
#include <vector>

namespace zf {

// The header's boxes, in the order of the form.
enum class FilerField : int {
    Address,          // 住所
    FilerName,        // フリガナ on the first line, 氏名 on the second
    Office,           // 事業所所在地
    Phone,            // 電話番号 (自宅, 事業所)
    Trade,            // 業種名
    TradeName,        // 屋号
    Association,      // 加入団体名
    AccountantOffice, // 依頼税理士等: 事務所所在地
    AccountantName,   // 依頼税理士等: 氏名
    AccountantPhone,  // 依頼税理士等: 電話番号
};
inline constexpr int kFilerFieldCount = 10;

// What the e-Tax data needs of the filer besides the header's boxes.
enum class FilerDatum : int {
    UserId,     // 利用者識別番号, 16 digits
    TaxOffice,  // 提出先の税務署: its 5-digit code
    Birthday,   // 生年月日, YYYY-MM-DD
    PostalCode, // 郵便番号, NNN-NNNN
};
inline constexpr int kFilerDatumCount = 4;

// The book's nested object "Filer": one string property per box and per datum, empty until
// typed (and then not written).
class TFilerTexts : public TPersistent {
    ZF_CLASS(TFilerTexts)
public:
    const std::string& Text(FilerField f) const { return texts_[size_t(f)]; }
    void SetText(FilerField f, const std::string& text) { texts_[size_t(f)] = text; }
    const std::string& Datum(FilerDatum d) const { return data_[size_t(d)]; }
    void SetDatum(FilerDatum d, const std::string& text) { data_[size_t(d)] = text; }
    // No header box typed (the e-Tax data aside).
    bool Empty() const;
    // Copies every text of another object.
    void CopyFrom(const TFilerTexts& source) {
        texts_ = source.texts_;
        data_ = source.data_;
    }

    template <int I> const std::string& TextAt() const { return texts_[I]; }
    template <int I> void SetTextAt(const std::string& t) { texts_[I] = t; }
    template <int I> const std::string& DatumAt() const { return data_[I]; }
    template <int I> void SetDatumAt(const std::string& t) { data_[I] = t; }

private:
    std::array<std::string, kFilerFieldCount> texts_{};
    std::array<std::string, kFilerDatumCount> data_{};
};

// The stream name of a field's property ("Address", ...).
const char* FilerFieldProperty(FilerField f);
const char* FilerDatumProperty(FilerDatum d);

// The breakdown tables whose rows the filer types.
enum class FormTableKind : int {
    Wages,       // 給料賃金の内訳
    FamilyWages, // 専従者給与の内訳
    Interest,    // 利子割引料の内訳
    Rent,        // 地代家賃の内訳
    Fees,        // 税理士等の報酬・料金の内訳
};
inline constexpr int kFormTableCount = 5;
// The table's TableName in the book.
const std::string& FormTableName(FormTableKind kind);
// The title the form prints: FormTableName but for 「税理士・弁護士等の報酬・料金の内訳」 (the
// name the book stores stays as older books have it).
const std::string& FormTableCaption(FormTableKind kind);

// One typed row. Which fields a table uses:
//   wages        payee (氏名), age, months, amount (給料賃金), bonus (賞与), withholding
//   family wages payee, relation (続柄), age, months, amount (給料), bonus (賞与), withholding
//   interest     payee (支払先の住所・氏名), debt (期末現在の借入金等), amount
//   (本年中の利子割引料),
//                expense (左のうち必要経費算入額)
//   rent         payee, item (賃借物件), amount (本年中の賃借料・権利金等), expense
//   fees         payee, amount (本年中の報酬等の金額), expense, withholding
struct FormRowValues {
    std::string payee, relation, item;
    int32_t age = 0, months = 0;
    Currency amount, bonus, debt, expense, withholding;

    // Nothing typed in any field.
    bool Blank() const;
    bool operator==(const FormRowValues&) const = default;
};

class TFormRow : public TDataComponent {
    ZF_CLASS(TFormRow)
public:
    explicit TFormRow(TComponent* owner);
    FormRowValues Values;

    const std::string& Payee() const { return Values.payee; }
    void SetPayee(const std::string& s) { Values.payee = s; }
    const std::string& Relation() const { return Values.relation; }
    void SetRelation(const std::string& s) { Values.relation = s; }
    const std::string& Item() const { return Values.item; }
    void SetItem(const std::string& s) { Values.item = s; }
    int32_t Age() const { return Values.age; }
    void SetAge(int32_t a) { Values.age = a; }
    int32_t Months() const { return Values.months; }
    void SetMonths(int32_t m) { Values.months = m; }
    Currency Amount() const { return Values.amount; }
    void SetAmount(Currency v) { Values.amount = v; }
    Currency Bonus() const { return Values.bonus; }
    void SetBonus(Currency v) { Values.bonus = v; }
    Currency Debt() const { return Values.debt; }
    void SetDebt(Currency v) { Values.debt = v; }
    Currency Expense() const { return Values.expense; }
    void SetExpense(Currency v) { Values.expense = v; }
    Currency Withholding() const { return Values.withholding; }
    void SetWithholding(Currency v) { Values.withholding = v; }
};

// A table's rows, owned by the book after its lists; found by TableName.
class TFormTable : public TDataComponent {
    ZF_CLASS(TFormTable)
public:
    explicit TFormTable(TComponent* owner);
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& n) { tableName_ = n; }
    // The rows in owned-list order (foreign components left out).
    std::vector<const TFormRow*> Rows() const;

private:
    std::string tableName_;
};

// The first table of the book with that name; none when the filer typed no row.
TFormTable* FindFormTable(const TAccountBook* book, FormTableKind kind);
// The table's rows, empty for a book without the table.
std::vector<FormRowValues> FormRows(const TAccountBook* book, FormTableKind kind);

// Registers TFormTable and TFormRow for streaming (part of InitModel).
void InitFormDataModel();

} // namespace zf
