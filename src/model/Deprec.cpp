#include "model/Deprec.h"

#include "platform/Sjis.h"

#include <algorithm>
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

// The first day of the law of 2007 (平成19年度税制改正) for an asset's acquisition, and of the
// 少額減価償却資産's higher cost limit.
TDateTime LawOf2007Begins() {
    static const TDateTime d = EncodeDate(2007, 4, 1);
    return d;
}
TDateTime SmallLimitRaised() {
    static const TDateTime d = EncodeDate(2026, 4, 1);
    return d;
}

const TAccountBook* BookOf(const TComponent* c) {
    while (c && !c->Is<TAccountBook>())
        c = c->Owner();
    return static_cast<const TAccountBook*>(c);
}

int YearOfDate(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return y;
}

Currency SmallCostLimit(TDateTime acquired) {
    return Currency::FromYen(acquired >= SmallLimitRaised() ? 400000 : 300000);
}

bool SmallCostFits(const TDepreciation& d) {
    return d.AcValue() < SmallCostLimit(d.AcquisitionDate());
}

void CollectSmall(const TAcntSubject* s, int year, std::vector<const TDeprecProperty*>& out) {
    const auto& children = s->Children();
    // Notes are most of a book's components: a subject that owns nothing else is passed by.
    if (children.size() == size_t(s->NoteCount()))
        return;
    for (const TAcntSubject* child : children) {
        if (child->AsNote())
            continue;
        if (const auto* asset = As<TDeprecProperty>(child)) {
            const TDepreciation* d = asset->Deprec();
            if (d && d->Mode() == dmSmallAmount && SmallCostFits(*d) &&
                (year == 0 || YearOfDate(d->AcquisitionDate()) == year))
                out.push_back(asset);
        }
        CollectSmall(child, year, out);
    }
}

// Of the assets in ledger order, those whose cost keeps each acquisition year's running total
// within the limit; one that would pass it is left out and the next may still fit.
std::vector<const TDeprecProperty*>
WithinYearTotals(const std::vector<const TDeprecProperty*>& all) {
    std::vector<const TDeprecProperty*> within;
    std::vector<std::pair<int, Currency>> totals; // by acquisition year
    const Currency limit = Currency::FromYen(kSmallAssetsYearLimitYen);
    for (const TDeprecProperty* asset : all) {
        const int year = YearOfDate(asset->Deprec()->AcquisitionDate());
        auto it = std::find_if(totals.begin(), totals.end(),
                               [year](const auto& t) { return t.first == year; });
        if (it == totals.end())
            it = totals.insert(totals.end(), {year, Currency()});
        if (it->second + asset->Deprec()->AcValue() <= limit) {
            it->second += asset->Deprec()->AcValue();
            within.push_back(asset);
        }
    }
    return within;
}

} // namespace

const EnumInfo& DeprecModeEnum() {
    static const EnumInfo info{{"dmLinear", "dmExp", "dmUser", "dmLumpSum", "dmSmallAmount"}};
    return info;
}

const std::array<std::string, kDeprecModeCount>& DeprecModeLabels() {
    static const std::array<std::string, kDeprecModeCount> labels{
        sj("定額法"), sj("定率法"), sj("注参照"), sj("一括償却資産"), sj("少額減価償却資産")};
    return labels;
}

Currency LinearRate2007(int32_t years) {
    if (years < 2)
        throw ERangeError(sj("範囲チェックエラー"));
    const int64_t y = years > 100 ? 100 : years;
    // 1/years rounded up at the third decimal, in thousandths.
    const int64_t milli = (1000 + y - 1) / y;
    return Currency::FromUnits(milli * 10);
}

std::vector<const TDeprecProperty*> SmallAssetsWithinLimit(const TAccountBook* book) {
    std::vector<const TDeprecProperty*> all;
    if (const TAcntLedger* ledger = book ? Ledger(book) : nullptr)
        CollectSmall(ledger, 0, all);
    return WithinYearTotals(all);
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

int32_t TDepreciation::BookYear() const {
    if (fixedInputs_)
        return fixedInputs_->bookYear;
    const TAccountBook* book = BookOf(owner_);
    return book ? book->Year() : 0;
}

// The one place where the book's year chooses the rules of the figures below.
TDepreciation::Law TDepreciation::LawOfYear() const {
    const int32_t year = BookYear();
    if (year >= 2007 && acquisitionDate_ >= LawOf2007Begins())
        return Law::From2007;
    // From 2008, an asset of the old law whose value reached 5 % of its cost spreads the rest
    // down to 1 yen over five years.
    return year >= 2008 ? Law::Before2007Spread : Law::Before2007;
}

Currency TDepreciation::OpeningBalance() const {
    return fixedInputs_ ? fixedInputs_->openingBalance
           : owner_     ? owner_->OpeningBalance()
                        : Currency();
}

bool TDepreciation::SmallWithinLimit() const {
    if (mode_ != dmSmallAmount || !SmallCostFits(*this))
        return false;
    if (fixedInputs_ && fixedInputs_->smallWithinLimit >= 0)
        return fixedInputs_->smallWithinLimit == 1;
    const TAccountBook* book = BookOf(owner_);
    std::vector<const TDeprecProperty*> all;
    if (const TAcntLedger* ledger = book ? Ledger(book) : nullptr)
        CollectSmall(ledger, YearOfDate(acquisitionDate_), all);
    else if (owner_)
        all.push_back(owner_);
    const std::vector<const TDeprecProperty*> within = WithinYearTotals(all);
    return std::find(within.begin(), within.end(), owner_) != within.end();
}

// A 少額減価償却資産 within its year's total is taken whole; past it, the ordinary way.
bool TDepreciation::SmallTakenWhole() const {
    return mode_ == dmSmallAmount && SmallWithinLimit();
}

void TDepreciation::CheckModeCost() const {
    if (mode_ == dmLumpSum &&
        (acValue_ < Currency::FromYen(100000) || acValue_ >= Currency::FromYen(200000)))
        throw EDeprecRefused(sj("一括償却資産の取得価額は10万円以上20万円未満です"));
    if (mode_ == dmSmallAmount && !SmallCostFits(*this))
        throw EDeprecRefused(acquisitionDate_ >= SmallLimitRaised()
                                 ? sj("少額減価償却資産の取得価額は40万円未満です")
                                 : sj("少額減価償却資産の取得価額は30万円未満です"));
}

// The five-year spread: an old-law asset of a book from 2008 whose value before this year's
// depreciation is at most 5 % of its cost (20 P <= A, exactly).
bool TDepreciation::InSpread() const {
    return !DepreciatesToZero() && (mode_ == dmLinear || mode_ == dmExp) &&
           LawOfYear() == Law::Before2007Spread &&
           __int128(PreDeprecValue().units) * 20 <= acValue_.units;
}

std::string TDepreciation::Notice() const {
    if (mode_ == dmSmallAmount && SmallCostFits(*this) && !SmallWithinLimit())
        return sj("少額減価償却資産の合計が年300万円を超えるため，定額法で償却しています");
    return std::string();
}

Currency TDepreciation::DeprecRate() const {
    CheckModeCost();
    if (mode_ == dmLumpSum)
        return Currency::FromUnits(Currency::kScale / 3); // 0.333
    if (SmallTakenWhole())
        return Currency::FromYen(1);
    const TDeprecMode mode = mode_ == dmSmallAmount ? dmLinear : mode_;
    if (LawOfYear() == Law::From2007) {
        if (mode == dmExp)
            throw EDeprecRefused(
                sj("平成19年4月1日以後に取得した資産の定率法には対応していません"));
        const Currency rate = LinearRate2007(durable_);
        return mode == dmLinear ? rate : Currency();
    }
    for (auto row = DeprecRateTable.rbegin(); row != DeprecRateTable.rend(); ++row) {
        if (row->years <= durable_) {
            switch (mode) {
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
        if (DepreciatesToZero() || LawOfYear() == Law::From2007)
            return acValue_;
        return RoundHalfEvenUnits(__int128(acValue_.units) * 9, 10);
    case dmExp: {
        Currency opening = OpeningBalance();
        return opening.IsZero() ? acValue_ : opening; // acquired during the year
    }
    case dmLumpSum:
        return acValue_;
    case dmSmallAmount:
        if (SmallTakenWhole() || DepreciatesToZero() || LawOfYear() == Law::From2007)
            return acValue_;
        return RoundHalfEvenUnits(__int128(acValue_.units) * 9, 10);
    default:
        return userBaseValue_;
    }
}

Currency TDepreciation::OrdinaryDeprecValue() const {
    if (mode_ == dmUser)
        return Currency();
    CheckModeCost();
    const int32_t year = BookYear();
    const int acquired = YearOfDate(acquisitionDate_);
    if (mode_ == dmLumpSum) {
        // A third of the cost in each of the three years from the year of purchase, whatever its
        // month; the third year takes what is left.
        const int k = year - acquired + 1;
        if (k < 1 || k > 3)
            return Currency();
        if (k == 3)
            return std::max(PreDeprecValue(), Currency());
        return TruncToYen(acValue_.units, 3 * kUnitsPerYen);
    }
    if (SmallTakenWhole())
        return year == acquired ? acValue_ : Currency();
    if (InSpread()) {
        // (cost x 5 % - 1 yen) x months / 60, the last year taking what is left above 1 yen.
        const Currency rest = PreDeprecValue() - Currency::FromYen(1);
        if (rest <= Currency())
            return Currency();
        const Currency share =
            TruncToYen((__int128(acValue_.units) - 20 * kUnitsPerYen) * deprecTerm_,
                       __int128(20) * 60 * kUnitsPerYen);
        if (share <= Currency() || rest - share < share)
            return rest;
        return share;
    }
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
    const Currency none;
    // Taken down to 0: intangible assets and the two ways of expensing small assets.
    if (DepreciatesToZero() || mode_ == dmLumpSum || SmallTakenWhole())
        return before - t >= none ? t : std::max(before, none);
    // Down to a book value of 1 yen (備忘価額): the law of 2007 and the five-year spread.
    if (LawOfYear() == Law::From2007 || InSpread()) {
        const Currency floor = Currency::FromYen(1);
        return before - t >= floor ? t : std::max(before - floor, none);
    }
    // The old law: down to 5 % of the cost; an asset already at or below it gets nothing.
    // The floor 0.05 x A is compared exactly: (P - t) >= A / 20  <=>  20 (P - t) >= A.
    __int128 left = (__int128(before.units) - t.units) * 20;
    if (left >= acValue_.units)
        return t;
    return std::max(TruncToYen(__int128(before.units) * 20 - acValue_.units, 20 * kUnitsPerYen),
                    none);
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
