/*
 * Owns the process-wide pending list and, through the module destroy hook, drops the entries of a
 * destroyed module.
 */
#include "storage/PendingRefs.h"

#include "storage/BookStream.h"

namespace zf {

namespace reading {

PendingList& Pending() {
    static PendingList list;
    return list;
}

namespace {
void DropPendingOf(TCollectionModule* module) {
    PendingList& list = Pending();
    if (!list.byRoot.empty())
        list.Drop(module);
}
} // namespace

void InstallPendingHook() {
    static bool installed = false;
    if (!installed) {
        SetModuleDestroyHook(&DropPendingOf);
        installed = true;
    }
}

} // namespace reading

size_t PendingReferenceCount() {
    // Entries that ResolvePending has taken out count again only once appended back.
    return reading::Pending().count;
}

} // namespace zf
