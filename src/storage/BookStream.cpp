#include "storage/BookStream.h"

#include "model/Pool.h"
#include "platform/Errors.h"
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

// A reference read as text and set once the components it names exist. Its texts are short
// strings of the stream (255 bytes at most), kept by the read; an entry kept beyond its read owns
// copies. A book holds one for each note: pointers and lengths apart keep it at six words.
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
        SetTexts(propName, text);
    }
    std::string_view PropName() const { return {propNameData, propNameSize}; }
    std::string_view Text() const { return {textData, textSize}; }
    void SetTexts(std::string_view propName, std::string_view text) {
        propNameData = propName.data();
        propNameSize = uint8_t(propName.size());
        textData = text.data();
        textSize = uint8_t(text.size());
    }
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

struct PendingRef {
    Fixup fixup;
    // Only for entries kept beyond their read: the watch of the referrer and the texts' copies
    // (on the heap: the views stay valid when the entry moves).
    struct Kept {
        TPendingGuard* guard = nullptr;
        std::string propName, text;
    };
    std::unique_ptr<Kept> kept;

    TPendingGuard* Guard() const { return kept ? kept->guard : nullptr; }
    void Own() {
        if (kept)
            return;
        kept = std::make_unique<Kept>();
        kept->propName = fixup.PropName();
        kept->text = fixup.Text();
        fixup.SetTexts(kept->propName, kept->text);
    }
};

using PendingRefs = LargeVector<PendingRef>;

void ReleaseGuard(PendingRef& e) {
    if (TPendingGuard* guard = e.Guard()) {
        guard->Free();
        e.kept->guard = nullptr;
    }
}

// The process-wide list of references with a full stop, grouped by the root of their read so
// that dropping a root's entries costs one hash look-up. Read order is kept across roots.
struct PendingList {
    std::unordered_map<const TComponent*, PendingRefs> byRoot;
    std::vector<const TComponent*> rootOrder; // may name roots already dropped
    size_t count = 0;

    void Append(const TComponent* root, PendingRefs&& entries) {
        if (entries.empty())
            return;
        auto [it, added] = byRoot.try_emplace(root);
        if (added)
            rootOrder.push_back(root);
        count += entries.size();
        if (it->second.empty())
            it->second = std::move(entries);
        else
            for (PendingRef& e : entries)
                it->second.push_back(std::move(e));
    }

    void Drop(const TComponent* root) {
        auto it = byRoot.find(root);
        if (it == byRoot.end())
            return;
        PendingRefs entries = std::move(it->second);
        byRoot.erase(it);
        count -= entries.size();
        for (PendingRef& e : entries)
            ReleaseGuard(e);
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
void SetResolved(const Fixup& f, TComponent* target) {
    try {
        if (target && f.prop->typeClass && !target->InheritsFrom(*f.prop->typeClass())) {
            ReportReadError(f.component,
                            PropertyErrorText(*f.component, f.PropName(), BadPropValueText()));
            return;
        }
        f.prop->set(*f.object, PropValue(static_cast<TPersistent*>(target)));
    } catch (const Exception& e) {
        ReportReadError(f.component, PropertyErrorText(*f.component, f.PropName(), e.Message()));
    }
}

ReadNameHash g_nameHash = nullptr; // replaced by tests to force collisions

// The components named by one read, by owner and name (ASCII case ignored), in an open-
// addressing table with the hashes inline: resolving a few hundred thousand references touches
// little more than the components themselves. A hit is verified against the component's
// current owner and name; a miss falls back to FindComponent. The components stay alive from
// their record until the read's references are set, since nothing in between destroys any.
class ReadNameTable {
public:
    void Add(TComponent* c, std::string_view storedName) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        Place(Slot{Hash(c->Owner(), storedName), c});
        ++count_;
    }

    // Asks the memory for the slot of a hash, then for its component, then for the bytes of the
    // component's name, one stage per call. Always inlined: a separate call of a function that
    // only prefetches is removed by the compiler as having no effect.
    enum class Stage { Slot, Component, Name };
    [[gnu::always_inline]] void Prefetch(uint64_t hash, Stage stage) const {
        if (slots_.empty())
            return;
        const Slot& s = slots_[size_t(hash) & (slots_.size() - 1)];
        if (stage == Stage::Slot)
            __builtin_prefetch(&s);
        else if (!s.component)
            return;
        else if (stage == Stage::Component)
            __builtin_prefetch(s.component);
        else
            __builtin_prefetch(s.component->Name().data());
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
        for (size_t i = size_t(h) & mask; slots_[i].hash; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.hash == h && s.component->Owner() == owner &&
                SameTextAscii(s.component->Name(), name))
                return s.component;
        }
        return nullptr;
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

    void Place(const Slot& slot) {
        size_t mask = slots_.size() - 1;
        size_t i = size_t(slot.hash) & mask;
        while (slots_[i].hash)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }

    void Grow() {
        LargeVector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.hash)
                Place(s);
    }

    LargeVector<Slot> slots_;
    size_t count_ = 0;
};

// Processes the whole pending list in read order: resolve where the module exists, otherwise
// drop entries whose property has a value and keep the rest for a later read.
void ResolvePending(const TComponent* currentRoot, const ReadNameTable& names) {
    PendingList& list = Pending();
    std::vector<const TComponent*> order = std::move(list.rootOrder);
    list.rootOrder.clear();
    for (const TComponent* root : order) {
        auto it = list.byRoot.find(root);
        if (it == list.byRoot.end())
            continue;
        PendingRefs entries = std::move(it->second);
        list.byRoot.erase(it);
        list.count -= entries.size();
        PendingRefs kept;
        // Most entries name the same module: the registry does not change while they are set.
        std::string_view lastModuleName;
        TComponent* lastModule = nullptr;
        bool haveLast = false;
        const ReadNameTable* table = root == currentRoot ? &names : nullptr;
        // The targets lie anywhere in memory: a few entries ahead, ask for the table slot, then
        // for the component, then for its name (only for entries naming the same module). Each
        // entry's hash is computed once, at its first stage, and kept in a ring until it is used.
        using Stage = ReadNameTable::Stage;
        constexpr size_t kAhead = 24, kRing = 32;
        uint64_t ring[kRing] = {};
        bool ringValid[kRing] = {};
        auto stageAt = [&](size_t j, Stage stage) {
            if (j >= entries.size())
                return;
            bool& valid = ringValid[j % kRing];
            if (stage == Stage::Slot) {
                valid = false;
                if (!table || !haveLast || !lastModule)
                    return;
                std::string_view text = entries[j].fixup.Text();
                size_t dot = text.find('.');
                if (text.substr(0, dot) != lastModuleName || dot + 1 >= text.size())
                    return;
                ring[j % kRing] = ReadNameTable::Hash(lastModule, text.substr(dot + 1));
                valid = true;
            }
            if (valid)
                table->Prefetch(ring[j % kRing], stage);
        };
        for (size_t i = 0; i < entries.size(); ++i) {
            stageAt(i + kAhead, Stage::Slot);
            stageAt(i + 16, Stage::Component);
            stageAt(i + 8, Stage::Name);
            PendingRef& e = entries[i];
            Fixup& f = e.fixup;
            if (e.Guard() && e.Guard()->gone) {
                ReleaseGuard(e);
                continue;
            }
            const std::string_view text = f.Text();
            size_t dot = text.find('.');
            std::string_view moduleName = text.substr(0, dot);
            std::string_view name = text.substr(dot + 1);
            if (!haveLast || moduleName != lastModuleName) {
                lastModule = FindModule(moduleName);
                lastModuleName = moduleName;
                haveLast = true;
            }
            if (TComponent* module = lastModule) {
                ReleaseGuard(e);
                TComponent* target = nullptr;
                if (SameTextAscii(name, "Owner"))
                    target = module;
                else if (table) {
                    // A hash in the ring was computed for this same module.
                    bool known = ringValid[i % kRing];
                    ringValid[i % kRing] = false;
                    target = known ? table->Find(module, name, ring[i % kRing])
                                   : table->Find(module, name);
                }
                if (!target)
                    target = module->FindComponent(name);
                SetResolved(f, target);
                continue;
            }
            if (std::get<TPersistent*>(f.prop->get(*f.object))) {
                ReleaseGuard(e);
                continue;
            }
            e.Own();
            if (!e.kept->guard)
                e.kept->guard = new TPendingGuard(f.component);
            kept.push_back(std::move(e));
        }
        list.Append(root, std::move(kept));
    }
}

void InstallHookOnce() {
    static bool installed = false;
    if (!installed) {
        SetModuleDestroyHook(&DropPendingOf);
        installed = true;
    }
}

// Copies of the texts a read keeps until its end (reference texts, property names), side by side
// in large chunks, so that the reader needs no byte of the stream behind its position.
class TextArena {
public:
    std::string_view Keep(std::string_view s) {
        if (s.empty())
            return {};
        if (s.size() > left_) {
            size_t size = std::max(kChunk, s.size());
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
    static constexpr size_t kChunk = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* at_ = nullptr;
    size_t left_ = 0;
};

class StreamReader {
public:
    StreamReader(std::string_view data, size_t position, TComponent& root,
                 const ReadProgress& progress)
        : r_(data, position), root_(root), progress_(progress) {
        // A book's records are some 90 bytes each, most with one cross-module reference: room
        // for them up front spares the lists' regrowth on large books.
        size_t records = std::min<size_t>(data.size() / 90, size_t(1) << 22);
        loaded_.reserve(records);
        pending_.reserve(records);
    }

    void Run() {
        InstallHookOnce();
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
        for (const Fixup& f : local_) {
            TComponent* target = root_.FindComponent(f.Text());
            if (!target && SameTextAscii(f.Text(), "Owner"))
                target = &root_;
            SetResolved(f, target);
        }
        local_.clear();
        // The root first, then every object in the order its record ended.
        root_.Loaded();
        // The objects were made long ago in this read: ask for them a few steps ahead.
        for (size_t i = 0, n = loaded_.size(); i < n; ++i) {
            if (i + 8 < n)
                __builtin_prefetch(loaded_[i + 8]);
            loaded_[i]->Loaded();
        }
        Pending().Append(&root_, std::move(pending_));
        ResolvePending(&root_, names_);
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
            pending_.clear();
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

    static bool SameBytes(std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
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
        if (!name.empty()) {
            try {
                if (&parent == &root_) {
                    obj->SetName(std::string(name)); // the root may own components from before
                } else {
                    // Every sibling came from this read: the read's own table finds a repeat.
                    if (!IsValidIdent(name))
                        ThrowInvalidName(name);
                    if (names_.Find(&parent, name))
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
            names_.Add(obj, name);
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
        for (size_t dot; (dot = rest.find('.')) != std::string_view::npos;) {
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
                // Copied only when the caller lets the bytes behind the reader go.
                std::string_view text = ReadIdentView();
                if (progress_) {
                    text = texts_.Keep(text);
                    if (propName != lastPropName_)
                        lastPropName_ = texts_.Keep(propName);
                    propName = lastPropName_;
                }
                Fixup f(&obj, target, p, propName, text);
                if (text.find('.') == std::string_view::npos)
                    local_.push_back(f);
                else
                    pending_.push_back(PendingRef{f, nullptr});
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
    PendingRefs pending_;
    TextArena texts_;
    std::string_view lastPropName_;
    const ReadProgress& progress_;
    static constexpr size_t kProgressStep = size_t(4) << 20;
    size_t nextProgress_ = kProgressStep;
    ReadNameTable names_;
    std::vector<std::pair<std::string, const ClassInfo*>> classCache_;
    size_t lastClass_ = 0;
    std::unordered_map<const ClassInfo*, PropCache> propCache_;
    const ClassInfo* lastPropClass_ = nullptr;
    PropCache* lastPropCache_ = nullptr;
};

} // namespace

void ReadComponentStream(std::string_view data, TComponent& root, const ReadProgress& progress) {
    StreamReader(data, 0, root, progress).Run();
}

void ReadResourceStream(std::string_view data, TComponent& root, const ReadProgress& progress) {
    ValueReader header(data);
    header.ReadResourceHeader();
    StreamReader(data, header.Position(), root, progress).Run();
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
