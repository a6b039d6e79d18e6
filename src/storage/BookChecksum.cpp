/*
 * Computes a book's SHA-256, compares it with the hashes stated beside the book, and finishes or
 * removes checksum temporaries that killed saves left. On a read, the ChecksumReader constructor
 * collects the stated hashes and starts a thread over the bytes, the parser asks HashedUpTo which
 * pages it may let go, and Result joins the thread and compares. On a save, SaveSteps in
 * BookFile.cpp uses the path, line and settling functions here. Settling renames and deletes
 * files, so it must run under the book's lock. An empty hash stands for one that could not be read
 * or computed, and is kept from matching anything.
 */
#include "storage/BookChecksum.h"

#include "platform/Sjis.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zf {

namespace {

// SHA-256 gives 32 bytes, written as two hexadecimal digits each.
constexpr size_t kHexLength = 64;
// The hash goes ahead of the parser in pieces of this size, each published for Release.
constexpr size_t kHashStep = size_t(1) << 20;

struct DigestDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

class Digest {
public:
    // When this throws, the already built ctx_ still frees the context, as the destructor of
    // Digest itself would not run.
    Digest() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
            throw Exception(sj("SHA-256 を計算できません"));
    }
    void Update(std::string_view bytes) {
        if (EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()) != 1)
            throw Exception(sj("SHA-256 を計算できません"));
    }
    // Finalizes the context, so it is called once, after the last Update. The high half of each
    // byte goes first: 0xA7 gives "a7".
    std::string Hex() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), md, &n) != 1)
            throw Exception(sj("SHA-256 を計算できません"));
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(2 * n);
        for (unsigned int i = 0; i < n; ++i) {
            hex.push_back(digits[md[i] >> 4]);
            hex.push_back(digits[md[i] & 15]);
        }
        return hex;
    }

private:
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx_;
};

// The hash stated by the file at path; nothing when there is no such file. A file that states
// no hash states the empty one, which matches no book.
std::optional<std::string> ReadStated(const std::string& path) {
    // A missing file and an unreadable one must stay apart: the first ends as NoChecksum, while
    // the second gives an empty hash that no book matches and so can end as Mismatch.
    if (!FileExists(path))
        return std::nullopt;
    try {
        return StatedHash(ReadWholeFile(path)).value_or(std::string());
    } catch (const EFileError&) {
        return std::string();
    }
}

// The names of the checksum's temporaries left beside the target, the fixed one of older
// versions too; without those of saves still running unless `running`.
std::vector<std::string> LeftoverNames(const std::string& target, bool running) {
    // Without `running`, a temporary whose process still runs is left out, because that save has
    // yet to rename it.
    std::vector<std::string> names;
    const std::string folder = FolderOf(target);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    for (const TemporaryFile& t :
         TemporariesOf(fd, BaseName(ChecksumPath(target)), NameMaxOf(folder)))
        if (running || !SaverRuns(t.pid))
            names.push_back(t.name);
    ::close(fd);
    if (FileExists(FixedChecksumTemporaryPath(target)))
        names.push_back(BaseName(FixedChecksumTemporaryPath(target)));
    return names;
}

} // namespace

std::string SideFileName(std::string_view name, std::string_view suffix, size_t nameMax) {
    if (name.size() + suffix.size() <= nameMax)
        return std::string(name) + std::string(suffix);
    // The hash is of the whole name, so two long names that share their beginning still get
    // different side files. With nameMax 255 and ".sha256", a 250-byte name is cut to 231 bytes,
    // and 231 + 17 + 7 makes 255.
    const std::string hash = "~" + Sha256Hex(name).substr(0, 16);
    size_t keep = nameMax > suffix.size() + hash.size() ? nameMax - suffix.size() - hash.size() : 0;
    keep = std::min(keep, name.size());
    // While the first byte dropped is a UTF-8 continuation byte (10xxxxxx), the cut would split a
    // character, so it moves back to that character's start.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return std::string(name.substr(0, keep)) + hash + std::string(suffix);
}

std::string ChecksumPath(const std::string& target) {
    const std::string folder = FolderOf(target);
    return folder + SideFileName(BaseName(target), ".sha256", NameMaxOf(folder));
}

std::string FixedChecksumTemporaryPath(const std::string& target) {
    return FolderOf(target) + "." + BaseName(target) + ".sha256.tmp";
}

void SettleChecksumTemporaries(const std::string& target,
                               const std::function<std::string()>& bookHash) {
    const std::vector<std::string> names = LeftoverNames(target, false);
    if (names.empty())
        return;
    const std::string folder = FolderOf(target);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string hash;
    if (FileExists(target)) {
        try {
            hash = bookHash();
        } catch (const std::exception&) {
            // With no hash to compare, no leftover can be shown to belong to the book, so the loop
            // below removes them all.
            hash.clear();
        }
    }
    const std::string sumName = BaseName(ChecksumPath(target));
    bool renamed = false;
    for (const std::string& name : names) {
        const std::optional<std::string> stated = ReadStated(folder + name);
        // One leftover at most becomes the checksum file; a second stating the same hash is
        // removed. The test for an empty hash is needed because ReadStated answers an empty one
        // for an unreadable leftover, which would otherwise compare equal.
        if (!renamed && !hash.empty() && stated && *stated == hash &&
            ::renameat(fd, name.c_str(), fd, sumName.c_str()) == 0) {
            renamed = true;
            continue;
        }
        ::unlinkat(fd, name.c_str(), 0);
    }
    if (renamed)
        (void)FlushFolder(fd);
    ::close(fd);
}

std::string Sha256Hex(std::string_view bytes) {
    Digest d;
    d.Update(bytes);
    return d.Hex();
}

std::string ChecksumLine(const std::string& hexHash, std::string_view fileName) {
    std::string name;
    bool escaped = false;
    for (char c : fileName) {
        if (c == '\\') {
            name += "\\\\";
            escaped = true;
        } else if (c == '\n') {
            name += "\\n";
            escaped = true;
        } else if (c == '\r') {
            name += "\\r";
            escaped = true;
        } else {
            name += c;
        }
    }
    // The leading backslash marks the name as escaped: a name a\b gives a line that starts with a
    // backslash before the hash and ends in a\\b. StatedHash drops that mark again.
    return (escaped ? "\\" : "") + hexHash + "  " + name + "\n";
}

std::optional<std::string> StatedHash(std::string_view text) {
    if (!text.empty() && text.front() == '\\')
        text.remove_prefix(1);
    // At least 66 characters are needed: 64 digits and two separators. Just the first separator is
    // checked, and the file name is not looked at.
    if (text.size() < kHexLength + 2 || text[kHexLength] != ' ')
        return std::nullopt;
    std::string hash(text.substr(0, kHexLength));
    // Capitals are folded because the hash is later compared as text with the lowercase one from
    // Digest::Hex.
    for (char& c : hash) {
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    return hash;
}

std::string ChecksumMismatchMessage(const std::string& path) {
    return Utf8ToSjis(path) +
           sj(" は最後の保存の後に変更されたか壊れています（チェックサムが一致しません）");
}

ChecksumReader::ChecksumReader(const std::string& target, std::string_view bytes,
                               const FileIdentity& read)
    : target_(target), bytes_(bytes), read_(read) {
    stated_ = ReadStated(ChecksumPath(target_));
    // Temporaries of running saves count here too: a read without the lock can fall between a
    // save's rename of the book and that of its checksum, when the temporary alone states the new
    // book's hash.
    for (const std::string& name : LeftoverNames(target_, true))
        if (std::optional<std::string> h = ReadStated(FolderOf(target_) + name))
            temporaries_.push_back(std::move(*h));
    if (!stated_ && temporaries_.empty())
        return;
    worker_ = std::thread([this] {
        try {
            Digest d;
            for (size_t at = 0; at < bytes_.size(); at += kHashStep) {
                d.Update(bytes_.substr(at, kHashStep));
                // Published after the Update, so pages below this mark are no longer needed by the
                // hash. The release order pairs with the acquire in HashedUpTo. For 2.5 MiB the
                // marks are 1, 2 and 2.5 MiB.
                hashed_.store(std::min(at + kHashStep, bytes_.size()), std::memory_order_release);
            }
            hash_ = d.Hex();
        } catch (...) {
            hash_.clear(); // matches nothing: reported as a mismatch
        }
        // Also reached after an exception, so that a failed hash does not hold back the release of
        // pages.
        hashed_.store(bytes_.size(), std::memory_order_release);
    });
}

// Destroying a joinable std::thread ends the program, and the thread reads bytes_ until it is
// done. BookFile::View declares its map before its reader, so the reader is destroyed, and joined
// here, while the bytes are still mapped.
ChecksumReader::~ChecksumReader() {
    if (worker_.joinable())
        worker_.join();
}

size_t ChecksumReader::HashedUpTo() const {
    return worker_.joinable() ? hashed_.load(std::memory_order_acquire) : bytes_.size();
}

ChecksumReader::Outcome ChecksumReader::Result(bool settle) {
    if (!Active())
        return Outcome::NoChecksum;
    // hash_ is written by the worker without a lock; the join is what makes it safe to read from
    // here on.
    if (worker_.joinable())
        worker_.join();
    // Keeps Active() true once the thread is joined, so a later call compares again instead of
    // answering NoChecksum.
    done_ = true;
    const std::string checksum = ChecksumPath(target_);
    auto statesBook = [this](const std::vector<std::string>& hashes) {
        return !hash_.empty() && std::find(hashes.begin(), hashes.end(), hash_) != hashes.end();
    };
    const bool stated = stated_ && !hash_.empty() && *stated_ == hash_;
    const bool pending = statesBook(temporaries_);
    // Killed after the book's rename: a temporary is the book's checksum. Killed before: the
    // book is the old one and the temporary no checksum of anything here.
    if (settle)
        SettleChecksumTemporaries(target_, [this] { return hash_; });
    if (stated || pending)
        return Outcome::Matches;
    if (!stated_)
        return Outcome::NoChecksum; // only a temporary of a save that never reached the book
    if (!settle) {
        // Without the lock a save may have gone on meanwhile: its files are read again, and a
        // book replaced since it was read was a saved version when it was read.
        const std::optional<std::string> now = ReadStated(checksum);
        std::vector<std::string> nowPending;
        for (const std::string& name : LeftoverNames(target_, true))
            if (std::optional<std::string> h = ReadStated(FolderOf(target_) + name))
                nowPending.push_back(std::move(*h));
        if ((now && *now == hash_) || statesBook(nowPending))
            return Outcome::Matches;
        const std::optional<FileIdentity> current = IdentityOf(target_);
        if (current && !(*current == read_))
            return Outcome::Matches;
    }
    // Under the lock, the hashes read at the start decide. Without it, this is reached when the
    // files read again do not match either and the target is still the file read, or is gone.
    return Outcome::Mismatch;
}

ChecksumReader::Outcome ChecksumReader::ResultSettlingWhenFree() {
    if (!Active())
        return Outcome::NoChecksum;
    const int fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB makes this a try: when the lock is held elsewhere, the result is still given, but
    // without touching any leftovers.
    bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (locked) {
        // The lock of the file the bytes are of: one renamed into place since is another's.
        struct stat st {};
        const std::optional<FileIdentity> now = IdentityOf(target_);
        locked = ::fstat(fd, &st) == 0 && st.st_ino == read_.inode && now && *now == read_;
    }
    // Closing fd gives up the lock, so it must come after Result has settled the temporaries.
    const Outcome outcome = Result(locked);
    if (fd >= 0)
        ::close(fd);
    return outcome;
}

} // namespace zf
