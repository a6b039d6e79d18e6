#pragma once
// The checksum file beside a book, "<file name>.sha256" in the format `sha256sum -c` reads: the
// book's SHA-256 in hexadecimal, two spaces, its file name. Only the hash is compared on reading.
// A save writes it first under a temporary name (".<file name>.sha256.tmp") and renames it after
// the book's rename, so a save that was killed between the two leaves the temporary, which
// matches either the book (killed after the book's rename) or nothing (before).
#include "platform/SharedFile.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace zf {

// Beside the target (the book with links followed).
std::string ChecksumPath(const std::string& target);
std::string ChecksumTemporaryPath(const std::string& target);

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

private:
    std::string target_;
    std::string_view bytes_;
    FileIdentity read_;
    std::optional<std::string> stated_, temporary_;
    std::string hash_;
    std::atomic<size_t> hashed_{0};
    std::thread worker_;
    bool done_ = false;
};

} // namespace zf
