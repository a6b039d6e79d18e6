#pragma once
// 家事按分: the year-end slip that moves the private part of a subject used partly for private
// purposes to 事業主貸. A kind of its own, as depreciation slips are, so that the transfer finds
// the slip it stored before and a second run updates it instead of adding one.

#include "model/AcntCls.h"

namespace zf {

class THouseholdSlip : public TSlip {
    ZF_CLASS(THouseholdSlip)
public:
    explicit THouseholdSlip(TComponent* owner) : TSlip(owner) {}
};

// The share's refusal names its range; 0 and 100 are shares too (all private, all business).
inline constexpr int32_t kBusinessShareMin = 0;
inline constexpr int32_t kBusinessShareMax = 100;

// The business part of a subject's total: the whole yen of total × share / 100, truncated
// toward zero, so that the expense never exceeds its share; the private part takes the rest.
Currency BusinessPartOf(Currency total, int32_t share);

// Registers THouseholdSlip for streaming (part of InitModel).
void InitHouseholdModel();

} // namespace zf
