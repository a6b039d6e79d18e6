#pragma once
// The binding of a book to its data file, shared by the windows and the command line: the normal
// open holds the file's lock (others may read, not write), the fallback reads it without one, a
// save replaces the file atomically, and a save never replaces a file that changed since this
// copy read it without the caller knowing. Paths are UTF-8; messages Shift-JIS.
//
// A save that replaces a book keeps the replaced file as a backup (BookBackup.h) and writes the
// book's checksum file beside it (BookChecksum.h); a read compares the book with its checksum
// file, when there is one.
#include "platform/MappedFile.h"
#include "platform/SharedFile.h"
#include "storage/BookChecksum.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zf {

class TComponent;

class BookFile {
public:
    enum class Access { Unbound, ReadWrite, ReadOnly, Exclusive };

    Access Mode() const;
    bool Bound() const { return file_.IsOpen(); }
    // The path as bound (empty when unbound).
    const std::string& Path() const { return file_.Path(); }
    // Closes the file and releases its lock; what this copy knows of the file is kept.
    void Release();
    // Keeps the file bound but read only, its lock released.
    void KeepReadOnly();

    // The normal open: read and write under the lock. EFileInUse when another process holds it.
    void OpenReadWrite(const std::string& path);
    // The fallback: read only, without a lock.
    void OpenReadOnly(const std::string& path);
    // Read only under a shared lock, which keeps the file from being pruned as a backup while it
    // is open (a backup is opened so). EFileInUse while another process writes it.
    void OpenShared(const std::string& path);
    // Save as: the file is created when missing, locked, and kept as it is until the next Save.
    // EFileInUse when another process holds it. When the first Save after it fails, a file made
    // here is removed again (while it is still empty) and this copy unbound.
    void Bind(const std::string& path);

    // The bound file whole; this copy now knows that version of it.
    std::string Read();

    // The bound file's bytes in place, for one read: pages behind the reader may go (Release),
    // and CheckIntact after the read fails (EFileError) when the file could not be read whole
    // (another program cut it short meanwhile). It shows the version read, never what a later
    // save renames into place: let it go once the read is done. When a checksum file lies
    // beside the book, the bytes are hashed meanwhile on a thread of their own.
    class View {
    public:
        std::string_view Bytes() const { return map_->Bytes(); }
        void Release(size_t upTo);
        void CheckIntact() const;
        // Waits for the hash: whether the book is the one its checksum file states. Read under
        // the write lock, a save's leftover temporary of the checksum is settled.
        ChecksumReader::Outcome Checksum();
        // The bytes read into root as a data file (ReadFileStream): its errors name the file.
        void ReadInto(TComponent& root);

    private:
        friend class BookFile;
        std::unique_ptr<MappedFile> map_ = std::make_unique<MappedFile>();
        std::unique_ptr<ChecksumReader> checksum_;
        std::string path_;
        bool settle_ = false;
    };
    // As Read, without the copy.
    View ReadInPlace();
    // Forgets the version read (after a read whose content was not taken).
    void Forget() { known_.reset(); }

    // Whether a file at the bound path exists and is not the version this copy last read or
    // wrote there (another program saved or replaced it since).
    bool ChangedOnDisk() const;

    struct SaveReport {
        // Why the replaced file could not be kept as a backup (the save went on); empty when it
        // was kept or there was nothing to keep.
        std::string backupFailure;
        // Why the book's checksum file (or the backup's) could not be written: the book is
        // saved without it, and no older checksum file stays beside it.
        std::string checksumFailure;
    };
    // Replaces the bound file with the bytes; refused, with the file unchanged, when unbound or
    // read only.
    SaveReport Save(std::string_view bytes);

    // A save to a file that is not bound (a book without a file, the command line): refused
    // while another process holds the file, which is then unchanged.
    static SaveReport SaveTo(const std::string& path, std::string_view bytes);

    // Test seam: called at these steps of every save (a test kills the process there).
    enum class SaveStep {
        ChecksumWritten, // the checksum's temporary flushed, the book not yet renamed
        BookRenamed,     // the book renamed into place, its checksum not yet
    };
    static void SetSaveStepForTesting(std::function<void(SaveStep)> hook);

private:
    struct Known {
        std::string target;
        FileIdentity identity;
    };
    void Remember();

    SharedFile file_;
    bool exclusive_ = false;
    bool made_ = false; // by Bind, and not yet saved
    std::optional<Known> known_;
};

} // namespace zf
