#pragma once
// Data components: the ownership tree, published-property tables, the module registry and the
// reference constraints between components.

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zf {

class TPersistent;
class TComponent;
class TDataComponent;
class TCollectionModule;
struct ClassInfo;

// ---------------------------------------------------------------------------------------------
// Published properties

enum class PropKind : uint8_t { Integer, Money, Float, Date, String, Enum, Reference, Object };

struct EnumInfo {
    std::vector<std::string> names;        // ASCII identifiers, indexed by ordinal
    int Find(std::string_view name) const; // case-insensitive; -1 when unknown
};

// Integer and Enum hold int64_t, Money a Currency, Float and Date a double, String the bytes,
// Reference and Object the component or nested object (or null).
using PropValue =
    std::variant<std::monostate, int64_t, Currency, double, std::string, TPersistent*>;

struct PropInfo {
    const char* name = "";
    PropKind kind = PropKind::Integer;
    const ClassInfo* (*typeClass)() = nullptr; // Reference and Object
    const EnumInfo* enumInfo = nullptr;        // Enum
    PropValue (*get)(const TPersistent&) = nullptr;
    void (*set)(TPersistent&, const PropValue&) = nullptr; // null: read-only
    // Reference and Object: the current value without building a PropValue.
    TPersistent* (*getObject)(const TPersistent&) = nullptr;
    // String properties whose getter answers a reference: the value without a copy.
    const std::string& (*getString)(const TPersistent&) = nullptr;
    bool skipWhenZero = false; // integer written only when not 0 (Tag)
    // Kind of the first constraint registered on this property; -1 when none.
    mutable int8_t constraintKind = -1;

    bool IsClassTyped() const { return kind == PropKind::Reference || kind == PropKind::Object; }
    // The value of a class-typed property.
    TPersistent* ObjectOf(const TPersistent& o) const;
};

// Run-time class information: name, parent, own published properties in declaration order.
struct ClassInfo {
    ClassInfo(std::string className, const ClassInfo* parentClass = nullptr)
        : name(std::move(className)), parent(parentClass) {}
    std::string name;
    const ClassInfo* parent = nullptr;
    std::vector<PropInfo> ownProps;
    TComponent* (*create)(TComponent* owner) = nullptr; // null for classes never streamed in
    const char* description = nullptr; // UTF-8 class description of subject classes
    int drcr = -1;                     // class side of subject classes; -1 none
    // Owns components that may react to removal notices (see TComponent::Notification).
    bool mayOwn = true;
    // Whether its components may react to notices (mayOwn or reference properties); -1 not yet
    // worked out.
    mutable int8_t noticeRelevant = -1;

    bool InheritsFrom(const ClassInfo& other) const;
    // Every published property, inherited first, each class's own in declaration order.
    const std::vector<const PropInfo*>& Props() const;
    // Case-insensitive (ASCII) look-up, or exact when caseSensitive.
    const PropInfo* FindProp(std::string_view name, bool caseSensitive = false) const;
    bool HasClassTypedProps() const;
    // The Reference and Object properties among Props(), in the same order.
    const std::vector<const PropInfo*>& ClassTypedProps() const;

private:
    mutable std::vector<const PropInfo*> all_;
    mutable std::vector<const PropInfo*> classTyped_;
    mutable std::unordered_map<std::string, const PropInfo*> byLowerName_;
    mutable bool built_ = false;
    mutable bool hasClassTyped_ = false;
    void Build() const;
};

#define ZF_CLASS(T)                                                                                \
public:                                                                                            \
    static const ::zf::ClassInfo& StaticClass();                                                   \
    const ::zf::ClassInfo& ClassType() const override {                                            \
        return StaticClass();                                                                      \
    }

std::string AsciiLower(std::string_view s);
// The component base's refusals of a name, as EComponentError.
[[noreturn]] void ThrowInvalidName(std::string_view name);
[[noreturn]] void ThrowDuplicateName(std::string_view name);
// Names are compared and hashed by the million while a book loads: these are inline, a word at a
// time (the last word overlapping), without calls of the library's routines.
namespace detail {
inline uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline uint32_t Load4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
// Sets bit 0x20 in every byte 'A'..'Z' of a word (ASCII only; bytes >= 0x80 stay as they are).
inline uint64_t LowerAsciiWord(uint64_t w) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t low7 = w & ~kHigh;
    uint64_t atLeastA = low7 + 0x3F3F3F3F3F3F3F3Full; // high bit set from 'A' (0x41) up
    uint64_t aboveZ = low7 + 0x2525252525252525ull;   // high bit set from '[' (0x5B) up
    uint64_t upper = atLeastA & ~aboveZ & ~w & kHigh;
    return w | (upper >> 2);
}
// Equal lengths assumed; ASCII case ignored.
bool SameTextFolded(std::string_view a, std::string_view b);
} // namespace detail

// The same bytes.
inline bool SameBytes(std::string_view a, std::string_view b) {
    using detail::Load4;
    using detail::Load8;
    const size_t n = a.size();
    if (n != b.size())
        return false;
    const char *p = a.data(), *q = b.data();
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (Load8(p + i) != Load8(q + i))
                return false;
        return Load8(p + n - 8) == Load8(q + n - 8);
    }
    if (n >= 4)
        return Load4(p) == Load4(q) && Load4(p + n - 4) == Load4(q + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}
// ASCII case ignored; the usual case, the same bytes, decided inline.
inline bool SameTextAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (SameBytes(a, b) || detail::SameTextFolded(a, b));
}

// Hashing and equality of names without regard to ASCII case, for indexes keyed by views of the
// names they index (no copies).
// Not noexcept on purpose: libstdc++ then keeps each node's hash code, so rehashing and
// probing do not hash or compare names again.
struct CaseInsensitiveHash {
    size_t operator()(std::string_view s) const {
        using detail::Load4;
        using detail::Load8;
        using detail::LowerAsciiWord;
        constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
        const char* p = s.data();
        const size_t n = s.size();
        uint64_t h = kMul * (n + 1);
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8)
                h = ((h ^ LowerAsciiWord(Load8(p + i))) * kMul) ^ (h >> 29);
            h = (h ^ LowerAsciiWord(Load8(p + n - 8))) * kMul;
        } else if (n >= 4) {
            h = (h ^ LowerAsciiWord((uint64_t(Load4(p)) << 32) | Load4(p + n - 4))) * kMul;
        } else if (n > 0) {
            uint64_t w = uint8_t(p[0]) | uint64_t(uint8_t(p[n / 2])) << 8 |
                         uint64_t(uint8_t(p[n - 1])) << 16;
            h = (h ^ LowerAsciiWord(w)) * kMul;
        }
        h ^= h >> 33; // murmur finaliser
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return size_t(h);
    }
};
struct CaseInsensitiveEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return SameTextAscii(a, b);
    }
};
template <class V>
using NameMap = std::unordered_map<std::string_view, V, CaseInsensitiveHash, CaseInsensitiveEqual>;
bool IsValidIdent(std::string_view s);

class TPersistent {
public:
    virtual ~TPersistent() = default;
    static const ClassInfo& StaticClass();
    virtual const ClassInfo& ClassType() const { return StaticClass(); }
    const std::string& ClassName() const { return ClassType().name; }
    bool InheritsFrom(const ClassInfo& c) const { return ClassType().InheritsFrom(c); }
    template <class T> bool Is() const { return InheritsFrom(T::StaticClass()); }
};

// Cast by run-time class information; null when the object is not of the class.
template <class T> T* As(TPersistent* p) {
    return p && p->Is<T>() ? static_cast<T*>(p) : nullptr;
}
template <class T> const T* As(const TPersistent* p) {
    return p && p->Is<T>() ? static_cast<const T*>(p) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Component base

enum class TOperation : uint8_t { opInsert, opRemove };

// A component's name in one word: the bytes on the heap behind their length, or null for none
// (notes, the bulk of a book, have none).
class ComponentName {
public:
    ComponentName() = default;
    ComponentName(const ComponentName&) = delete;
    ComponentName& operator=(const ComponentName&) = delete;
    ~ComponentName() { Free(); }
    std::string_view View() const {
        if (!p_)
            return {};
        uint32_t n;
        std::memcpy(&n, p_, sizeof n);
        return {p_ + sizeof n, n};
    }
    bool empty() const { return !p_; }
    void Assign(std::string_view s);
    void Swap(ComponentName& other) noexcept { std::swap(p_, other.p_); }

private:
    void Free();
    char* p_ = nullptr;
};

class TComponent : public TPersistent {
    ZF_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Destroys the component: destroying flags, notices to free-notification partners, owned
    // components last first, then removal from the owner. The only way to end a component.
    void Free();

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const {
        Compact();
        return ext_ ? int(ext_->components.size()) : 0;
    }
    // Changes whenever the owned list changes (insert, remove, reorder): lets owners cache views.
    uint32_t ListVersion() const { return ext_ ? ext_->listVersion : 0; }
    TComponent* Components(int i) const {
        Compact();
        return ext_->components[size_t(i)];
    }
    int ComponentIndex() const; // -1 without owner
    void SetComponentIndex(int index);
    void InsertComponent(TComponent* c); // appends; the component must have no owner
    void RemoveComponent(TComponent* c); // removal notice to this owner, then leaves the list

    std::string_view Name() const { return name_.View(); }
    // Empty is always allowed; otherwise an identifier unique among siblings (ASCII case ignored).
    void SetName(std::string_view newName);
    // First owned component of that name, ASCII case ignored; hash look-up.
    TComponent* FindComponent(std::string_view name) const;
    // For the stream reader, which checks identifier and uniqueness against what it has read
    // itself (the name must be a valid identifier): sets the name without keeping the owner's
    // name index, which is rebuilt when next asked. Spares a book's load a hash insertion for each of its many named components.
    void SetLoadedName(std::string_view newName);

    int32_t Tag() const { return ext_ ? ext_->tag : 0; }
    void SetTag(int32_t t) {
        if (t || ext_)
            Ext().tag = t;
    }
    // "Left" (low half) and "Top" (high half) as brought in from a stream.
    int32_t DesignInfo() const { return ext_ ? ext_->designInfo : 0; }
    void SetDesignInfo(int32_t v) {
        if (v || ext_)
            Ext().designInfo = v;
    }

    bool IsLoading() const { return loading_; }
    void SetLoading(bool on) { loading_ = on; }
    bool IsDestroying() const { return destroying_; }
    // Marks this component and everything it owns as destroying; never cleared.
    void Destroying();

    // Mutual link: either side's destruction sends the other a removal notice.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);
    int FreeNotifyCount() const { return ext_ ? int(ext_->freeNotifies.size()) : 0; }

    // Base handling: drops c from the free-notification links and forwards to owned components.
    virtual void Notification(TComponent* c, TOperation op);
    // End-of-load step of the stream reader.
    virtual void Loaded() { loading_ = false; }

protected:
    virtual ~TComponent();
    // Called just before and just after the name changes.
    virtual void NameChanging() {}
    virtual void NameChanged(const std::string& /*oldName*/) {}
    // The whole destruction sequence before the C++ destructor runs, while virtual calls work.
    virtual void BeforeDestruction();
    // Sets the name without the identifier and sibling checks (the caller checked).
    void SetNameUnchecked(std::string_view newName);
    // A reference to this component was made: removal notices about it may matter from now on.
    void MarkReferenced() { referenced_ = true; }

private:
    bool IsNoticeRelevant() const;
    void Remove(TComponent* c); // leaves the list, no notice
    void DestroyComponents();   // owned components, last first, no notices
    void SendRemovalNotice(TComponent* c);

    // What only some components have: owned components and their name index, free-notification
    // links, Tag and design info. A book's notes and slips have none of it and stay five words.
    struct Extra {
        // The owned list. A removal from its middle leaves a hole (null) that the next look at
        // the list closes, so that removing many components one by one (a subject's slips) stays
        // linear; each component knows its index for the same reason.
        std::vector<TComponent*> components;
        uint32_t holes = 0;
        uint32_t listVersion = 0;
        int relevantOwned = 0; // owned components for which a forwarded notice can matter
        bool indexStale = false;
        // Keyed by views of the children's names; stale (and empty) after SetLoadedName on a
        // child.
        std::unique_ptr<NameMap<TComponent*>> nameIndex;
        std::vector<TComponent*> freeNotifies;
        int32_t tag = 0;
        int32_t designInfo = 0;
    };
    Extra& Ext() const {
        if (!ext_)
            ext_ = std::make_unique<Extra>();
        return *ext_;
    }
    void Compact() const {
        if (ext_ && ext_->holes)
            CloseHoles();
    }
    void CloseHoles() const;
    void EnsureIndex() const;
    void IndexAdd(TComponent* c) const;
    void DropLink(TComponent* partner);
    TComponent* PopLink();

    TComponent* owner_ = nullptr;
    ComponentName name_;
    mutable std::unique_ptr<Extra> ext_;
    mutable int32_t indexInOwner_ = -1;
    bool loading_ : 1 = false;
    bool destroying_ : 1 = false;
    bool referenced_ : 1 = false;
    bool freed_ : 1 = false;

protected:
    // Set by derived classes: a kind told without a virtual call (0 when unused).
    uint8_t kindMark_ = 0;

public:
    uint8_t KindMark() const { return kindMark_; }
};

// Owns a root component for tests and tools: Free() on reset.
struct ComponentDeleter {
    void operator()(TComponent* c) const {
        if (c)
            c->Free();
    }
};
template <class T> using ComponentPtr = std::unique_ptr<T, ComponentDeleter>;

// ---------------------------------------------------------------------------------------------
// Reference constraints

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

// ---------------------------------------------------------------------------------------------
// Data components

// The components referring to one, in order of attachment: one word, the entries on the heap
// behind their count (a slip's few notes; most components have none).
class ReferrerList {
public:
    ReferrerList() = default;
    ReferrerList(const ReferrerList&) = delete;
    ReferrerList& operator=(const ReferrerList&) = delete;
    ReferrerList(ReferrerList&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ReferrerList& operator=(ReferrerList&& other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ReferrerList() { Free(); }

    size_t size() const { return p_ ? p_->size : 0; }
    bool empty() const { return size() == 0; }
    TDataComponent* const* data() const { return p_ ? Items(p_) : nullptr; }
    TDataComponent* const* begin() const { return data(); }
    TDataComponent* const* end() const { return data() + size(); }
    TDataComponent* operator[](size_t i) const { return Items(p_)[i]; }
    TDataComponent* back() const { return Items(p_)[p_->size - 1]; }
    bool Contains(const TDataComponent* c) const;
    void push_back(TDataComponent* c);
    // Removes the first entry equal to c; the storage goes with the last entry.
    bool Remove(const TDataComponent* c);

private:
    struct Block {
        uint32_t size;
        uint32_t capacity;
    };
    static TDataComponent** Items(Block* b) { return reinterpret_cast<TDataComponent**>(b + 1); }
    static size_t BlockBytes(uint32_t capacity) {
        return sizeof(Block) + size_t(capacity) * sizeof(TDataComponent*);
    }
    void Free();
    Block* p_ = nullptr;
};

class TDataComponent : public TComponent {
    ZF_CLASS(TDataComponent)
public:
    explicit TDataComponent(TComponent* owner);

    // The components referring to this one through a ckRestrict property, in order of attachment.
    const ReferrerList& Referrers() const { return referrers_; }
    int ReferrerCount() const { return int(referrers_.size()); }

    virtual void AddReferrer(TDataComponent* referrer);
    // Shows a recoverable read error (warning sound and dialog) and answers "handled".
    virtual bool HandleReadError(const std::string& message);
    // Writes a reference field: leaves the old target's referrers, joins the new one's.
    virtual void SetReference(TDataComponent*& field, TDataComponent* target);
    virtual void ReleaseReferences();
    // The checked deletion.
    virtual void Delete();
    virtual TConstraintKind ConstraintKindOf(TDataComponent* target);

    const PropInfo* FindReferenceProperty(TDataComponent* target) const;
    bool IsOwnedBy(const TComponent* c) const;
    TComponent* FindChildOfClass(const ClassInfo& cls) const;
    template <class T> T* FindChild() const {
        return static_cast<T*>(FindChildOfClass(T::StaticClass()));
    }
    void RemoveReferrer(TDataComponent* referrer);

    void Notification(TComponent* c, TOperation op) override;

protected:
    void BeforeDestruction() override;

private:
    // Held in the component: a slip's notes are attached by the hundred thousand while a book
    // loads, and a separate list object would cost an allocation and a cache miss each.
    ReferrerList referrers_;
};

class TCollectionModule : public TDataComponent {
    ZF_CLASS(TCollectionModule)
public:
    explicit TCollectionModule(TComponent* owner);
    uint64_t ConstructionSeq() const { return seq_; }

protected:
    ~TCollectionModule() override;
    void NameChanged(const std::string& oldName) override;
    void NameChanging() override;
    void BeforeDestruction() override;

private:
    friend class TModuleRegistry;
    // One word for both: subjects, notes among them, are by far the most numerous components.
    uint64_t seq_ : 63 = 0;
    uint64_t registered_ : 1 = 0;
};

// Every live collection module, counted, with a case-insensitive name index; among modules of
// one name the earliest constructed answers.
class TModuleRegistry {
public:
    void Add(TCollectionModule* m);
    void Remove(TCollectionModule* m);
    // Around a change of the module's name: the index holds views of the name.
    void Renaming(TCollectionModule* m);
    void Renamed(TCollectionModule* m);
    // The earliest constructed live module of that name (ASCII case ignored).
    TCollectionModule* Find(std::string_view name) const;
    size_t Count() const { return count_; }

private:
    void IndexAdd(TCollectionModule* m);
    void IndexRemove(TCollectionModule* m, std::string_view name);
    size_t count_ = 0;
    uint64_t nextSeq_ = 1;
    // The earliest module of each name, keyed by a view of its name; later modules of the same
    // name (rare) wait in construction order in shadowed_.
    NameMap<TCollectionModule*> index_;
    std::unordered_map<std::string, std::vector<TCollectionModule*>> shadowed_; // lower-case key
};

// ---------------------------------------------------------------------------------------------
// Globals of the framework

extern TCollectionModule* RootModule;
extern TModuleRegistry* ModuleRegistry;
extern TComponent* ConstraintRegistry;

// The process-wide component look-up the stream reader uses for cross-module references.
using GlobalLookup = TComponent* (*)(std::string_view name);
GlobalLookup InstallGlobalLookup(GlobalLookup lookup); // answers the previous one
TComponent* FindGlobalComponent(std::string_view name);
// The module look-up: the registry first, then the look-up installed before it.
TComponent* FindModule(std::string_view name);

// Classes the stream reader may create by name.
void RegisterStreamClasses(std::initializer_list<const ClassInfo*> classes);
const ClassInfo* FindStreamClass(std::string_view name);

// Shows a recoverable read error; the UI installs a warning dialog, the CLI standard error.
using ReadErrorPresenter = std::function<void(const std::string& sjisMessage)>;
void SetReadErrorPresenter(ReadErrorPresenter presenter);

// Called when a collection module starts to be destroyed; the stream reader drops the pending
// cross-module references of reads whose root it was.
using ModuleDestroyHook = void (*)(TCollectionModule*);
void SetModuleDestroyHook(ModuleDestroyHook hook);

// Start-up and shut-down of the framework globals (the model's own follow in InitModel).
void InitFramework();
void DoneFramework();

// ---------------------------------------------------------------------------------------------
// Property table builders

namespace detail {
template <class M> struct GetterTraits;
template <class C, class R> struct GetterTraits<R (C::*)() const> {
    using Class = C;
    using Result = R;
};
template <class M> struct SetterTraits;
template <class C, class A> struct SetterTraits<void (C::*)(A)> {
    using Class = C;
    using Arg = std::remove_cvref_t<A>;
};

template <class V> decltype(auto) FromPropValue(const PropValue& v) {
    if constexpr (std::is_enum_v<V>)
        return static_cast<V>(std::get<int64_t>(v));
    else if constexpr (std::is_integral_v<V>)
        return static_cast<V>(std::get<int64_t>(v));
    else if constexpr (std::is_same_v<V, Currency>)
        return std::get<Currency>(v);
    else if constexpr (std::is_floating_point_v<V>)
        return static_cast<V>(std::get<double>(v));
    else if constexpr (std::is_same_v<V, std::string>)
        return static_cast<const std::string&>(std::get<std::string>(v)); // no copy
    else if constexpr (std::is_pointer_v<V>) {
        using Target = std::remove_pointer_t<V>;
        return As<Target>(std::get<TPersistent*>(v));
    }
}

template <class V> PropValue ToPropValue(const V& v) {
    if constexpr (std::is_enum_v<V> || std::is_integral_v<V>)
        return PropValue(int64_t(v));
    else if constexpr (std::is_same_v<V, Currency>)
        return PropValue(v);
    else if constexpr (std::is_floating_point_v<V>)
        return PropValue(double(v));
    else if constexpr (std::is_same_v<V, std::string>)
        return PropValue(v);
    else if constexpr (std::is_pointer_v<V>)
        return PropValue(static_cast<TPersistent*>(
            const_cast<std::remove_const_t<std::remove_pointer_t<V>>*>(v)));
}
} // namespace detail

// Builds a property from a getter and an optional setter member function.
template <auto Get, auto Set = nullptr>
PropInfo MakeProp(const char* name, PropKind kind, const ClassInfo* (*typeClass)() = nullptr,
                  const EnumInfo* enumInfo = nullptr) {
    using GT = detail::GetterTraits<decltype(Get)>;
    PropInfo p;
    p.name = name;
    p.kind = kind;
    p.typeClass = typeClass;
    p.enumInfo = enumInfo;
    p.get = [](const TPersistent& o) -> PropValue {
        using R = std::remove_cvref_t<typename GT::Result>;
        return detail::ToPropValue<R>((static_cast<const typename GT::Class&>(o).*Get)());
    };
    if constexpr (std::is_pointer_v<std::remove_cvref_t<typename GT::Result>>) {
        p.getObject = [](const TPersistent& o) -> TPersistent* {
            auto* v = (static_cast<const typename GT::Class&>(o).*Get)();
            return static_cast<TPersistent*>(
                const_cast<std::remove_const_t<std::remove_pointer_t<decltype(v)>>*>(v));
        };
    }
    if constexpr (std::is_same_v<typename GT::Result, const std::string&>) {
        p.getString = [](const TPersistent& o) -> const std::string& {
            return (static_cast<const typename GT::Class&>(o).*Get)();
        };
    }
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) {
        using ST = detail::SetterTraits<decltype(Set)>;
        p.set = [](TPersistent& o, const PropValue& v) {
            (static_cast<typename ST::Class&>(o).*Set)(detail::FromPropValue<typename ST::Arg>(v));
        };
    }
    return p;
}

template <class T> const ClassInfo* ClassOf() {
    return &T::StaticClass();
}

inline TPersistent* PropInfo::ObjectOf(const TPersistent& o) const {
    return getObject ? getObject(o) : std::get<TPersistent*>(get(o));
}

} // namespace zf
