#pragma once
// The framework's globals: the module registry and its look-up, the root module, the
// constraint registry, the stream classes, the read-error presenter; their start and end.

#include "model/DataComponent.h"
#include "platform/AsciiCase.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zf {

// Every live collection module, counted, with a case-insensitive name index; among modules of
// one name the earliest constructed answers.
class TModuleRegistry {
public:
    void Add(TCollectionModule* m);
    void Remove(TCollectionModule* m);
    // Around a change of the module's name: the index holds views of the name.
    void Renaming(TCollectionModule* m);
    void Renamed(TCollectionModule* m);
    // The earliest constructed live module of that name (ASCII case ignored).
    TCollectionModule* Find(std::string_view name) const;
    size_t Count() const { return count_; }

private:
    void IndexAdd(TCollectionModule* m);
    void IndexRemove(TCollectionModule* m, std::string_view name);
    size_t count_ = 0;
    uint64_t nextSeq_ = 1;
    // The earliest module of each name, keyed by a view of its name; later modules of the same
    // name (rare) wait in construction order in shadowed_.
    NameMap<TCollectionModule*> index_;
    std::unordered_map<std::string, std::vector<TCollectionModule*>> shadowed_; // lower-case key
};

extern TCollectionModule* RootModule;
extern TModuleRegistry* ModuleRegistry;
extern TComponent* ConstraintRegistry;

// The process-wide component look-up the stream reader uses for cross-module references.
using GlobalLookup = TComponent* (*)(std::string_view name);
GlobalLookup InstallGlobalLookup(GlobalLookup lookup); // answers the previous one
TComponent* FindGlobalComponent(std::string_view name);
// The module look-up: the registry first, then the look-up installed before it.
TComponent* FindModule(std::string_view name);

// Classes the stream reader may create by name.
void RegisterStreamClasses(std::initializer_list<const ClassInfo*> classes);
const ClassInfo* FindStreamClass(std::string_view name);

// Shows a recoverable read error; the UI installs a warning dialog, the CLI standard error.
using ReadErrorPresenter = std::function<void(const std::string& sjisMessage)>;
void SetReadErrorPresenter(ReadErrorPresenter presenter);

// Called when a collection module starts to be destroyed; the stream reader drops the pending
// cross-module references of reads whose root it was.
using ModuleDestroyHook = void (*)(TCollectionModule*);
void SetModuleDestroyHook(ModuleDestroyHook hook);

// Start-up and shut-down of the framework globals (the model's own follow in InitModel).
void InitFramework();
void DoneFramework();

} // namespace zf
