#include "storage/BookFile.h"

#include "platform/Sjis.h"
#include "storage/BookStream.h"

#include <cerrno>
#include <cstring>

namespace zf {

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

void BookFile::Bind(const std::string& path) {
    Release();
    const bool created = !FileExists(path);
    file_ = SharedFile::OpenOrCreate(path, FileLock::Exclusive);
    exclusive_ = true;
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
    if (!view.map_.Open(file_.Descriptor()))
        throw EFileError(Utf8ToSjis(file_.Path()) + sj(" を読めません: ") + std::strerror(errno));
    Remember();
    return view;
}

void BookFile::View::CheckIntact() const {
    if (!map_.Intact())
        throw EFileError(Utf8ToSjis(path_) + sj(" を読めません: 読み込み中にファイルが変更されました"));
}

void BookFile::View::ReadInto(TComponent& root) {
    ReadFileStream(map_, path_, root);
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

void BookFile::Save(std::string_view bytes) {
    if (!file_.IsOpen())
        throw EFileError(sj("データファイルが指定されていません"));
    const ino_t before = file_.Identity().inode;
    try {
        file_.Replace(bytes);
    } catch (const EFileError&) {
        if (file_.Identity().inode != before)
            Remember(); // renamed into place; only the flush of the folder failed
        throw;
    }
    Remember();
}

void BookFile::SaveTo(const std::string& path, std::string_view bytes) {
    if (!FileExists(path)) {
        WriteFileAtomically(path, bytes);
        return;
    }
    SharedFile target;
    try {
        target = SharedFile::Open(path, true, FileLock::Exclusive);
    } catch (const EFileInUse&) {
        throw EFileInUse(Utf8ToSjis(path) + sj(" は他のプログラムが使用中のため保存できません"));
    }
    target.Replace(bytes);
}

} // namespace zf
