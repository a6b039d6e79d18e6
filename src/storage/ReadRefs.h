#pragma once
// Where a read keeps what it needs until its end: copies of texts (so that no byte of the stream
// behind the reader is needed) and the cross-module references in read order, in chunks given
// back as they are set.
#include "model/DataCmpo.h"
#include "platform/Pool.h"
#include "storage/StreamErrors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace zf::reading {

// Word by word, the last word overlapping: names of some 30 bytes are copied millions of times.
inline void CopyBytes(char* to, std::string_view s) {
    const char* from = s.data();
    const size_t n = s.size();
    if (n < 8) {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
        return;
    }
    for (size_t i = 0; i + 8 < n; i += 8)
        std::memcpy(to + i, from + i, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
}

// Copies of the texts a read keeps until its end (local reference texts, property and module
// names), side by side in large chunks, so that the reader needs no byte of the stream behind its
// position.
class TextArena {
public:
    std::string_view Keep(std::string_view s) {
        if (s.empty())
            return {};
        if (s.size() > left_) {
            size_t size = std::max(chunks_.empty() ? kFirstChunk : kChunk, s.size());
            chunks_.push_back(std::make_unique<char[]>(size));
            at_ = chunks_.back().get();
            left_ = size;
        }
        std::memcpy(at_, s.data(), s.size());
        std::string_view kept(at_, s.size());
        at_ += s.size();
        left_ -= s.size();
        return kept;
    }

private:
    static constexpr size_t kFirstChunk = 4096;
    static constexpr size_t kChunk = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* at_ = nullptr;
    size_t left_ = 0;
};

// Chunks of memory growing from a page to 2 MiB (advised for huge pages, like the pools'), each
// given back on its own: a list consumed from its front shrinks as it goes.
class Chunks {
public:
    static constexpr size_t kMaxBytes = size_t(2) << 20;
    Chunks() = default;
    Chunks(const Chunks&) = delete;
    Chunks& operator=(const Chunks&) = delete;
    ~Chunks() { Clear(); }

    size_t Count() const { return chunks_.size(); }
    char* Data(size_t i) const { return chunks_[i].data; }
    size_t Bytes(size_t i) const { return chunks_[i].bytes; }
    char* Add() {
        size_t bytes =
            chunks_.empty() ? kFirstBytes : std::min(kMaxBytes, chunks_.back().bytes * 2);
        chunks_.push_back({nullptr, bytes});
        chunks_.back().data = static_cast<char*>(AllocateLarge(bytes));
        return chunks_.back().data;
    }
    void Free(size_t i) {
        if (chunks_[i].data)
            FreeLarge(chunks_[i].data, chunks_[i].bytes);
        chunks_[i].data = nullptr;
    }
    void Clear() {
        for (size_t i = 0; i < chunks_.size(); ++i)
            Free(i);
        chunks_.clear();
    }

private:
    static constexpr size_t kFirstBytes = 4096;
    struct Chunk {
        char* data;
        size_t bytes;
    };
    std::vector<Chunk> chunks_;
};

// What the references of a run share; a new site starts when one of them changes.
struct RefSite {
    const PropInfo* prop;
    TPersistent* nested;       // the object of a dotted property name; null: the record's own
    std::string_view propName; // as read
    std::string_view module;   // the text before its first full stop
};

// A cross-module reference of the read being made (a book has one for each note).
struct PendingRef {
    TComponent* component; // whose record held the property (errors go there)
    uint32_t site;
    uint32_t text; // handle in RefTexts
};

// The texts of a read's cross-module references behind their length bytes, each addressed by a
// 32-bit handle: the position of the text's length byte in the stream, which the references read
// again when they are set (a book has one for each note: copies would be a good part of the
// read's fresh memory). Past 4 GiB of stream, the part after the module name is copied into chunks
// instead (handle: chunk index and offset), given back in the order they were filled.
class RefTexts {
public:
    void Init(std::string_view data, bool copy) {
        data_ = data;
        copy_ = copy;
    }
    bool Copies() const { return copy_; }

    // text: a short string whose length byte is at position at; dot: its first full stop.
    uint32_t Add(std::string_view text, size_t dot, size_t at) {
        if (!copy_)
            return uint32_t(at);
        std::string_view name = text.substr(dot + 1);
        const size_t need = name.size() + 1;
        if (chunks_.Count() == 0 || used_ + need > chunks_.Bytes(chunks_.Count() - 1)) {
            if (chunks_.Count() == kMaxChunks)
                ThrowBadFormat(); // gigabytes of reference names
            chunks_.Add();
            used_ = 0;
        }
        char* p = chunks_.Data(chunks_.Count() - 1) + used_;
        p[0] = char(name.size());
        CopyBytes(p + 1, name);
        uint32_t handle = uint32_t(((chunks_.Count() - 1) << kOffsetBits) | used_);
        used_ += need;
        return handle;
    }
    // The part after the module name and its full stop.
    std::string_view Name(uint32_t handle, size_t moduleSize) const {
        if (!copy_) {
            // Read again: a file cut or changed meanwhile shows other bytes (the read then fails
            // on the file's change), which must still not lead outside the stream.
            const char* p = data_.data() + handle;
            const size_t size = std::min<size_t>(uint8_t(*p), data_.size() - handle - 1);
            if (size <= moduleSize)
                return {};
            return {p + moduleSize + 2, size - moduleSize - 1};
        }
        const char* p = chunks_.Data(handle >> kOffsetBits) + (handle & kOffsetMask);
        return {p + 1, uint8_t(*p)};
    }
    // Gives back the copies before the chunk of handle.
    void FreeBefore(uint32_t handle) {
        if (!copy_)
            return;
        for (size_t i = freed_, end = handle >> kOffsetBits; i < end; ++i)
            chunks_.Free(i);
        freed_ = std::max<size_t>(freed_, handle >> kOffsetBits);
    }
    void Clear() {
        chunks_.Clear();
        used_ = 0;
        freed_ = 0;
    }

private:
    static constexpr int kOffsetBits = 21; // the largest chunk: 2 MiB
    static_assert((size_t(1) << kOffsetBits) == Chunks::kMaxBytes);
    static constexpr uint32_t kOffsetMask = (uint32_t(1) << kOffsetBits) - 1;
    static constexpr size_t kMaxChunks = size_t(1) << (32 - kOffsetBits);
    std::string_view data_;
    bool copy_ = false;
    Chunks chunks_;
    size_t used_ = 0;
    size_t freed_ = 0;
};

// The cross-module references of one read, in read order, in chunks given back as they are set.
class ReadRefs {
public:
    void Init(std::string_view data, bool copy) { texts_.Init(data, copy); }
    bool Copies() const { return texts_.Copies(); }

    // module and propName must stay valid until the references are set.
    void Add(TComponent* component, TPersistent* nested, const PropInfo* prop,
             std::string_view propName, std::string_view module, std::string_view text, size_t dot,
             size_t at) {
        if (sites_.empty() || SiteChanges(sites_.back(), prop, nested, propName, module)) {
            if (sites_.size() == UINT32_MAX)
                ThrowBadFormat();
            sites_.push_back({prop, nested, propName, module});
        }
        if (used_ == perChunk_) {
            entries_.Add();
            perChunk_ = entries_.Bytes(entries_.Count() - 1) / sizeof(PendingRef);
            used_ = 0;
        }
        auto* chunk = reinterpret_cast<PendingRef*>(entries_.Data(entries_.Count() - 1));
        chunk[used_++] = {component, uint32_t(sites_.size() - 1), texts_.Add(text, dot, at)};
    }
    // Whether a reference needs a new site, and where the last site's texts may be reused.
    static bool SiteChanges(const RefSite& last, const PropInfo* prop, TPersistent* nested,
                            std::string_view propName, std::string_view module) {
        return last.prop != prop || last.nested != nested || !SameBytes(last.propName, propName) ||
               !SameBytes(last.module, module);
    }
    const RefSite* LastSite() const { return sites_.empty() ? nullptr : &sites_.back(); }

    size_t ChunkCount() const { return entries_.Count(); }
    const PendingRef* ChunkEntries(size_t i) const {
        return reinterpret_cast<const PendingRef*>(entries_.Data(i));
    }
    size_t ChunkSize(size_t i) const { return i + 1 < entries_.Count() ? ChunkCapacity(i) : used_; }
    // Gives back a chunk that has been set, with the copies of texts before its last entry's.
    void FreeChunk(size_t i) {
        size_t n = ChunkSize(i);
        if (n)
            texts_.FreeBefore(ChunkEntries(i)[n - 1].text);
        entries_.Free(i);
    }
    const RefSite& Site(uint32_t i) const { return sites_[i]; }
    std::string_view Name(const PendingRef& e, const RefSite& site) const {
        return texts_.Name(e.text, site.module.size());
    }
    void Clear() {
        entries_.Clear();
        texts_.Clear();
        std::vector<RefSite>().swap(sites_);
        used_ = perChunk_ = 0;
    }

private:
    size_t ChunkCapacity(size_t i) const { return entries_.Bytes(i) / sizeof(PendingRef); }
    std::vector<RefSite> sites_;
    Chunks entries_;
    size_t used_ = 0, perChunk_ = 0;
    RefTexts texts_;
};

} // namespace zf::reading
