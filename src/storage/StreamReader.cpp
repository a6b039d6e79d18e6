// The reader of the component stream: records into objects through the class registry and the
// published-property tables, recoverable errors to the data component being read, references
// kept until the components they name exist.
#include "storage/BookStream.h"

#include "platform/Errors.h"
#include "platform/MappedFile.h"
#include "platform/Pool.h"
#include "platform/Sjis.h"
#include "storage/PendingRefs.h"
#include "storage/ReadNameTable.h"
#include "storage/ReadRefs.h"
#include "storage/ResolveRefs.h"
#include "storage/StreamErrors.h"
#include "storage/ValueStream.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace zf {

using namespace reading;

namespace {

inline size_t FindDot(std::string_view s, size_t from = 0) {
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] == '.')
            return i;
    return std::string_view::npos;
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

void SetResolved(const Fixup& f, TComponent* target) {
    reading::SetResolved(f.component, f.object, f.prop, f.PropName(), target);
}

class StreamReader {
public:
    StreamReader(std::string_view data, size_t position, TComponent& root,
                 const ReadProgress& progress)
        : r_(data, position), root_(root), progress_(progress) {
        // A book's records are some 90 bytes each: room for them up front spares the list's
        // regrowth on large books.
        loaded_.reserve(std::min<size_t>(data.size() / 90, size_t(1) << 22));
        // A named record (a slip) comes with its notes: some 300 bytes a name.
        names_.Reserve(data.size() / 300);
        // Handles of texts in the stream are 32-bit positions: the texts of the references are read
        // where they stand, also when the bytes behind the reader go (a mapped file's pages come
        // back when read again), and copied only past 4 GiB.
        refs_.Init(data, data.size() > UINT32_MAX);
    }

    // Answers where the root's record ended. A fatal error of the data is an EStreamDamaged at
    // the place where the reader stopped.
    size_t Run() {
        InstallPendingHook();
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
        ResolvePending(&root_, refs_, names_, progress_);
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
    const PropInfo* FindPropOfPath(TComponent& obj, std::string_view propName, TPersistent*& target,
                                   std::string_view& rest) {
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
        if (progress_) {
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
        } else if (progress_) {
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

// A book's notes and slips, with their names, take about its file's size in the pools; its
// references take some more in chunks while it is read.
constexpr size_t PoolBytesOfRead(size_t fileBytes) {
    return fileBytes;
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

} // namespace zf
