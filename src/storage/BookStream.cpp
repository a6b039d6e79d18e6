#include "storage/BookStream.h"

#include "model/Pool.h"
#include "platform/Errors.h"
#include "platform/MappedFile.h"
#include "platform/Sjis.h"
#include "storage/ValueStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zf {

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

// The reference text of target as seen from the root of the stream being written.
void ReferenceText(const TComponent& target, const TComponent& root, std::string& out) {
    const TComponent* owner = target.Owner();
    if (owner == &root) {
        out = target.Name();
    } else if (&target == &root) {
        out = "Owner";
    } else if (owner) {
        out = owner->Name();
        out += '.';
        out += target.Name();
    } else {
        out = target.Name();
        out += ".Owner";
    }
}

class StreamWriter {
public:
    StreamWriter(ValueWriter& w, const TComponent& root) : w_(w), root_(root) {}

    void WriteObject(const TComponent& c) {
        w_.WriteShortString(c.ClassName());
        w_.WriteShortString(c.Name());
        WriteProps(c, "");
        // Left and Top are the unsigned 16-bit halves of DesignInfo.
        uint32_t design = uint32_t(c.DesignInfo());
        if (uint16_t left = uint16_t(design)) {
            w_.WriteShortString("Left");
            w_.WriteInteger(left);
        }
        if (uint16_t top = uint16_t(design >> 16)) {
            w_.WriteShortString("Top");
            w_.WriteInteger(top);
        }
        w_.WriteEndMarker();
        for (int i = 0, n = c.ComponentCount(); i < n; ++i) {
            if (i + kPrefetchFar < n)
                PrefetchReferenced(*c.Components(i + kPrefetchFar), false);
            if (i + kPrefetchNear < n)
                PrefetchReferenced(*c.Components(i + kPrefetchNear), true);
            WriteObject(*c.Components(i));
        }
        w_.WriteEndMarker();
    }

private:
    // The components referred to by siblings yet to be written (a note's slip) lie anywhere in
    // memory: ask for them, and then for their names, a few siblings ahead.
    static constexpr int kPrefetchFar = 16;
    static constexpr int kPrefetchNear = 8;
    static void PrefetchReferenced(const TComponent& c, bool names) {
        for (const PropInfo* p : c.ClassType().Props()) {
            if (p->kind != PropKind::Reference || !p->getObject)
                continue;
            if (const TPersistent* target = p->getObject(c)) {
                if (!names)
                    __builtin_prefetch(target);
                else if (const auto* t = As<TComponent>(target))
                    __builtin_prefetch(t->Name().data());
            }
        }
    }

    void WriteName(const std::string& prefix, const char* name) {
        if (prefix.empty()) {
            w_.WriteShortString(name);
        } else {
            nameBuf_.assign(prefix);
            nameBuf_.append(name);
            w_.WriteShortString(nameBuf_);
        }
    }

    void WriteProps(const TPersistent& obj, const std::string& prefix) {
        for (const PropInfo* p : obj.ClassType().Props()) {
            // Properties without setter are not stored, except nested objects.
            if (!p->set && p->kind != PropKind::Object)
                continue;
            if (p->kind == PropKind::String && p->getString) {
                const std::string& str = p->getString(obj);
                if (!str.empty()) {
                    WriteName(prefix, p->name);
                    w_.WriteString(str);
                }
                continue;
            }
            if (p->kind == PropKind::Reference && p->getObject) {
                if (const TComponent* target = As<TComponent>(p->getObject(obj)))
                    WriteReference(prefix, p->name, *target);
                continue;
            }
            PropValue v = p->get(obj);
            switch (p->kind) {
            case PropKind::Integer: {
                int64_t i = std::get<int64_t>(v);
                if (i == 0 && p->skipWhenZero)
                    break;
                WriteName(prefix, p->name);
                w_.WriteInteger(int32_t(i));
                break;
            }
            case PropKind::Money: {
                int64_t units = std::get<Currency>(v).units;
                if (units == 0)
                    break;
                WriteName(prefix, p->name);
                w_.WriteMoneyUnits(units);
                break;
            }
            case PropKind::Float:
            case PropKind::Date: {
                double d = std::get<double>(v);
                if (d == 0)
                    break;
                WriteName(prefix, p->name);
                w_.WriteDouble(d);
                break;
            }
            case PropKind::String: {
                const std::string& s = std::get<std::string>(v);
                if (s.empty())
                    break;
                WriteName(prefix, p->name);
                w_.WriteString(s);
                break;
            }
            case PropKind::Enum: {
                int64_t i = std::get<int64_t>(v);
                if (!p->enumInfo || i < 0 || i >= int64_t(p->enumInfo->names.size()))
                    break; // no name to write
                WriteName(prefix, p->name);
                w_.WriteIdent(p->enumInfo->names[size_t(i)]);
                break;
            }
            case PropKind::Reference:
                if (const TComponent* target = As<TComponent>(std::get<TPersistent*>(v)))
                    WriteReference(prefix, p->name, *target);
                break;
            case PropKind::Object:
                if (const TPersistent* nested = std::get<TPersistent*>(v))
                    WriteProps(*nested, prefix + p->name + ".");
                break;
            }
        }
    }

    void WriteReference(const std::string& prefix, const char* propName, const TComponent& target) {
        ReferenceText(target, root_, textBuf_);
        if (textBuf_.empty())
            return;
        WriteName(prefix, propName);
        w_.WriteIdent(textBuf_);
    }

    ValueWriter& w_;
    const TComponent& root_;
    std::string nameBuf_;
    std::string textBuf_;
};

} // namespace

std::string WriteComponentStream(const TComponent& root) {
    ValueWriter w;
    w.WriteSignature();
    StreamWriter(w, root).WriteObject(root);
    return w.TakeBytes();
}

namespace {
// A book is saved again and again at much the same size: reserving what the last write needed
// spares the copies of a growing buffer.
size_t g_lastWriteSize = 0;
} // namespace

std::string WriteResourceStream(const TComponent& root) {
    ValueWriter w;
    w.Reserve(g_lastWriteSize + g_lastWriteSize / 8);
    size_t lengthAt = w.BeginResourceHeader(root.ClassName());
    w.WriteSignature();
    StreamWriter(w, root).WriteObject(root);
    w.EndResourceHeader(lengthAt);
    g_lastWriteSize = w.Position();
    return w.TakeBytes();
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

[[noreturn]] void ThrowBadFormat() {
    throw EReadError(BadFormatText());
}

// Word by word, the last word overlapping: names of some 30 bytes are copied millions of times.
inline void CopyBytes(char* to, std::string_view s) {
    const char* from = s.data();
    const size_t n = s.size();
    if (n < 8) {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
        return;
    }
    for (size_t i = 0; i + 8 < n; i += 8)
        std::memcpy(to + i, from + i, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
}
inline bool IsOwnerText(std::string_view s) {
    return s.size() == 5 && SameTextAscii(s, "Owner");
}
inline size_t FindDot(std::string_view s, size_t from = 0) {
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] == '.')
            return i;
    return std::string_view::npos;
}

// Hands a recoverable error to the nearest data component; one that does not handle it ends
// the read.
void ReportReadError(TComponent* c, const std::string& message) {
    for (TComponent* x = c; x; x = x->Owner()) {
        if (auto* d = As<TDataComponent>(x)) {
            if (!d->HandleReadError(message))
                throw EReadError(message);
            return;
        }
    }
    std::fprintf(stderr, "%s\n", SjisToUtf8(message).c_str());
}

// "%s.%s の読み込み中のｴﾗｰ: %s"
std::string PropertyErrorText(const TComponent& c, std::string_view propName,
                              const std::string& reason) {
    std::string text = c.Name().empty() ? c.ClassName() : std::string(c.Name());
    text += '.';
    text.append(propName);
    text += sj(" の読み込み中のｴﾗｰ: ");
    text += reason;
    return text;
}

// A reference read as text and set once the components it names exist: one without a full stop,
// set at the end of its read. Its texts are short strings of the stream (255 bytes at most), or
// copies of them the read keeps.
struct Fixup {
    TComponent* component = nullptr; // whose record held the property (errors go there)
    TPersistent* object = nullptr;   // the component or its nested object
    const PropInfo* prop = nullptr;
    const char* propNameData = nullptr; // as read
    const char* textData = nullptr;
    uint8_t propNameSize = 0;
    uint8_t textSize = 0;

    Fixup() = default;
    Fixup(TComponent* c, TPersistent* o, const PropInfo* p, std::string_view propName,
          std::string_view text)
        : component(c), object(o), prop(p) {
        propNameData = propName.data();
        propNameSize = uint8_t(propName.size());
        textData = text.data();
        textSize = uint8_t(text.size());
    }
    std::string_view PropName() const { return {propNameData, propNameSize}; }
    std::string_view Text() const { return {textData, textSize}; }
};

// Watches the referring component of a reference kept for a later read.
class TPendingGuard : public TComponent {
public:
    explicit TPendingGuard(TComponent* watched) : TComponent(nullptr) { FreeNotification(watched); }
    bool gone = false;
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove)
            gone = true;
        TComponent::Notification(c, op);
    }
};

// A cross-module reference kept beyond its read, its module not there yet: it owns its texts and
// its guard, which goes with it.
struct KeptRef {
    TComponent* component = nullptr;
    TPersistent* object = nullptr;
    const PropInfo* prop = nullptr;
    std::string propName, text;
    TPendingGuard* guard = nullptr;

    KeptRef(TComponent* c, TPersistent* o, const PropInfo* p, std::string pn, std::string t)
        : component(c), object(o), prop(p), propName(std::move(pn)), text(std::move(t)),
          guard(new TPendingGuard(c)) {}
    KeptRef(KeptRef&& other) noexcept
        : component(other.component), object(other.object), prop(other.prop),
          propName(std::move(other.propName)), text(std::move(other.text)), guard(other.guard) {
        other.guard = nullptr;
    }
    KeptRef& operator=(KeptRef&& other) noexcept {
        std::swap(component, other.component);
        std::swap(object, other.object);
        std::swap(prop, other.prop);
        propName.swap(other.propName);
        text.swap(other.text);
        std::swap(guard, other.guard);
        return *this;
    }
    ~KeptRef() { ReleaseGuard(); }
    void ReleaseGuard() {
        if (guard) {
            guard->Free();
            guard = nullptr;
        }
    }
};

using KeptRefs = std::vector<KeptRef>;

// The process-wide list of references kept for a later read, grouped by the root of their read
// so that dropping a root's entries costs one hash look-up. Read order is kept across roots.
struct PendingList {
    std::unordered_map<const TComponent*, KeptRefs> byRoot;
    std::vector<const TComponent*> rootOrder; // may name roots already dropped
    size_t count = 0;

    void Append(const TComponent* root, KeptRefs&& entries) {
        if (entries.empty())
            return;
        auto [it, added] = byRoot.try_emplace(root);
        if (added)
            rootOrder.push_back(root);
        count += entries.size();
        if (it->second.empty())
            it->second = std::move(entries);
        else
            for (KeptRef& e : entries)
                it->second.push_back(std::move(e));
    }

    void Drop(const TComponent* root) {
        auto it = byRoot.find(root);
        if (it == byRoot.end())
            return;
        KeptRefs entries = std::move(it->second);
        byRoot.erase(it);
        count -= entries.size();
        entries.clear(); // the guards go
        if (byRoot.empty())
            rootOrder.clear();
    }
};

PendingList& Pending() {
    static PendingList list;
    return list;
}

void DropPendingOf(TCollectionModule* module) {
    PendingList& list = Pending();
    if (!list.byRoot.empty())
        list.Drop(module);
}

// Sets a resolved reference: the target must be of the property's class.
void SetResolved(TComponent* component, TPersistent* object, const PropInfo* prop,
                 std::string_view propName, TComponent* target) {
    try {
        if (target && prop->typeClass && !target->InheritsFrom(*prop->typeClass())) {
            ReportReadError(component, PropertyErrorText(*component, propName, BadPropValueText()));
            return;
        }
        prop->set(*object, PropValue(static_cast<TPersistent*>(target)));
    } catch (const Exception& e) {
        ReportReadError(component, PropertyErrorText(*component, propName, e.Message()));
    }
}
void SetResolved(const Fixup& f, TComponent* target) {
    SetResolved(f.component, f.object, f.prop, f.PropName(), target);
}

ReadNameHash g_nameHash = nullptr; // replaced by tests to force collisions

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
            __builtin_prefetch(c);
            __builtin_prefetch(reinterpret_cast<const char*>(c) + sizeof(TDataComponent) - 1);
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
        return s.hash == h && s.component->Owner() == owner && SameTextAscii(s.component->Name(), name);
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

    void Grow() {
        Flush();
        LargeVector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        filter_.assign(slots_.size() * 4 / 64, 0);
        for (const Slot& s : old)
            if (s.hash) {
                Place(s);
                Mark(s.hash);
            }
    }

    static constexpr size_t kWaiting = 16;
    LargeVector<Slot> slots_;
    std::vector<uint64_t> filter_;
    size_t count_ = 0;
    Slot waitList_[kWaiting];
    size_t waiting_ = 0;
};

void InstallHookOnce() {
    static bool installed = false;
    if (!installed) {
        SetModuleDestroyHook(&DropPendingOf);
        installed = true;
    }
}

// Copies of the texts a read keeps until its end (local reference texts, property and module
// names), side by side in large chunks, so that the reader needs no byte of the stream behind its
// position.
class TextArena {
public:
    std::string_view Keep(std::string_view s) {
        if (s.empty())
            return {};
        if (s.size() > left_) {
            size_t size = std::max(chunks_.empty() ? kFirstChunk : kChunk, s.size());
            chunks_.push_back(std::make_unique<char[]>(size));
            at_ = chunks_.back().get();
            left_ = size;
        }
        std::memcpy(at_, s.data(), s.size());
        std::string_view kept(at_, s.size());
        at_ += s.size();
        left_ -= s.size();
        return kept;
    }

private:
    static constexpr size_t kFirstChunk = 4096;
    static constexpr size_t kChunk = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* at_ = nullptr;
    size_t left_ = 0;
};

// Chunks of memory growing from a page to 2 MiB (advised for huge pages, like the pools'), each
// given back on its own: a list consumed from its front shrinks as it goes.
class Chunks {
public:
    static constexpr size_t kMaxBytes = size_t(2) << 20;
    Chunks() = default;
    Chunks(const Chunks&) = delete;
    Chunks& operator=(const Chunks&) = delete;
    ~Chunks() { Clear(); }

    size_t Count() const { return chunks_.size(); }
    char* Data(size_t i) const { return chunks_[i].data; }
    size_t Bytes(size_t i) const { return chunks_[i].bytes; }
    char* Add() {
        size_t bytes =
            chunks_.empty() ? kFirstBytes : std::min(kMaxBytes, chunks_.back().bytes * 2);
        chunks_.push_back({nullptr, bytes});
        chunks_.back().data = static_cast<char*>(AllocateLarge(bytes));
        return chunks_.back().data;
    }
    void Free(size_t i) {
        if (chunks_[i].data)
            FreeLarge(chunks_[i].data, chunks_[i].bytes);
        chunks_[i].data = nullptr;
    }
    void Clear() {
        for (size_t i = 0; i < chunks_.size(); ++i)
            Free(i);
        chunks_.clear();
    }

private:
    static constexpr size_t kFirstBytes = 4096;
    struct Chunk {
        char* data;
        size_t bytes;
    };
    std::vector<Chunk> chunks_;
};

// What the references of a run share; a new site starts when one of them changes.
struct RefSite {
    const PropInfo* prop;
    TPersistent* nested;       // the object of a dotted property name; null: the record's own
    std::string_view propName; // as read
    std::string_view module;   // the text before its first full stop
};

// A cross-module reference of the read being made (a book has one for each note).
struct PendingRef {
    TComponent* component; // whose record held the property (errors go there)
    uint32_t site;
    uint32_t text; // handle in RefTexts
};

// The texts of a read's cross-module references behind their length bytes, each addressed by a
// 32-bit handle. While the stream's bytes stay, a handle is the position of the text's length
// byte in the stream; otherwise the part after the module name is copied into chunks (handle:
// chunk index and offset), given back in the order they were filled.
class RefTexts {
public:
    void Init(std::string_view data, bool copy) {
        data_ = data;
        copy_ = copy;
    }
    bool Copies() const { return copy_; }

    // text: a short string whose length byte is at position at; dot: its first full stop.
    uint32_t Add(std::string_view text, size_t dot, size_t at) {
        if (!copy_)
            return uint32_t(at);
        std::string_view name = text.substr(dot + 1);
        const size_t need = name.size() + 1;
        if (chunks_.Count() == 0 || used_ + need > chunks_.Bytes(chunks_.Count() - 1)) {
            if (chunks_.Count() == kMaxChunks)
                ThrowBadFormat(); // gigabytes of reference names
            chunks_.Add();
            used_ = 0;
        }
        char* p = chunks_.Data(chunks_.Count() - 1) + used_;
        p[0] = char(name.size());
        CopyBytes(p + 1, name);
        uint32_t handle = uint32_t(((chunks_.Count() - 1) << kOffsetBits) | used_);
        used_ += need;
        return handle;
    }
    // The part after the module name and its full stop.
    std::string_view Name(uint32_t handle, size_t moduleSize) const {
        if (!copy_) {
            const char* p = data_.data() + handle;
            return std::string_view(p + 1, uint8_t(*p)).substr(moduleSize + 1);
        }
        const char* p = chunks_.Data(handle >> kOffsetBits) + (handle & kOffsetMask);
        return {p + 1, uint8_t(*p)};
    }
    // Gives back the copies before the chunk of handle.
    void FreeBefore(uint32_t handle) {
        if (!copy_)
            return;
        for (size_t i = freed_, end = handle >> kOffsetBits; i < end; ++i)
            chunks_.Free(i);
        freed_ = std::max<size_t>(freed_, handle >> kOffsetBits);
    }
    void Clear() {
        chunks_.Clear();
        used_ = 0;
        freed_ = 0;
    }

private:
    static constexpr int kOffsetBits = 21; // the largest chunk: 2 MiB
    static_assert((size_t(1) << kOffsetBits) == Chunks::kMaxBytes);
    static constexpr uint32_t kOffsetMask = (uint32_t(1) << kOffsetBits) - 1;
    static constexpr size_t kMaxChunks = size_t(1) << (32 - kOffsetBits);
    std::string_view data_;
    bool copy_ = false;
    Chunks chunks_;
    size_t used_ = 0;
    size_t freed_ = 0;
};

// The cross-module references of one read, in read order, in chunks given back as they are set.
class ReadRefs {
public:
    void Init(std::string_view data, bool copy) { texts_.Init(data, copy); }
    bool Copies() const { return texts_.Copies(); }

    // module and propName must stay valid until the references are set.
    void Add(TComponent* component, TPersistent* nested, const PropInfo* prop,
             std::string_view propName, std::string_view module, std::string_view text, size_t dot,
             size_t at) {
        if (sites_.empty() || SiteChanges(sites_.back(), prop, nested, propName, module)) {
            if (sites_.size() == UINT32_MAX)
                ThrowBadFormat();
            sites_.push_back({prop, nested, propName, module});
        }
        if (used_ == perChunk_) {
            entries_.Add();
            perChunk_ = entries_.Bytes(entries_.Count() - 1) / sizeof(PendingRef);
            used_ = 0;
        }
        auto* chunk = reinterpret_cast<PendingRef*>(entries_.Data(entries_.Count() - 1));
        chunk[used_++] = {component, uint32_t(sites_.size() - 1), texts_.Add(text, dot, at)};
    }
    // Whether a reference needs a new site, and where the last site's texts may be reused.
    static bool SiteChanges(const RefSite& last, const PropInfo* prop, TPersistent* nested,
                            std::string_view propName, std::string_view module) {
        return last.prop != prop || last.nested != nested || !SameBytes(last.propName, propName) ||
               !SameBytes(last.module, module);
    }
    const RefSite* LastSite() const { return sites_.empty() ? nullptr : &sites_.back(); }

    size_t ChunkCount() const { return entries_.Count(); }
    const PendingRef* ChunkEntries(size_t i) const {
        return reinterpret_cast<const PendingRef*>(entries_.Data(i));
    }
    size_t ChunkSize(size_t i) const { return i + 1 < entries_.Count() ? ChunkCapacity(i) : used_; }
    // Gives back a chunk that has been set, with the copies of texts before its last entry's.
    void FreeChunk(size_t i) {
        size_t n = ChunkSize(i);
        if (n)
            texts_.FreeBefore(ChunkEntries(i)[n - 1].text);
        entries_.Free(i);
    }
    const RefSite& Site(uint32_t i) const { return sites_[i]; }
    std::string_view Name(const PendingRef& e, const RefSite& site) const {
        return texts_.Name(e.text, site.module.size());
    }
    void Clear() {
        entries_.Clear();
        texts_.Clear();
        std::vector<RefSite>().swap(sites_);
        used_ = perChunk_ = 0;
    }

private:
    size_t ChunkCapacity(size_t i) const { return entries_.Bytes(i) / sizeof(PendingRef); }
    std::vector<RefSite> sites_;
    Chunks entries_;
    size_t used_ = 0, perChunk_ = 0;
    RefTexts texts_;
};

// Entries kept from earlier reads, in their order: set where their module exists now; otherwise
// dropped when their property has a value meanwhile or their referrer is gone, kept again if not.
void ResolveKept(KeptRefs& entries, const ReadNameTable* table, KeptRefs& kept) {
    std::string lastModuleName; // a copy: entries move on
    TComponent* lastModule = nullptr;
    bool haveLast = false;
    for (KeptRef& e : entries) {
        if (e.guard && e.guard->gone)
            continue;
        const std::string_view text = e.text;
        size_t dot = text.find('.');
        std::string_view moduleName = text.substr(0, dot);
        std::string_view name = text.substr(dot + 1);
        if (!haveLast || moduleName != lastModuleName) {
            lastModule = FindModule(moduleName);
            lastModuleName = moduleName;
            haveLast = true;
        }
        if (TComponent* module = lastModule) {
            e.ReleaseGuard();
            TComponent* target = nullptr;
            if (SameTextAscii(name, "Owner"))
                target = module;
            else if (table)
                target = table->Find(module, name);
            if (!target)
                target = module->FindComponent(name);
            SetResolved(e.component, e.object, e.prop, e.propName, target);
            continue;
        }
        if (std::get<TPersistent*>(e.prop->get(*e.object)))
            continue;
        kept.push_back(std::move(e));
    }
}

// The read's own entries, in read order, in a pipeline of small batches: the targets lie anywhere
// in memory, so a batch's table slots are asked for first, a step later their components, then
// the components' names; then the targets are found and what setting them touches is asked for
// (the referrer and the target's list of referrers), and a step later they are set in order.
// Finding targets before the earlier entries are set is safe: setting a reference renames and
// destroys nothing.
void ResolveFresh(ReadRefs& refs, const ReadNameTable& table, KeptRefs& kept) {
    using Stage = ReadNameTable::Stage;
    constexpr size_t kBatch = 16, kSteps = 5;
    struct Lane {
        const PendingRef* entry;
        const RefSite* site;
        TComponent* module; // null: not there (yet)
        TComponent* target;
        uint64_t hash; // 0: the module itself ("Owner") or no module
        std::string_view name;
    };
    struct Batch {
        Lane lanes[kBatch];
        size_t size = 0;
        size_t chunk = 0; // of its first entry
    };
    Batch ring[kSteps];
    size_t chunk = 0, at = 0, freedChunks = 0;
    uint32_t lastSite = UINT32_MAX;
    const RefSite* site = nullptr;
    std::string_view lastModuleName;
    TComponent* module = nullptr;
    bool haveModule = false;
    const ClassInfo* lastClass = nullptr;
    bool lastIsData = false;

    auto fill = [&](Batch& b) {
        b.size = 0;
        while (b.size < kBatch) {
            if (chunk < refs.ChunkCount() && at == refs.ChunkSize(chunk)) {
                ++chunk;
                at = 0;
            }
            if (chunk >= refs.ChunkCount())
                break;
            if (b.size == 0)
                b.chunk = chunk;
            const PendingRef& e = refs.ChunkEntries(chunk)[at++];
            if (e.site != lastSite) {
                lastSite = e.site;
                site = &refs.Site(e.site);
                if (!haveModule || site->module != lastModuleName) {
                    module = FindModule(site->module);
                    lastModuleName = site->module;
                    haveModule = true;
                }
            }
            Lane& l = b.lanes[b.size++];
            l.entry = &e;
            l.site = site;
            l.module = module;
            l.target = nullptr;
            l.name = refs.Name(e, *site);
            l.hash = 0;
            if (module && !IsOwnerText(l.name)) {
                l.hash = ReadNameTable::Hash(module, l.name);
                table.Prefetch(l.hash, Stage::Slot);
            }
        }
    };
    auto prefetch = [&](Batch& b, Stage stage) {
        for (size_t k = 0; k < b.size; ++k)
            if (b.lanes[k].hash)
                table.Prefetch(b.lanes[k].hash, stage);
    };
    auto find = [&](Batch& b) {
        for (size_t k = 0; k < b.size; ++k) {
            Lane& l = b.lanes[k];
            TComponent* target = l.module;
            if (target && l.hash) {
                TComponent* found = table.Find(target, l.name, l.hash);
                target = found ? found : target->FindComponent(l.name);
            }
            l.target = target;
            if (!target)
                continue;
            const ClassInfo* cls = &target->ClassType();
            if (cls != lastClass) {
                lastClass = cls;
                lastIsData = cls->InheritsFrom(TDataComponent::StaticClass());
            }
            if (lastIsData)
                __builtin_prefetch(static_cast<TDataComponent*>(target)->Referrers().data());
            __builtin_prefetch(l.entry->component);
        }
    };
    auto set = [&](Batch& b) {
        if (b.size == 0)
            return;
        // What lies before this batch has been set.
        for (; freedChunks < b.chunk; ++freedChunks)
            refs.FreeChunk(freedChunks);
        for (size_t k = 0; k < b.size; ++k) {
            const Lane& l = b.lanes[k];
            const RefSite& s = *l.site;
            TComponent* component = l.entry->component;
            TPersistent* object = s.nested ? s.nested : component;
            if (l.module) {
                SetResolved(component, object, s.prop, s.propName, l.target);
                continue;
            }
            if (std::get<TPersistent*>(s.prop->get(*object)))
                continue;
            std::string text(s.module);
            text += '.';
            text.append(l.name);
            kept.emplace_back(component, object, s.prop, std::string(s.propName), std::move(text));
        }
    };

    // Step t fills batch t and carries the batches before it one stage on.
    for (size_t step = 0, filled = 0;; ++step) {
        Batch& fresh = ring[step % kSteps];
        fill(fresh);
        if (fresh.size)
            filled = step + 1;
        else if (step >= filled + kSteps)
            break;
        if (step >= 1)
            prefetch(ring[(step - 1) % kSteps], Stage::Component);
        if (step >= 2)
            prefetch(ring[(step - 2) % kSteps], Stage::Name);
        if (step >= 3)
            find(ring[(step - 3) % kSteps]);
        if (step >= 4)
            set(ring[(step - 4) % kSteps]);
    }
}

// Processes the whole pending list in read order, root by root, the read just made last (with
// the entries kept for its root before, if any).
void ResolvePending(const TComponent* currentRoot, ReadRefs& fresh, const ReadNameTable& names) {
    PendingList& list = Pending();
    std::vector<const TComponent*> order = std::move(list.rootOrder);
    list.rootOrder.clear();
    size_t next = 0;
    // Should an error end the read here, the roots not visited yet keep their place.
    struct Requeue {
        PendingList& list;
        const std::vector<const TComponent*>& order;
        size_t& next;
        ~Requeue() {
            for (; next < order.size(); ++next) {
                const TComponent* root = order[next];
                auto& ro = list.rootOrder;
                if (list.byRoot.count(root) && std::find(ro.begin(), ro.end(), root) == ro.end())
                    ro.push_back(root);
            }
        }
    } requeue{list, order, next};
    bool freshDone = false;
    while (next < order.size()) {
        const TComponent* root = order[next++];
        auto it = list.byRoot.find(root);
        if (it == list.byRoot.end())
            continue;
        KeptRefs entries = std::move(it->second);
        list.byRoot.erase(it);
        list.count -= entries.size();
        KeptRefs kept;
        const bool current = root == currentRoot;
        ResolveKept(entries, current ? &names : nullptr, kept);
        if (current && !freshDone) {
            ResolveFresh(fresh, names, kept);
            freshDone = true;
        }
        list.Append(root, std::move(kept));
    }
    if (!freshDone) {
        KeptRefs kept;
        ResolveFresh(fresh, names, kept);
        list.Append(currentRoot, std::move(kept));
    }
}

class StreamReader {
public:
    StreamReader(std::string_view data, size_t position, TComponent& root,
                 const ReadProgress& progress)
        : r_(data, position), root_(root), progress_(progress) {
        // A book's records are some 90 bytes each: room for them up front spares the list's
        // regrowth on large books.
        loaded_.reserve(std::min<size_t>(data.size() / 90, size_t(1) << 22));
        // Handles of texts in the stream are 32-bit positions.
        refs_.Init(data, progress || data.size() > UINT32_MAX);
    }

    // Answers where the root's record ended. A fatal error of the data is an EStreamDamaged at
    // the place where the reader stopped.
    size_t Run() {
        InstallHookOnce();
        try {
            r_.ReadSignature();
            r_.ReadPrefixIfAny();
            r_.ReadShortString(); // any class name is accepted for the root
            std::string name = r_.ReadShortString();
            root_.SetLoading(true);
            try {
                NameRoot(name);
                ReadBody(root_, 0);
            } catch (...) {
                Abandon();
                throw;
            }
        } catch (const EStreamDamaged&) {
            throw;
        } catch (const EReadError& e) {
            throw EStreamDamaged(e.Message(), r_.Position());
        }
        const size_t end = r_.Position();
        for (const Fixup& f : local_) {
            TComponent* target = root_.FindComponent(f.Text());
            if (!target && SameTextAscii(f.Text(), "Owner"))
                target = &root_;
            SetResolved(f, target);
        }
        std::vector<Fixup>().swap(local_);
        // The root first, then every object in the order its record ended.
        root_.Loaded();
        // The objects were made long ago in this read: ask for them a few steps ahead.
        for (size_t i = 0, n = loaded_.size(); i < n; ++i) {
            if (i + 8 < n)
                __builtin_prefetch(loaded_[i + 8]);
            loaded_[i]->Loaded();
        }
        // Each list goes as soon as it is done with: their peaks do not add up.
        LargeVector<TComponent*>().swap(loaded_);
        names_.Flush();
        ResolvePending(&root_, refs_, names_);
        refs_.Clear();
        names_.Clear();
        return end;
    }

private:
    struct InProgress {
        TComponent* object;
        size_t loadedMark; // loaded_.size() when its record started
    };

    void NameRoot(const std::string& stored) {
        std::string name = stored;
        for (int i = 1; FindModule(name); ++i) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "_%d", i);
            name = stored + suffix;
        }
        try {
            root_.SetName(name);
        } catch (const EComponentError& e) {
            ReportReadError(&root_, e.Message()); // the root keeps its name, its content loads
        }
    }

    // After a fatal error: the innermost object being read goes with what it owns, everything
    // else read stays and is finished so that nothing remains loading; references of the read
    // are dropped.
    void Abandon() {
        try {
            local_.clear();
            refs_.Clear();
            if (!inProgress_.empty()) {
                InProgress last = inProgress_.back();
                inProgress_.pop_back();
                loaded_.resize(last.loadedMark);
                last.object->Free();
            }
            root_.Loaded();
            for (TComponent* c : loaded_)
                c->Loaded();
            for (auto it = inProgress_.rbegin(); it != inProgress_.rend(); ++it)
                it->object->Loaded();
        } catch (...) {
            // The first error is the one reported.
        }
    }

    void ReadBody(TComponent& obj, int depth) {
        while (!r_.EndOfList())
            ReadProperty(obj);
        r_.ReadListEnd();
        while (!r_.EndOfList())
            ReadChild(obj, depth + 1);
        r_.ReadListEnd();
    }

    void SkipBody(int depth) {
        while (!r_.EndOfList()) {
            ReadShortView();
            r_.SkipValue();
        }
        r_.ReadListEnd();
        while (!r_.EndOfList())
            SkipRecord(depth + 1);
        r_.ReadListEnd();
    }

    void SkipRecord(int depth) {
        if (depth > kMaxRecordDepth)
            ThrowBadFormat();
        r_.ReadPrefixIfAny();
        ReadShortView();
        ReadShortView();
        SkipBody(depth);
    }

    std::string_view ReadShortView() {
        uint8_t n = r_.ReadByte();
        return r_.ReadBytes(n);
    }

    // Class look-ups by the exact bytes read; the registry itself ignores case. Records of one
    // class come in runs: the last class found is tried first.
    const ClassInfo* StreamClass(std::string_view name) {
        if (lastClass_ < classCache_.size() && SameBytes(classCache_[lastClass_].first, name))
            return classCache_[lastClass_].second;
        for (size_t i = 0; i < classCache_.size(); ++i)
            if (SameBytes(classCache_[i].first, name)) {
                lastClass_ = i;
                return classCache_[i].second;
            }
        const ClassInfo* cls = FindStreamClass(name);
        if (classCache_.size() < 64) {
            lastClass_ = classCache_.size();
            classCache_.emplace_back(std::string(name), cls);
        }
        return cls;
    }

    // Property look-ups by the exact bytes read, per class. Records of one class come in runs
    // and list their properties in the same order: the entry after the last one found is tried
    // first, so a property usually costs one comparison.
    struct PropCache {
        std::vector<std::pair<std::string, const PropInfo*>> entries;
        size_t last = 0;
    };
    // The property of that name, and whether the name was seen before (a name seen before and
    // found holds no dot: only single names are looked up).
    const PropInfo* FindProp(const ClassInfo& cls, std::string_view name, bool* known = nullptr) {
        if (&cls != lastPropClass_) {
            lastPropCache_ = &propCache_[&cls];
            lastPropClass_ = &cls;
        }
        PropCache& cache = *lastPropCache_;
        auto& entries = cache.entries;
        const size_t n = entries.size();
        for (size_t k = 0, i = cache.last + 1; k < n; ++k, ++i) {
            if (i >= n)
                i = 0;
            if (SameBytes(entries[i].first, name)) {
                cache.last = i;
                if (known)
                    *known = true;
                return entries[i].second;
            }
        }
        if (known) {
            *known = false;
            return nullptr; // the caller looks at the name's parts first
        }
        const PropInfo* prop = cls.FindProp(name);
        if (n < 64) {
            cache.last = n;
            entries.emplace_back(std::string(name), prop);
        }
        return prop;
    }

    void ReadChild(TComponent& parent, int depth) {
        if (depth > kMaxRecordDepth)
            ThrowBadFormat();
        r_.ReadPrefixIfAny();
        std::string_view className = ReadShortView();
        std::string_view name = ReadShortView();
        const ClassInfo* cls = StreamClass(className);
        if (!cls || !cls->create) {
            ReportReadError(&parent, sj("ｸﾗｽ ") + std::string(className) + sj(" が見つかりません"));
            SkipBody(depth);
            return;
        }
        TComponent* obj = cls->create(&parent);
        obj->SetLoading(true);
        const uint64_t nameHash = name.empty() ? 0 : ReadNameTable::Hash(&parent, name);
        if (!name.empty()) {
            try {
                if (&parent == &root_) {
                    obj->SetName(std::string(name)); // the root may own components from before
                } else {
                    // Every sibling came from this read: the read's own table finds a repeat.
                    if (!IsValidIdent(name))
                        ThrowInvalidName(name);
                    if (names_.FindRepeat(&parent, name, nameHash))
                        ThrowDuplicateName(name);
                    obj->SetLoadedName(name);
                }
            } catch (const EComponentError& e) {
                obj->Free();
                ReportReadError(&parent, e.Message());
                SkipBody(depth);
                return;
            }
        }
        if (!name.empty())
            names_.Add(obj, nameHash);
        if (progress_ && r_.Position() >= nextProgress_) {
            progress_(r_.Position());
            nextProgress_ = r_.Position() + kProgressStep;
        }
        inProgress_.push_back({obj, loaded_.size()});
        ReadBody(*obj, depth);
        inProgress_.pop_back();
        loaded_.push_back(obj);
    }

    void PropertyError(TComponent& c, std::string_view propName, const std::string& reason) {
        ReportReadError(&c, PropertyErrorText(c, propName, reason));
    }

    static bool IsIntegerTag(ValueTag t) {
        return t == ValueTag::Int8 || t == ValueTag::Int16 || t == ValueTag::Int32;
    }

    // An identifier value (7) as a view of the stream's bytes.
    std::string_view ReadIdentView() {
        r_.ReadByte();
        return ReadShortView();
    }

    // Reads the value for the property; false (the value skipped) when its kind is not accepted.
    bool ReadPropValue(const PropInfo& p, PropValue& value) {
        ValueTag tag = r_.PeekTag();
        switch (p.kind) {
        case PropKind::Integer:
            if (IsIntegerTag(tag)) {
                value = int64_t(r_.ReadIntegerValue());
                return true;
            }
            break;
        case PropKind::Money:
            if (tag == ValueTag::Extended) {
                size_t at = r_.Position();
                int64_t units = 0;
                if (ExtendedToUnits(r_.ReadExtendedRaw(), units)) {
                    value = Currency::FromUnits(units);
                    return true;
                }
                r_.SetPosition(at);
            } else if (IsIntegerTag(tag)) {
                value = Currency::FromUnits(r_.ReadMoneyUnitsValue());
                return true;
            }
            break;
        case PropKind::Float:
        case PropKind::Date:
            if (tag == ValueTag::Extended || IsIntegerTag(tag)) {
                value = r_.ReadDoubleValue();
                return true;
            }
            break;
        case PropKind::String:
            if (tag == ValueTag::String || tag == ValueTag::LString) {
                value = r_.ReadStringValue();
                return true;
            }
            break;
        case PropKind::Enum: {
            std::string_view id;
            bool named = true;
            switch (tag) {
            case ValueTag::Ident:
                id = ReadIdentView();
                break;
            case ValueTag::False:
                id = "False";
                break;
            case ValueTag::True:
                id = "True";
                break;
            case ValueTag::Nil:
                id = "nil";
                break;
            default:
                named = false;
                break;
            }
            if (named) {
                if (tag != ValueTag::Ident)
                    r_.ReadByte();
                int ordinal = p.enumInfo ? p.enumInfo->Find(id) : -1;
                if (ordinal < 0)
                    return false;
                value = int64_t(ordinal);
                return true;
            }
            break;
        }
        case PropKind::Reference:
        case PropKind::Object: // nested objects are read through their dotted properties
            break;
        }
        r_.SkipValue();
        return false;
    }

    void ReadProperty(TComponent& obj) {
        std::string_view propName = ReadShortView();
        TPersistent* target = &obj;
        std::string_view rest = propName;
        bool known = false;
        const PropInfo* p = FindProp(obj.ClassType(), propName, &known);
        if (!known)
            p = FindPropOfPath(obj, propName, target, rest);
        if (!target)
            return;
        ReadPropertyValue(obj, propName, target, rest, p);
    }

    // A property name not seen before on this class: a dotted path names a nested object's
    // property. Leaves target null when the path is refused (the value skipped, the error told).
    const PropInfo* FindPropOfPath(TComponent& obj, std::string_view propName,
                                   TPersistent*& target, std::string_view& rest) {
        for (size_t dot; (dot = FindDot(rest)) != std::string_view::npos;) {
            const PropInfo* p = FindProp(target->ClassType(), rest.substr(0, dot));
            TPersistent* nested =
                p && p->IsClassTyped() ? std::get<TPersistent*>(p->get(*target)) : nullptr;
            if (!nested) {
                r_.SkipValue();
                PropertyError(obj, propName, sj("不正なﾌﾟﾛﾊﾟﾃｨのﾊﾟｽです"));
                target = nullptr;
                return nullptr;
            }
            target = nested;
            rest = rest.substr(dot + 1);
        }
        return FindProp(target->ClassType(), rest);
    }

    void ReadPropertyValue(TComponent& obj, std::string_view propName, TPersistent* target,
                           std::string_view rest, const PropInfo* p) {
        if (!p) {
            bool left = SameTextAscii(rest, "Left");
            if (target == &obj && (left || SameTextAscii(rest, "Top"))) {
                ReadDesignHalf(obj, propName, left);
                return;
            }
            r_.SkipValue();
            PropertyError(obj, propName, sj("ﾌﾟﾛﾊﾟﾃｨが存在しません"));
            return;
        }
        if (!p->set) {
            r_.SkipValue();
            PropertyError(obj, propName, sj("ﾌﾟﾛﾊﾟﾃｨは書き込み禁止です"));
            return;
        }
        PropValue value;
        if (p->kind == PropKind::Reference) {
            ValueTag tag = r_.PeekTag();
            if (tag == ValueTag::Ident) {
                std::string_view text = ReadIdentView();
                size_t dot = FindDot(text);
                if (dot == std::string_view::npos)
                    AddLocal(obj, target, p, propName, text);
                else
                    AddPending(obj, target, p, propName, text, dot);
                return;
            }
            if (tag != ValueTag::Nil) {
                r_.SkipValue();
                PropertyError(obj, propName, BadPropValueText());
                return;
            }
            r_.ReadByte();
            value = static_cast<TPersistent*>(nullptr);
        } else if (!ReadPropValue(*p, value)) {
            PropertyError(obj, propName, BadPropValueText());
            return;
        }
        try {
            p->set(*target, value);
        } catch (const Exception& e) {
            PropertyError(obj, propName, e.Message());
        }
    }

    // Texts are copied only when the caller lets the bytes behind the reader go.
    void AddLocal(TComponent& obj, TPersistent* target, const PropInfo* p,
                  std::string_view propName, std::string_view text) {
        if (refs_.Copies()) {
            text = texts_.Keep(text);
            propName = KeepPropName(propName);
        }
        local_.emplace_back(&obj, target, p, propName, text);
    }

    void AddPending(TComponent& obj, TPersistent* target, const PropInfo* p,
                    std::string_view propName, std::string_view text, size_t dot) {
        TPersistent* nested = target == &obj ? nullptr : target;
        std::string_view module = text.substr(0, dot);
        const RefSite* last = refs_.LastSite();
        if (last && !ReadRefs::SiteChanges(*last, p, nested, propName, module)) {
            propName = last->propName;
            module = last->module;
        } else if (refs_.Copies()) {
            propName = KeepPropName(propName);
            module = last && SameBytes(last->module, module) ? last->module : texts_.Keep(module);
        }
        // The text's length byte is just before its bytes.
        size_t at = r_.Position() - text.size() - 1;
        refs_.Add(&obj, nested, p, propName, module, text, dot, at);
    }

    std::string_view KeepPropName(std::string_view propName) {
        if (!SameBytes(propName, lastPropName_))
            lastPropName_ = texts_.Keep(propName);
        return lastPropName_;
    }

    void ReadDesignHalf(TComponent& obj, std::string_view propName, bool left) {
        if (!IsIntegerTag(r_.PeekTag())) {
            r_.SkipValue();
            PropertyError(obj, propName, BadPropValueText());
            return;
        }
        uint32_t design = uint32_t(obj.DesignInfo());
        uint32_t half = uint16_t(r_.ReadIntegerValue());
        design = left ? (design & 0xFFFF0000u) | half : (design & 0xFFFFu) | (half << 16);
        obj.SetDesignInfo(int32_t(design));
    }

    ValueReader r_;
    TComponent& root_;
    LargeVector<TComponent*> loaded_; // record-end order, the root not included
    std::vector<InProgress> inProgress_;
    std::vector<Fixup> local_;
    ReadRefs refs_;
    TextArena texts_;
    std::string_view lastPropName_;
    const ReadProgress& progress_;
    static constexpr size_t kProgressStep = size_t(1) << 20;
    size_t nextProgress_ = kProgressStep;
    ReadNameTable names_;
    std::vector<std::pair<std::string, const ClassInfo*>> classCache_;
    size_t lastClass_ = 0;
    std::unordered_map<const ClassInfo*, PropCache> propCache_;
    const ClassInfo* lastPropClass_ = nullptr;
    PropCache* lastPropCache_ = nullptr;
};

} // namespace

// A book's notes and slips take some three quarters of its file's size in the pools.
constexpr size_t PoolBytesOfRead(size_t fileBytes) {
    return fileBytes / 4 * 3;
}

namespace {

// A stream whose root ended at rootEnd but should have ended at end: the book read stays as read
// (every object finished), its references waiting for a later read are dropped.
void RefuseEarlyEnd(TComponent& root, size_t rootEnd, const std::string& reason) {
    Pending().Drop(&root);
    throw EStreamDamaged(reason, rootEnd);
}

} // namespace

void ReadComponentStream(std::string_view data, TComponent& root, const ReadProgress& progress) {
    MemoryPreparation prepared(PoolBytesOfRead(data.size()));
    const size_t rootEnd = StreamReader(data, 0, root, progress).Run();
    // Zeros read as the ends of every open list: a cut or zeroed tail ends the root early.
    if (rootEnd != data.size())
        RefuseEarlyEnd(root, rootEnd,
                       sj("ストリームの後にデータが続いています（") +
                           std::to_string(data.size() - rootEnd) + sj(" バイト）"));
}

void ReadResourceStream(std::string_view data, TComponent& root, const ReadProgress& progress) {
    MemoryPreparation prepared(PoolBytesOfRead(data.size()));
    ValueReader header(data);
    ResourceHeader h;
    try {
        h = header.ReadResourceHeader();
    } catch (const EStreamDamaged&) {
        throw;
    } catch (const EReadError& e) {
        throw EStreamDamaged(e.Message(), header.Position());
    }
    // The stream is what the header says it is: the reader sees no byte beyond its stated end, and
    // its root must end exactly there.
    const size_t end = header.Position() + size_t(h.length);
    const size_t rootEnd =
        StreamReader(data.substr(0, std::min(end, data.size())), header.Position(), root, progress)
            .Run();
    if (rootEnd != end)
        RefuseEarlyEnd(root, rootEnd,
                       sj("ストリームが記録された長さ（") + std::to_string(h.length) +
                           sj(" バイト）より前で終わっています"));
    if (data.size() > end)
        ReportReadError(&root, sj("ストリームの後に余分なデータがあります（") +
                                   std::to_string(end + 1) + sj(" バイト目から ") +
                                   std::to_string(data.size() - end) + sj(" バイト）"));
}

void ReadFileStream(const MappedFile& file, const std::string& path, TComponent& root, bool bare,
                    const ReadProgress& progress) {
    const std::string_view data = file.Bytes();
    // A file that changed under the mapping is said to have changed, before any error its bytes
    // made: pages past a cut read as zeros, which pass for the ends of lists.
    auto checkWhole = [&] {
        if (!file.Intact())
            throw EFileError(Utf8ToSjis(path) +
                             sj(" を読めません: 読み込み中にファイルが変更されました"));
    };
    try {
        if (bare && data.substr(0, 4) == "TPF0")
            ReadComponentStream(data, root, progress);
        else
            ReadResourceStream(data, root, progress);
    } catch (const EStreamDamaged& e) {
        checkWhole();
        throw e.InFile(path);
    } catch (...) {
        checkWhole();
        throw;
    }
    checkWhole();
}

ReadNameHash SetReadNameHash(ReadNameHash hash) {
    ReadNameHash previous = g_nameHash;
    g_nameHash = hash;
    return previous;
}

size_t PendingReferenceCount() {
    return Pending().count;
}

} // namespace zf
