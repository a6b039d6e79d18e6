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

constexpr DecliningRateRow DRow(int years, int rateMilli, int revisedMilli, int32_t guarantee) {
    return {years, Currency::FromUnits(rateMilli * 10), Currency::FromUnits(revisedMilli * 10),
            guarantee};
}

// The days from which the declining balance of the law of 2007 takes the 200 % rates, and from
// which buildings (平成10年度改正) and building fixtures (平成28年度改正) are straight-line only.
TDateTime Rate200Begins() {
    static const TDateTime d = EncodeDate(2012, 4, 1);
    return d;
}
TDateTime BuildingsLinearFrom() {
    static const TDateTime d = EncodeDate(1998, 4, 1);
    return d;
}
TDateTime FixturesLinearFrom() {
    static const TDateTime d = EncodeDate(2016, 4, 1);
    return d;
}

enum class AssetKind { Other, Building, Fixture };

// A building or a building fixture by the subject's own name or the nearest ancestor's that
// names one ("店舗" under 建物 is a building).
AssetKind KindOfAsset(const TComponent* c) {
    static const std::string building = sj("建物"), fixture = sj("建物付属設備"),
                             fixtureForm = sj("建物附属設備");
    for (; c && c->Is<TAcntSubject>(); c = c->Owner()) {
        const std::string& name = static_cast<const TAcntSubject*>(c)->SubjectName();
        if (name == fixture || name == fixtureForm)
            return AssetKind::Fixture;
        if (name == building)
            return AssetKind::Building;
    }
    return AssetKind::Other;
}

// base x rate < cost x guarantee, exactly: rate in money units (1e-4), guarantee in 1e-5.
bool BelowGuarantee(Currency base, Currency cost, const DecliningRateRow& row) {
    return row.guarantee != 0 &&
           __int128(base.units) * row.rate.units * 10 < __int128(cost.units) * row.guarantee;
}

// trunc(base x rate x months / 12) as whole yen.
Currency YearAmount(Currency base, Currency rate, int32_t months) {
    return TruncToYen(__int128(rate.units) * base.units * months,
                      __int128(12) * kUnitsPerYen * kUnitsPerYen);
}

} // namespace

// clang-format off
const std::array<DecliningRateRow, 49> DecliningRate250Table = {{
    DRow(2, 1000, 0, 0),       DRow(3, 833, 1000, 2789),  DRow(4, 625, 1000, 5274),
    DRow(5, 500, 1000, 6249),  DRow(6, 417, 500, 5776),   DRow(7, 357, 500, 5496),
    DRow(8, 313, 334, 5111),   DRow(9, 278, 334, 4731),   DRow(10, 250, 334, 4448),
    DRow(11, 227, 250, 4123),  DRow(12, 208, 250, 3870),  DRow(13, 192, 200, 3633),
    DRow(14, 179, 200, 3389),  DRow(15, 167, 200, 3217),  DRow(16, 156, 167, 3063),
    DRow(17, 147, 167, 2905),  DRow(18, 139, 143, 2757),  DRow(19, 132, 143, 2616),
    DRow(20, 125, 143, 2517),  DRow(21, 119, 125, 2408),  DRow(22, 114, 125, 2296),
    DRow(23, 109, 112, 2226),  DRow(24, 104, 112, 2157),  DRow(25, 100, 112, 2058),
    DRow(26, 96, 100, 1989),   DRow(27, 93, 100, 1902),   DRow(28, 89, 91, 1866),
    DRow(29, 86, 91, 1803),    DRow(30, 83, 84, 1766),    DRow(31, 81, 84, 1688),
    DRow(32, 78, 84, 1655),    DRow(33, 76, 77, 1585),    DRow(34, 74, 77, 1532),
    DRow(35, 71, 72, 1532),    DRow(36, 69, 72, 1494),    DRow(37, 68, 72, 1425),
    DRow(38, 66, 67, 1393),    DRow(39, 64, 67, 1370),    DRow(40, 63, 67, 1317),
    DRow(41, 61, 63, 1306),    DRow(42, 60, 63, 1261),    DRow(43, 58, 59, 1248),
    DRow(44, 57, 59, 1210),    DRow(45, 56, 59, 1175),    DRow(46, 54, 56, 1175),
    DRow(47, 53, 56, 1153),    DRow(48, 52, 53, 1126),    DRow(49, 51, 53, 1102),
    DRow(50, 50, 53, 1072),
}};

const std::array<DecliningRateRow, 49> DecliningRate200Table = {{
    DRow(2, 1000, 0, 0),       DRow(3, 667, 1000, 11089), DRow(4, 500, 1000, 12499),
    DRow(5, 400, 500, 10800),  DRow(6, 333, 334, 9911),   DRow(7, 286, 334, 8680),
    DRow(8, 250, 334, 7909),   DRow(9, 222, 250, 7126),   DRow(10, 200, 250, 6552),
    DRow(11, 182, 200, 5992),  DRow(12, 167, 200, 5566),  DRow(13, 154, 167, 5180),
    DRow(14, 143, 167, 4854),  DRow(15, 133, 143, 4565),  DRow(16, 125, 143, 4294),
    DRow(17, 118, 125, 4038),  DRow(18, 111, 112, 3884),  DRow(19, 105, 112, 3693),
    DRow(20, 100, 112, 3486),  DRow(21, 95, 100, 3335),   DRow(22, 91, 100, 3182),
    DRow(23, 87, 91, 3052),    DRow(24, 83, 84, 2969),    DRow(25, 80, 84, 2841),
    DRow(26, 77, 84, 2716),    DRow(27, 74, 77, 2624),    DRow(28, 71, 72, 2568),
    DRow(29, 69, 72, 2463),    DRow(30, 67, 72, 2366),    DRow(31, 65, 67, 2286),
    DRow(32, 63, 67, 2216),    DRow(33, 61, 63, 2161),    DRow(34, 59, 63, 2097),
    DRow(35, 57, 59, 2051),    DRow(36, 56, 59, 1974),    DRow(37, 54, 56, 1950),
    DRow(38, 53, 56, 1882),    DRow(39, 51, 53, 1860),    DRow(40, 50, 53, 1791),
    DRow(41, 49, 50, 1741),    DRow(42, 48, 50, 1694),    DRow(43, 47, 48, 1664),
    DRow(44, 45, 46, 1664),    DRow(45, 44, 46, 1634),    DRow(46, 43, 44, 1601),
    DRow(47, 43, 44, 1532),    DRow(48, 42, 44, 1499),    DRow(49, 41, 42, 1475),
    DRow(50, 40, 42, 1440),
}};
// clang-format on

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
            // Money is written only when not 0: a book that never set it keeps its bytes.
            MakeProp<&D::RevisedAcValue, &D::SetRevisedAcValue>("RevisedAcValue", PropKind::Money),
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
    revisedAcValue_ = source.revisedAcValue_;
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
           : owner_     ? owner_->OpeningBalance() - ChildAssetsOpening(owner_)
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
    // The whole cost is the year's expense; a purchase not posted on the asset leaves it below 0.
    if (SmallTakenWhole() && BookYear() == YearOfDate(acquisitionDate_) &&
        PreDeprecValue() != acValue_)
        return sj("取得価額と科目の残高が違います．購入の取引をこの科目に記入して下さい");
    return std::string();
}

bool TDepreciation::Declining2007() const {
    return mode_ == dmExp && LawOfYear() == Law::From2007;
}

// What the law does not allow in the declining balance; a book before 2007 computes as the
// books of those years always did.
void TDepreciation::CheckDecliningAllowed() const {
    if (mode_ != dmExp || BookYear() < 2007)
        return;
    if (DepreciatesToZero())
        throw EDeprecRefused(sj("無形固定資産は定率法で償却できません（定額法です）"));
    const AssetKind kind = KindOfAsset(owner_);
    if (kind == AssetKind::Building && acquisitionDate_ >= BuildingsLinearFrom())
        throw EDeprecRefused(sj("平成10年4月1日以後に取得した建物は定額法で償却します"));
    if (kind == AssetKind::Fixture && acquisitionDate_ >= FixturesLinearFrom())
        throw EDeprecRefused(sj("平成28年4月1日以後に取得した建物附属設備は定額法で償却します"));
    if (Declining2007() && durable_ > 50)
        throw EDeprecRefused(sj("定率法の耐用年数は50年までです"));
}

const DecliningRateRow& TDepreciation::DecliningRow() const {
    if (durable_ < 2)
        throw ERangeError(sj("範囲チェックエラー"));
    const auto& table =
        acquisitionDate_ >= Rate200Begins() ? DecliningRate200Table : DecliningRate250Table;
    return table[size_t(std::min(durable_, 50) - 2)];
}

// The book values of the years from the purchase, the first year's months from the acquisition
// date (a part month counting as whole), then twelve: the 改定取得価額 of this year when that
// path opens this year at the book's opening value, none when it does not.
std::optional<Currency> TDepreciation::DerivedRevisedValue(const DecliningRateRow& row) const {
    int y0 = 0, m0 = 0, d0 = 0;
    DecodeDate(acquisitionDate_, y0, m0, d0);
    const int32_t year = BookYear();
    if (year - y0 > 200)
        return std::nullopt;
    const Currency one = Currency::FromYen(1);
    Currency value = acValue_;
    std::optional<Currency> revised;
    for (int y = y0; y < year; ++y) {
        if (!revised && BelowGuarantee(value, acValue_, row))
            revised = value;
        const Currency amount = revised ? YearAmount(*revised, row.revisedRate, 12)
                                        : YearAmount(value, row.rate, y == y0 ? 13 - m0 : 12);
        value -= std::min(amount, std::max(value - one, Currency()));
    }
    const Currency opening = OpeningBalance();
    if (value != (opening.IsZero() ? acValue_ : opening))
        return std::nullopt;
    if (!revised && BelowGuarantee(value, acValue_, row))
        revised = value;
    return revised;
}

TDepreciation::Declining TDepreciation::DecliningOfYear() const {
    CheckDecliningAllowed();
    const DecliningRateRow& row = DecliningRow();
    Declining y;
    const Currency opening = OpeningBalance();
    const Currency value = opening.IsZero() ? acValue_ : opening; // acquired during the year
    y.base = value;
    y.rate = row.rate;
    if (!BelowGuarantee(value, acValue_, row))
        return y;
    y.switched = true;
    y.rate = row.revisedRate;
    if (!revisedAcValue_.IsZero()) {
        if (revisedAcValue_ < value)
            throw EDeprecRefused(sj("改定取得価額 ") + FormatYenGrouped(revisedAcValue_) +
                                 sj("円が期首の帳簿価額 ") + FormatYenGrouped(value) +
                                 sj("円より小さくなっています"));
        if (revisedAcValue_ > acValue_)
            throw EDeprecRefused(sj("改定取得価額 ") + FormatYenGrouped(revisedAcValue_) +
                                 sj("円が取得価額を超えています"));
        y.base = revisedAcValue_;
        return y;
    }
    const std::optional<Currency> derived = DerivedRevisedValue(row);
    if (!derived)
        throw EDeprecRefused(
            sj("改定取得価額が分かりません（期首の帳簿価額 ") + FormatYenGrouped(value) +
            sj("円が取得からの償却と合いません）．償却の詳細で改定取得価額を入れて下さい"));
    y.base = *derived;
    return y;
}

std::optional<Currency> TDepreciation::GuaranteeValue() const {
    if (!Declining2007())
        return std::nullopt;
    CheckDecliningAllowed();
    const DecliningRateRow& row = DecliningRow();
    if (row.guarantee == 0)
        return std::nullopt;
    return TruncToYen(__int128(acValue_.units) * row.guarantee, 100000 * kUnitsPerYen);
}

bool TDepreciation::Switched() const {
    return Declining2007() && DecliningOfYear().switched;
}

Currency TDepreciation::NextRevisedAcValue() const {
    if (!Declining2007())
        return Currency();
    const Declining y = DecliningOfYear();
    if (y.switched)
        return y.base;
    const Currency next = EndValue();
    return BelowGuarantee(next, acValue_, DecliningRow()) ? next : Currency();
}

Currency TDepreciation::TakenOrdinaryValue() const {
    const Currency total = TotalDeprecValue();
    return std::clamp(OrdinaryDeprecValue(), Currency(), total);
}

Currency TDepreciation::TakenSpecialValue() const {
    return TotalDeprecValue() - TakenOrdinaryValue();
}

Currency TDepreciation::DeprecRate() const {
    CheckModeCost();
    if (mode_ == dmLumpSum)
        return Currency::FromUnits(Currency::kScale / 3); // 0.333
    if (SmallTakenWhole())
        return Currency::FromYen(1);
    const TDeprecMode mode = mode_ == dmSmallAmount ? dmLinear : mode_;
    if (mode == dmExp)
        CheckDecliningAllowed();
    if (LawOfYear() == Law::From2007) {
        if (mode == dmExp)
            return DecliningOfYear().rate;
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
        if (Declining2007())
            return DecliningOfYear().base;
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
    if (mode_ == dmExp)
        CheckDecliningAllowed();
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
    // A 少額減価償却資産 is the year's expense at its whole cost, whatever the asset's balance.
    if (SmallTakenWhole())
        return std::max(t, none);
    // Taken down to 0: intangible assets and 一括償却資産.
    if (DepreciatesToZero() || mode_ == dmLumpSum)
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
    Currency value = owner_->Balance() - ChildAssetsBalance(owner_);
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

namespace {
template <class Figure> Currency ChildAssetsSum(const TAcntSubject* s, Figure figure) {
    Currency sum;
    if (!s || s->Children().size() == size_t(s->NoteCount()))
        return sum;
    for (const TAcntSubject* c : s->Children())
        if (!c->AsNote() && c->Is<TDeprecProperty>())
            sum += c->GetDrCr() == s->GetDrCr() ? figure(c) : -figure(c);
    return sum;
}
} // namespace

Currency ChildAssetsOpening(const TAcntSubject* s) {
    return ChildAssetsSum(s, [](const TAcntSubject* c) { return c->OpeningBalance(); });
}

Currency ChildAssetsBalance(const TAcntSubject* s) {
    return ChildAssetsSum(s, [](const TAcntSubject* c) { return c->Balance(); });
}

void InitDeprecModel() {
    RegisterSubjectClasses({&TDeprecProperty::StaticClass(), &TInvisibleProperty::StaticClass()});
    RegisterStreamClasses({&TDeprecProperty::StaticClass(), &TInvisibleProperty::StaticClass(),
                           &TDeprecSlip::StaticClass()});
}

} // namespace zf
