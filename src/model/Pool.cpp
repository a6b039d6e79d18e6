/*
 * Hands out memory blocks for a pool, and single large buffers. The first eight blocks come one by
 * one from operator new; later ones are cut from 2 MiB chunks advised for huge pages. The
 * destructor relies on the order of blocks_ to tell the two kinds apart.
 */
#include "model/Pool.h"

#include <cstdlib>
#include <sys/mman.h>

namespace zf {

namespace {
constexpr size_t kChunkBytes = size_t(2) << 20;
constexpr size_t kSmallBlocks = 8; // a small book stays in small blocks
} // namespace

char* FixedPool::NewBlock() {
    if (blocks_.size() < kSmallBlocks)
        return static_cast<char*>(::operator new(kBlockBytes));
    if (chunkLeft_ < kBlockBytes) {
        void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
        if (!chunk)
            throw std::bad_alloc();
        ::madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
        chunks_.push_back(static_cast<char*>(chunk));
        chunk_ = static_cast<char*>(chunk);
        chunkLeft_ = kChunkBytes;
    }
    char* block = chunk_;
    chunk_ += kBlockBytes;
    chunkLeft_ -= kBlockBytes;
    return block;
}

void* AllocateLarge(size_t bytes) {
    if (bytes < kChunkBytes)
        return ::operator new(bytes);
    // aligned_alloc wants a multiple of the alignment: 3 MiB becomes 4 MiB.
    const size_t rounded = (bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
    void* p = std::aligned_alloc(kChunkBytes, rounded);
    if (!p)
        throw std::bad_alloc();
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

// bytes must be the size given to AllocateLarge, since it picks the deallocator.
void FreeLarge(void* p, size_t bytes) {
    if (bytes < kChunkBytes)
        ::operator delete(p);
    else
        std::free(p);
}

FixedPool::~FixedPool() {
    // Entries from index 8 on lie inside chunks and are released with them.
    for (size_t i = 0; i < blocks_.size() && i < kSmallBlocks; ++i) {
        ZF_UNPOISON(blocks_[i], kBlockBytes);
        ::operator delete(blocks_[i]);
    }
    for (char* c : chunks_) {
        ZF_UNPOISON(c, kChunkBytes);
        std::free(c);
    }
}

} // namespace zf
