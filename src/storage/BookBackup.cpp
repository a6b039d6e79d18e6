/*
 * Keeps the version of a book that a save is about to replace, under a time-stamped name in a
 * backup folder, and later thins out the old ones. MakeBackup tries a hard link first and falls
 * back to a flushed copy that is renamed into place. PruneBackups reads the folder again and
 * recognises its own files by parsing their names, so BackupName and ParseBackupName must agree on
 * the format. Both derive folder and stem from the target in the same way.
 */
#include "storage/BookBackup.h"

#include "platform/SharedFile.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zf {

namespace {

std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock;
    return clock;
}

BackupLinkFn& LinkFn() {
    static BackupLinkFn fn;
    return fn;
}

// Callers read errno after a nonzero result, so a substituted function must set it as linkat does:
// EEXIST means the name is taken, anything else leads to a copy.
int DoLink(int fromFd, const char* from, int toFd, const char* to) {
    return LinkFn() ? LinkFn()(fromFd, from, toFd, to) : ::linkat(fromFd, from, toFd, to, 0);
}

std::time_t Now() {
    return Clock() ? Clock()() : std::time(nullptr);
}

// err is passed by value, so the message keeps the original error even if converting the path
// changes errno.
[[noreturn]] void Fail(const std::string& path, int err) {
    throw EFileError(Utf8ToSjis(path) + sj(" にバックアップを作れません: ") + std::strerror(err));
}

bool Digits(std::string_view s, size_t n) {
    return s.size() == n &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Sole owner of a descriptor. Copying is deleted because two owners would close the same number
// twice; a negative value is never closed.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The file copied to a temporary name in the backup folder and flushed; answers that name.
std::string CopyToTemporary(int folderFd, const std::string& base, int backupFd,
                            const std::string& backupFolder, const std::string& stem) {
    // Shared by all threads of the process, so two copies running at once get different temporary
    // names.
    static std::atomic<unsigned> counter{0};
    const Fd in(::openat(folderFd, base.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0)
        Fail(backupFolder, errno);
    std::string tmp;
    int out = -1;
    for (int attempt = 0; out < 0; ++attempt) {
        tmp = TemporaryName(stem + ".backup", long(::getpid()), counter++);
        // O_EXCL refuses an existing file, so another copy's temporary is never overwritten; only
        // EEXIST leads to another try with the next counter value.
        out = ::openat(backupFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       st.st_mode & 0777);
        if (out < 0 && (errno != EEXIST || attempt > 100))
            Fail(backupFolder, errno);
    }
    const Fd outFd(out);
    // The error arrives as an argument, evaluated before unlinkat can overwrite errno.
    auto fail = [&](int err) {
        ::unlinkat(backupFd, tmp.c_str(), 0);
        Fail(backupFolder, err);
    };
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.Get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        if (n == 0)
            break;
        // write may take fewer bytes than asked, so the rest of the buffer is offered again from
        // done.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                fail(w < 0 ? errno : EIO);
            done += w;
        }
    }
    // Flushed before the caller renames it, so a backup name is not given to data that never
    // reached the disk.
    if (::fsync(out) != 0)
        fail(errno);
    return tmp;
}

} // namespace

std::string BackupFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    // "/x/backup/" itself: its last part is "backup".
    const std::string withoutSlash = folder.substr(0, folder.size() - 1);
    if (BaseName(withoutSlash) == "backup")
        return folder;
    return folder + "backup/";
}

std::string BackupStem(std::string_view fileName) {
    constexpr std::string_view ext = ".dfm";
    // The strict comparison leaves a file named just ".dfm" whole, so the stem does not become
    // empty.
    if (fileName.size() > ext.size() && fileName.substr(fileName.size() - ext.size()) == ext)
        fileName.remove_suffix(ext.size());
    return std::string(fileName);
}

std::string BackupName(std::string_view stem, std::time_t when, int n) {
    std::tm t{};
    localtime_r(&when, &t);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string name = std::string(stem) + "." + stamp;
    if (n > 1)
        name += "-" + std::to_string(n);
    return name + ".dfm";
}

bool ParseBackupName(std::string_view name, std::string_view stem, std::string* stamp, int* n) {
    // The least length is the stem, a dot, 15 characters of stamp and 4 of ".dfm"; it keeps the
    // fixed positions read below in range.
    if (name.size() < stem.size() + 1 + 15 + 4 || name.substr(0, stem.size()) != stem ||
        name[stem.size()] != '.' || name.substr(name.size() - 4) != ".dfm")
        return false;
    std::string_view rest = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - 4);
    if (!Digits(rest.substr(0, 8), 8) || rest[8] != '-' || !Digits(rest.substr(9, 6), 6))
        return false;
    int number = 1;
    if (rest.size() > 15) {
        std::string_view suffix = rest.substr(15);
        // At most nine digits follow the dash, so stoi cannot overflow an int. Leading zeros and
        // "-1" are refused because BackupName never writes them.
        if (suffix.size() < 2 || suffix.size() > 10 || suffix[0] != '-' || suffix[1] == '0' ||
            !Digits(suffix.substr(1), suffix.size() - 1))
            return false;
        number = std::stoi(std::string(suffix.substr(1)));
        if (number < 2)
            return false;
    }
    if (stamp)
        *stamp = std::string(rest.substr(0, 15));
    if (n)
        *n = number;
    return true;
}

std::string MakeBackup(int folderFd, const std::string& target) {
    const std::string folder = BackupFolder(target);
    const std::string base = BaseName(target);
    const std::string stem = BackupStem(base);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        Fail(folder, errno);
    const Fd backupFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (backupFd.Get() < 0)
        Fail(folder, errno);
    // Read once, so that every number tried below belongs to the same stamp.
    const std::time_t when = Now();
    std::string copied; // the temporary of a copy, once the link was refused
    std::string made;
    // Each taken name moves on to the next number: with the plain name and "-2" present, the third
    // pass makes "-3". A copy, once made, is reused for the later numbers.
    for (int n = 1; made.empty(); ++n) {
        if (n > 1000)
            Fail(folder, EEXIST);
        const std::string name = BackupName(stem, when, n);
        if (copied.empty()) {
            // The link shares the book's inode. It keeps the old content because the save renames
            // a new file over the book rather than writing into it.
            if (DoLink(folderFd, base.c_str(), backupFd.Get(), name.c_str()) == 0) {
                made = name;
                continue;
            }
            if (errno == EEXIST)
                continue;
            RemoveStaleTemporaries(folder + stem + ".backup");
            copied = CopyToTemporary(folderFd, base, backupFd.Get(), folder, stem);
        }
        // Check and rename are one step here, so a backup that appears meanwhile is not
        // overwritten.
        if (::renameat2(backupFd.Get(), copied.c_str(), backupFd.Get(), name.c_str(),
                        RENAME_NOREPLACE) == 0) {
            made = name;
            continue;
        }
        int err = errno;
        if (err == EINVAL || err == ENOSYS) {
            // A file system without the exclusive rename: our saves of one book are serialised
            // by its lock, so a look before renaming is enough.
            struct stat st {};
            if (::fstatat(backupFd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            if (::renameat(backupFd.Get(), copied.c_str(), backupFd.Get(), name.c_str()) == 0) {
                made = name;
                continue;
            }
            err = errno;
        }
        if (err == EEXIST)
            continue;
        ::unlinkat(backupFd.Get(), copied.c_str(), 0);
        Fail(folder, err);
    }
    // No flush of the backup folder: the link is journaled before the book's rename, and the
    // flush of the book's folder after that rename commits both.
    return folder + made;
}

int PruneBackups(const std::string& target, int keep) {
    const std::string folder = BackupFolder(target);
    const std::string stem = BackupStem(BaseName(target));
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return 0;
    struct Entry {
        std::string stamp;
        int n;
        std::string name;
    };
    // Names are collected first and removed after the scan, so the folder does not change while
    // readdir walks it.
    std::vector<Entry> found;
    while (const dirent* e = ::readdir(d)) {
        Entry entry;
        if (ParseBackupName(e->d_name, stem, &entry.stamp, &entry.n)) {
            entry.name = e->d_name;
            found.push_back(std::move(entry));
        }
    }
    // This descriptor belongs to d, so closedir must come after the last unlinkat.
    const int dfd = ::dirfd(d);
    int removed = 0;
    if (int(found.size()) > keep) {
        // Newest first. Stamps have a fixed width, so comparing them as text orders them by date
        // and time; numbers compare as integers, putting "-10" ahead of "-9".
        std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
            return a.stamp != b.stamp ? a.stamp > b.stamp : a.n > b.n;
        });
        // With 12 found and keep 10, entries 10 and 11 go. A negative keep counts as 0.
        for (size_t i = size_t(std::max(keep, 0)); i < found.size(); ++i) {
            struct stat st {};
            // Only files: a folder or a link of that name is not ours.
            if (::fstatat(dfd, found[i].name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode) && ::unlinkat(dfd, found[i].name.c_str(), 0) == 0)
                ++removed;
        }
    }
    ::closedir(d);
    return removed;
}

void SetBackupClockForTesting(std::function<std::time_t()> clock) {
    Clock() = std::move(clock);
}

void SetBackupLinkForTesting(BackupLinkFn fn) {
    LinkFn() = std::move(fn);
}

} // namespace zf
