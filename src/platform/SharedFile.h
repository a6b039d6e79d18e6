#pragma once
// Files shared with other running copies of the program: advisory locks (flock) stand for the
// sharing modes, and every save replaces the file atomically.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zf {

enum class FileLock {
    None,      // others unrestricted
    Shared,    // others may read (lock shared), not write (lock exclusive)
    Exclusive, // others may neither read nor write under a lock
};

// An open file holding an advisory lock until it is closed. Paths are UTF-8 file-system paths;
// messages of the errors (EFileError) are Shift-JIS.
class SharedFile {
public:
    SharedFile() = default;
    ~SharedFile() { Close(); }
    SharedFile(SharedFile&& o) noexcept;
    SharedFile& operator=(SharedFile&& o) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Opens an existing file; fails when it cannot be opened or when the lock is held by
    // another open file (never waits).
    static SharedFile Open(const std::string& path, bool writable, FileLock lock);
    // Opens the file, creating it empty when missing; its content is kept until the next Replace.
    static SharedFile OpenOrCreate(const std::string& path, FileLock lock);

    bool IsOpen() const { return fd_ >= 0; }
    bool Writable() const { return writable_; }
    FileLock Lock() const { return lock_; }
    const std::string& Path() const { return path_; }
    void Close();

    std::string ReadAll() const;
    // Writes data to a new file beside this one, flushes it to disk and renames it over the path;
    // the new file carries this file's lock from before the rename, so no other copy can take the
    // file in between. On failure the file on disk and this handle are as before.
    void Replace(std::string_view data);

private:
    int fd_ = -1;
    bool writable_ = false;
    FileLock lock_ = FileLock::None;
    std::string path_;
};

// Creates or replaces a file atomically (temporary file, fsync, rename); on failure the old file
// is intact and the temporary file removed.
void WriteFileAtomically(const std::string& path, std::string_view data);
// The whole file; EFileError when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
// Absolute and lexically normal ("a/./b/../c" -> "/cwd/a/c").
std::string ExpandFileName(const std::string& path);
// The folder of the running executable, with a trailing '/'.
std::string ProgramFolder();

// Test seam: the write(2) every atomic save uses; null restores the real one. A stand-in for a
// failing device writes part of the data and then fails with ENOSPC.
using FileWriteFn = std::function<ssize_t(int fd, const void* data, size_t size)>;
void SetFileWriteForTesting(FileWriteFn fn);

} // namespace zf
