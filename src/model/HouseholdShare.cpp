/*
 * Describes a TSlip subclass for streaming and computes the percentage share of an amount.
 */
#include "model/HouseholdShare.h"

#include "model/ModuleRegistry.h"

namespace zf {

namespace {
template <class T> TComponent* Create(TComponent* owner) {
    return new T(owner);
}
} // namespace

const ClassInfo& THouseholdSlip::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"THouseholdSlip", &TSlip::StaticClass()};
        c.create = &Create<THouseholdSlip>;
        c.mayOwn = false;
        return c;
    }();
    return info;
}

// Multiplies before dividing so the fraction is cut last: 1,999 yen at a share of 33 gives 65,967,
// then 659 yen.
Currency BusinessPartOf(Currency total, int32_t share) {
    return Currency::FromYen(DivTrunc(CheckedMul(total.TruncYen(), share), 100));
}

void InitHouseholdModel() {
    RegisterStreamClasses({&THouseholdSlip::StaticClass()});
}

} // namespace zf
