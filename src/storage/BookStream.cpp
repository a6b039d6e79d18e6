#include "storage/BookStream.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "storage/ValueStream.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace zf {

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

// The reference text of target as seen from the root of the stream being written.
std::string ReferenceText(const TComponent& target, const TComponent& root) {
    const TComponent* owner = target.Owner();
    if (owner == &root)
        return target.Name();
    if (&target == &root)
        return "Owner";
    if (owner)
        return owner->Name() + "." + target.Name();
    return target.Name() + ".Owner";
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
        for (int i = 0, n = c.ComponentCount(); i < n; ++i)
            WriteObject(*c.Components(i));
        w_.WriteEndMarker();
    }

private:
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
            case PropKind::Reference: {
                auto* target = dynamic_cast<const TComponent*>(std::get<TPersistent*>(v));
                if (!target)
                    break;
                std::string text = ReferenceText(*target, root_);
                if (text.empty())
                    break;
                WriteName(prefix, p->name);
                w_.WriteIdent(text);
                break;
            }
            case PropKind::Object:
                if (const TPersistent* nested = std::get<TPersistent*>(v))
                    WriteProps(*nested, prefix + p->name + ".");
                break;
            }
        }
    }

    ValueWriter& w_;
    const TComponent& root_;
    std::string nameBuf_;
};

} // namespace

std::string WriteComponentStream(const TComponent& root) {
    ValueWriter w;
    w.WriteSignature();
    StreamWriter(w, root).WriteObject(root);
    return w.Bytes();
}

std::string WriteResourceStream(const TComponent& root) {
    ValueWriter w;
    size_t lengthAt = w.BeginResourceHeader(root.ClassName());
    w.WriteSignature();
    StreamWriter(w, root).WriteObject(root);
    w.EndResourceHeader(lengthAt);
    return w.Bytes();
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

[[noreturn]] void ThrowBadFormat() { throw EReadError(BadFormatText()); }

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
    std::string text = c.Name().empty() ? c.ClassName() : c.Name();
    text += '.';
    text.append(propName);
    text += sj(" の読み込み中のｴﾗｰ: ");
    text += reason;
    return text;
}

// A reference read as text and set once the components it names exist.
struct Fixup {
    TComponent* component = nullptr; // whose record held the property (errors go there)
    TPersistent* object = nullptr;   // the component or its nested object
    const PropInfo* prop = nullptr;
    std::string propName; // as read
    std::string text;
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
    TPendingGuard* guard = nullptr; // only for entries kept beyond their read
};

void ReleaseGuard(PendingRef& e) {
    if (e.guard) {
        e.guard->Free();
        e.guard = nullptr;
    }
}

// The process-wide list of references with a full stop, grouped by the root of their read so
// that dropping a root's entries costs one hash look-up. Read order is kept across roots.
struct PendingList {
    std::unordered_map<const TComponent*, std::vector<PendingRef>> byRoot;
    std::vector<const TComponent*> rootOrder; // may name roots already dropped
    size_t count = 0;

    void Append(const TComponent* root, std::vector<PendingRef>&& entries) {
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
        std::vector<PendingRef> entries = std::move(it->second);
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
            ReportReadError(f.component, PropertyErrorText(*f.component, f.propName, BadPropValueText()));
            return;
        }
        f.prop->set(*f.object, PropValue(static_cast<TPersistent*>(target)));
    } catch (const Exception& e) {
        ReportReadError(f.component, PropertyErrorText(*f.component, f.propName, e.Message()));
    }
}

// Processes the whole pending list in read order: resolve where the module exists, otherwise
// drop entries whose property has a value and keep the rest for a later read.
void ResolvePending() {
    PendingList& list = Pending();
    std::vector<const TComponent*> order = std::move(list.rootOrder);
    list.rootOrder.clear();
    for (const TComponent* root : order) {
        auto it = list.byRoot.find(root);
        if (it == list.byRoot.end())
            continue;
        std::vector<PendingRef> entries = std::move(it->second);
        list.byRoot.erase(it);
        list.count -= entries.size();
        std::vector<PendingRef> kept;
        for (PendingRef& e : entries) {
            Fixup& f = e.fixup;
            if (e.guard && e.guard->gone) {
                ReleaseGuard(e);
                continue;
            }
            size_t dot = f.text.find('.');
            std::string_view moduleName = std::string_view(f.text).substr(0, dot);
            std::string_view name = std::string_view(f.text).substr(dot + 1);
            if (TComponent* module = FindModule(moduleName)) {
                ReleaseGuard(e);
                SetResolved(f, SameTextAscii(name, "Owner") ? module : module->FindComponent(name));
                continue;
            }
            if (std::get<TPersistent*>(f.prop->get(*f.object))) {
                ReleaseGuard(e);
                continue;
            }
            if (!e.guard)
                e.guard = new TPendingGuard(f.component);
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

class StreamReader {
public:
    StreamReader(std::string_view data, size_t position, TComponent& root)
        : r_(data, position), root_(root) {}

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
            TComponent* target = root_.FindComponent(f.text);
            if (!target && SameTextAscii(f.text, "Owner"))
                target = &root_;
            SetResolved(f, target);
        }
        local_.clear();
        // The root first, then every object in the order its record ended.
        root_.Loaded();
        for (TComponent* c : loaded_)
            c->Loaded();
        Pending().Append(&root_, std::move(pending_));
        ResolvePending();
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
            r_.ReadShortString();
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
        r_.ReadShortString();
        r_.ReadShortString();
        SkipBody(depth);
    }

    void ReadChild(TComponent& parent, int depth) {
        if (depth > kMaxRecordDepth)
            ThrowBadFormat();
        r_.ReadPrefixIfAny();
        std::string className = r_.ReadShortString();
        std::string name = r_.ReadShortString();
        const ClassInfo* cls = FindStreamClass(className);
        if (!cls || !cls->create) {
            ReportReadError(&parent, sj("ｸﾗｽ ") + className + sj(" が見つかりません"));
            SkipBody(depth);
            return;
        }
        TComponent* obj = cls->create(&parent);
        obj->SetLoading(true);
        try {
            obj->SetName(name);
        } catch (const EComponentError& e) {
            obj->Free();
            ReportReadError(&parent, e.Message());
            SkipBody(depth);
            return;
        }
        inProgress_.push_back({obj, loaded_.size()});
        ReadBody(*obj, depth);
        inProgress_.pop_back();
        loaded_.push_back(obj);
    }

    void PropertyError(TComponent& c, std::string_view propName, const std::string& reason) {
        ReportReadError(&c, PropertyErrorText(c, propName, reason));
    }

    void ReadProperty(TComponent& obj) {
        std::string propName = r_.ReadShortString();
        TPersistent* target = &obj;
        std::string_view rest = propName;
        for (size_t dot; (dot = rest.find('.')) != std::string_view::npos;) {
            const PropInfo* p = target->ClassType().FindProp(rest.substr(0, dot));
            TPersistent* nested = p && p->IsClassTyped() ? std::get<TPersistent*>(p->get(*target)) : nullptr;
            if (!nested) {
                r_.SkipValue();
                PropertyError(obj, propName, sj("不正なﾌﾟﾛﾊﾟﾃｨのﾊﾟｽです"));
                return;
            }
            target = nested;
            rest = rest.substr(dot + 1);
        }
        const PropInfo* p = target->ClassType().FindProp(rest);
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
        Value v = r_.ReadValue();
        PropValue value;
        bool ok = false;
        switch (p->kind) {
        case PropKind::Integer:
            if (auto i = ValueAsInteger(v)) {
                value = int64_t(*i);
                ok = true;
            }
            break;
        case PropKind::Money:
            if (auto units = ValueAsMoneyUnits(v)) {
                value = Currency::FromUnits(*units);
                ok = true;
            }
            break;
        case PropKind::Float:
        case PropKind::Date:
            if (auto d = ValueAsDouble(v)) {
                value = *d;
                ok = true;
            }
            break;
        case PropKind::String:
            if (auto s = ValueAsString(v)) {
                value = std::move(*s);
                ok = true;
            }
            break;
        case PropKind::Enum:
            if (auto id = ValueAsIdent(v); id && p->enumInfo) {
                if (int ordinal = p->enumInfo->Find(*id); ordinal >= 0) {
                    value = int64_t(ordinal);
                    ok = true;
                }
            }
            break;
        case PropKind::Reference:
            if (v.tag == ValueTag::Nil) {
                value = static_cast<TPersistent*>(nullptr);
                ok = true;
            } else if (v.tag == ValueTag::Ident) {
                Fixup f{&obj, target, p, std::move(propName), std::move(v.bytes)};
                if (f.text.find('.') == std::string::npos)
                    local_.push_back(std::move(f));
                else
                    pending_.push_back(PendingRef{std::move(f)});
                return;
            }
            break;
        case PropKind::Object: // nested objects are read through their dotted properties
            break;
        }
        if (!ok) {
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
        Value v = r_.ReadValue();
        auto i = ValueAsInteger(v);
        if (!i) {
            PropertyError(obj, propName, BadPropValueText());
            return;
        }
        uint32_t design = uint32_t(obj.DesignInfo());
        uint32_t half = uint16_t(*i);
        design = left ? (design & 0xFFFF0000u) | half : (design & 0xFFFFu) | (half << 16);
        obj.SetDesignInfo(int32_t(design));
    }

    ValueReader r_;
    TComponent& root_;
    std::vector<TComponent*> loaded_; // record-end order, the root not included
    std::vector<InProgress> inProgress_;
    std::vector<Fixup> local_;
    std::vector<PendingRef> pending_;
};

} // namespace

void ReadComponentStream(std::string_view data, TComponent& root) {
    StreamReader(data, 0, root).Run();
}

void ReadResourceStream(std::string_view data, TComponent& root) {
    ValueReader header(data);
    header.ReadResourceHeader();
    StreamReader(data, header.Position(), root).Run();
}

size_t PendingReferenceCount() { return Pending().count; }

} // namespace zf
