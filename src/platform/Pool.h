#pragma once
// A free-list pool for the small objects a book holds by the hundred thousand (allot notes,
// slips): one allocation per 64 KiB block instead of one per object, objects of a book side by
// side in memory. Blocks are kept for the next book; nothing is returned to the system.
#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZF_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZF_POOL_POISON 1
#endif
#endif
#ifdef ZF_POOL_POISON
#include <sanitizer/asan_interface.h>
#define ZF_POISON ASAN_POISON_MEMORY_REGION
#define ZF_UNPOISON ASAN_UNPOISON_MEMORY_REGION
#else
#define ZF_POISON(addr, size) ((void)(addr), (void)(size))
#define ZF_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace zf {

class FixedPool {
public:
    explicit FixedPool(size_t objectSize, size_t align = alignof(std::max_align_t))
        : size_((objectSize + align - 1) & ~(align - 1)) {
        All().push_back(this);
    }
    FixedPool(const FixedPool&) = delete;
    FixedPool& operator=(const FixedPool&) = delete;
    // Pools live as long as the process; this is for tests of the pool itself.
    ~FixedPool();

    void* Allocate() {
        if (!free_)
            Refill();
        Node* n = free_;
        ZF_UNPOISON(n, size_);
        free_ = n->next;
        --freeCount_;
        return n;
    }
    void Release(void* p) {
        Push(p);
        // Once every object is back (a book was replaced), hand out in address order again so
        // that the next book's objects lie in the order they are made and walked.
        if (freeCount_ == blocks_.size() * (kBlockBytes / size_))
            Reorder();
    }

    // Bytes held by all pools for objects not in use (for memory figures).
    static size_t FreeBytes() {
        size_t sum = 0;
        for (const FixedPool* p : All())
            sum += p->freeCount_ * p->size_;
        return sum;
    }

private:
    struct Node {
        Node* next;
    };

public:
    static constexpr size_t kBlockBytes = 64 * 1024;
    static constexpr size_t kChunkBytes = size_t(2) << 20;
    static constexpr size_t kSmallBlocks = 8; // a small book stays in small blocks

private:
    void Push(void* p) {
        ZF_UNPOISON(p, size_);
        Node* n = static_cast<Node*>(p);
        n->next = free_;
        free_ = n;
        ++freeCount_;
        ZF_POISON(p, size_); // the link is read only after unpoisoning
    }
    void PushBlock(char* block) {
        for (size_t i = kBlockBytes / size_; i-- > 0;)
            Push(block + i * size_);
    }
    void Refill() {
        char* block = NewBlock();
        blocks_.push_back(block);
        PushBlock(block);
    }
    // Past the first few blocks, blocks are cut from 2 MiB chunks the kernel may back with one
    // huge page each: a large book is made with a few hundred page faults instead of tens of
    // thousands.
    char* NewBlock();
    char* chunk_ = nullptr;
    size_t chunkLeft_ = 0;
    std::vector<char*> chunks_;
    void Reorder() {
        free_ = nullptr;
        freeCount_ = 0;
        for (size_t b = blocks_.size(); b-- > 0;)
            PushBlock(blocks_[b]);
    }
    static std::vector<FixedPool*>& All() {
        static std::vector<FixedPool*>* all = new std::vector<FixedPool*>;
        return *all;
    }
    size_t size_;
    size_t freeCount_ = 0;
    Node* free_ = nullptr;
    std::vector<char*> blocks_;
};

// Small blocks of 1 to 64 bytes (names, referrer lists) from pools by size class, rounded up to 8
// bytes, without the heap's header; larger ones from the heap. The size freed must be the size
// allocated.
void* AllocateSmall(size_t bytes);
void FreeSmall(void* p, size_t bytes);

// While a large book is read whose estimated bytes the pools do not hold free, a helper thread
// makes the pools' next chunks ready, a few ahead of what they take: the kernel clears the pages of
// new memory at their first touch, which would cost the reader a good part of its time. The pools
// (and AllocateLarge of one chunk's size) take ready chunks first and make their own when none is
// left, so the reader never waits. Nothing is done for less than a few megabytes; the chunks made
// and not taken stay for the next book, as the pools' blocks do.
class MemoryPreparation {
public:
    explicit MemoryPreparation(size_t bytes);
    ~MemoryPreparation(); // stops the helper and waits for it
    MemoryPreparation(const MemoryPreparation&) = delete;
    MemoryPreparation& operator=(const MemoryPreparation&) = delete;

private:
    bool started_ = false;
};

// The process's heap settings, set by each main before its first book (a library leaves its
// host's heap alone). Keeps the threshold for blocks taken straight from the system where it
// starts: the C library raises it after the first such block is freed; a book's read frees
// blocks of every size up to megabytes, and each read of a book after the first then left some
// 20 MB more of freed heap behind (100,000 slips).
void ConfigureProcessHeap();

// Memory for the few large arrays a book's load makes (an entry per note): from memory advised
// for huge pages once it is large, like the pools' chunks.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* p, size_t bytes);
template <class T> struct LargeArrayAllocator {
    using value_type = T;
    LargeArrayAllocator() = default;
    template <class U> LargeArrayAllocator(const LargeArrayAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeLarge(p, n * sizeof(T)); }
    template <class U> bool operator==(const LargeArrayAllocator<U>&) const { return true; }
};
template <class T> using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

// Class-specific new/delete through a pool for exactly this class; derived classes of another
// size fall back to the global heap.
#define ZF_POOLED(T)                                                                               \
public:                                                                                            \
    static void* operator new(size_t n) {                                                          \
        return n == sizeof(T) ? T::Pool().Allocate() : ::operator new(n);                          \
    }                                                                                              \
    static void operator delete(void* p, size_t n) {                                               \
        if (n == sizeof(T))                                                                        \
            T::Pool().Release(p);                                                                  \
        else                                                                                       \
            ::operator delete(p);                                                                  \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    static ::zf::FixedPool& Pool() {                                                               \
        static ::zf::FixedPool* pool = /* outlives every book */                                   \
            new ::zf::FixedPool(sizeof(T), alignof(T));                                            \
        return *pool;                                                                              \
    }

} // namespace zf
