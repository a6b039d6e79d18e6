#pragma once
// Subjects and slips of the year-end inventory count.

#include "model/AcntCls.h"

namespace zf {

class TBuyingCost : public TAcntLoss {
    ZF_CLASS(TBuyingCost)
public:
    using TAcntLoss::TAcntLoss;
};

class TConsumption : public TAcntLoss {
    ZF_CLASS(TConsumption)
public:
    using TAcntLoss::TAcntLoss;
};

class TInventorySlip : public TSlip {
    ZF_CLASS(TInventorySlip)
public:
    using TSlip::TSlip;
};

class TInventoryProperty : public TAcntProperty {
    ZF_CLASS(TInventoryProperty)
public:
    using TAcntProperty::TAcntProperty;
    // Kept with the subject; nothing in the program sets or uses it.
    Currency CarringValue() const { return carringValue_; }
    void SetCarringValue(Currency v) { carringValue_ = v; }
    // The memo of the inventory count.
    const std::string& InvSummary() const { return invSummary_; }
    void SetInvSummary(const std::string& s) { invSummary_ = s; }
    // The own note of an inventory slip dated on or before d with the latest date; on equal
    // dates the later note in list order.
    TAllotNote* LastInventoryNote(TDateTime d) const;

private:
    Currency carringValue_;
    std::string invSummary_;
};

} // namespace zf
