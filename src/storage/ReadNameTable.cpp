/*
 * Swaps the process-wide name hash, which must stay the same while a table holds entries.
 */
#include "storage/ReadNameTable.h"

namespace zf {

namespace reading {
ReadNameHash g_nameHash = nullptr;
} // namespace reading

ReadNameHash SetReadNameHash(ReadNameHash hash) {
    ReadNameHash previous = reading::g_nameHash;
    reading::g_nameHash = hash;
    return previous;
}

} // namespace zf
