#pragma once
// Data components: referrer lists, the checked deletion, collection modules.

#include "model/Constraints.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zf {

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

// Asks the memory for a component with the data component's part whole, its list of referrers
// included, which may lie in a second cache line: the first byte and the last byte of that part
// cover it. For a loop that waits on memory; always inlined, since a call of a function that only
// prefetches is dropped by the compiler as having no effect.
[[gnu::always_inline]] inline void PrefetchDataComponent(const TComponent* c) {
    static_assert(sizeof(TDataComponent) <= 64 + alignof(TDataComponent),
                  "a data component's part spans more than two cache lines: prefetch them all");
    __builtin_prefetch(c);
    __builtin_prefetch(reinterpret_cast<const char*>(c) + sizeof(TDataComponent) - 1);
}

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

} // namespace zf
