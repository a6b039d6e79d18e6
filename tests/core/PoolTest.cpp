#include "model/AcntCls.h"
#include "model/Pool.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

// A slot back in its pool is poisoned for AddressSanitizer and handed out again whole.
TEST(Pool, FreeSlotsPoisonedUnderAddressSanitizer) {
#ifndef ZF_POOL_POISON
    GTEST_SKIP() << "not an AddressSanitizer build";
#else
    auto* slip = new TSlip(nullptr);
    void* slot = slip;
    slip->Free();
    EXPECT_TRUE(__asan_address_is_poisoned(slot));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(slot) + sizeof(TSlip) - 1));
    auto* again = new TSlip(nullptr);
    EXPECT_EQ(static_cast<void*>(again), slot);
    EXPECT_EQ(__asan_region_is_poisoned(again, sizeof(TSlip)), nullptr);
    again->Free();
#endif
}

} // namespace
} // namespace zf
