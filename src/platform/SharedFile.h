#pragma once
// Files shared with other running copies of the program: advisory locks (flock) stand for the
// sharing modes, and every save replaces the file atomically.
#include "platform/Errors.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zf {

enum class FileLock {
    None,      // others unrestricted
    Shared,    // others may read (lock shared), not write (lock exclusive)
    Exclusive, // others may neither read nor write under a lock
};

// The lock of the file is held by another open file (another process, as a rule).
class EFileInUse : public EFileError {
    using EFileError::EFileError;
};

// Which file a path names and which version of it: a save by anyone else changes at least the
// inode (rename) or the size and modification time (a write in place).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileIdentity& o) const;
};
// Of the file the path leads to (links followed); nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// What a save does around its rename, for the files that go with the one replaced. Each gets
// the open folder of the target and the target's name in it.
struct ReplaceSteps {
    // The new data is on disk under its temporary name, the target untouched: an exception
    // stops the save here, the target as it was.
    std::function<void(int folderFd, const std::string& name)> beforeRename;
    // The rename failed (the save then fails with the target as it was).
    std::function<void(int folderFd, const std::string& name)> renameFailed;
    // The target is the new file; must not throw. Before the flush of the folder.
    std::function<void(int folderFd, const std::string& name)> afterRename;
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
    // another open file (EFileInUse; never waits).
    static SharedFile Open(const std::string& path, bool writable, FileLock lock);
    // Opens the file, creating it empty when missing; its content is kept until the next Replace.
    static SharedFile OpenOrCreate(const std::string& path, FileLock lock);

    bool IsOpen() const { return fd_ >= 0; }
    bool Writable() const { return writable_; }
    FileLock Lock() const { return lock_; }
    // As given to Open.
    const std::string& Path() const { return path_; }
    // The file that saves replace: Path with symbolic links of its last part followed.
    const std::string& Target() const { return target_; }
    void Close();

    std::string ReadAll() const;
    // For reading in place (a mapping); stays this object's.
    int Descriptor() const { return fd_; }
    // Of the open file.
    FileIdentity Identity() const;
    // Writes data to a new file beside the target, flushes it to disk and renames it over the
    // target; the new file carries this file's lock from before the rename, so no other copy can
    // take the file in between. On failure before the rename the file on disk and this handle are
    // as before. A failed flush of the folder after the rename is reported too (EFileError), but
    // the handle then holds the new file, which is what the path names.
    void Replace(std::string_view data, const ReplaceSteps& steps = {});
    // Keeps the open file but gives up writing and the lock: other copies may take the file.
    void MakeReadOnly();

private:
    int fd_ = -1;
    bool writable_ = false;
    FileLock lock_ = FileLock::None;
    std::string path_;
    std::string target_;
};

// Creates or replaces a file atomically (temporary file, fsync, rename, fsync of the folder); a
// link is followed to its target. On failure before the rename the old file is intact and the
// temporary file removed.
void WriteFileAtomically(const std::string& path, std::string_view data,
                         const ReplaceSteps& steps = {});
// As WriteFileAtomically for a file that is not there: the new file takes the name only while
// none is there (it holds its lock from its creation, so the steps run under it). False, with
// nothing written and renameFailed called, when a file of that name appeared meanwhile.
bool CreateFileAtomically(const std::string& path, std::string_view data,
                          const ReplaceSteps& steps = {});
// The whole file; EFileError when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
// Absolute and lexically normal ("a/./b/../c" -> "/cwd/a/c").
std::string ExpandFileName(const std::string& path);
// The folder of a path with its trailing '/' ("./" for a bare name), and the last part.
std::string FolderOf(const std::string& path);
std::string BaseName(const std::string& path);
// The path with symbolic links of its last part followed (the folder part is left as it is).
std::string FollowLinks(const std::string& path);
// The folder of the running executable, with a trailing '/'.
std::string ProgramFolder();

// The name a save of `fileName` writes first, in the same folder (".Data1.dfm.<pid>.<n>.tmp"),
// never longer than nameMax bytes: a long name is cut and told apart by a hash of the whole name.
std::string TemporaryName(std::string_view fileName, long pid, unsigned counter,
                          size_t nameMax = 255);
// The temporary files (TemporaryName) of saves of `fileName` in the open folder, any process's,
// with the pid each names.
struct TemporaryFile {
    std::string name;
    long pid = 0;
};
std::vector<TemporaryFile> TemporariesOf(int folderFd, std::string_view fileName, size_t nameMax);
// Whether the process that named a temporary file may still be writing it (never this process:
// its saves of one file are not concurrent).
bool SaverRuns(long pid);
// The longest file name the folder takes.
size_t NameMaxOf(const std::string& folder);

// Removes the temporary files of saves of the file at `path` that were killed: those whose
// process is gone and whose lock nobody holds. Answers how many were removed; never fails.
int RemoveStaleTemporaries(const std::string& path);

// The write(2) of saves and the fsync(2) of a folder after a rename, through the seams below.
ssize_t SaveWrite(int fd, const void* data, size_t size);
int FlushFolder(int folderFd);

// Test seams: the write(2) every atomic save uses, and the fsync(2) of the folder after the
// rename; null restores the real ones. A stand-in for a failing device writes part of the data
// and then fails with ENOSPC.
using FileWriteFn = std::function<ssize_t(int fd, const void* data, size_t size)>;
void SetFileWriteForTesting(FileWriteFn fn);
using FolderSyncFn = std::function<int(int folderFd)>;
void SetFolderSyncForTesting(FolderSyncFn fn);

} // namespace zf
