#pragma once
// Setting the references of a read once the components they name exist.
#include "model/DataCmpo.h"
#include "storage/BookStream.h"
#include "storage/PendingRefs.h"
#include "storage/ReadNameTable.h"
#include "storage/ReadRefs.h"

#include <string_view>

namespace zf::reading {

// Sets a resolved reference: the target must be of the property's class; a refusal is a
// recoverable error of the component whose record held the property.
void SetResolved(TComponent* component, TPersistent* object, const PropInfo* prop,
                 std::string_view propName, TComponent* target);

// Processes the whole pending list in read order, root by root, the read just made (its own
// references fresh, found through its name table) last, with the entries kept for its root
// before, if any. Entries whose module is not there yet stay in the list. The fresh entries' texts
// are read again where they stand in the stream: progress, when given, is called with 0 first,
// then anew with the position below which they need no byte of it any more.
void ResolvePending(const TComponent* currentRoot, ReadRefs& fresh, const ReadNameTable& names,
                    const ReadProgress& progress = {});

} // namespace zf::reading
