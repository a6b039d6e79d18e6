#pragma once
// Run-time class information: each class's published properties in one static table (name,
// kind, getter, setter), which drives the stream, the reference look-ups and the constraints.

#include "platform/Currency.h"

#include <cstdint>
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
    bool skipWhenZero = false;     // integer written only when not 0 (Tag)
    bool skipWhenNegative = false; // integer written only when not negative (unset)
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
