#pragma once
#include "model/DataCmpo.h"
#include "platform/Pool.h"
#include "storage/BookStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zf::reading {

// The hash SetReadNameHash installed for tests; null: the built-in one.
extern ReadNameHash g_nameHash;

// The components named by one read, by owner and name (ASCII case ignored), in an open-
// addressing table with the hashes inline: resolving a few hundred thousand references touches
// little more than the components themselves. A hit is verified against the component's
// current owner and name; a miss falls back to FindComponent. The components stay alive from
// their record until the read's references are set, since nothing in between destroys any.
// While the read goes on, most names are new: a filter of a few bits per name tells so without
// a look at the table, and a name added waits a few names for its slot to come from memory.
class ReadNameTable {
public:
    // The sibling read before under owner with that name, or null; h: Hash(owner, name).
    TComponent* FindRepeat(const TComponent* owner, std::string_view name, uint64_t h) const {
        if (slots_.empty() || !Marked(h))
            return nullptr;
        for (size_t i = 0; i < waiting_; ++i)
            if (Matches(waitList_[i], owner, name, h))
                return waitList_[i].component;
        return Find(owner, name, h);
    }

    // Sizes the empty table once for about that many names (at most half the slots used, the
    // power of two nearest): a large book's table is made once instead of doubled a dozen times
    // over. More names than that grow it as usual.
    void Reserve(size_t names) {
        if (!slots_.empty() || names < kLeastSlots / 2)
            return;
        size_t slots = kLeastSlots;
        while (slots * 3 / 2 < names * 2)
            slots *= 2;
        Resize(slots);
    }

    // h: Hash(c->Owner(), the name stored).
    void Add(TComponent* c, uint64_t h) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        ++count_;
        Mark(h);
        __builtin_prefetch(&slots_[size_t(h) & (slots_.size() - 1)]);
        waitList_[waiting_++] = Slot{h, c};
        if (waiting_ == kWaiting)
            Flush();
    }

    // Places the names that wait: needed before Find and Prefetch.
    void Flush() {
        for (size_t i = 0; i < waiting_; ++i)
            Place(waitList_[i]);
        waiting_ = 0;
    }

    // Asks the memory for the slot of a hash, then for the component of the first slot of that
    // hash (both of its first lines: a data component's list of referrers may lie in the second),
    // then for the bytes of the component's name, one stage per call. Always inlined: a separate
    // call of a function that only prefetches is removed by the compiler as having no effect.
    enum class Stage { Slot, Component, Name };
    [[gnu::always_inline]] void Prefetch(uint64_t hash, Stage stage) const {
        if (slots_.empty())
            return;
        if (stage == Stage::Slot) {
            __builtin_prefetch(&slots_[size_t(hash) & (slots_.size() - 1)]);
            return;
        }
        const TComponent* c = FirstOfHash(hash);
        if (!c)
            return;
        if (stage == Stage::Component) {
            PrefetchDataComponent(c);
        } else {
            __builtin_prefetch(c->Name().data());
        }
    }

    // The component of that name under owner (ASCII case ignored). A note clears its name at the
    // end of the load, so a name is compared as it is now, not as it was stored.
    TComponent* Find(const TComponent* owner, std::string_view name) const {
        return Find(owner, name, Hash(owner, name));
    }
    TComponent* Find(const TComponent* owner, std::string_view name, uint64_t h) const {
        if (slots_.empty() || name.empty())
            return nullptr;
        size_t mask = slots_.size() - 1;
        for (size_t i = size_t(h) & mask; slots_[i].hash; i = (i + 1) & mask)
            if (Matches(slots_[i], owner, name, h))
                return slots_[i].component;
        return nullptr;
    }

    void Clear() {
        LargeVector<Slot>().swap(slots_);
        std::vector<uint64_t>().swap(filter_);
        count_ = waiting_ = 0;
    }

    static uint64_t Hash(const TComponent* owner, std::string_view name) {
        if (g_nameHash) {
            uint64_t h = g_nameHash(owner, name);
            return h ? h : 1;
        }
        uint64_t h = CaseInsensitiveHash{}(name);
        h ^= uint64_t(reinterpret_cast<uintptr_t>(owner)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 33; // murmur finaliser
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h ? h : 1;
    }

private:
    struct Slot {
        uint64_t hash = 0; // 0: empty
        TComponent* component = nullptr;
    };

    static bool Matches(const Slot& s, const TComponent* owner, std::string_view name, uint64_t h) {
        return s.hash == h && s.component->Owner() == owner &&
               SameTextAscii(s.component->Name(), name);
    }

    const TComponent* FirstOfHash(uint64_t h) const {
        size_t mask = slots_.size() - 1;
        for (size_t i = size_t(h) & mask; slots_[i].hash; i = (i + 1) & mask)
            if (slots_[i].hash == h)
                return slots_[i].component;
        return nullptr;
    }

    void Place(const Slot& slot) {
        size_t mask = slots_.size() - 1;
        size_t i = size_t(slot.hash) & mask;
        while (slots_[i].hash)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }

    // Two bits of one word per name, from bits of the hash the slots do not use (8 bits per
    // name, at most half the slots used: some 6 % of new names look at the table).
    uint64_t FilterBits(uint64_t h) const {
        uint64_t x = h * 0x9E3779B97F4A7C15ull;
        return (uint64_t(1) << (x >> 58)) | (uint64_t(1) << ((x >> 52) & 63));
    }
    uint64_t& FilterWord(uint64_t h) { return filter_[size_t(h >> 32) & (filter_.size() - 1)]; }
    uint64_t FilterWord(uint64_t h) const {
        return filter_[size_t(h >> 32) & (filter_.size() - 1)];
    }
    void Mark(uint64_t h) { FilterWord(h) |= FilterBits(h); }
    bool Marked(uint64_t h) const {
        uint64_t bits = FilterBits(h);
        return (FilterWord(h) & bits) == bits;
    }

    void Grow() { Resize(slots_.empty() ? kLeastSlots : slots_.size() * 2); }
    void Resize(size_t slots) {
        Flush();
        LargeVector<Slot> old = std::move(slots_);
        slots_.assign(slots, Slot{});
        filter_.assign(slots_.size() * 4 / 64, 0);
        for (const Slot& s : old)
            if (s.hash) {
                Place(s);
                Mark(s.hash);
            }
    }

    static constexpr size_t kLeastSlots = 1024;
    static constexpr size_t kWaiting = 16;
    LargeVector<Slot> slots_;
    std::vector<uint64_t> filter_;
    size_t count_ = 0;
    Slot waitList_[kWaiting];
    size_t waiting_ = 0;
};

} // namespace zf::reading
