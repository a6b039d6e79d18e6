#include "platform/MappedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zf {

namespace {

// The live mappings as the SIGBUS handler sees them; a file that finds no free slot is copied.
struct Slot {
    // Null marks a free slot. The fields are atomic because the handler may read them at any
    // moment.
    std::atomic<char*> start{nullptr};
    std::atomic<size_t> size{0};
    std::atomic<bool> faulted{false};
};
constexpr int kSlots = 16;
Slot slots[kSlots];
int liveMappings = 0;
struct sigaction previousAction;

void OnSigbus(int sig, siginfo_t* info, void* context) {
    char* at = static_cast<char*>(info->si_addr);
    for (Slot& s : slots) {
        char* start = s.start.load();
        if (start && at >= start && at < start + s.size.load()) {
            // The page becomes a zero page in place and the read goes on; mmap is a plain
            // system call, safe here.
            const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
            // Clears the offset within the page, which works because a page size is a power of
            // two: with 4096-byte pages 0x12345 becomes 0x12000.
            void* base = reinterpret_cast<void*>(uintptr_t(at) & ~(page - 1));
            s.faulted.store(true);
            if (::mmap(base, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
                MAP_FAILED)
                return;
            break;
        }
    }
    // Not one of ours: to the previous disposition.
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(sig, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(sig);
    } else {
        // A fault recurs on return and meets it; a signal sent is sent again.
        ::sigaction(sig, &previousAction, nullptr);
        // A code of zero or less means a process sent the signal, so no faulting read will repeat
        // it. SA_NODEFER leaves SIGBUS unblocked here and the raise takes effect at once.
        if (info->si_code <= 0)
            ::raise(sig);
    }
}

// Returns the slot's index, or -1 when all sixteen are in use.
int TakeSlot(char* start, size_t size) {
    for (int i = 0; i < kSlots; ++i) {
        if (!slots[i].start.load()) {
            slots[i].faulted.store(false);
            slots[i].size.store(size);
            // Stored last: the handler skips a null start, so it sees the slot only once size and
            // flag are set.
            slots[i].start.store(start);
            if (liveMappings++ == 0) {
                struct sigaction action {};
                action.sa_sigaction = OnSigbus;
                action.sa_flags = SA_SIGINFO | SA_NODEFER;
                sigemptyset(&action.sa_mask);
                ::sigaction(SIGBUS, &action, &previousAction);
            }
            return i;
        }
    }
    return -1;
}

void FreeSlot(int i) {
    // Cleared first, so the handler passes over the slot before its size goes.
    slots[i].start.store(nullptr);
    slots[i].size.store(0);
    if (--liveMappings == 0)
        ::sigaction(SIGBUS, &previousAction, nullptr);
}

} // namespace

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
    if (this != &o) {
        Close();
        map_ = o.map_;
        mapSize_ = o.mapSize_;
        released_ = o.released_;
        slot_ = o.slot_;
        fd_ = o.fd_;
        copy_ = std::move(o.copy_);
        // A short string keeps its characters inside the object, so a view of o.copy_ would not
        // survive the move; the view is made anew over this object's string.
        bytes_ = map_ ? o.bytes_ : std::string_view(copy_);
        o.map_ = nullptr;
        o.mapSize_ = 0;
        o.slot_ = -1;
        o.fd_ = -1;
        o.bytes_ = {};
    }
    return *this;
}

bool MappedFile::Open(const std::string& path) {
    Close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = Open(fd);
    // The close may change errno, which the caller reads to learn why Open failed.
    int saved = errno;
    ::close(fd); // a mapping keeps a copy of its own
    errno = saved;
    return ok;
}

bool MappedFile::Open(int fd) {
    Close();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    // A failed Map is not an error yet: with every slot taken, a regular file is still read by
    // Copy.
    if (S_ISREG(st.st_mode) && st.st_size > 0 && Map(fd, size_t(st.st_size)))
        return true;
    // Not mappable (empty, not a regular file): read what there is.
    return Copy(fd, S_ISREG(st.st_mode));
}

bool MappedFile::Map(int fd, size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        return false;
    // A descriptor of its own lets Intact examine the file after the caller has closed fd.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    slot_ = own < 0 ? -1 : TakeSlot(static_cast<char*>(p), size);
    if (slot_ < 0) {
        if (own >= 0)
            ::close(own);
        ::munmap(p, size);
        return false;
    }
    fd_ = own;
    ::madvise(p, size, MADV_SEQUENTIAL);
    map_ = p;
    mapSize_ = size;
    bytes_ = std::string_view(static_cast<const char*>(p), size);
    return true;
}

// For a regular file pread counts its own offset and leaves the caller's file position alone; a
// pipe cannot seek and is read from where it stands.
bool MappedFile::Copy(int fd, bool fromStart) {
    char buf[65536];
    off_t offset = 0;
    for (;;) {
        ssize_t n = fromStart ? ::pread(fd, buf, sizeof buf, offset) : ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            copy_.clear();
            return false;
        }
        if (n == 0)
            break;
        copy_.append(buf, size_t(n));
        offset += n;
    }
    // Set only after the last append, since growing the string may move its characters.
    bytes_ = copy_;
    return true;
}

bool MappedFile::Intact() const {
    if (slot_ < 0)
        return true; // a copy is what the file held
    struct stat st;
    return !slots[slot_].faulted.load() && ::fstat(fd_, &st) == 0 &&
           uint64_t(st.st_size) == uint64_t(mapSize_);
}

void MappedFile::Release(size_t upTo) {
    if (!map_)
        return;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    upTo = std::min(upTo, mapSize_) / page * page;
    // Below the last offset, the pages are being read again from the start.
    const size_t from = upTo < released_ ? 0 : released_;
    if (upTo > from)
        ::madvise(static_cast<char*>(map_) + from, upTo - from, MADV_DONTNEED);
    released_ = upTo;
}

void MappedFile::Close() {
    // Unmapped before the slot is freed, so a mapping never exists without the handler knowing it.
    // Views taken from Bytes() end here.
    if (map_)
        ::munmap(map_, mapSize_);
    if (slot_ >= 0)
        FreeSlot(slot_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    map_ = nullptr;
    mapSize_ = 0;
    released_ = 0;
    slot_ = -1;
    copy_.clear();
    bytes_ = {};
}

} // namespace zf
