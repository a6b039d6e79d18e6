#pragma once
// The component base: owner and ordered owned list, names unique among siblings, Tag, the
// loading and destroying flags, removal notices and free-notification links.

#include "model/Reflection.h"
#include "platform/AsciiCase.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

// The component base's refusals of a name, as EComponentError.
[[noreturn]] void ThrowInvalidName(std::string_view name);
[[noreturn]] void ThrowDuplicateName(std::string_view name);
bool IsValidIdent(std::string_view s);

enum class TOperation : uint8_t { opInsert, opRemove };

// The classes asked for by the million (a book's read, walk and balance over its notes and
// slips, every removal notice) carry a bit in each object; see TComponent::Is.
enum ComponentKind : uint8_t {
    kDataComponentKind = 1,
    kAllotNoteKind = 2,
    kDeprecSlipKind = 4,
};
template <class T> struct KindBitOf { static constexpr uint8_t value = 0; };
#define ZF_KIND_BIT(T, bit)                                                                        \
    template <> struct KindBitOf<T> { static constexpr uint8_t value = bit; };
ZF_KIND_BIT(TDataComponent, kDataComponentKind)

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
    // name index, which is rebuilt when next asked. Spares a book's load a hash insertion for each
    // of its many named components.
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

public:
    // Whether this is of class T or derived from it: the one way to ask. A class with a kind bit
    // (KindBitOf) is told by a byte of the object, without a virtual call; the others by their
    // class information.
    template <class T> bool Is() const {
        if constexpr (KindBitOf<T>::value != 0)
            return (kindBits_ & KindBitOf<T>::value) != 0;
        else
            return TPersistent::Is<T>();
    }

protected:
    // Set by the constructor of each class with a kind bit, so derived classes carry it too.
    void AddKind(ComponentKind bit) { kindBits_ = uint8_t(kindBits_ | bit); }

private:
    uint8_t kindBits_ = 0;

protected:
    // A byte of the component's padding for a small field of a derived class (a note's side): the
    // book's most numerous objects stay a word smaller.
    uint8_t derivedByte_ = 0;
};

template <class T> T* As(TComponent* p) {
    return p && p->Is<T>() ? static_cast<T*>(p) : nullptr;
}
template <class T> const T* As(const TComponent* p) {
    return p && p->Is<T>() ? static_cast<const T*>(p) : nullptr;
}

// Owns a root component for tests and tools: Free() on reset.
struct ComponentDeleter {
    void operator()(TComponent* c) const {
        if (c)
            c->Free();
    }
};
template <class T> using ComponentPtr = std::unique_ptr<T, ComponentDeleter>;

} // namespace zf
