#pragma once
// Depreciation data of fixed assets and the figures of the year's depreciation.

#include "model/AcntCls.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zf {

// dmLumpSum: 一括償却資産, a third of the cost in each of three years; dmSmallAmount:
// 少額減価償却資産, the whole cost in the year of purchase. New values only ever go at the end: the
// stream stores the name, and a book that uses none of them keeps its bytes.
enum TDeprecMode : uint8_t {
    dmLinear = 0,
    dmExp = 1,
    dmUser = 2,
    dmLumpSum = 3,
    dmSmallAmount = 4
};
inline constexpr int kDeprecModeCount = 5;
const EnumInfo& DeprecModeEnum();
// The schedule labels (Shift-JIS), indexed by the mode.
const std::array<std::string, kDeprecModeCount>& DeprecModeLabels();

struct DeprecRateRow {
    int years;
    Currency linear;    // straight-line rate
    Currency declining; // declining-balance rate
};
// The rates of assets acquired before 2007-04-01.
extern const std::array<DeprecRateRow, 46> DeprecRateTable;

// The straight-line rate of an asset acquired from 2007-04-01 for a useful life of 2 to 100
// years (1/life rounded up at the third decimal); a longer life takes the 100-year rate, a
// shorter one throws ERangeError.
Currency LinearRate2007(int32_t years);

// The declining-balance rates of an asset acquired from 2007-04-01 for a useful life of 2 to 50
// years: 償却率 and 改定償却率 in thousandths as money, 保証率 in hundred-thousandths (five
// decimals, finer than money). The 2-year row has neither 改定償却率 nor 保証率 (0): it never
// switches.
struct DecliningRateRow {
    int years;
    Currency rate;
    Currency revisedRate;
    int32_t guarantee; // 保証率 x 100,000
};
// The 250 % method (acquired 2007-04-01 to 2012-03-31) and the 200 % method (from 2012-04-01).
extern const std::array<DecliningRateRow, 49> DecliningRate250Table;
extern const std::array<DecliningRateRow, 49> DecliningRate200Table;

// A figure the rules refuse to give (a method not built for the asset's law, a cost outside
// its method's range): the schedule's row says why and counts no amount.
class EDeprecRefused : public Exception {
public:
    using Exception::Exception;
};

// 少額減価償却資産 of one year are taken whole up to this total.
inline constexpr int64_t kSmallAssetsYearLimitYen = 3000000;

class TDeprecProperty;

// The depreciation parameters of one asset; lives exactly as long as its asset.
class TDepreciation : public TPersistent {
    ZF_CLASS(TDepreciation)
public:
    explicit TDepreciation(TDeprecProperty* owner);

    TDeprecProperty* Owner() const { return owner_; }

    double Volume() const { return volume_; }
    void SetVolume(double v) { volume_ = v; }
    TDateTime AcquisitionDate() const { return acquisitionDate_; }
    void SetAcquisitionDate(TDateTime d) { acquisitionDate_ = d; }
    Currency AcValue() const { return acValue_; }
    virtual void SetAcValue(Currency v);
    Currency UserBaseValue() const { return userBaseValue_; }
    void SetUserBaseValue(Currency v) { userBaseValue_ = v; }
    TDeprecMode Mode() const { return mode_; }
    void SetMode(TDeprecMode m) { mode_ = m; }
    int32_t Durable() const { return durable_; }
    void SetDurable(int32_t d) { durable_ = d; }
    int32_t DeprecTerm() const { return deprecTerm_; }
    // Accepts 1 to 12 only; otherwise throws ERangeError and keeps the old value.
    virtual void SetDeprecTerm(int32_t months);
    Currency SpecialDeprecValue() const { return specialDeprecValue_; }
    void SetSpecialDeprecValue(Currency v) { specialDeprecValue_ = v; }
    int32_t OccRatio() const { return occRatio_; }
    void SetOccRatio(int32_t r) { occRatio_ = r; }
    const std::string& Summary() const { return summary_; }
    void SetSummary(const std::string& s) { summary_ = s; }

    // 改定取得価額 of the declining balance of the law of 2007: the opening book value of the
    // year whose amount first fell below the 償却保証額; 0 not known (worked out from the cost,
    // date and life where the book's opening value agrees with that path). Written only when
    // set.
    Currency RevisedAcValue() const { return revisedAcValue_; }
    void SetRevisedAcValue(Currency v) { revisedAcValue_ = v; }

    // The property values of another depreciation object; the owner stays.
    virtual void CopyFrom(const TDepreciation& source);

    // The figures of the book's year. Which rules compute them is decided by the book's year
    // and the acquisition date (see Law in Deprec.cpp): an asset acquired before 2007-04-01 in
    // a book up to 2007, and every asset of a book before 2007, as the books of the late 1990s
    // always did.
    // The row of the longest listed life not above Durable; a life below 2 throws ERangeError.
    virtual Currency DeprecRate() const;
    virtual Currency BaseValue() const;
    // Whole yen; throws EOverflow beyond the signed 32-bit range.
    virtual Currency OrdinaryDeprecValue() const;
    // Never negative.
    virtual Currency TotalDeprecValue() const;
    virtual Currency ExpenseDeprecValue() const;
    virtual Currency EndValue() const;
    // 償却保証額 (取得価額 x 保証率, cut to whole yen) of a declining-balance asset of the law
    // of 2007 with a 保証率; none otherwise. Throws as DeprecRate does.
    std::optional<Currency> GuaranteeValue() const;
    // Whether the year takes 改定取得価額 x 改定償却率 (BaseValue and DeprecRate are those).
    bool Switched() const;
    // The 改定取得価額 the next year's book takes: this year's when switched, this year's end
    // value when the next year switches, 0 when it does not (or the rules do not switch).
    Currency NextRevisedAcValue() const;

    // The part of TotalDeprecValue that is ordinary depreciation (the ordinary amount as far as
    // the total holds it) and the part that is the special one: the two add up to the total.
    Currency TakenOrdinaryValue() const;
    Currency TakenSpecialValue() const;

    // What the figures want said beside them (a 少額減価償却資産 past the year's total); empty
    // for most.
    std::string Notice() const;

    // The figures of the book that the others are built on, fixed by a caller that has them
    // already for many figures at once; none (the default) reads them from the book.
    struct BookInputs {
        Currency preDeprecValue;
        Currency openingBalance;
        int32_t bookYear = 0;
        // A 少額減価償却資産 within its year's total: 1 yes, 0 no, -1 not known (worked out).
        int8_t smallWithinLimit = -1;
    };
    void FixBookInputs(const BookInputs* inputs) const { fixedInputs_ = inputs; }

    // The owning asset's own notes whose slip is a TDeprecSlip, in child order.
    std::vector<TAllotNote*> DeprecNotes() const;
    // The asset's balance without its depreciation postings.
    Currency PreDeprecValue() const;

    // Whether the asset is a 少額減価償却資産 whose cost stays within its year's total, taking
    // the book's such assets of that year in ledger order (one past the total does not count).
    bool SmallWithinLimit() const;

protected:
    // Ordinary depreciation plus the special depreciation.
    Currency PlannedDeprecValue() const;
    // Intangible assets depreciate to 0, tangible ones keep a floor.
    virtual bool DepreciatesToZero() const { return false; }

private:
    TDeprecProperty* owner_;
    double volume_ = 1.0;
    TDateTime acquisitionDate_ = 0;
    Currency acValue_;
    Currency userBaseValue_;
    TDeprecMode mode_ = dmLinear;
    int32_t durable_ = 5;
    int32_t deprecTerm_ = 12;
    Currency specialDeprecValue_;
    int32_t occRatio_ = 100;
    std::string summary_;
    Currency revisedAcValue_;
    mutable const BookInputs* fixedInputs_ = nullptr;

    enum class Law { Before2007, Before2007Spread, From2007 };
    Law LawOfYear() const;
    int32_t BookYear() const;
    Currency OpeningBalance() const;
    bool SmallTakenWhole() const;
    bool InSpread() const;
    void CheckModeCost() const;

    // The year's declining balance of the law of 2007.
    struct Declining {
        Currency base;
        Currency rate;
        bool switched = false;
    };
    bool Declining2007() const;
    const DecliningRateRow& DecliningRow() const;
    Declining DecliningOfYear() const;
    void CheckDecliningAllowed() const;
    std::optional<Currency> DerivedRevisedValue(const DecliningRateRow& row) const;
};

// Intangible assets: straight-line on the full cost, depreciable down to 0.
class TInvisibleDepreciation : public TDepreciation {
    ZF_CLASS(TInvisibleDepreciation)
public:
    using TDepreciation::TDepreciation;

protected:
    bool DepreciatesToZero() const override { return true; }
};

// The 少額減価償却資産 of the book within their year's total (for a schedule's many rows).
std::vector<const TDeprecProperty*> SmallAssetsWithinLimit(const TAccountBook* book);

// A tangible fixed asset; owns its depreciation parameters.
class TDeprecProperty : public TAcntProperty {
    ZF_CLASS(TDeprecProperty)
public:
    explicit TDeprecProperty(TComponent* owner);
    TDepreciation* Deprec() const { return deprec_.get(); }
    // Copies the values into the owned object, which is never replaced from outside.
    void SetDeprec(TDepreciation* source);

protected:
    std::unique_ptr<TDepreciation> deprec_;
};

class TInvisibleProperty : public TDeprecProperty {
    ZF_CLASS(TInvisibleProperty)
public:
    explicit TInvisibleProperty(TComponent* owner);
};

// Marks a slip as a depreciation posting.
class TDeprecSlip;
ZF_KIND_BIT(TDeprecSlip, kDeprecSlipKind)
class TDeprecSlip : public TSlip {
    ZF_CLASS(TDeprecSlip)
public:
    explicit TDeprecSlip(TComponent* owner) : TSlip(owner) { AddKind(kDeprecSlipKind); }
};

// The assets directly below a subject (one per purchase under a class subject that is an asset
// itself): their opening and closing balances, which the upper asset's own figures leave out.
Currency ChildAssetsOpening(const TAcntSubject* s);
Currency ChildAssetsBalance(const TAcntSubject* s);

void InitDeprecModel();

} // namespace zf
