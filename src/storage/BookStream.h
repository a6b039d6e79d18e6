#pragma once
// The component stream of data components: writer and reader driven by the published-property
// tables of the classes.

#include "model/DataCmpo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zf {

// "TPF0" and the root's record with everything it owns.
std::string WriteComponentStream(const TComponent& root);
// The resource header (named after the root's class) followed by the component stream.
std::string WriteResourceStream(const TComponent& root);

// Reads a stream into the given root (a fresh, empty book). Recoverable errors go to the
// HandleReadError of the data component being read and reading goes on; fatal errors throw
// EReadError after the objects read completely have been finished (their Loaded called), the
// object being read has been discarded and the pending references of the read dropped.
// progress, when given, is called now and then with the position below which the reader needs no
// byte of the data any more (what it keeps it has copied): a mapped file's pages behind it may go.
using ReadProgress = std::function<void(size_t position)>;
void ReadComponentStream(std::string_view data, TComponent& root,
                         const ReadProgress& progress = {});
// Skips a resource header (checked: FF 0A 00), then reads the component stream.
void ReadResourceStream(std::string_view data, TComponent& root,
                        const ReadProgress& progress = {});

// Entries of the process-wide list of cross-module references still waiting for their module.
size_t PendingReferenceCount();

// The hash of the reader's table of the names it has read, by owner and name; null restores the
// built-in one. A seam for tests that force collisions. Answers the previous hash.
using ReadNameHash = uint64_t (*)(const TComponent* owner, std::string_view name);
ReadNameHash SetReadNameHash(ReadNameHash hash);

} // namespace zf
