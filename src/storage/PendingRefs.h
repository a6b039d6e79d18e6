#pragma once
// The process-wide list of cross-module references that wait, beyond their read, for their
// module to exist.
#include "model/DataCmpo.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zf::reading {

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

PendingList& Pending();
// Lets a collection module's destruction drop the entries of the reads it was the root of; once
// per process is enough, more is harmless.
void InstallPendingHook();

} // namespace zf::reading
