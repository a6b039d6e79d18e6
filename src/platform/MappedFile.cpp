#include "platform/MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zf {

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
    if (this != &o) {
        Close();
        map_ = o.map_;
        mapSize_ = o.mapSize_;
        released_ = o.released_;
        copy_ = std::move(o.copy_);
        bytes_ = map_ ? o.bytes_ : std::string_view(copy_);
        o.map_ = nullptr;
        o.mapSize_ = 0;
        o.bytes_ = {};
    }
    return *this;
}

bool MappedFile::Open(const std::string& path) {
    Close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, size_t(st.st_size), MADV_SEQUENTIAL);
            map_ = p;
            mapSize_ = size_t(st.st_size);
            bytes_ = std::string_view(static_cast<const char*>(p), mapSize_);
            ::close(fd);
            return true;
        }
    }
    // Not mappable (empty, not a regular file): read what there is.
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else if (n == 0)
            break;
        else
            copy_.append(buf, size_t(n));
    }
    int saved = errno;
    ::close(fd);
    errno = saved;
    bytes_ = copy_;
    return ok;
}

void MappedFile::Release(size_t upTo) {
    if (!map_)
        return;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    upTo = std::min(upTo, mapSize_) / page * page;
    if (upTo <= released_)
        return;
    ::madvise(static_cast<char*>(map_) + released_, upTo - released_, MADV_DONTNEED);
    released_ = upTo;
}

void MappedFile::Close() {
    if (map_)
        ::munmap(map_, mapSize_);
    map_ = nullptr;
    mapSize_ = 0;
    released_ = 0;
    copy_.clear();
    bytes_ = {};
}

} // namespace zf
