#include "model/Deprec.h"

#include "platform/Sjis.h"

#include <climits>

namespace zf {
namespace {

template <class T> TComponent* Create(TComponent* owner) {
    return new T(owner);
}

constexpr DeprecRateRow Row(int years, int linearMilli, int decliningMilli) {
    return {years, Currency::FromUnits(linearMilli * 10), Currency::FromUnits(decliningMilli * 10)};
}

constexpr __int128 kUnitsPerYen = Currency::kScale;

// trunc(num / den) as whole yen, toward zero; the yen count must fit a signed 32-bit integer.
Currency TruncToYen(__int128 num, __int128 den) {
    __int128 yen = num / den;
    if (yen < INT32_MIN || yen > INT32_MAX)
        throw EOverflow(sj("算術演算でオーバーフローしました"));
    return Currency::FromYen(int64_t(yen));
}

// num / den rounded to the nearest unit, halves to even (den > 0); the result must fit money.
Currency RoundHalfEvenUnits(__int128 num, __int128 den) {
    __int128 q = num / den, r = num % den;
    __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && (q & 1) != 0))
        q += r < 0 ? -1 : 1;
    if (q < INT64_MIN || q > INT64_MAX)
        throw EOverflow(sj("算術演算でオーバーフローしました"));
    return Currency::FromUnits(int64_t(q));
}

} // namespace

const EnumInfo& DeprecModeEnum() {
    static const EnumInfo info{{"dmLinear", "dmExp", "dmUser"}};
    return info;
}

const std::array<std::string, 3>& DeprecModeLabels() {
    static const std::array<std::string, 3> labels{sj("定額法"), sj("定率法"), sj("注参照")};
    return labels;
}

const std::array<DeprecRateRow, 46> DeprecRateTable = {{
    Row(2, 500, 684), Row(3, 333, 536), Row(4, 250, 438), Row(5, 200, 369),  Row(6, 166, 319),
    Row(7, 142, 280), Row(8, 125, 250), Row(9, 111, 226), Row(10, 100, 206), Row(11, 90, 189),
    Row(12, 83, 175), Row(13, 76, 162), Row(14, 71, 152), Row(15, 66, 142),  Row(16, 62, 134),
    Row(17, 58, 127), Row(18, 55, 120), Row(19, 52, 114), Row(20, 50, 109),  Row(21, 48, 104),
    Row(22, 46, 99),  Row(23, 44, 95),  Row(24, 42, 92),  Row(25, 40, 88),   Row(26, 39, 85),
    Row(27, 37, 82),  Row(28, 36, 79),  Row(29, 35, 76),  Row(30, 34, 74),   Row(31, 33, 72),
    Row(32, 32, 69),  Row(33, 31, 67),  Row(34, 30, 66),  Row(35, 29, 64),   Row(36, 28, 62),
    Row(37, 27, 60),  Row(38, 27, 59),  Row(39, 26, 57),  Row(40, 25, 56),   Row(42, 24, 53),
    Row(45, 23, 50),  Row(47, 22, 48),  Row(50, 20, 45),  Row(55, 19, 41),   Row(60, 17, 38),
    Row(65, 16, 35),
}};

// ---------------------------------------------------------------------------------------------
// TDepreciation

const ClassInfo& TDepreciation::StaticClass() {
    static const ClassInfo info = [] {
        using D = TDepreciation;
        ClassInfo c{"TDepreciation", &TPersistent::StaticClass()};
        c.mayOwn = false;
        c.ownProps = {
            MakeProp<&D::Volume, &D::SetVolume>("Volume", PropKind::Float),
            MakeProp<&D::AcquisitionDate, &D::SetAcquisitionDate>("AcquisitionDate",
                                                                  PropKind::Date),
            MakeProp<&D::AcValue, &D::SetAcValue>("AcValue", PropKind::Money),
            MakeProp<&D::UserBaseValue, &D::SetUserBaseValue>("UserBaseValue", PropKind::Money),
            MakeProp<&D::Mode, &D::SetMode>("Mode", PropKind::Enum, nullptr, &DeprecModeEnum()),
            MakeProp<&D::Durable, &D::SetDurable>("Durable", PropKind::Integer),
            MakeProp<&D::DeprecTerm, &D::SetDeprecTerm>("DeprecTerm", PropKind::Integer),
            MakeProp<&D::SpecialDeprecValue, &D::SetSpecialDeprecValue>("SpecialDeprecValue",
                                                                        PropKind::Money),
            MakeProp<&D::OccRatio, &D::SetOccRatio>("OccRatio", PropKind::Integer),
            MakeProp<&D::Summary, &D::SetSummary>("Summary", PropKind::String),
        };
        return c;
    }();
    return info;
}

TDepreciation::TDepreciation(TDeprecProperty* owner) : owner_(owner) {
    if (CurrentBook)
        TryEncodeDate(CurrentBook->Year(), 1, 1, acquisitionDate_);
}

void TDepreciation::SetAcValue(Currency v) {
    acValue_ = v;
}

void TDepreciation::SetDeprecTerm(int32_t months) {
    if (months < 1 || months > 12)
        throw ERangeError(sj("償却期間が間違っています"));
    deprecTerm_ = months;
}

void TDepreciation::CopyFrom(const TDepreciation& source) {
    if (&source == this)
        return;
    volume_ = source.volume_;
    acquisitionDate_ = source.acquisitionDate_;
    acValue_ = source.acValue_;
    userBaseValue_ = source.userBaseValue_;
    mode_ = source.mode_;
    durable_ = source.durable_;
    deprecTerm_ = source.deprecTerm_;
    specialDeprecValue_ = source.specialDeprecValue_;
    occRatio_ = source.occRatio_;
    summary_ = source.summary_;
}

Currency TDepreciation::DeprecRate() const {
    for (auto row = DeprecRateTable.rbegin(); row != DeprecRateTable.rend(); ++row) {
        if (row->years <= durable_) {
            switch (mode_) {
            case dmLinear:
                return row->linear;
            case dmExp:
                return row->declining;
            default:
                return Currency();
            }
        }
    }
    throw ERangeError(sj("範囲チェックエラー"));
}

Currency TDepreciation::BaseValue() const {
    switch (mode_) {
    case dmLinear:
        return RoundHalfEvenUnits(__int128(acValue_.units) * 9, 10);
    case dmExp: {
        Currency opening = fixedInputs_ ? fixedInputs_->openingBalance
                           : owner_     ? owner_->OpeningBalance()
                                        : Currency();
        return opening.IsZero() ? acValue_ : opening; // acquired during the year
    }
    default:
        return userBaseValue_;
    }
}

Currency TDepreciation::OrdinaryDeprecValue() const {
    if (mode_ == dmUser)
        return Currency();
    // rate units x base units x months / 12 / 10^8, exact before the one cut to whole yen.
    __int128 product =
        __int128(DeprecRate().units) * __int128(BaseValue().units) * __int128(deprecTerm_);
    return TruncToYen(product, __int128(12) * kUnitsPerYen * kUnitsPerYen);
}

Currency TDepreciation::PlannedDeprecValue() const {
    return OrdinaryDeprecValue() + specialDeprecValue_;
}

Currency TDepreciation::TotalDeprecValue() const {
    Currency t = PlannedDeprecValue();
    Currency before = PreDeprecValue();
    // The floor 0.05 x A is compared exactly: (P - t) >= A / 20  <=>  20 (P - t) >= A.
    __int128 left = (__int128(before.units) - t.units) * 20;
    if (left >= acValue_.units)
        return t;
    return TruncToYen(__int128(before.units) * 20 - acValue_.units, 20 * kUnitsPerYen);
}

Currency TDepreciation::ExpenseDeprecValue() const {
    __int128 product = __int128(TotalDeprecValue().units) * occRatio_;
    return TruncToYen(product, 100 * kUnitsPerYen);
}

Currency TDepreciation::EndValue() const {
    return PreDeprecValue() - TotalDeprecValue();
}

std::vector<TAllotNote*> TDepreciation::DeprecNotes() const {
    std::vector<TAllotNote*> notes;
    if (!owner_)
        return notes;
    for (int i = 0, n = owner_->NoteCount(); i < n; ++i) {
        TAllotNote* note = owner_->GetNote(i);
        if (note && note->Slip() && note->Slip()->Is<TDeprecSlip>())
            notes.push_back(note);
    }
    return notes;
}

Currency TDepreciation::PreDeprecValue() const {
    if (fixedInputs_)
        return fixedInputs_->preDeprecValue;
    if (!owner_)
        return Currency();
    Currency value = owner_->Balance();
    // Each note's part in the balance is taken out again: a credit note is added back, and a
    // debit note (never made by the depreciation entry) is subtracted rather than counted twice.
    for (TAllotNote* note : DeprecNotes())
        value += note->GetDrCr() == owner_->GetDrCr() ? -note->V() : note->V();
    return value;
}

// ---------------------------------------------------------------------------------------------
// TInvisibleDepreciation

const ClassInfo& TInvisibleDepreciation::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TInvisibleDepreciation", &TDepreciation::StaticClass()};
        c.mayOwn = false;
        return c;
    }();
    return info;
}

Currency TInvisibleDepreciation::BaseValue() const {
    return Mode() == dmLinear ? AcValue() : TDepreciation::BaseValue();
}

Currency TInvisibleDepreciation::TotalDeprecValue() const {
    Currency t = PlannedDeprecValue();
    Currency before = PreDeprecValue();
    return before - t >= Currency() ? t : before;
}

// ---------------------------------------------------------------------------------------------
// Assets and slips

const ClassInfo& TDeprecProperty::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TDeprecProperty", &TAcntProperty::StaticClass()};
        c.create = &Create<TDeprecProperty>;
        c.description = "有形固定資産科目";
        c.ownProps = {MakeProp<&TDeprecProperty::Deprec, &TDeprecProperty::SetDeprec>(
            "Deprec", PropKind::Object, &ClassOf<TDepreciation>)};
        return c;
    }();
    return info;
}

TDeprecProperty::TDeprecProperty(TComponent* owner)
    : TAcntProperty(owner), deprec_(std::make_unique<TDepreciation>(this)) {}

void TDeprecProperty::SetDeprec(TDepreciation* source) {
    if (source)
        deprec_->CopyFrom(*source);
}

const ClassInfo& TInvisibleProperty::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TInvisibleProperty", &TDeprecProperty::StaticClass()};
        c.create = &Create<TInvisibleProperty>;
        c.description = "減価償却をする無形固定資産科目";
        return c;
    }();
    return info;
}

TInvisibleProperty::TInvisibleProperty(TComponent* owner) : TDeprecProperty(owner) {
    deprec_ = std::make_unique<TInvisibleDepreciation>(this);
}

const ClassInfo& TDeprecSlip::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TDeprecSlip", &TSlip::StaticClass()};
        c.create = &Create<TDeprecSlip>;
        c.mayOwn = false;
        return c;
    }();
    return info;
}

void InitDeprecModel() {
    RegisterSubjectClasses({&TDeprecProperty::StaticClass(), &TInvisibleProperty::StaticClass()});
    RegisterStreamClasses({&TDeprecProperty::StaticClass(), &TInvisibleProperty::StaticClass(),
                           &TDeprecSlip::StaticClass()});
}

} // namespace zf
