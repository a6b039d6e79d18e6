#include "platform/Pool.h"
#include "model/AcntCls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace zf {
namespace {

uintptr_t Address(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

// A pool of its own, walked across its block and chunk boundaries: objects of a block lie side by
// side in order, the first blocks come from the heap and the rest from 2 MiB chunks cut in
// order, and once everything is back the next objects come in the first order again.
TEST(Pool, BlocksChunksAndOrderAfterAFullRelease) {
    struct Case {
        size_t objectSize, align, slot;
    };
    for (Case c : {Case{48, 16, 48}, Case{10, 16, 16}, Case{24, 8, 24}}) {
        SCOPED_TRACE(c.objectSize);
        FixedPool pool(c.objectSize, c.align);
        const size_t perBlock = FixedPool::kBlockBytes / c.slot;
        const size_t blocksPerChunk = FixedPool::kChunkBytes / FixedPool::kBlockBytes;
        // Into the second chunk.
        const size_t blocks = FixedPool::kSmallBlocks + blocksPerChunk + 1;
        const size_t count = blocks * perBlock;
        std::vector<void*> first;
        for (size_t i = 0; i < count; ++i) {
            void* p = pool.Allocate();
            std::memset(p, int(i), c.objectSize);
            first.push_back(p);
        }
        for (size_t b = 0; b < blocks; ++b) {
            const uintptr_t start = Address(first[b * perBlock]);
            EXPECT_EQ(start % c.align, 0u);
            for (size_t i = 1; i < perBlock; ++i)
                ASSERT_EQ(Address(first[b * perBlock + i]), start + i * c.slot) << b << " " << i;
            if (b >= FixedPool::kSmallBlocks) { // chunk blocks, in order within the chunk
                const size_t inChunk = (b - FixedPool::kSmallBlocks) % blocksPerChunk;
                EXPECT_EQ(start % FixedPool::kChunkBytes, inChunk * FixedPool::kBlockBytes) << b;
            }
        }
        std::vector<uintptr_t> sorted;
        for (void* p : first)
            sorted.push_back(Address(p));
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end(),
                                     [&](uintptr_t a, uintptr_t b) { return b - a < c.slot; }),
                  sorted.end());

        // A partial release is handed out last in, first out.
        pool.Release(first[5]);
        pool.Release(first[count - 1]);
        EXPECT_EQ(pool.Allocate(), first[count - 1]);
        EXPECT_EQ(pool.Allocate(), first[5]);

        std::vector<void*> shuffled = first;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        const size_t freeBefore = FixedPool::FreeBytes();
        for (void* p : shuffled)
            pool.Release(p);
        EXPECT_EQ(FixedPool::FreeBytes() - freeBefore, count * c.slot);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(pool.Allocate(), first[i]) << i;
        EXPECT_EQ(FixedPool::FreeBytes(), freeBefore);
        for (void* p : first)
            pool.Release(p);
    }
}

// Each size class of the small blocks: a block freed is the next one handed out of its class
// and of no other; sizes round up to 8 bytes, larger ones come from the heap.
TEST(Pool, SmallBlocksBySizeClass) {
    for (size_t bytes = 1; bytes <= 72; ++bytes) {
        SCOPED_TRACE(bytes);
        const size_t rounded = (bytes + 7) / 8 * 8;
        auto* p = static_cast<char*>(AllocateSmall(bytes));
        ASSERT_TRUE(p);
        EXPECT_EQ(Address(p) % 8, 0u);
        std::memset(p, 0x5A, bytes);
        FreeSmall(p, bytes);
        if (bytes > 64)
            continue;
        void* other = AllocateSmall(rounded + 1); // the next class up
        EXPECT_NE(other, p);
        auto* again = static_cast<char*>(AllocateSmall(rounded));
        EXPECT_EQ(again, p);
        std::memset(again, 0xA5, rounded);
        FreeSmall(again, rounded);
        FreeSmall(other, rounded + 1);
    }
    FreeSmall(nullptr, 8);
}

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
