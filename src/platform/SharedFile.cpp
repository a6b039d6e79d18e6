/*
 * Opens files under flock locks, reads them, and replaces them by way of a temporary file in the
 * same folder. A save runs in a fixed order: the folder is opened, stale temporaries are cleared,
 * a locked temporary is written and flushed, it is renamed over the target, and the folder is
 * flushed. WriteTemporary, RenameTemporary and SyncFolder carry those stages for
 * SharedFile::Replace, WriteFileAtomically and CreateFileAtomically alike. The descriptor of the
 * temporary passes from stage to stage together with its lock, and Replace ends by adopting it as
 * its own. File writes and folder flushes go through two replaceable functions held in static
 * storage.
 */
#include "platform/SharedFile.h"

#include "platform/Sjis.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zf {

namespace {

// A function-local static, built at first use, so it is ready whatever the order in which other
// static objects are initialised. The same holds for FolderSync.
FileWriteFn& WriteFn() {
    static FileWriteFn fn;
    return fn;
}

FolderSyncFn& FolderSync() {
    static FolderSyncFn fn;
    return fn;
}

// One call may write fewer bytes than asked, as write(2) may; WriteAll does the looping.
ssize_t DoWrite(int fd, const void* data, size_t size) {
    if (WriteFn())
        return WriteFn()(fd, data, size);
    return ::write(fd, data, size);
}

int DoFolderSync(int fd) {
    if (FolderSync())
        return FolderSync()(fd);
    return ::fsync(fd);
}

// The error number is a parameter so that callers can save it before a cleanup call overwrites
// errno, and so that the string conversions here cannot change it.
[[noreturn]] void Fail(const std::string& path, const char* what, int err) {
    throw EFileError(Utf8ToSjis(path) + sj(what) + std::strerror(err));
}

// On false, errno still holds flock's reason: EWOULDBLOCK means another open file has a
// conflicting lock, which Open turns into EFileInUse. LOCK_NB keeps this from waiting for the
// holder.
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

// Continues after short writes: if 10 bytes are asked for and 4 are taken, the next call starts at
// offset 4 with 6 left. Empty data makes no call at all and leaves the new file empty.
void WriteAll(int fd, std::string_view data, const std::string& path) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = DoWrite(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(path, " を保存できません: ", errno);
        }
        // A write that takes nothing sets no errno and would repeat endlessly, so it is reported
        // as an I/O error.
        if (n == 0)
            Fail(path, " を保存できません: ", EIO);
        done += size_t(n);
    }
}

// Decimal digits of a pid and of the counter at most, with their dots and ".tmp".
constexpr size_t kTemporarySuffixMax = 1 + 10 + 1 + 10 + 4;
constexpr size_t kHashLength = 1 + 8; // "~" and eight hexadecimal digits

// The arithmetic is unsigned 32-bit and wraps by design. The value becomes part of file names, so
// changing it would keep new copies from recognising the leftovers of long names written by old
// ones.
uint32_t NameHash(std::string_view s) {
    uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// The part of a temporary name before ".<pid>.<n>.tmp": "." and the file name, or for a name
// too long for that a cut of it (at a UTF-8 character boundary) and the whole name's hash.
std::string TemporaryStem(std::string_view fileName, size_t nameMax) {
    // With nameMax 255 the suffix takes up to 26 bytes and the dot one, so names of up to 228
    // bytes are kept whole.
    if (1 + fileName.size() + kTemporarySuffixMax <= nameMax)
        return "." + std::string(fileName);
    // For nameMax 255 this keeps 255 - 1 - 26 - 9 = 219 bytes, so dot, cut, hash and longest
    // suffix come to exactly 255. A limit too small for the fixed parts gives 0 instead of
    // wrapping around below zero.
    size_t keep = nameMax > 1 + kTemporarySuffixMax + kHashLength
                      ? nameMax - 1 - kTemporarySuffixMax - kHashLength
                      : 0;
    keep = std::min(keep, fileName.size());
    // Bytes of the form 10xxxxxx continue a character. Stepping back while the first dropped byte
    // is one of them keeps a character from being split.
    while (keep > 0 && (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80)
        --keep;
    char hash[16];
    std::snprintf(hash, sizeof hash, "~%08x", unsigned(NameHash(fileName)));
    return "." + std::string(fileName.substr(0, keep)) + hash;
}

// The pid of a temporary name of that stem, or nothing when the name is not one.
std::optional<long> TemporaryPid(std::string_view name, std::string_view stem) {
    // The length test comes first: it guarantees that a character exists at stem.size() and that
    // something follows it.
    if (name.size() <= stem.size() + 1 || name.substr(0, stem.size()) != stem ||
        name[stem.size()] != '.')
        return std::nullopt;
    std::string_view rest = name.substr(stem.size() + 1);
    // Takes up to ten digits off the front of rest. An eleventh digit stays there and fails the
    // check for the dot or for ".tmp" that follows.
    auto digits = [&rest]() -> std::optional<long> {
        size_t n = 0;
        while (n < rest.size() && n < 10 && rest[n] >= '0' && rest[n] <= '9')
            ++n;
        if (n == 0)
            return std::nullopt;
        const long v = std::stol(std::string(rest.substr(0, n)));
        rest.remove_prefix(n);
        return v;
    };
    // For stem ".Data1.dfm" and name ".Data1.dfm.123.4.tmp", rest is "123.4.tmp": 123 is taken as
    // the pid, the dot dropped, 4 read and discarded, and exactly ".tmp" must remain.
    const std::optional<long> pid = digits();
    if (!pid || rest.empty() || rest[0] != '.')
        return std::nullopt;
    rest.remove_prefix(1);
    if (!digits() || rest != ".tmp")
        return std::nullopt;
    return pid;
}

// An open folder, for the *at calls and the flush after a rename.
class FolderHandle {
public:
    // The error names the file being saved, not the folder. Once open, the descriptor stays with
    // this folder even if its path is renamed during the save.
    FolderHandle(const std::string& folder, const std::string& forPath) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            Fail(forPath, " を保存できません: ", errno);
    }
    ~FolderHandle() { ::close(fd_); }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Works on names of one stem only, so temporaries of other files in the folder are left alone.
// Failures to list or open count as nothing removed, because a save must not fail over leftovers.
int RemoveStaleIn(int folderFd, const std::string& stem) {
    // fdopendir takes over the descriptor and closedir closes it, so a duplicate is handed in and
    // the caller's stays open. The two share one read position, hence the rewind before listing.
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return 0;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return 0;
    }
    ::rewinddir(d);
    // Names are collected first and removed after the listing has ended, so the folder does not
    // change under readdir.
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::optional<long> pid = TemporaryPid(e->d_name, stem);
        if (pid && !SaverRuns(*pid))
            stale.emplace_back(e->d_name);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : stale) {
        // A save in progress holds the lock of its temporary file from its creation.
        const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // The lock is the deciding test: a pid may have been reused, and names with this process's
        // own pid pass the pid test too. The lock is held across the unlink and goes with the
        // close.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(folderFd, name.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

// A temporary file beside the target, locked, with the target's owner, group and mode, holding
// the data flushed to disk. Nothing of the target is touched yet.
int WriteTemporary(const FolderHandle& folder, const std::string& target, std::string_view data,
                   const std::string& path, std::string& tmpName) {
    static std::atomic<unsigned> counter{0};
    const std::string base = BaseName(target);
    const size_t nameMax = NameMaxOf(FolderOf(target));
    RemoveStaleIn(folder.Fd(), TemporaryStem(base, nameMax));
    struct stat st {};
    // Flags of 0 follow a link, so the attributes copied below are those of the file itself. For a
    // missing target the new file keeps mode 0666 less the umask.
    const bool exists = ::fstatat(folder.Fd(), base.c_str(), &st, 0) == 0;
    int fd = -1;
    // O_EXCL makes sure an existing file is never reused. A taken name is retried with the next
    // counter value, a bounded number of times; any other error ends the save at once.
    for (int attempt = 0; fd < 0; ++attempt) {
        tmpName = TemporaryName(base, long(::getpid()), counter++, nameMax);
        fd = ::openat(folder.Fd(), tmpName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            Fail(path, " を保存できません: ", errno);
    }
    try {
        if (!TakeLock(fd, FileLock::Exclusive))
            Fail(path, " を保存できません: ", errno);
        // The mode is set after the owner because a change of owner can clear the set-user-ID and
        // set-group-ID bits. If the full change is refused, the group alone is tried; these
        // results are ignored, so a save does not fail over them.
        if (exists) {
            // Owner and group where the process may set them; the mode in any case.
            if (::fchown(fd, st.st_uid, st.st_gid) != 0)
                (void)::fchown(fd, uid_t(-1), st.st_gid);
            (void)::fchmod(fd, st.st_mode & 07777);
        }
        WriteAll(fd, data, path);
        // The flush has to come before the rename. Otherwise a crash could leave the target's name
        // on a file whose data never reached the disk.
        if (::fsync(fd) != 0)
            Fail(path, " を保存できません: ", errno);
    } catch (...) {
        ::close(fd);
        ::unlinkat(folder.Fd(), tmpName.c_str(), 0);
        throw;
    }
    return fd;
}

// Without replacing a file of the name: false (nothing changed) when there is one.
bool RenameExclusive(int folderFd, const std::string& from, const std::string& to) {
    // On false, errno tells the caller why, with EEXIST meaning that the name is taken. EINVAL and
    // ENOSYS mean the exclusive rename is not supported here, and lead on to the fallbacks.
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the exclusive rename: a link fails as well when the name is taken.
    if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) == 0) {
        ::unlinkat(folderFd, from.c_str(), 0);
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor links: the plain rename, looked before.
    struct stat st {};
    // A link counts as taken even when it leads nowhere, since it is not followed. errno is set by
    // hand because the successful fstatat does not report EEXIST.
    if (::fstatat(folderFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0;
}

// Answers false when `exclusive` and a file of the name was there (nothing changed).
bool RenameTemporary(const FolderHandle& folder, int fd, const std::string& tmpName,
                     const std::string& target, const std::string& path, const ReplaceSteps& steps,
                     bool exclusive = false) {
    // Owns fd until it returns true: where a step before the rename throws or the rename fails, fd
    // is closed and the temporary removed here. Callers therefore must not close it after false or
    // such an exception.
    const std::string base = BaseName(target);
    try {
        if (steps.beforeRename)
            steps.beforeRename(folder.Fd(), base);
    } catch (...) {
        ::close(fd);
        ::unlinkat(folder.Fd(), tmpName.c_str(), 0);
        throw;
    }
    const bool renamed =
        exclusive ? RenameExclusive(folder.Fd(), tmpName, base)
                  : ::renameat(folder.Fd(), tmpName.c_str(), folder.Fd(), base.c_str()) == 0;
    if (!renamed) {
        // Saved at once, since close, unlinkat and the renameFailed step may each change errno
        // before it is examined.
        const int err = errno;
        ::close(fd);
        ::unlinkat(folder.Fd(), tmpName.c_str(), 0);
        if (steps.renameFailed)
            steps.renameFailed(folder.Fd(), base);
        if (exclusive && err == EEXIST)
            return false;
        Fail(path, " を保存できません: ", err);
    }
    if (steps.afterRename)
        steps.afterRename(folder.Fd(), base);
    return true;
}

// The rename itself must reach the disk too; until it has, the old file may come back.
void SyncFolder(const FolderHandle& folder, const std::string& path) {
    if (DoFolderSync(folder.Fd()) != 0)
        Fail(path, " の保存をディスクに確定できません: ", errno);
}

} // namespace

bool FileIdentity::operator==(const FileIdentity& o) const {
    // Device and inode identify the file, size and modification time its version. Two default
    // identities are equal, so check that a file was there before relying on a match.
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
}

namespace {
FileIdentity IdentityFrom(const struct stat& st) {
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}
} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityFrom(st);
}

SharedFile::SharedFile(SharedFile&& o) noexcept
    : fd_(o.fd_), writable_(o.writable_), lock_(o.lock_), path_(std::move(o.path_)),
      target_(std::move(o.target_)) {
    // The source gives up the descriptor; otherwise its destructor would close the file and drop
    // the lock now held here.
    o.fd_ = -1;
}

SharedFile& SharedFile::operator=(SharedFile&& o) noexcept {
    if (this != &o) {
        // Closes this object's own file first, releasing its lock. The self-assignment test keeps
        // that from closing the very descriptor about to be taken over.
        Close();
        fd_ = o.fd_;
        writable_ = o.writable_;
        lock_ = o.lock_;
        path_ = std::move(o.path_);
        target_ = std::move(o.target_);
        o.fd_ = -1;
    }
    return *this;
}

SharedFile SharedFile::Open(const std::string& path, bool writable, FileLock lock) {
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        Fail(path, " を開けません: ", errno);
    if (!TakeLock(fd, lock)) {
        // close may change errno, which decides below between EFileInUse and a general error.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw EFileInUse(Utf8ToSjis(path) + sj(" は他のプログラムが使用中です"));
        Fail(path, " を開けません: ", err);
    }
    SharedFile f;
    f.fd_ = fd;
    f.writable_ = writable;
    f.lock_ = lock;
    f.path_ = path;
    // Links are resolved once, at opening. Later calls of Replace keep to this target even if the
    // link has since been pointed elsewhere.
    f.target_ = FollowLinks(path);
    return f;
}

SharedFile SharedFile::OpenOrCreate(const std::string& path, FileLock lock) {
    if (!FileExists(path)) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // EEXIST is accepted: another program may have created the file since the check, and Open
        // then takes it with its content. The descriptor from creation is closed so that locking
        // and its errors are handled in Open alone.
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
    struct stat st {};
    // The size is only a hint for the reservation. The loop runs until pread returns 0, so a file
    // that has grown, or one that reports size 0, is still read to its end.
    if (::fstat(fd_, &st) == 0 && st.st_size > 0)
        out.reserve(size_t(st.st_size));
    char buf[65536];
    off_t offset = 0;
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone, so repeated calls
        // each start at the beginning.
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

FileIdentity SharedFile::Identity() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return {};
    return IdentityFrom(st);
}

void SharedFile::Replace(std::string_view data, const ReplaceSteps& steps) {
    if (fd_ < 0 || !writable_)
        throw EFileError(Utf8ToSjis(path_) + sj(" は読み出し専用で開かれているため保存できません"));
    const FolderHandle folder(FolderOf(target_), path_);
    std::string tmpName;
    const int fd = WriteTemporary(folder, target_, data, path_, tmpName);
    // Throws on failure before any member is changed, so the handle keeps the old file and its
    // lock. Afterwards the new file's exclusive lock is brought to the handle's own mode before
    // the old descriptor is closed.
    RenameTemporary(folder, fd, tmpName, target_, path_, steps);
    // The temporary file was locked exclusively; from now on it is the book.
    if (lock_ == FileLock::Shared)
        (void)::flock(fd, LOCK_SH);
    else if (lock_ == FileLock::None)
        (void)::flock(fd, LOCK_UN);
    ::close(fd_);
    // Adopted before the folder flush, so that an exception from there leaves the handle on the
    // new file and the descriptor owned.
    fd_ = fd;
    SyncFolder(folder, path_);
}

void SharedFile::MakeReadOnly() {
    if (fd_ < 0)
        return;
    (void)::flock(fd_, LOCK_UN);
    // The descriptor stays open, so ReadAll and Identity go on working, while Replace now refuses.
    writable_ = false;
    lock_ = FileLock::None;
}

void WriteFileAtomically(const std::string& path, std::string_view data,
                         const ReplaceSteps& steps) {
    const std::string target = FollowLinks(path);
    const FolderHandle folder(FolderOf(target), path);
    std::string tmpName;
    const int fd = WriteTemporary(folder, target, data, path, tmpName);
    RenameTemporary(folder, fd, tmpName, target, path, steps);
    ::close(fd);
    SyncFolder(folder, path);
}

bool CreateFileAtomically(const std::string& path, std::string_view data,
                          const ReplaceSteps& steps) {
    const std::string target = FollowLinks(path);
    const FolderHandle folder(FolderOf(target), path);
    std::string tmpName;
    const int fd = WriteTemporary(folder, target, data, path, tmpName);
    // RenameTemporary has already closed the descriptor and removed the temporary when it answers
    // false.
    if (!RenameTemporary(folder, fd, tmpName, target, path, steps, true))
        return false;
    ::close(fd);
    SyncFolder(folder, path);
    return true;
}

std::string ReadWholeFile(const std::string& path) {
    return SharedFile::Open(path, false, FileLock::None).ReadAll();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // True for regular files only, links followed. A folder, a dangling link or a path that cannot
    // be examined gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExpandFileName(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec)
        p = path;
    // Purely textual: "x/link/../c" becomes "x/c" without looking where link leads. If no absolute
    // path can be formed, the path as given is normalised instead.
    return p.lexically_normal().string();
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash stays with the folder, so folder plus base name gives the path back: "/a/b" splits
    // into "/a/" and "b", and "/b" into "/" and "b".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FollowLinks(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A name that does not exist ends the walk too, so a dangling link yields the missing file
        // it points to, and a save creates that file rather than replacing the link.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::string link(size_t(PATH_MAX), '\0');
        const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n <= 0)
            return p;
        // readlink adds no terminator; n is the length of the link's text.
        link.resize(size_t(n));
        // A relative link counts from the folder that holds it: "/d/a" pointing to "b" gives
        // "/d/b".
        p = link.front() == '/' ? link : FolderOf(p) + link;
    }
    return p; // a loop: the open or the save reports it
}

std::string ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ExpandFileName(".") + "/";
    std::string folder = exe.parent_path().string();
    // An executable directly under the root has the parent "/", which must not get a second slash.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string TemporaryName(std::string_view fileName, long pid, unsigned counter, size_t nameMax) {
    return TemporaryStem(fileName, nameMax) + "." + std::to_string(pid) + "." +
           std::to_string(counter) + ".tmp";
}

size_t NameMaxOf(const std::string& folder) {
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf answers -1 both for an error and for no fixed limit; NAME_MAX stands in for either.
    return n > 0 ? size_t(n) : size_t(NAME_MAX);
}

bool SaverRuns(long pid) {
    // kill gives 0 and negative numbers a meaning of their own, as process groups, so they are not
    // passed on. Answering true leaves the file in place.
    if (pid <= 0)
        return true; // not ours to judge
    if (pid == long(::getpid()))
        return false; // saves are not concurrent within the process: this one is not writing it
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means that it does
    // but may not be signalled, as with another user's.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Lists by name alone, without testing pids or locks, so saves still in progress are included. An
// empty result may also mean that the folder could not be listed.
std::vector<TemporaryFile> TemporariesOf(int folderFd, std::string_view fileName, size_t nameMax) {
    std::vector<TemporaryFile> found;
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return found;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return found;
    }
    ::rewinddir(d);
    const std::string stem = TemporaryStem(fileName, nameMax);
    while (const dirent* e = ::readdir(d))
        if (const std::optional<long> pid = TemporaryPid(e->d_name, stem))
            found.push_back({e->d_name, *pid});
    ::closedir(d);
    return found;
}

int RemoveStaleTemporaries(const std::string& path) {
    // Temporaries lie beside the file a link leads to, not beside the link, so the link is
    // followed before the folder is taken.
    const std::string target = FollowLinks(path);
    const std::string folder = FolderOf(target);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int removed = RemoveStaleIn(fd, TemporaryStem(BaseName(target), NameMaxOf(folder)));
    ::close(fd);
    return removed;
}

ssize_t SaveWrite(int fd, const void* data, size_t size) {
    return DoWrite(fd, data, size);
}

int FlushFolder(int folderFd) {
    return DoFolderSync(folderFd);
}

// The function is kept in a plain static read without a lock, so change it only while no save is
// running.
void SetFileWriteForTesting(FileWriteFn fn) {
    WriteFn() = std::move(fn);
}

void SetFolderSyncForTesting(FolderSyncFn fn) {
    FolderSync() = std::move(fn);
}

} // namespace zf
