#pragma once
// The binding of a book to its data file, shared by the windows and the command line: the normal
// open holds the file's lock (others may read, not write), the fallback reads it without one, a
// save replaces the file atomically, and a save never replaces a file that changed since this
// copy read it without the caller knowing. Paths are UTF-8; messages Shift-JIS.
#include "platform/MappedFile.h"
#include "platform/SharedFile.h"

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

    // The normal open: read and write under the lock. EFileInUse when another process holds it.
    void OpenReadWrite(const std::string& path);
    // The fallback: read only, without a lock.
    void OpenReadOnly(const std::string& path);
    // Save as: the file is created when missing, locked, and kept as it is until the next Save.
    // EFileInUse when another process holds it.
    void Bind(const std::string& path);

    // The bound file whole; this copy now knows that version of it.
    std::string Read();

    // The bound file's bytes in place, for one read: pages behind the reader may go (Release),
    // and CheckIntact after the read fails (EFileError) when the file could not be read whole
    // (another program cut it short meanwhile). It shows the version read, never what a later
    // save renames into place: let it go once the read is done.
    class View {
    public:
        std::string_view Bytes() const { return map_.Bytes(); }
        void Release(size_t upTo) { map_.Release(upTo); }
        void CheckIntact() const;
        // The bytes read into root as a data file (ReadFileStream): its errors name the file.
        void ReadInto(TComponent& root);

    private:
        friend class BookFile;
        MappedFile map_;
        std::string path_;
    };
    // As Read, without the copy.
    View ReadInPlace();
    // Forgets the version read (after a read whose content was not taken).
    void Forget() { known_.reset(); }

    // Whether a file at the bound path exists and is not the version this copy last read or
    // wrote there (another program saved or replaced it since).
    bool ChangedOnDisk() const;

    // Replaces the bound file with the bytes; refused, with the file unchanged, when unbound or
    // read only.
    void Save(std::string_view bytes);

    // A save to a file that is not bound (a book without a file, the command line): refused
    // while another process holds the file, which is then unchanged.
    static void SaveTo(const std::string& path, std::string_view bytes);

private:
    struct Known {
        std::string target;
        FileIdentity identity;
    };
    void Remember();

    SharedFile file_;
    bool exclusive_ = false;
    std::optional<Known> known_;
};

} // namespace zf
