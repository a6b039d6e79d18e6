/*
 * Ties the filer's typed texts and breakdown rows to the property system that streams a book, and
 * finds the tables again in a book. Property names come from two arrays indexed by the enum
 * values, so the class description and the name functions read the same source. A table is a
 * component owned by the book and its rows are components owned by the table; FormRows finds the
 * table by its stored name and copies the values out of its rows.
 */
#include "model/FormData.h"

#include "platform/Sjis.h"

namespace zf {

namespace {
template <class T> TComponent* Create(TComponent* owner) {
    return new T(owner);
}

// The position is the link to FilerField: entry 4, "Trade", names texts_[4]. Reordering one
// without the other would put a text under the wrong property name.
const char* const kFieldProps[kFilerFieldCount] = {
    "Address",   "FilerName",   "Office",           "Phone",          "Trade",
    "TradeName", "Association", "AccountantOffice", "AccountantName", "AccountantPhone",
};

const char* const kDatumProps[kFilerDatumCount] = {
    "UserId",
    "TaxOffice",
    "Birthday",
    "PostalCode",
};

template <int I> PropInfo DatumProp() {
    return MakeProp<&TFilerTexts::DatumAt<I>, &TFilerTexts::SetDatumAt<I>>(kDatumProps[I],
                                                                           PropKind::String);
}

template <int I> PropInfo FieldProp() {
    return MakeProp<&TFilerTexts::TextAt<I>, &TFilerTexts::SetTextAt<I>>(kFieldProps[I],
                                                                         PropKind::String);
}
} // namespace

const ClassInfo& TFilerTexts::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TFilerTexts", &TPersistent::StaticClass()};
        c.mayOwn = false;
        // Listed by hand: a value added to either enum also needs its entry here, or its text has
        // no property.
        c.ownProps = {FieldProp<0>(), FieldProp<1>(), FieldProp<2>(), FieldProp<3>(),
                      FieldProp<4>(), FieldProp<5>(), FieldProp<6>(), FieldProp<7>(),
                      FieldProp<8>(), FieldProp<9>(), DatumProp<0>(), DatumProp<1>(),
                      DatumProp<2>(), DatumProp<3>()};
        return c;
    }();
    return info;
}

bool TFilerTexts::Empty() const {
    for (const std::string& t : texts_)
        if (!t.empty())
            return false;
    return true;
}

const char* FilerFieldProperty(FilerField f) {
    return kFieldProps[size_t(f)];
}

const char* FilerDatumProperty(FilerDatum d) {
    return kDatumProps[size_t(d)];
}

// In the order of FormTableKind. FindFormTable compares these strings with the names stored in
// books, so a changed text would no longer find existing tables.
const std::string& FormTableName(FormTableKind kind) {
    static const std::array<std::string, kFormTableCount> names{
        sj("給料賃金の内訳"), sj("専従者給与の内訳"),           sj("利子割引料の内訳"),
        sj("地代家賃の内訳"), sj("税理士等の報酬・料金の内訳"),
    };
    return names[size_t(kind)];
}

const std::string& FormTableCaption(FormTableKind kind) {
    static const std::string fees = sj("税理士・弁護士等の報酬・料金の内訳");
    return kind == FormTableKind::Fees ? fees : FormTableName(kind);
}

// Compares with a default row, so a typed age of 0 counts as nothing typed. The defaulted
// operator== takes in any field added later.
bool FormRowValues::Blank() const {
    return *this == FormRowValues{};
}

const ClassInfo& TFormRow::StaticClass() {
    static const ClassInfo info = [] {
        using R = TFormRow;
        ClassInfo c{"TFormRow", &TDataComponent::StaticClass()};
        c.create = &Create<TFormRow>;
        c.mayOwn = false;
        // The accessors forward to Values; a new field of FormRowValues needs its own entry here
        // to become a property.
        c.ownProps = {
            MakeProp<&R::Payee, &R::SetPayee>("Payee", PropKind::String),
            MakeProp<&R::Relation, &R::SetRelation>("Relation", PropKind::String),
            MakeProp<&R::Item, &R::SetItem>("Item", PropKind::String),
            MakeProp<&R::Age, &R::SetAge>("Age", PropKind::Integer),
            MakeProp<&R::Months, &R::SetMonths>("Months", PropKind::Integer),
            MakeProp<&R::Amount, &R::SetAmount>("Amount", PropKind::Money),
            MakeProp<&R::Bonus, &R::SetBonus>("Bonus", PropKind::Money),
            MakeProp<&R::Debt, &R::SetDebt>("Debt", PropKind::Money),
            MakeProp<&R::Expense, &R::SetExpense>("Expense", PropKind::Money),
            MakeProp<&R::Withholding, &R::SetWithholding>("Withholding", PropKind::Money),
        };
        return c;
    }();
    return info;
}

// Rows, like list entries, are unnamed: a table holds many and nothing refers to them.
TFormRow::TFormRow(TComponent* owner) : TDataComponent(owner) {
    SetName("");
}

const ClassInfo& TFormTable::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TFormTable", &TDataComponent::StaticClass()};
        c.create = &Create<TFormTable>;
        c.ownProps = {MakeProp<&TFormTable::TableName, &TFormTable::SetTableName>(
            "TableName", PropKind::String)};
        return c;
    }();
    return info;
}

TFormTable::TFormTable(TComponent* owner) : TDataComponent(owner) {
    SetName("");
}

// The pointers are borrowed: the rows remain owned by the table.
std::vector<const TFormRow*> TFormTable::Rows() const {
    std::vector<const TFormRow*> rows;
    for (int i = 0, n = ComponentCount(); i < n; ++i)
        if (const auto* r = As<TFormRow>(Components(i)))
            rows.push_back(r);
    return rows;
}

TFormTable* FindFormTable(const TAccountBook* book, FormTableKind kind) {
    if (!book)
        return nullptr;
    const std::string& name = FormTableName(kind);
    // The search ends at the first match, so the rows of a second table with the same name never
    // reach FormRows.
    for (int i = 0, n = book->ComponentCount(); i < n; ++i)
        if (auto* t = As<TFormTable>(book->Components(i)); t && t->TableName() == name)
            return t;
    return nullptr;
}

// Returns copies, which later edits to the book do not change; a null book gives an empty list
// through FindFormTable.
std::vector<FormRowValues> FormRows(const TAccountBook* book, FormTableKind kind) {
    std::vector<FormRowValues> rows;
    if (const TFormTable* t = FindFormTable(book, kind))
        for (const TFormRow* r : t->Rows())
            rows.push_back(r->Values);
    return rows;
}

void InitFormDataModel() {
    RegisterStreamClasses({&TFormTable::StaticClass(), &TFormRow::StaticClass()});
}

} // namespace zf
