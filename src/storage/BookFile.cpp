#include "storage/BookFile.h"

#include "platform/Sjis.h"
#include "storage/BookBackup.h"
#include "storage/BookStream.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zf {

namespace {

std::function<void(BookFile::SaveStep)>& StepHook() {
    static std::function<void(BookFile::SaveStep)> hook;
    return hook;
}

void Step(BookFile::SaveStep step) {
    if (StepHook())
        StepHook()(step);
}

// The checksum's temporary, a name of its own, written and flushed; false (errno set, nothing
// left) when it could not be.
bool WriteChecksumTemporary(int folderFd, const std::string& sumName, size_t nameMax,
                            const std::string& line, std::string& tmpName) {
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmpName = TemporaryName(sumName, long(::getpid()), counter++, nameMax);
        fd = ::openat(folderFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            return false;
    }
    bool ok = SaveWrite(fd, line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd) == 0;
    int err = ok ? 0 : (errno ? errno : EIO);
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(folderFd, tmpName.c_str(), 0);
        errno = err;
    }
    return ok;
}

std::optional<std::string> StatedHashOf(const std::string& path) {
    if (!FileExists(path))
        return std::nullopt;
    try {
        return StatedHash(ReadWholeFile(path));
    } catch (const EFileError&) {
        return std::nullopt;
    }
}

void Append(std::string& to, const std::string& message) {
    to += (to.empty() ? "" : "\n") + message;
}

// The steps of a save of `bytes` over the target: the leftovers of killed saves settled, the
// old file kept as a backup, the checksum's temporary written before the rename and put in
// place after it. They run under the book's lock (a new file's: that of its temporary). The
// hash is computed on a thread of its own while the book's temporary is written and flushed.
ReplaceSteps SaveSteps(const std::string& target, std::string_view bytes,
                       BookFile::SaveReport& report) {
    const std::string base = BaseName(target);
    const std::string sumPath = ChecksumPath(target);
    const std::string sumName = BaseName(sumPath);
    const size_t nameMax = NameMaxOf(FolderOf(target));
    auto hash = std::make_shared<std::future<std::string>>(
        std::async(std::launch::async, [bytes] { return Sha256Hex(bytes); }));
    auto backup = std::make_shared<std::string>();
    auto tmpName = std::make_shared<std::string>();
    ReplaceSteps steps;
    steps.beforeRename = [=, &report](int folderFd, const std::string&) {
        SettleChecksumTemporaries(target, [&] { return Sha256Hex(ReadWholeFile(target)); });
        struct stat st {};
        // An empty file is one that a save as made to hold the name, not a book.
        if (::fstatat(folderFd, base.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
            st.st_size > 0) {
            try {
                std::string sumFailure;
                *backup = MakeBackup(folderFd, target, StatedHashOf(sumPath), &sumFailure);
                if (!sumFailure.empty())
                    Append(report.checksumFailure, sumFailure + sj("．バックアップは作りました"));
            } catch (const EFileError& e) {
                report.backupFailure = e.Message() + sj("．データは保存しました");
            }
        }
        if (!WriteChecksumTemporary(folderFd, sumName, nameMax, ChecksumLine(hash->get(), base),
                                    *tmpName)) {
            const int err = errno;
            tmpName->clear();
            // No stale checksum may outlive the book it was of.
            if (::unlinkat(folderFd, sumName.c_str(), 0) != 0 && errno != ENOENT)
                throw EFileError(Utf8ToSjis(target) + sj(" のチェックサムを書けません: ") +
                                 std::strerror(errno));
            Append(report.checksumFailure, Utf8ToSjis(sumPath) + sj(" を書けません: ") +
                                               std::strerror(err) + sj("．データは保存しました"));
        } else {
            Step(BookFile::SaveStep::ChecksumWritten);
        }
    };
    steps.renameFailed = [=](int folderFd, const std::string&) {
        if (!tmpName->empty())
            ::unlinkat(folderFd, tmpName->c_str(), 0);
    };
    steps.afterRename = [=, &report](int folderFd, const std::string&) {
        Step(BookFile::SaveStep::BookRenamed);
        // Before the flush of the folder that commits the book's rename, which commits this one
        // too. When it fails the temporary stays, matching the book: the next read settles it.
        if (!tmpName->empty() &&
            ::renameat(folderFd, tmpName->c_str(), folderFd, sumName.c_str()) != 0)
            Append(report.checksumFailure, Utf8ToSjis(sumPath) + sj(" を書けません: ") +
                                               std::strerror(errno) + sj("．データは保存しました"));
        // The replaced version is now the backup only: its pages leave the cache at once, as
        // they would have with the file, and are not kept for the next ten saves.
        if (!backup->empty()) {
            const int fd = ::open(backup->c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
    };
    return steps;
}

} // namespace

BookFile::Access BookFile::Mode() const {
    if (!file_.IsOpen())
        return Access::Unbound;
    if (!file_.Writable())
        return Access::ReadOnly;
    return exclusive_ ? Access::Exclusive : Access::ReadWrite;
}

void BookFile::Release() {
    file_.Close();
    file_ = SharedFile();
    exclusive_ = false;
    made_ = false;
}

void BookFile::KeepReadOnly() {
    file_.MakeReadOnly();
    exclusive_ = false;
}

void BookFile::OpenReadWrite(const std::string& path) {
    Release();
    file_ = SharedFile::Open(path, true, FileLock::Exclusive);
    RemoveStaleTemporaries(path);
}

void BookFile::OpenReadOnly(const std::string& path) {
    Release();
    file_ = SharedFile::Open(path, false, FileLock::None);
    RemoveStaleTemporaries(path);
}

void BookFile::OpenShared(const std::string& path) {
    Release();
    file_ = SharedFile::Open(path, false, FileLock::Shared);
}

void BookFile::Bind(const std::string& path) {
    Release();
    const bool created = !FileExists(path);
    file_ = SharedFile::OpenOrCreate(path, FileLock::Exclusive);
    exclusive_ = true;
    made_ = created;
    // A file made here, or another file than the one read: the caller has agreed to replace it
    // as it is now. The file that was read keeps the version read, so a save after someone
    // else's still asks.
    if (created || !known_ || known_->target != file_.Target())
        Remember();
}

std::string BookFile::Read() {
    std::string data = file_.ReadAll();
    Remember();
    return data;
}

BookFile::View BookFile::ReadInPlace() {
    if (!file_.IsOpen())
        throw EFileError(sj("データファイルが指定されていません"));
    View view;
    view.path_ = file_.Path();
    // The locked descriptor, not the path: the bytes are those of the file this copy holds.
    if (!view.map_->Open(file_.Descriptor()))
        throw EFileError(Utf8ToSjis(file_.Path()) + sj(" を読めません: ") + std::strerror(errno));
    Remember();
    view.settle_ = file_.Writable() && file_.Lock() == FileLock::Exclusive;
    view.checksum_ =
        std::make_unique<ChecksumReader>(file_.Target(), view.map_->Bytes(), file_.Identity());
    return view;
}

void BookFile::View::Release(size_t upTo) {
    map_->Release(std::min(upTo, checksum_ ? checksum_->HashedUpTo() : upTo));
}

ChecksumReader::Outcome BookFile::View::Checksum() {
    return checksum_ ? checksum_->Result(settle_) : ChecksumReader::Outcome::NoChecksum;
}

void BookFile::View::CheckIntact() const {
    if (!map_->Intact())
        throw EFileError(Utf8ToSjis(path_) +
                         sj(" を読めません: 読み込み中にファイルが変更されました"));
}

void BookFile::View::ReadInto(TComponent& root) {
    ReadFileStream(*map_, path_, root, false, [this](size_t position) { Release(position); });
}

void BookFile::Remember() {
    known_ = Known{file_.Target(), file_.Identity()};
}

bool BookFile::ChangedOnDisk() const {
    if (!file_.IsOpen())
        return false;
    const std::optional<FileIdentity> now = IdentityOf(file_.Target());
    if (!now)
        return false; // nothing there to lose
    return !known_ || known_->target != file_.Target() || !(known_->identity == *now);
}

BookFile::SaveReport BookFile::Save(std::string_view bytes) {
    if (!file_.IsOpen())
        throw EFileError(sj("データファイルが指定されていません"));
    const ino_t before = file_.Identity().inode;
    SaveReport report;
    try {
        file_.Replace(bytes, SaveSteps(file_.Target(), bytes, report));
    } catch (const EFileError&) {
        if (file_.Identity().inode != before) {
            made_ = false;
            Remember(); // renamed into place; only the flush of the folder failed
        } else if (made_) {
            // Nothing of the book reached the file that Bind made to hold the name: it goes, and
            // nothing stays bound to an empty file.
            const FileIdentity made = file_.Identity();
            const std::optional<FileIdentity> now = IdentityOf(file_.Target());
            if (made.size == 0 && now && now->inode == made.inode && now->device == made.device)
                ::unlink(file_.Target().c_str());
            Release();
            Forget();
        }
        throw;
    }
    made_ = false;
    Remember();
    PruneBackups(file_.Target());
    return report;
}

void BookFile::SetSaveStepForTesting(std::function<void(SaveStep)> hook) {
    StepHook() = std::move(hook);
}

BookFile::SaveReport BookFile::SaveTo(const std::string& path, std::string_view bytes) {
    SaveReport report;
    if (!FileExists(path)) {
        // The new file holds its lock from its creation; one that another process made meanwhile
        // is replaced under its lock as any other.
        const std::string target = FollowLinks(path);
        if (CreateFileAtomically(path, bytes, SaveSteps(target, bytes, report)))
            return report;
        report = SaveReport();
    }
    SharedFile target;
    try {
        target = SharedFile::Open(path, true, FileLock::Exclusive);
    } catch (const EFileInUse&) {
        throw EFileInUse(Utf8ToSjis(path) + sj(" は他のプログラムが使用中のため保存できません"));
    }
    target.Replace(bytes, SaveSteps(target.Target(), bytes, report));
    PruneBackups(target.Target());
    return report;
}

} // namespace zf
