#include "model/AcntCls.h"
#include "platform/Pool.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

// Only in an AddressSanitizer build (tools/sanitize.sh): a slot back in its pool is poisoned, and
// handed out again whole.
#ifdef ZF_POOL_POISON
TEST(Pool, FreeSlotsPoisonedUnderAddressSanitizer) {
    auto* slip = new TSlip(nullptr);
    void* slot = slip;
    slip->Free();
    EXPECT_TRUE(__asan_address_is_poisoned(slot));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(slot) + sizeof(TSlip) - 1));
    auto* again = new TSlip(nullptr);
    EXPECT_EQ(static_cast<void*>(again), slot);
    EXPECT_EQ(__asan_region_is_poisoned(again, sizeof(TSlip)), nullptr);
    again->Free();
}
#endif

} // namespace
} // namespace zf
