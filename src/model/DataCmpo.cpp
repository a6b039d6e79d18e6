/*
 * Keeps trees of owned components, their names and property tables, and the references between
 * them. A reference set through SetReference is recorded on the target: a restricting one in its
 * referrer list, which Delete consults, the others as two-way links that bring a removal notice.
 * Free runs BeforeDestruction, which drops the links, destroys the owned components and leaves the
 * owner, before the memory goes. Names are found through an index per owner and another for
 * modules, both updated around a rename. InitFramework has to run before constraints are
 * registered.
 */
#include "model/DataCmpo.h"

#include "platform/Pool.h"

#include "platform/Guid.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace zf {

// ---------------------------------------------------------------------------------------------
// Names

bool IsValidIdent(std::string_view s) {
    // 1: may start an identifier, 2: may continue one.
    static const auto table = [] {
        // Filled once, on the first call. A letter or underscore gets 3, a digit 2, anything else
        // 0, so "a1" passes and "1a" fails on its first byte. Bytes from 0x80 up stay 0, which
        // refuses Shift-JIS text.
        std::array<uint8_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            t[size_t(c)] = uint8_t((alpha ? 1 : 0) | (alpha || (c >= '0' && c <= '9') ? 2 : 0));
        }
        return t;
    }();
    if (s.empty() || !(table[uint8_t(s[0])] & 1))
        return false;
    for (char c : s.substr(1))
        if (!(table[uint8_t(c)] & 2))
            return false;
    return true;
}

int EnumInfo::Find(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i) // the usual case first: the same bytes
        if (names[i].size() == name.size() &&
            std::memcmp(names[i].data(), name.data(), name.size()) == 0)
            return int(i);
    // An exact match anywhere in the list beats an earlier one that differs in case: with the
    // names "abc" and "ABC", looking for "ABC" gives 1, not 0.
    for (size_t i = 0; i < names.size(); ++i)
        if (SameTextAscii(names[i], name))
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Class information

bool ClassInfo::InheritsFrom(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->parent)
        if (c == &other)
            return true;
    return false;
}

// Runs on first use and fills the caches once. Asking the parent for Props builds the parent
// first, so inherited properties precede the class's own. The lists hold pointers into ownProps,
// which must not change after this.
void ClassInfo::Build() const {
    if (built_)
        return;
    if (parent)
        all_ = parent->Props();
    for (const PropInfo& p : ownProps)
        all_.push_back(&p);
    for (const PropInfo* p : all_) {
        // Since inherited entries come first, a parent's property hides one of the same name,
        // ignoring case, in a derived class.
        byLowerName_.emplace(AsciiLower(p->name), p); // first declared wins
        if (p->IsClassTyped())
            classTyped_.push_back(p);
    }
    hasClassTyped_ = !classTyped_.empty();
    built_ = true;
}

const std::vector<const PropInfo*>& ClassInfo::Props() const {
    Build();
    return all_;
}

// The case-sensitive search walks the properties in order, parent's first; the other goes through
// the lower-case map. Both give null for an unknown name.
const PropInfo* ClassInfo::FindProp(std::string_view propName, bool caseSensitive) const {
    Build();
    if (caseSensitive) {
        for (const PropInfo* p : all_)
            if (propName == p->name)
                return p;
        return nullptr;
    }
    auto it = byLowerName_.find(AsciiLower(propName));
    return it == byLowerName_.end() ? nullptr : it->second;
}

const std::vector<const PropInfo*>& ClassInfo::ClassTypedProps() const {
    Build();
    return classTyped_;
}

bool ClassInfo::HasClassTypedProps() const {
    Build();
    return hasClassTyped_;
}

const ClassInfo& TPersistent::StaticClass() {
    static const ClassInfo info{"TPersistent"};
    return info;
}

// ---------------------------------------------------------------------------------------------
// TComponent

const ClassInfo& TComponent::StaticClass() {
    static const ClassInfo info = [] {
        ClassInfo c{"TComponent", &TPersistent::StaticClass()};
        PropInfo tag = MakeProp<&TComponent::Tag, &TComponent::SetTag>("Tag", PropKind::Integer);
        tag.skipWhenZero = true;
        c.ownProps = {tag};
        return c;
    }();
    return info;
}

// The block holds a four-byte length and then the text without a terminator, so "abc" takes 7
// bytes; an empty name is a null pointer. The new block is filled before the old one is freed,
// because s may view the text being replaced.
void ComponentName::Assign(std::string_view s) {
    char* p = nullptr;
    if (!s.empty()) {
        uint32_t n = uint32_t(s.size());
        p = static_cast<char*>(AllocateSmall(sizeof n + s.size()));
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + sizeof n, s.data(), s.size());
    }
    Free();
    p_ = p;
}

// The allocator wants the size back, so it is worked out from the stored length while the block
// still exists.
void ComponentName::Free() {
    if (p_)
        FreeSmall(p_, sizeof(uint32_t) + View().size());
    p_ = nullptr;
}

TComponent::TComponent(TComponent* owner) {
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Normally Free() has done all of this; a constructor that threw lands here directly.
    if (!freed_) {
        // Derived parts are already gone here, so the partners are unlinked without a notice, and
        // the owner is left through Remove instead of RemoveComponent.
        Destroying();
        while (TComponent* partner = PopLink())
            partner->DropLink(this);
        DestroyComponents();
        if (owner_)
            owner_->Remove(this);
    }
}

// The teardown runs while the derived parts of the object still exist. The flag then tells the
// destructor not to repeat it.
void TComponent::Free() {
    BeforeDestruction();
    freed_ = true;
    delete this;
}

// The order matters: the flag goes up first so that receivers of the notices see a component being
// destroyed, and the owner is left last, after the partners and owned components are dealt with.
void TComponent::BeforeDestruction() {
    Destroying();
    // Each partner once, even when partners leave the list while the notices run.
    while (TComponent* partner = PopLink()) {
        partner->DropLink(this);
        partner->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

// Marks the whole subtree before anything in it is freed. A component marked this way drops a
// cascading reference instead of deleting itself. The early return keeps a second call from
// walking the tree again.
void TComponent::Destroying() {
    if (destroying_)
        return;
    destroying_ = true;
    if (ext_)
        for (TComponent* c : ext_->components)
            if (c)
                c->Destroying();
}

// Packs the list in place; j never passes the read position. A list of A, null, B becomes A, B
// with indexes 0 and 1. Owned components keep their order.
void TComponent::CloseHoles() const {
    auto& list = ext_->components;
    size_t j = 0;
    for (TComponent* c : list) {
        if (!c)
            continue;
        c->indexInOwner_ = int32_t(j);
        list[j++] = c;
    }
    list.resize(j);
    ext_->holes = 0;
}

void TComponent::DestroyComponents() {
    if (!ext_)
        return;
    ext_->nameIndex.reset(); // all of them go: no need to keep the index up to date one by one
    ext_->indexStale = false;
    Compact();
    auto& list = ext_->components;
    // Works from the end and reads the list afresh each time, since freeing one component may take
    // others out. Remove never leaves a null in the last slot, so back() is a live component. It
    // also clears the child's owner, so Free sends this owner no notice.
    while (!list.empty()) {
        TComponent* c = list.back();
        Remove(c);
        c->Free();
    }
}

bool TComponent::IsNoticeRelevant() const {
    const ClassInfo& cls = ClassType();
    // Worked out once per class and kept there; a negative value means not yet known. A component
    // that can neither own others nor hold a reference has nothing to do with a notice.
    if (cls.noticeRelevant < 0)
        cls.noticeRelevant = int8_t(cls.mayOwn || cls.HasClassTypedProps());
    return cls.noticeRelevant != 0;
}

void TComponent::InsertComponent(TComponent* c) {
    Extra& e = Ext();
    c->owner_ = this;
    c->indexInOwner_ = int32_t(e.components.size());
    e.components.push_back(c);
    ++e.listVersion;
    // A stale index needs no entry now: EnsureIndex rebuilds it from the full list.
    if (!c->name_.empty() && !e.indexStale)
        IndexAdd(c);
    if (c->IsNoticeRelevant())
        ++e.relevantOwned;
}

void TComponent::Remove(TComponent* c) {
    if (c->owner_ != this || !ext_)
        return;
    Extra& e = *ext_;
    auto& list = e.components;
    size_t i = size_t(c->indexInOwner_);
    if (i >= list.size() || list[i] != c) {
        auto it = std::find(list.begin(), list.end(), c); // never expected
        if (it == list.end())
            return;
        i = size_t(it - list.begin());
    }
    // Taking out the last entry also strips the nulls before it; taking one from the middle leaves
    // a null, so the others need no renumbering. From A, B, C, removing B gives A, null, C, and
    // removing C then leaves just A with no holes.
    if (i + 1 == list.size()) {
        list.pop_back();
        while (!list.empty() && !list.back()) {
            list.pop_back();
            --e.holes;
        }
    } else {
        list[i] = nullptr;
        ++e.holes;
    }
    c->indexInOwner_ = -1;
    ++e.listVersion;
    if (!c->name_.empty() && e.nameIndex && !e.indexStale) {
        auto found = e.nameIndex->find(c->Name());
        // Another component may hold the entry when names are repeated, so it is erased only if it
        // points to c.
        if (found != e.nameIndex->end() && found->second == c)
            e.nameIndex->erase(found);
    }
    if (c->IsNoticeRelevant())
        --e.relevantOwned;
    c->owner_ = nullptr;
}

// The notice goes out while c still has its owner and its place in the list.
void TComponent::RemoveComponent(TComponent* c) {
    SendRemovalNotice(c);
    Remove(c);
}

void TComponent::SendRemovalNotice(TComponent* c) {
    // Only components that refer to c, or are linked to it, can react to the notice; a component
    // never referred to and never linked needs none.
    if (c->referenced_)
        Notification(c, TOperation::opRemove);
}

int TComponent::ComponentIndex() const {
    if (!owner_)
        return -1;
    owner_->Compact();
    return indexInOwner_;
}

void TComponent::SetComponentIndex(int index) {
    if (!owner_)
        return;
    // ComponentIndex closes the holes first, so the list below has no nulls and the index counts
    // live components. An index out of range is moved to the nearest end.
    int cur = ComponentIndex();
    auto& list = owner_->ext_->components;
    int count = int(list.size());
    if (index < 0)
        index = 0;
    if (index >= count)
        index = count - 1;
    if (index == cur)
        return;
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, this);
    // Positions outside the two ends have not moved. Going from 0 to 2 among four components
    // renumbers 0, 1 and 2 and leaves 3 alone.
    for (int i = std::min(cur, index), last = std::max(cur, index); i <= last; ++i)
        list[size_t(i)]->indexInOwner_ = int32_t(i);
    ++owner_->ext_->listVersion;
}

void TComponent::IndexAdd(TComponent* c) const {
    Extra& e = Ext();
    if (!e.nameIndex)
        e.nameIndex = std::make_unique<NameMap<TComponent*>>();
    e.nameIndex->emplace(c->Name(), c); // the first of a name stays
}

// The flag is cleared before the rebuild, which goes in list order, so among repeated names the
// earliest component answers.
void TComponent::EnsureIndex() const {
    if (!ext_ || !ext_->indexStale)
        return;
    ext_->indexStale = false;
    ext_->nameIndex.reset();
    for (TComponent* c : ext_->components)
        if (c && !c->name_.empty())
            IndexAdd(c);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    EnsureIndex();
    if (name.empty() || !ext_ || !ext_->nameIndex)
        return nullptr;
    auto it = ext_->nameIndex->find(name);
    return it == ext_->nameIndex->end() ? nullptr : it->second;
}

void ThrowInvalidName(std::string_view name) {
    std::string text = sj("ｺﾝﾎﾟｰﾈﾝﾄ名に ''%s'' は使えません");
    text.replace(text.find("%s"), 2, name);
    throw EComponentError(text);
}

void ThrowDuplicateName(std::string_view name) {
    std::string text = sj("ｺﾝﾎﾟｰﾈﾝﾄ名 %s はすでに使われています");
    text.replace(text.find("%s"), 2, name);
    throw EComponentError(text);
}

// An empty name skips both checks, so a name can be removed. Both checks come before any change:
// when one throws, the old name is still in place.
void TComponent::SetName(std::string_view newName) {
    if (newName == Name())
        return;
    if (!newName.empty()) {
        if (!IsValidIdent(newName))
            ThrowInvalidName(newName);
        if (owner_) {
            TComponent* other = owner_->FindComponent(newName);
            if (other && other != this)
                ThrowDuplicateName(newName);
        }
    }
    SetNameUnchecked(newName);
}

// Takes the name without the validity and duplicate checks. Dropping the index at the first loaded
// name spares an update for each that follows; the next FindComponent builds it once. The owner's
// ext_ exists because this component is in its list.
void TComponent::SetLoadedName(std::string_view newName) {
    if (owner_ && !owner_->ext_->indexStale) {
        owner_->ext_->nameIndex.reset();
        owner_->ext_->indexStale = true;
    }
    SetNameUnchecked(newName);
}

void TComponent::SetNameUnchecked(std::string_view newName) {
    // NameChanging has to come while the old name is still set, since the module registry finds
    // its entry by it. NameChanged comes once the new name is in place.
    NameChanging();
    Extra* ownerExt = owner_ ? owner_->ext_.get() : nullptr;
    const bool indexed = ownerExt && !ownerExt->indexStale;
    if (indexed && ownerExt->nameIndex && !name_.empty()) {
        auto found = ownerExt->nameIndex->find(Name());
        if (found != ownerExt->nameIndex->end() && found->second == this)
            ownerExt->nameIndex->erase(found);
    }
    ComponentName old;
    old.Swap(name_);
    name_.Assign(newName); // newName may view the old name: it is still alive
    if (indexed && !name_.empty())
        owner_->IndexAdd(this);
    NameChanged(std::string(old.View()));
}

// The partner is off the list before the caller acts on it, so the caller's loop ends even if the
// action drops further links.
TComponent* TComponent::PopLink() {
    if (!ext_ || ext_->freeNotifies.empty())
        return nullptr;
    auto& v = ext_->freeNotifies;
    TComponent* partner = v.back();
    v.pop_back();
    if (v.empty())
        v.shrink_to_fit();
    return partner;
}

void TComponent::DropLink(TComponent* partner) {
    if (!ext_ || ext_->freeNotifies.empty())
        return;
    auto& v = ext_->freeNotifies;
    v.erase(std::remove(v.begin(), v.end(), partner), v.end());
    if (v.empty())
        v.shrink_to_fit();
}

// Links both sides, so whichever goes first tells the other, and a repeated call adds nothing.
// Both are marked as referenced, without which SendRemovalNotice would stay silent. Removing the
// link leaves the marks as they are.
void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this)
        return;
    referenced_ = true;
    other->referenced_ = true;
    auto link = [](TComponent* from, TComponent* to) {
        auto& v = from->Ext().freeNotifies;
        if (std::find(v.begin(), v.end(), to) == v.end())
            v.push_back(to);
    };
    link(this, other);
    link(other, this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    DropLink(other);
    other->DropLink(this);
}

void TComponent::Notification(TComponent* c, TOperation op) {
    if (!ext_)
        return;
    // The link goes first, so that neither side keeps a pointer to the other after c is gone.
    if (op == TOperation::opRemove && !ext_->freeNotifies.empty())
        RemoveFreeNotification(c);
    if (ext_->relevantOwned == 0)
        return;
    // Forward to the owned components; the list may shrink while the notices run.
    const auto& list = ext_->components;
    // Going down from the end, with the index checked again, copes with entries that vanish or
    // turn null during a notice.
    for (size_t i = list.size(); i-- > 0;) {
        if (i >= list.size())
            continue;
        TComponent* child = list[i];
        if (child && child->IsNoticeRelevant())
            child->Notification(c, op);
    }
}

// ---------------------------------------------------------------------------------------------
// Globals

TCollectionModule* RootModule = nullptr;
TModuleRegistry* ModuleRegistry = nullptr;
TComponent* ConstraintRegistry = nullptr;

namespace {
// Lookups form a chain: installing one returns the one before, which FindModule asks when the
// registry has no match and which DoneFramework puts back.
GlobalLookup g_lookup = nullptr;
GlobalLookup g_previousLookup = nullptr;
std::unordered_map<std::string, const ClassInfo*> g_streamClasses;
std::vector<const PropInfo*> g_constrainedProps; // to reset their kinds at shut-down
ReadErrorPresenter g_readErrorPresenter;
ModuleDestroyHook g_moduleDestroyHook = nullptr;

TComponent* ModuleLookup(std::string_view name) {
    return FindModule(name);
}
} // namespace

GlobalLookup InstallGlobalLookup(GlobalLookup lookup) {
    GlobalLookup prev = g_lookup;
    g_lookup = lookup;
    return prev;
}

TComponent* FindGlobalComponent(std::string_view name) {
    return g_lookup ? g_lookup(name) : nullptr;
}

TComponent* FindModule(std::string_view name) {
    if (ModuleRegistry)
        if (TCollectionModule* m = ModuleRegistry->Find(name))
            return m;
    return g_previousLookup ? g_previousLookup(name) : nullptr;
}

void RegisterStreamClasses(std::initializer_list<const ClassInfo*> classes) {
    // Keys are lower case, so lookup ignores ASCII case. A later class of the same name replaces
    // the earlier one.
    for (const ClassInfo* c : classes)
        g_streamClasses[AsciiLower(c->name)] = c;
}

const ClassInfo* FindStreamClass(std::string_view name) {
    auto it = g_streamClasses.find(AsciiLower(name));
    return it == g_streamClasses.end() ? nullptr : it->second;
}

void SetReadErrorPresenter(ReadErrorPresenter presenter) {
    g_readErrorPresenter = std::move(presenter);
}

void SetModuleDestroyHook(ModuleDestroyHook hook) {
    g_moduleDestroyHook = hook;
}

// The registry has to exist before the root module, whose constructor adds itself to it.
void InitFramework() {
    ConstraintRegistry = new TComponent(nullptr);
    ModuleRegistry = new TModuleRegistry;
    g_previousLookup = InstallGlobalLookup(ModuleLookup);
    RootModule = new TCollectionModule(nullptr);
}

// The root module goes while the registry still exists, so modules can leave it. The pointer is
// then nulled, which the module code tests before using it.
void DoneFramework() {
    if (RootModule) {
        RootModule->Delete();
        RootModule = nullptr;
    }
    InstallGlobalLookup(g_previousLookup);
    g_previousLookup = nullptr;
    delete ModuleRegistry;
    ModuleRegistry = nullptr;
    if (ConstraintRegistry) {
        ConstraintRegistry->Free();
        ConstraintRegistry = nullptr;
    }
    // The property descriptions outlive the framework, so their kinds go back to "none registered"
    // and a later InitFramework starts without old constraints.
    for (const PropInfo* p : g_constrainedProps)
        p->constraintKind = -1;
    g_constrainedProps.clear();
    g_streamClasses.clear();
}

// ---------------------------------------------------------------------------------------------
// Constraints

const ClassInfo& TConstraint::StaticClass() {
    static const ClassInfo info{"TConstraint", &TComponent::StaticClass()};
    return info;
}

// The constraint object belongs to ConstraintRegistry and is freed with it. The kind itself is
// kept in the PropInfo, which derived classes share with the parent: a constraint set through a
// derived class on an inherited property holds for the parent too.
void RegisterConstraint(const ClassInfo& cls, const std::string& propName, TConstraintKind kind) {
    const PropInfo* prop = cls.FindProp(propName, /*caseSensitive=*/true);
    if (!prop)
        throw EComponentError(sj("参照制約を設定できません") + "\r\n" + cls.name +
                              sj("にpublished property ") + propName + sj("はありません"));
    new TConstraint(ConstraintRegistry, cls, *prop, kind);
    if (prop->constraintKind < 0) { // a second registration is never consulted
        prop->constraintKind = int8_t(kind);
        g_constrainedProps.push_back(prop);
    }
}

// ---------------------------------------------------------------------------------------------
// TDataComponent

const ClassInfo& TDataComponent::StaticClass() {
    static const ClassInfo info{"TDataComponent", &TComponent::StaticClass()};
    return info;
}

// Under an owner that is loading, the name stays empty here for SetLoadedName to fill; otherwise a
// generated one is given.
TDataComponent::TDataComponent(TComponent* owner) : TComponent(owner) {
    AddKind(kDataComponentKind);
    if (!owner || !owner->IsLoading())
        SetName(NewGuidName());
}

// The referrer's field must already point here, since the kind is found by searching its
// properties for this target. Restricting referrers go in the list that Delete checks; the others
// need a notice when this component goes.
void TDataComponent::AddReferrer(TDataComponent* referrer) {
    switch (referrer->ConstraintKindOf(this)) {
    case ckRestrict:
        if (!referrers_.Contains(referrer))
            referrers_.push_back(referrer);
        MarkReferenced();
        break;
    case ckClear:
    case ckCascade:
        // Linked even beside each other under one owner: an owner destroys what it owns without
        // removal notices, so its forwarding would not tell a referrer that outlives its target.
        MarkReferenced();
        FreeNotification(referrer);
        break;
    }
}

bool TDataComponent::HandleReadError(const std::string& message) {
    if (g_readErrorPresenter)
        g_readErrorPresenter(message);
    else
        std::fprintf(stderr, "%s\n", SjisToUtf8(message).c_str());
    return true;
}

// The field is set before AddReferrer, which would otherwise not find the property and would take
// any reference for ckClear.
void TDataComponent::SetReference(TDataComponent*& field, TDataComponent* target) {
    if (field)
        field->RemoveReferrer(this);
    field = target;
    if (target)
        target->AddReferrer(this);
}

// Takes this component off the lists of its targets; its own fields keep their values.
void TDataComponent::ReleaseReferences() {
    for (const PropInfo* p : ClassType().ClassTypedProps()) {
        if (auto* target = As<TDataComponent>(p->ObjectOf(*this)))
            target->RemoveReferrer(this);
    }
}

// A target held by no property and a property without a registered constraint both count as
// ckClear. If two properties hold the same target, the first in property order decides.
TConstraintKind TDataComponent::ConstraintKindOf(TDataComponent* target) {
    const PropInfo* prop = FindReferenceProperty(target);
    if (!prop)
        return ckClear;
    return prop->constraintKind < 0 ? ckClear : TConstraintKind(prop->constraintKind);
}

const PropInfo* TDataComponent::FindReferenceProperty(TDataComponent* target) const {
    if (!target)
        return nullptr;
    for (const PropInfo* p : ClassType().ClassTypedProps())
        if (p->ObjectOf(*this) == target)
            return p;
    return nullptr;
}

// The check comes before any change, so a refusal leaves the component whole. The kind is asked
// again because a listed referrer may have changed its references. Free alone skips this check,
// which is how an owner destroys its components whatever restricts them.
void TDataComponent::Delete() {
    for (TDataComponent* r : referrers_) {
        if (r->ConstraintKindOf(this) == ckRestrict) {
            throw EComponentError(ClassName() + ":" + std::string(Name()) + sj("は") + "\r\n" +
                                  r->ClassName() + ":" + std::string(r->Name()) + "\r\n" +
                                  sj("からの参照制約により破棄できません"));
        }
    }
    Destroying();
    ReleaseReferences();
    Free();
}

void TDataComponent::BeforeDestruction() {
    // An owner destroys what it owns last first whatever refers to what: a book's slips go before
    // the notes that refer to them, and a damaged book may hold the notes last. Neither side may
    // keep pointing at the other once one is gone: a notice reaching the survivor would look at
    // its references.
    if (!referrers_.empty()) {
        // The list is moved out first, because a setter that uses SetReference calls
        // RemoveReferrer on this component and would change the list under the loop.
        ReferrerList referrers = std::move(referrers_);
        for (TDataComponent* r : referrers)
            if (const PropInfo* p = r->FindReferenceProperty(this); p && p->set)
                p->set(*r, PropValue(static_cast<TPersistent*>(nullptr)));
    }
    if (ClassType().HasClassTypedProps())
        ReleaseReferences();
    TComponent::BeforeDestruction();
}

void TDataComponent::RemoveReferrer(TDataComponent* referrer) {
    referrers_.Remove(referrer);
}

bool ReferrerList::Contains(const TDataComponent* c) const {
    return std::find(begin(), end(), c) != end();
}

// Capacity doubles from 4 to 8 to 16. The fifth referrer gets a block of 8, the four pointers are
// copied, and the old block is freed by its own capacity before p_ changes.
void ReferrerList::push_back(TDataComponent* c) {
    if (!p_ || p_->size == p_->capacity) {
        // A slip's notes: room for the usual few with the first.
        uint32_t capacity = p_ ? p_->capacity * 2 : 4;
        auto* b = static_cast<Block*>(AllocateSmall(BlockBytes(capacity)));
        b->size = 0;
        if (p_) {
            std::memcpy(Items(b), Items(p_), p_->size * sizeof(TDataComponent*));
            b->size = p_->size;
            Free();
        }
        b->capacity = capacity;
        p_ = b;
    }
    Items(p_)[p_->size++] = c;
}

void ReferrerList::Free() {
    if (p_)
        FreeSmall(p_, BlockBytes(p_->capacity));
    p_ = nullptr;
}

// Closes the gap and keeps the order: taking B from A, B, C moves one pointer down. Once the last
// is gone the block is freed too, so an empty list costs no memory.
bool ReferrerList::Remove(const TDataComponent* c) {
    TDataComponent* const* it = std::find(begin(), end(), c);
    if (it == end())
        return false;
    TDataComponent** items = Items(p_);
    size_t i = size_t(it - items);
    std::memmove(items + i, items + i + 1, (p_->size - i - 1) * sizeof(TDataComponent*));
    if (--p_->size == 0)
        Free();
    return true;
}

// The walk starts with the component itself, so it counts as owned by itself. It stops short of
// the root module, so asking about that gives false.
bool TDataComponent::IsOwnedBy(const TComponent* c) const {
    for (const TComponent* x = this; x && x != RootModule; x = x->Owner())
        if (x == c)
            return true;
    return false;
}

TComponent* TDataComponent::FindChildOfClass(const ClassInfo& cls) const {
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->InheritsFrom(cls))
            return Components(i);
    return nullptr;
}

void TDataComponent::Notification(TComponent* c, TOperation op) {
    auto* removed = As<TDataComponent>(c);
    // Merely leaving an owner changes no reference; the target must be on its way to destruction.
    if (removed && op == TOperation::opRemove && removed->IsDestroying()) {
        switch (ConstraintKindOf(removed)) {
        case ckClear:
            if (const PropInfo* p = FindReferenceProperty(removed); p && p->set)
                p->set(*this, PropValue(static_cast<TPersistent*>(nullptr)));
            break;
        case ckCascade:
            // Going already with its owner: only the reference is dropped, since a Delete now
            // would send each sibling a notice.
            if (IsDestroying()) {
                if (const PropInfo* p = FindReferenceProperty(removed); p && p->set)
                    p->set(*this, PropValue(static_cast<TPersistent*>(nullptr)));
                break;
            }
            // The owned components get the notice first, because Delete frees this object. Nothing
            // may touch it afterwards, hence the return.
            TComponent::Notification(c, op);
            Delete();
            return;
        default:
            throw EComponentError(sj("参照制約エラー"));
        }
    }
    TComponent::Notification(c, op);
}

// ---------------------------------------------------------------------------------------------
// TCollectionModule and the registry

const ClassInfo& TCollectionModule::StaticClass() {
    static const ClassInfo info{"TCollectionModule", &TDataComponent::StaticClass()};
    return info;
}

// The base constructor has run, so a generated name is indexed by Add at once; a module still
// without one enters the index when it is named.
TCollectionModule::TCollectionModule(TComponent* owner) : TDataComponent(owner) {
    if (ModuleRegistry)
        ModuleRegistry->Add(this);
}

TCollectionModule::~TCollectionModule() {
    if (registered_ && ModuleRegistry)
        ModuleRegistry->Remove(this);
}

// The hook sees the module marked as being destroyed but with its owned components still in place.
void TCollectionModule::BeforeDestruction() {
    Destroying();
    if (g_moduleDestroyHook)
        g_moduleDestroyHook(this);
    TDataComponent::BeforeDestruction();
}

void TCollectionModule::NameChanging() {
    if (registered_ && ModuleRegistry)
        ModuleRegistry->Renaming(this);
}

void TCollectionModule::NameChanged(const std::string&) {
    if (registered_ && ModuleRegistry)
        ModuleRegistry->Renamed(this);
}

// The sequence number fixes construction order for good; a rename keeps it.
void TModuleRegistry::Add(TCollectionModule* m) {
    m->seq_ = nextSeq_++;
    m->registered_ = true;
    ++count_;
    IndexAdd(m);
}

void TModuleRegistry::Remove(TCollectionModule* m) {
    if (!m->registered_)
        return;
    IndexRemove(m, m->Name());
    m->registered_ = false;
    --count_;
}

void TModuleRegistry::Renaming(TCollectionModule* m) {
    IndexRemove(m, m->Name());
}

void TModuleRegistry::Renamed(TCollectionModule* m) {
    IndexAdd(m);
}

// The index holds one module per name, the one with the lowest number, and the rest wait in
// shadowed_ in ascending order. If module 5 holds a name and module 2 is renamed to it, 2 takes
// over the index and 5 waits.
void TModuleRegistry::IndexAdd(TCollectionModule* m) {
    if (m->Name().empty())
        return;
    auto [it, inserted] = index_.emplace(m->Name(), m);
    if (inserted)
        return;
    // Keep construction order so the earliest module answers.
    TCollectionModule* later = m;
    if (m->seq_ < it->second->seq_) {
        later = it->second;
        index_.erase(it);
        index_.emplace(m->Name(), m);
    }
    auto& waiting = shadowed_[AsciiLower(m->Name())];
    auto pos = std::upper_bound(waiting.begin(), waiting.end(), later,
                                [](auto* a, auto* b) { return a->seq_ < b->seq_; });
    waiting.insert(pos, later);
}

// Must be called while the module still bears the name. A waiting module just leaves its queue;
// the one in the index hands its place to the earliest waiting.
void TModuleRegistry::IndexRemove(TCollectionModule* m, std::string_view name) {
    if (name.empty())
        return;
    auto it = index_.find(name);
    if (it == index_.end())
        return;
    if (it->second != m) {
        auto w = shadowed_.find(AsciiLower(name));
        if (w != shadowed_.end()) {
            auto& v = w->second;
            v.erase(std::remove(v.begin(), v.end(), m), v.end());
            if (v.empty())
                shadowed_.erase(w);
        }
        return;
    }
    index_.erase(it);
    if (shadowed_.empty())
        return;
    auto w = shadowed_.find(AsciiLower(name));
    if (w == shadowed_.end())
        return;
    // A queue is erased as soon as it is empty, so front() has an element here.
    TCollectionModule* next = w->second.front();
    w->second.erase(w->second.begin());
    if (w->second.empty())
        shadowed_.erase(w);
    index_.emplace(next->Name(), next);
}

TCollectionModule* TModuleRegistry::Find(std::string_view name) const {
    if (name.empty())
        return nullptr;
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

} // namespace zf
