#include "storage/ResolveRefs.h"

#include "platform/Errors.h"
#include "storage/ValueStream.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zf::reading {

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

namespace {

inline bool IsOwnerText(std::string_view s) {
    return s.size() == 5 && SameTextAscii(s, "Owner");
}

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
// destroys nothing. Without the stages' prefetches the whole read of a large book takes about a
// third longer: measure with bench/BookStreamBench (ReadBook and ReadBookReleasing, 100,000 and
// 1,000,000 slips) before simplifying them.
void ResolveFresh(ReadRefs& refs, const ReadNameTable& table, KeptRefs& kept,
                  const ReadProgress& progress) {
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
    // The batches after the one set hold texts further on in the stream.
    constexpr size_t kProgressStep = size_t(1) << 20;
    const bool tellProgress = progress && !refs.Copies();
    size_t nextProgress = kProgressStep;
    if (tellProgress && refs.ChunkCount())
        progress(0); // the bytes are read again from here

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
        const size_t position = b.lanes[b.size - 1].entry->text;
        if (tellProgress && position >= nextProgress) {
            progress(position);
            nextProgress = position + kProgressStep;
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

} // namespace

void ResolvePending(const TComponent* currentRoot, ReadRefs& fresh, const ReadNameTable& names,
                    const ReadProgress& progress) {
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
            ResolveFresh(fresh, names, kept, progress);
            freshDone = true;
        }
        list.Append(root, std::move(kept));
    }
    if (!freshDone) {
        KeptRefs kept;
        ResolveFresh(fresh, names, kept, progress);
        list.Append(currentRoot, std::move(kept));
    }
}

} // namespace zf::reading
