#include "platform/Pool.h"

#include <condition_variable>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <thread>

namespace zf {

namespace {
constexpr size_t kChunkBytes = FixedPool::kChunkBytes;
constexpr size_t kSmallBlocks = FixedPool::kSmallBlocks;

// A 2 MiB chunk the kernel may back with one huge page.
char* NewChunk() {
    // A huge page must start on a 2 MiB boundary, hence the alignment.
    void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (!chunk)
        throw std::bad_alloc();
    ::madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
    return static_cast<char*>(chunk);
}

struct ReadyChunks {
    std::mutex mutex;
    std::condition_variable taken; // a chunk was taken, or the helper is to stop
    std::vector<char*> chunks;
    std::thread helper;
    bool stop = false;
};
ReadyChunks& Ready() {
    static ReadyChunks* ready = new ReadyChunks; // outlives every book, as the pools do
    return *ready;
}

char* TakeReadyChunk() {
    ReadyChunks& r = Ready();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.chunks.empty())
        return nullptr;
    char* chunk = r.chunks.back();
    r.chunks.pop_back();
    r.taken.notify_one();
    return chunk;
}

constexpr size_t kPageBytes = 4096;
constexpr size_t kLeastPrepared = size_t(8) << 20;
// The helper keeps this many chunks ready ahead of the reader (it clears a chunk far faster than a
// reader fills one): what the book needs is not known in advance, and a chunk made too many stays
// in memory.
constexpr size_t kLead = 4;
} // namespace

MemoryPreparation::MemoryPreparation(size_t bytes) {
#ifndef ZF_POOL_POISON // poisoned pools keep to one thread; ThreadSanitizer watches this one
    ReadyChunks& r = Ready();
    if (bytes < kLeastPrepared || r.helper.joinable())
        return;
    // What the pools hold free (a book read before) is used first.
    size_t have = FixedPool::FreeBytes();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        have += r.chunks.size() * kChunkBytes;
    }
    if (have >= bytes)
        return;
    // The estimate may fall short: up to half as much again is made, if taken.
    const size_t count = (bytes / 2 * 3 - have) / kChunkBytes;
    r.stop = false;
    try {
        r.helper = std::thread([&r, count] {
            for (size_t i = 0; i < count; ++i) {
                {
                    std::unique_lock<std::mutex> lock(r.mutex);
                    r.taken.wait(lock, [&r] { return r.stop || r.chunks.size() < kLead; });
                    if (r.stop)
                        return;
                }
                char* chunk;
                try {
                    chunk = NewChunk();
                } catch (const std::bad_alloc&) {
                    return;
                }
                for (size_t at = 0; at < kChunkBytes; at += kPageBytes)
                    reinterpret_cast<volatile char*>(chunk)[at] = 0;
                std::lock_guard<std::mutex> lock(r.mutex);
                r.chunks.push_back(chunk);
            }
        });
        started_ = true;
    } catch (const std::system_error&) {
        // No thread: the pools make their own chunks.
    }
#else
    (void)bytes;
#endif
}

MemoryPreparation::~MemoryPreparation() {
    if (!started_)
        return;
    ReadyChunks& r = Ready();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.stop = true;
    }
    r.taken.notify_one();
    r.helper.join();
}

char* FixedPool::NewBlock() {
    // Refill adds the block to blocks_ after this call, so exactly the first eight come from
    // operator new. The destructor relies on that order to tell them from blocks inside chunks.
    if (blocks_.size() < kSmallBlocks)
        return static_cast<char*>(::operator new(kBlockBytes));
    // A chunk holds 32 blocks with no remainder, so nothing is lost when the next one begins.
    if (chunkLeft_ < kBlockBytes) {
        char* chunk = TakeReadyChunk();
        if (!chunk)
            chunk = NewChunk();
        chunks_.push_back(chunk);
        chunk_ = chunk;
        chunkLeft_ = kChunkBytes;
    }
    char* block = chunk_;
    chunk_ += kBlockBytes;
    chunkLeft_ -= kBlockBytes;
    return block;
}

namespace {
constexpr size_t kSmallMax = 64;
FixedPool& SmallPool(size_t bytes) {
    static FixedPool* pools[kSmallMax / 8] = {}; // outlive every book
    // Sizes 1 to 8 give index 0, 57 to 64 give 7. Zero would wrap around, so callers keep it out.
    FixedPool*& pool = pools[(bytes - 1) / 8];
    if (!pool)
        pool = new FixedPool((bytes + 7) / 8 * 8, 8);
    return *pool;
}
} // namespace

void* AllocateSmall(size_t bytes) {
    if (bytes == 0 || bytes > kSmallMax)
        return ::operator new(bytes);
    return SmallPool(bytes).Allocate();
}

void FreeSmall(void* p, size_t bytes) {
    if (!p)
        return;
    if (bytes == 0 || bytes > kSmallMax)
        ::operator delete(p);
    else
        SmallPool(bytes).Release(p);
}

// Setting the threshold by hand also switches off the C library's own adjusting of it.
void ConfigureProcessHeap() {
#ifdef M_MMAP_THRESHOLD
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024); // the default's starting value
#endif
}

void* AllocateLarge(size_t bytes) {
    if (bytes < kChunkBytes)
        return ::operator new(bytes);
    // A read's lists kept in chunks (its references) take ready ones too.
    if (bytes == kChunkBytes)
        if (char* chunk = TakeReadyChunk())
            return chunk;
    const size_t rounded = (bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
    void* p = std::aligned_alloc(kChunkBytes, rounded);
    if (!p)
        throw std::bad_alloc();
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void FreeLarge(void* p, size_t bytes) {
    if (bytes < kChunkBytes)
        ::operator delete(p);
    else
        std::free(p);
}

FixedPool::~FixedPool() {
    // FreeBytes walks this list and must not meet a destroyed pool.
    std::erase(All(), this);
    for (size_t i = 0; i < blocks_.size() && i < kSmallBlocks; ++i) {
        // Free objects are poisoned; the heap must get the memory back without those marks.
        ZF_UNPOISON(blocks_[i], kBlockBytes);
        ::operator delete(blocks_[i]);
    }
    for (char* c : chunks_) {
        ZF_UNPOISON(c, kChunkBytes);
        std::free(c);
    }
}

} // namespace zf
