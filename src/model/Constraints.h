#pragma once
// Reference constraints: what happens to a referrer when its target goes.

#include "model/Component.h"

#include <cstdint>
#include <string>

namespace zf {

enum TConstraintKind : uint8_t { ckClear = 0, ckRestrict = 1, ckCascade = 2 };

class TConstraint : public TComponent {
    ZF_CLASS(TConstraint)
public:
    TConstraint(TComponent* owner, const ClassInfo& cls, const PropInfo& prop, TConstraintKind kind)
        : TComponent(owner), ConstrainedClass(&cls), Property(&prop), Kind(kind) {}
    const ClassInfo* ConstrainedClass;
    const PropInfo* Property;
    TConstraintKind Kind;
};

// Throws when the class has no published property of exactly that name.
void RegisterConstraint(const ClassInfo& cls, const std::string& propName, TConstraintKind kind);

} // namespace zf
