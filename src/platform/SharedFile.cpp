#include "platform/SharedFile.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zf {

namespace {

FileWriteFn& WriteFn() {
    static FileWriteFn fn;
    return fn;
}

ssize_t DoWrite(int fd, const void* data, size_t size) {
    if (WriteFn())
        return WriteFn()(fd, data, size);
    return ::write(fd, data, size);
}

[[noreturn]] void Fail(const std::string& path, const char* what, int err) {
    throw EFileError(Utf8ToSjis(path) + sj(what) + std::strerror(err));
}

bool TakeLock(int fd, FileLock lock) {
    if (lock == FileLock::None)
        return true;
    const int op = (lock == FileLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd, op) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void WriteAll(int fd, std::string_view data, const std::string& path) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = DoWrite(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(path, " を保存できません: ", errno);
        }
        if (n == 0)
            Fail(path, " を保存できません: ", EIO);
        done += size_t(n);
    }
}

// With its trailing '/'.
std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes a sibling temporary file, flushed to disk, and returns its descriptor (locked as asked)
// and name; nothing of the target is touched yet.
int WriteTemporary(const std::string& path, std::string_view data, FileLock lock,
                   std::string& tmpName) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = Folder(path);
    const std::string base = BaseName(path);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmpName = folder + "." + base + "." + std::to_string(::getpid()) + "." +
                  std::to_string(counter++) + ".tmp";
        fd = ::open(tmpName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            Fail(path, " を保存できません: ", errno);
    }
    try {
        if (exists)
            (void)::fchmod(fd, st.st_mode & 07777);
        if (!TakeLock(fd, lock))
            Fail(path, " を保存できません: ", errno);
        WriteAll(fd, data, path);
        if (::fsync(fd) != 0)
            Fail(path, " を保存できません: ", errno);
    } catch (...) {
        ::close(fd);
        ::unlink(tmpName.c_str());
        throw;
    }
    return fd;
}

void CommitTemporary(int fd, const std::string& tmpName, const std::string& path) {
    if (::rename(tmpName.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmpName.c_str());
        Fail(path, " を保存できません: ", err);
    }
    // The rename itself must reach the disk too.
    const int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

} // namespace

SharedFile::SharedFile(SharedFile&& o) noexcept
    : fd_(o.fd_), writable_(o.writable_), lock_(o.lock_), path_(std::move(o.path_)) {
    o.fd_ = -1;
}

SharedFile& SharedFile::operator=(SharedFile&& o) noexcept {
    if (this != &o) {
        Close();
        fd_ = o.fd_;
        writable_ = o.writable_;
        lock_ = o.lock_;
        path_ = std::move(o.path_);
        o.fd_ = -1;
    }
    return *this;
}

SharedFile SharedFile::Open(const std::string& path, bool writable, FileLock lock) {
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        Fail(path, " を開けません: ", errno);
    if (!TakeLock(fd, lock)) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw EFileError(Utf8ToSjis(path) + sj(" は他のプログラムが使用中です"));
        Fail(path, " を開けません: ", err);
    }
    SharedFile f;
    f.fd_ = fd;
    f.writable_ = writable;
    f.lock_ = lock;
    f.path_ = path;
    return f;
}

SharedFile SharedFile::OpenOrCreate(const std::string& path, FileLock lock) {
    if (!FileExists(path)) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            Fail(path, " を開けません: ", errno);
        if (fd >= 0)
            ::close(fd);
    }
    return Open(path, true, lock);
}

void SharedFile::Close() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
    fd_ = -1;
    lock_ = FileLock::None;
}

std::string SharedFile::ReadAll() const {
    std::string out;
    char buf[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buf, sizeof buf, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(path_, " を読めません: ", errno);
        }
        if (n == 0)
            return out;
        out.append(buf, size_t(n));
        offset += n;
    }
}

void SharedFile::Replace(std::string_view data) {
    if (fd_ < 0 || !writable_)
        throw EFileError(Utf8ToSjis(path_) + sj(" は読み出し専用で開かれているため保存できません"));
    std::string tmpName;
    const int fd = WriteTemporary(path_, data, lock_, tmpName);
    CommitTemporary(fd, tmpName, path_);
    ::close(fd_);
    fd_ = fd;
}

void WriteFileAtomically(const std::string& path, std::string_view data) {
    std::string tmpName;
    const int fd = WriteTemporary(path, data, FileLock::None, tmpName);
    CommitTemporary(fd, tmpName, path);
    ::close(fd);
}

std::string ReadWholeFile(const std::string& path) {
    return SharedFile::Open(path, false, FileLock::None).ReadAll();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExpandFileName(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec)
        p = path;
    return p.lexically_normal().string();
}

std::string ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ExpandFileName(".") + "/";
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

void SetFileWriteForTesting(FileWriteFn fn) {
    WriteFn() = std::move(fn);
}

} // namespace zf
