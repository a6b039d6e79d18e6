/*
 * Describes four classes to the property and streaming system and finds the latest inventory note
 * up to a given date. Each StaticClass builds its ClassInfo on the first call and asks for its
 * parent's on the way, so a parent is described before its child whatever the order of calls.
 * InitCostsModel then enters all four in the stream table, and the three that are not slips in the
 * subject table as well.
 */
#include "model/Costs.h"

namespace zf {
namespace {
template <class T> TComponent* Create(TComponent* owner) {
    return new T(owner);
}
ClassInfo Subject(const char* name, const ClassInfo& parent, TComponent* (*create)(TComponent*),
                  const char* description) {
    ClassInfo c{name, &parent};
    c.create = create;
    c.description = description;
    return c;
}
} // namespace

const ClassInfo& TBuyingCost::StaticClass() {
    static const ClassInfo info = Subject("TBuyingCost", TAcntLoss::StaticClass(),
                                          &Create<TBuyingCost>, "売上原価に属する科目");
    return info;
}

const ClassInfo& TConsumption::StaticClass() {
    static const ClassInfo info = Subject("TConsumption", TAcntLoss::StaticClass(),
                                          &Create<TConsumption>, "消耗品費に属する科目");
    return info;
}

const ClassInfo& TInventorySlip::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TInventorySlip", &TSlip::StaticClass()};
        c.create = &Create<TInventorySlip>;
        // With mayOwn off, IsNoticeRelevant goes by the class-typed properties alone for this
        // class.
        c.mayOwn = false;
        return c;
    }();
    return info;
}

const ClassInfo& TInventoryProperty::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c = Subject("TInventoryProperty", TAcntProperty::StaticClass(),
                              &Create<TInventoryProperty>, "棚卸資産に属する科目");
        c.ownProps = {
            MakeProp<&TInventoryProperty::InvSummary, &TInventoryProperty::SetInvSummary>(
                "InvSummary", PropKind::String),
            MakeProp<&TInventoryProperty::CarringValue, &TInventoryProperty::SetCarringValue>(
                "CarringValue", PropKind::Money),
        };
        return c;
    }();
    return info;
}

TAllotNote* TInventoryProperty::LastInventoryNote(TDateTime d) const {
    TAllotNote* last = nullptr;
    TDateTime lastDate = 0;
    for (int i = 0, n = NoteCount(); i < n; ++i) {
        TAllotNote* note = GetNote(i);
        TSlip* slip = note->Slip();
        if (!slip || !slip->Is<TInventorySlip>() || slip->Date() > d)
            continue;
        // The test on last lets the first match in whatever its date. With slips dated 10, 20, 20
        // and 30 and d = 25, the fourth is passed over and the third note is returned.
        if (!last || slip->Date() >= lastDate) {
            last = note;
            lastDate = slip->Date();
        }
    }
    return last;
}

void InitCostsModel() {
    RegisterSubjectClasses({&TInventoryProperty::StaticClass(), &TBuyingCost::StaticClass(),
                            &TConsumption::StaticClass()});
    RegisterStreamClasses({&TInventorySlip::StaticClass(), &TInventoryProperty::StaticClass(),
                           &TBuyingCost::StaticClass(), &TConsumption::StaticClass()});
}

} // namespace zf
