#pragma once
// The component stream of data components: writer and reader driven by the published-property
// tables of the classes.

#include "model/DataCmpo.h"
#include "storage/ValueStream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zf {

class MappedFile;

// "TPF0" and the root's record with everything it owns.
std::string WriteComponentStream(const TComponent& root);
// The resource header (named after the root's class) followed by the component stream.
std::string WriteResourceStream(const TComponent& root);

// What a write changes of the objects it writes, so that a tree is written as another one
// without changing it (the next year's book from this year's).
class StreamEdits {
public:
    virtual ~StreamEdits() = default;
    // False: the component and everything it owns are left out.
    virtual bool Keeps(const TComponent&) const { return true; }
    // True with `value` set: written instead of the property's own value, by the same rules.
    virtual bool Replaces(const TPersistent&, const PropInfo&, PropValue&) const { return false; }
};
std::string WriteResourceStream(const TComponent& root, const StreamEdits& edits);

// Reads a stream into the given root (a fresh, empty book). Recoverable errors go to the
// HandleReadError of the data component being read and reading goes on; fatal errors throw
// EStreamDamaged (an EReadError) after the objects read completely have been finished (their
// Loaded called), the object being read has been discarded and the pending references of the read
// dropped. The root's record must end where the data ends: zero bytes read as the ends of every
// open list, so a cut or zeroed tail would otherwise load as a smaller book.
// progress, when given, is called now and then with the position below which the reader needs no
// byte of the data for now: a mapped file's pages behind it may go, and come back when read again.
// Once the records are read, setting the references reads their texts again where they stand, in
// stream order: progress is then called with 0, and anew with rising positions.
using ReadProgress = std::function<void(size_t position)>;
void ReadComponentStream(std::string_view data, TComponent& root,
                         const ReadProgress& progress = {});
// Skips a resource header (checked: FF 0A 00), then reads the component stream, which must end
// exactly at the length the header states. Bytes beyond that length are told as a warning (to the
// root's HandleReadError) after the read.
void ReadResourceStream(std::string_view data, TComponent& root, const ReadProgress& progress = {});

// Reads a mapped file as a resource stream (or, when bare is set, a bare stream if it starts with
// "TPF0"); progress as above (the caller lets the pages go). A damaged stream throws
// EStreamDamaged naming the file (InFile); a file whose length changed while it was read, or
// whose pages could not be read, throws EFileError instead, whatever the read made of its bytes.
// Paths are UTF-8.
void ReadFileStream(const MappedFile& file, const std::string& path, TComponent& root,
                    bool bare = false, const ReadProgress& progress = {});

// Entries of the process-wide list of cross-module references still waiting for their module.
size_t PendingReferenceCount();

// The hash of the reader's table of the names it has read, by owner and name; null restores the
// built-in one. A seam for tests that force collisions. Answers the previous hash.
using ReadNameHash = uint64_t (*)(const TComponent* owner, std::string_view name);
ReadNameHash SetReadNameHash(ReadNameHash hash);

} // namespace zf
