#pragma once
// A file's bytes mapped read-only into memory: a book is read without copying it into a buffer
// first, and only the pages the reader has reached are resident.
//
// A mapped page the file no longer has (another program truncated it) or the device cannot
// deliver would raise SIGBUS and end the process; while mappings exist, such a page reads as
// zeros instead and the mapping is no longer Intact. The handler is installed by the first
// mapping and the previous one restored with the last; mappings are made and closed on one
// thread. A cut inside the last page raises nothing (its tail reads as zeros): the mapping keeps
// a descriptor of the file and Intact also compares the file's size now with the size mapped.

#include <cstddef>
#include <string>
#include <string_view>

namespace zf {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& o) noexcept { *this = std::move(o); }
    MappedFile& operator=(MappedFile&& o) noexcept;
    ~MappedFile() { Close(); }

    // False with errno set when the file cannot be opened, examined or mapped. A file that is not
    // a regular file (a pipe, a device) is read into memory instead.
    bool Open(const std::string& path);
    // The same for an open file, a regular one from its start; the descriptor stays the caller's.
    bool Open(int fd);
    void Close();

    std::string_view Bytes() const { return bytes_; }
    // Lets the pages below the offset leave memory; read again, they come back from the file. An
    // offset below the one before starts over (a second pass over the bytes): the pages read
    // again go as well.
    void Release(size_t upTo);
    // False once a page could not be read from the file and read as zeros instead, or when the
    // file's length is no longer the length mapped: the bytes seen may not be the file's.
    bool Intact() const;

private:
    bool Map(int fd, size_t size);
    bool Copy(int fd, bool fromStart);

    void* map_ = nullptr;
    size_t mapSize_ = 0;
    size_t released_ = 0;
    int slot_ = -1;    // of the mapping among those the SIGBUS handler knows
    int fd_ = -1;      // of the mapped file, for its size
    std::string copy_; // when the file could not be mapped
    std::string_view bytes_;
};

} // namespace zf
