#pragma once
// The checksum file beside a book, "<file name>.sha256" in the format `sha256sum -c` reads: the
// book's SHA-256 in hexadecimal, two spaces, its file name. Only the hash is compared on reading.
// A save writes it first under a temporary name of its own (TemporaryName of the checksum file's
// name, never reused) and renames it after the book's rename, so a save that was killed between
// the two leaves the temporary, which matches either the book (killed after the book's rename)
// or nothing (before). Whoever holds the book's lock settles such leftovers: the reads under it,
// every save before it writes, and the command line's reads when the lock is free.
//
// A name too long for "<name>.sha256" in its folder has its checksum file under a shorter name
// (SideFileName): a cut of the name and a hash of it whole.
#include "platform/SharedFile.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zf {

// name + suffix, or where that passes nameMax bytes a cut of name (at a character boundary)
// with "~" and 16 hexadecimal digits of its SHA-256, and the suffix.
std::string SideFileName(std::string_view name, std::string_view suffix, size_t nameMax);

// Beside the target (the book with links followed).
std::string ChecksumPath(const std::string& target);
// The temporary of older versions, one name for every save: still settled.
std::string FixedChecksumTemporaryPath(const std::string& target);

// Under the book's lock: the temporaries that killed saves of the checksum left beside the
// target are settled, the one stating bookHash() renamed over the checksum file (and the folder
// flushed), the others removed; those of a save still running (a new file's) are left alone.
// bookHash is asked for only when there is a leftover; empty when there is no book. Never
// fails.
void SettleChecksumTemporaries(const std::string& target,
                               const std::function<std::string()>& bookHash);

// Lowercase hexadecimal, through OpenSSL's EVP interface.
std::string Sha256Hex(std::string_view bytes);
// The checksum file's line for that hash and file name (a name holding '\\' or a line break is
// escaped as sha256sum escapes it).
std::string ChecksumLine(const std::string& hexHash, std::string_view fileName);
// The hash a checksum file's text states, or nothing when it states none.
std::optional<std::string> StatedHash(std::string_view text);

// The warning of a book whose checksum file does not match it (Shift-JIS).
std::string ChecksumMismatchMessage(const std::string& path);

// Hashes a book's bytes on a thread of its own while the book is parsed, when a checksum file
// (or a save's temporary of one) lies beside it; otherwise nothing is hashed. The bytes must stay
// readable until Result or destruction: release pages only below HashedUpTo.
class ChecksumReader {
public:
    ChecksumReader() = default;
    // target: the book's path with links followed; bytes: what is read of it; read: the identity
    // of the file those bytes are of.
    ChecksumReader(const std::string& target, std::string_view bytes, const FileIdentity& read);
    ~ChecksumReader();
    ChecksumReader(const ChecksumReader&) = delete;
    ChecksumReader& operator=(const ChecksumReader&) = delete;

    bool Active() const { return worker_.joinable() || done_; }
    // Bytes behind the hash; all of them when nothing is hashed.
    size_t HashedUpTo() const;

    enum class Outcome { NoChecksum, Matches, Mismatch };
    // Waits for the hash. settle: the caller holds the book's lock, so a save's temporary left
    // beside it is finished (renamed over the checksum when it matches the book) or removed.
    Outcome Result(bool settle);
    // Result, settling when the book's lock is free and the file under it is still the one read.
    Outcome ResultSettlingWhenFree();

private:
    std::string target_;
    std::string_view bytes_;
    FileIdentity read_;
    std::optional<std::string> stated_;
    std::vector<std::string> temporaries_; // the hashes they state
    std::string hash_;
    std::atomic<size_t> hashed_{0};
    std::thread worker_;
    bool done_ = false;
};

} // namespace zf
