#pragma once
// Depreciation data of fixed assets and the figures of the year's depreciation.

#include "model/AcntCls.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zf {

enum TDeprecMode : uint8_t { dmLinear = 0, dmExp = 1, dmUser = 2 };
const EnumInfo& DeprecModeEnum();
// The schedule labels (Shift-JIS), indexed by the mode.
const std::array<std::string, 3>& DeprecModeLabels();

struct DeprecRateRow {
    int years;
    Currency linear;    // straight-line rate
    Currency declining; // declining-balance rate
};
extern const std::array<DeprecRateRow, 46> DeprecRateTable;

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

    // The ten property values of another depreciation object; the owner stays.
    virtual void CopyFrom(const TDepreciation& source);

    // The row of the longest listed life not above Durable; a life below 2 throws ERangeError.
    virtual Currency DeprecRate() const;
    virtual Currency BaseValue() const;
    // Whole yen; throws EOverflow beyond the signed 32-bit range.
    virtual Currency OrdinaryDeprecValue() const;
    virtual Currency TotalDeprecValue() const;
    virtual Currency ExpenseDeprecValue() const;
    virtual Currency EndValue() const;

    // The two figures of the book that the others are built on, fixed by a caller that has them
    // already for many figures at once; none (the default) reads them from the book.
    struct BookInputs {
        Currency preDeprecValue;
        Currency openingBalance;
    };
    void FixBookInputs(const BookInputs* inputs) const { fixedInputs_ = inputs; }

    // The owning asset's own notes whose slip is a TDeprecSlip, in child order.
    std::vector<TAllotNote*> DeprecNotes() const;
    // The asset's balance without its depreciation postings.
    Currency PreDeprecValue() const;

protected:
    // Ordinary depreciation plus the special depreciation.
    Currency PlannedDeprecValue() const;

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
    mutable const BookInputs* fixedInputs_ = nullptr;
};

// Intangible assets: straight-line on the full cost, depreciable down to 0.
class TInvisibleDepreciation : public TDepreciation {
    ZF_CLASS(TInvisibleDepreciation)
public:
    using TDepreciation::TDepreciation;
    Currency BaseValue() const override;
    Currency TotalDeprecValue() const override;
};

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

void InitDeprecModel();

} // namespace zf
