#pragma once
// A file's bytes mapped read-only into memory: a book is read without copying it into a buffer
// first, and only the pages the reader has reached are resident.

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
    void Close();

    std::string_view Bytes() const { return bytes_; }
    // Lets the pages below the offset leave memory; read again, they come back from the file.
    void Release(size_t upTo);

private:
    void* map_ = nullptr;
    size_t mapSize_ = 0;
    size_t released_ = 0;
    std::string copy_; // when the file could not be mapped
    std::string_view bytes_;
};

} // namespace zf
