/*
 * Keeps earlier versions of a book file in a "backup" folder under names that carry a time stamp,
 * and removes the oldest ones. MakeBackup hard-links the file there, or copies it through a
 * temporary when linking is refused, then stores the checksum it was given. PruneBackups lists the
 * same folder and deletes what exceeds the number to keep. Both derive the same BackupKey from the
 * file name, and ParseBackupName must go on accepting what BackupName builds, or numbering and
 * pruning would miss existing backups.
 */
#include "storage/BookBackup.h"

#include "platform/SharedFile.h"
#include "platform/Sjis.h"
#include "storage/BookChecksum.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zf {

namespace {

// Empty means the system time; Now asks here on each call.
std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock;
    return clock;
}

BackupLinkFn& LinkFn() {
    static BackupLinkFn fn;
    return fn;
}

// A replacement function must set errno on failure as linkat does, because MakeBackup chooses its
// next step by it.
int DoLink(int fromFd, const char* from, int toFd, const char* to) {
    return LinkFn() ? LinkFn()(fromFd, from, toFd, to) : ::linkat(fromFd, from, toFd, to, 0);
}

std::time_t Now() {
    return Clock() ? Clock()() : std::time(nullptr);
}

// Takes the error by value, so the conversions made while building the message cannot change it.
[[noreturn]] void Fail(const std::string& path, int err) {
    throw EFileError(Utf8ToSjis(path) + sj(" にバックアップを作れません: ") + std::strerror(err));
}

bool Digits(std::string_view s, size_t n) {
    return s.size() == n &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Owns one descriptor and closes it on scope exit, also when Fail throws; -1 owns nothing. Copying
// is barred because two owners would close the same number twice.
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
                            const std::string& backupFolder, const std::string& stem,
                            size_t nameMax) {
    // The counter separates threads of this process and the pid separates processes; O_EXCL
    // settles any name still taken.
    static std::atomic<unsigned> counter{0};
    const Fd in(::openat(folderFd, base.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0)
        Fail(backupFolder, errno);
    std::string tmp;
    int out = -1;
    for (int attempt = 0; out < 0; ++attempt) {
        tmp = TemporaryName(stem + ".backup", long(::getpid()), counter++, nameMax);
        out = ::openat(backupFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       st.st_mode & 0777);
        // Only a taken name is worth another try, and only up to a limit; any other error ends the
        // copy at once.
        if (out < 0 && (errno != EEXIST || attempt > 100))
            Fail(backupFolder, errno);
    }
    const Fd outFd(out);
    // The error arrives as an argument, read before unlinkat can overwrite errno. Fail throws, so
    // no caller continues with a half-written copy.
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
        // A write may take only part of the buffer: of 65536 bytes read, 40000 may go out first,
        // and the next round sends the other 25536 from buf + 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of 0 sets no errno and would loop forever, so it counts as EIO.
            if (w <= 0)
                fail(w < 0 ? errno : EIO);
            done += w;
        }
    }
    // The replaced version's time, as a link keeps it: pruning tells a backup changed since by
    // its time.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(out, times);
    // Comes after the last write and the setting of the times, and before the caller renames the
    // file, so a backup name is given only to flushed contents.
    if (::fsync(out) != 0)
        fail(errno);
    return tmp;
}

// Local time as YYYYMMDD-HHMMSS. The fixed width and falling units let stamps be compared as plain
// strings, which PruneBackups relies on.
std::string Stamp(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return stamp;
}

// Checks the shape only, not that the date exists. The length test comes first, so s[8] and
// substr(9) stay in range.
bool IsStamp(std::string_view s) {
    return s.size() == 15 && Digits(s.substr(0, 8), 8) && s[8] == '-' && Digits(s.substr(9), 6);
}

// "-<n>" with n from 2, no leading zero: n; 0 otherwise.
int SuffixNumber(std::string_view suffix) {
    // At most nine digits pass, so the value is at most 999999999 and stoi cannot overflow. "-1"
    // and "-02" give 0, since BackupName writes neither.
    if (suffix.size() < 2 || suffix.size() > 10 || suffix[0] != '-' || suffix[1] == '0' ||
        !Digits(suffix.substr(1), suffix.size() - 1))
        return 0;
    const int number = std::stoi(std::string(suffix.substr(1)));
    return number >= 2 ? number : 0;
}

// The highest number of the backups of that key and stamp in the open folder; 0 for none.
int HighestNumber(int backupFd, const BackupKey& key, const std::string& stamp) {
    // closedir closes the descriptor it was given, so the listing gets a duplicate and backupFd
    // stays usable. The two share a read position: backupFd must not have been listed before.
    const int listFd = ::dup(backupFd);
    DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!d) {
        if (listFd >= 0)
            ::close(listFd);
        // An unreadable folder counts as empty; MakeBackup then starts at 1 and steps over the
        // names already taken.
        return 0;
    }
    int highest = 0;
    while (const dirent* e = ::readdir(d)) {
        std::string s;
        int n = 0;
        if (ParseBackupName(e->d_name, key, &s, &n) && s == stamp)
            highest = std::max(highest, n);
    }
    ::closedir(d);
    return highest;
}

// The backup's checksum file, through a temporary of its own; false with errno when it could
// not be written.
bool WriteBackupChecksum(int backupFd, const std::string& backupName, const std::string& hash,
                         size_t nameMax) {
    static std::atomic<unsigned> counter{0};
    const std::string sumName = backupName + ".sha256";
    const std::string line = ChecksumLine(hash, backupName);
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmp = TemporaryName(sumName, long(::getpid()), counter++, nameMax);
        fd = ::openat(backupFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            return false;
    }
    // A short write counts as failure, and the flush comes before the rename so that the final
    // name does not stand for unwritten data.
    bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd) == 0;
    int err = errno;
    // Closed on every path, but its error is kept only when nothing failed earlier, so the first
    // cause is reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The rename replaces an older checksum of that name in one step; a reader sees the old line
    // or the new one, not a part.
    if (ok && ::renameat(backupFd, tmp.c_str(), backupFd, sumName.c_str()) == 0)
        return true;
    if (ok)
        err = errno;
    ::unlinkat(backupFd, tmp.c_str(), 0);
    // unlinkat may have changed errno, which has to carry the cause of the failure.
    errno = err;
    return false;
}

} // namespace

std::string BackupFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    // "/x/backup/" itself: its last part is "backup".
    const std::string withoutSlash = folder.substr(0, folder.size() - 1);
    // A book opened from the backup folder itself has its backups put beside it, not in
    // "/x/backup/backup/".
    if (BaseName(withoutSlash) == "backup")
        return folder;
    return folder + "backup/";
}

BackupKey BackupKeyOf(std::string_view fileName, size_t nameMax) {
    std::string_view stem = fileName, ext;
    const size_t dot = fileName.rfind('.');
    // An extension is 2 to 8 characters with its dot, and a leading dot starts none: "book.dat"
    // splits into "book" and ".dat", while ".book" is all stem.
    if (dot != std::string_view::npos && dot > 0 && fileName.size() - dot >= 2 &&
        fileName.size() - dot <= 8) {
        stem = fileName.substr(0, dot);
        ext = fileName.substr(dot);
    }
    // ".<stamp>", "-<n>" up to five digits, the extension and the checksum's ".sha256".
    const size_t fixed = 16 + 6 + ext.size() + 7;
    // Leaves room in the stem for everything added later. With nameMax 255 and ".dat", fixed is 33
    // and the limit 222. The comparison also keeps the unsigned subtraction from wrapping; 24 is
    // the least limit.
    return {SideFileName(stem, "", nameMax > fixed + 24 ? nameMax - fixed : 24), std::string(ext)};
}

// The first backup of a second has no number, the next ones end in "-2", "-3" before the
// extension.
std::string BackupName(const BackupKey& key, std::time_t when, int n) {
    std::string name = key.stem + "." + Stamp(when);
    if (n > 1)
        name += "-" + std::to_string(n);
    return name + key.ext;
}

// The reverse of BackupName for one key. Either output may be null, and neither is written when
// the name is refused.
bool ParseBackupName(std::string_view name, const BackupKey& key, std::string* stamp, int* n) {
    const std::string_view stem = key.stem, ext = key.ext;
    // The length test guarantees 15 characters between the dot and the extension, so stem and
    // extension cannot overlap.
    if (name.size() < stem.size() + 16 + ext.size() || name.substr(0, stem.size()) != stem ||
        name[stem.size()] != '.' || name.substr(name.size() - ext.size()) != ext)
        return false;
    std::string_view rest =
        name.substr(stem.size() + 1, name.size() - stem.size() - 1 - ext.size());
    if (!IsStamp(rest.substr(0, 15)))
        return false;
    int number = 1;
    // Also refuses checksum files when the key has no extension: what follows the stamp is then
    // ".sha256", which is no "-<n>".
    if (rest.size() > 15 && (number = SuffixNumber(rest.substr(15))) == 0)
        return false;
    if (stamp)
        *stamp = std::string(rest.substr(0, 15));
    if (n)
        *n = number;
    return true;
}

// Judges a path without knowing the book's key, from the folder name and the shape of the file
// name alone.
bool IsBackupPath(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (BaseName(folder.substr(0, folder.size() - 1)) != "backup")
        return false;
    const std::string name = BaseName(path);
    // The stem may contain dots itself, so each dot after the first character is tried as the one
    // before the stamp.
    for (size_t dot = name.find('.', 1); dot != std::string::npos; dot = name.find('.', dot + 1)) {
        if (!IsStamp(std::string_view(name).substr(dot + 1, 15)))
            continue;
        std::string_view rest = std::string_view(name).substr(dot + 16);
        const size_t extAt = rest.find('.');
        const std::string_view suffix = rest.substr(0, extAt);
        const std::string_view ext = extAt == std::string_view::npos ? "" : rest.substr(extAt);
        // One extension at most: "book.<stamp>-2.dat" passes, "book.<stamp>.dat.sha256" does not.
        if ((suffix.empty() || SuffixNumber(suffix) != 0) &&
            (ext.empty() || (ext.size() >= 2 && ext.size() <= 8 && ext.find('.', 1) == ext.npos)))
            return true;
    }
    return false;
}

// Answers the new backup's path and throws through Fail if none could be made. A checksum that
// cannot be written does not throw; it only fills sumFailure, if given. A link shares its contents
// with the book, so the book must afterwards be replaced by a rename, not rewritten in place, or
// the backup would change too.
std::string MakeBackup(int folderFd, const std::string& target,
                       const std::optional<std::string>& statedHash, std::string* sumFailure) {
    const std::string folder = BackupFolder(target);
    const std::string base = BaseName(target);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        Fail(folder, errno);
    const Fd backupFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (backupFd.Get() < 0)
        Fail(folder, errno);
    const size_t nameMax = NameMaxOf(folder);
    const BackupKey key = BackupKeyOf(base, nameMax);
    // Read once, so the search for the highest number and the names tried below use the same
    // second.
    const std::time_t when = Now();
    std::string copied; // the temporary of a copy, once the link was refused
    std::string made;
    // After the highest of the second: a freed lower number would sort as the oldest.
    const int first = HighestNumber(backupFd.Get(), key, Stamp(when)) + 1;
    // With "-3" present and "-2" gone, the search starts at 4. Each name found taken moves on to
    // the next number, and a full run of 1001 tries gives up.
    for (int n = first; made.empty(); ++n) {
        if (n > first + 1000)
            Fail(folder, EEXIST);
        const std::string name = BackupName(key, when, n);
        // Once a copy exists, linking is not tried again; later rounds only look for a free name
        // for that copy.
        if (copied.empty()) {
            if (DoLink(folderFd, base.c_str(), backupFd.Get(), name.c_str()) == 0) {
                made = name;
                continue;
            }
            if (errno == EEXIST)
                continue;
            // Uses the same prefix as CopyToTemporary, so copies left by interrupted runs are
            // cleared before another takes up space.
            RemoveStaleTemporaries(folder + key.stem + ".backup");
            copied = CopyToTemporary(folderFd, base, backupFd.Get(), folder, key.stem, nameMax);
        }
        // A plain rename would silently replace a backup that took this name in the meantime.
        if (::renameat2(backupFd.Get(), copied.c_str(), backupFd.Get(), name.c_str(),
                        RENAME_NOREPLACE) == 0) {
            made = name;
            continue;
        }
        // Saved now, because the fstatat below may overwrite errno.
        int err = errno;
        if (err == EINVAL || err == ENOSYS) {
            // A file system without the exclusive rename: our saves of one book are serialised
            // by its lock, so a look before renaming is enough.
            struct stat st {};
            // Without following links, even a dangling link counts as a taken name.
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
    if (!statedHash) {
        // Not one of a pruned backup of that name: it would state another version.
        (void)::unlinkat(backupFd.Get(), (made + ".sha256").c_str(), 0);
    } else if (!WriteBackupChecksum(backupFd.Get(), made, *statedHash, nameMax) && sumFailure) {
        *sumFailure =
            Utf8ToSjis(folder + made) + sj(" のチェックサムを書けません: ") + std::strerror(errno);
    }
    return folder + made;
}

// Answers how many backups were deleted. Those passed over below are not made up for by deleting
// newer ones, so more than keep may remain.
int PruneBackups(const std::string& target, int keep) {
    const std::string folder = BackupFolder(target);
    struct stat book {};
    // Without the book's time nothing tells a backup changed since: none is removed.
    if (::stat(target.c_str(), &book) != 0)
        return 0;
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return 0;
    const size_t nameMax = NameMaxOf(folder);
    const BackupKey key = BackupKeyOf(BaseName(target), nameMax);
    struct Entry {
        std::string stamp;
        int n;
        std::string name;
    };
    std::vector<Entry> found;
    while (const dirent* e = ::readdir(d)) {
        Entry entry;
        if (ParseBackupName(e->d_name, key, &entry.stamp, &entry.n)) {
            entry.name = e->d_name;
            found.push_back(std::move(entry));
        }
    }
    // Belongs to d, so closedir has to wait until the last deletion.
    const int dfd = ::dirfd(d);
    int removed = 0;
    // Compares seconds, then nanoseconds. An equal time is not newer, so a backup with the book's
    // own time can still go.
    auto newer = [&book](const struct stat& st) {
        return st.st_mtim.tv_sec != book.st_mtim.tv_sec ? st.st_mtim.tv_sec > book.st_mtim.tv_sec
                                                        : st.st_mtim.tv_nsec > book.st_mtim.tv_nsec;
    };
    if (int(found.size()) > keep) {
        // Newest first by the stamp in the name, since the file's own time is that of its
        // contents. Numbers compare as integers: as text, "-10" would sort before "-2".
        std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
            return a.stamp != b.stamp ? a.stamp > b.stamp : a.n > b.n;
        });
        // With keep 3 and five found, entries 3 and 4, the two oldest, are considered; a negative
        // keep acts as 0.
        for (size_t i = size_t(std::max(keep, 0)); i < found.size(); ++i) {
            // Stays open to the end of the round, so the lock taken on it is held while the file
            // is deleted.
            const Fd fd(::openat(dfd, found[i].name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            struct stat st {};
            // Only files: a folder or a link of that name is not ours. One open in a copy of
            // the program holds its lock; one written since the book was is someone's work.
            if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
                ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || newer(st))
                continue;
            // The checksum goes only after its backup is gone, so a backup that could not be
            // deleted keeps it.
            if (::unlinkat(dfd, found[i].name.c_str(), 0) == 0) {
                ++removed;
                const std::string sum = found[i].name + ".sha256";
                (void)::unlinkat(dfd, sum.c_str(), 0);
                // And what a save killed while writing that checksum left.
                for (const TemporaryFile& t : TemporariesOf(dfd, sum, nameMax))
                    if (!SaverRuns(t.pid))
                        (void)::unlinkat(dfd, t.name.c_str(), 0);
            }
        }
    }
    ::closedir(d);
    return removed;
}

// An empty function brings back the system clock.
void SetBackupClockForTesting(std::function<std::time_t()> clock) {
    Clock() = std::move(clock);
}

// An empty function brings back linkat; one that fails with an error other than EEXIST sends
// MakeBackup down the copying path.
void SetBackupLinkForTesting(BackupLinkFn fn) {
    LinkFn() = std::move(fn);
}

} // namespace zf
