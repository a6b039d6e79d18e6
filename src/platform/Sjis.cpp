/*
 * Converts text between CP932 and UTF-8, putting a replacement where iconv refuses a byte. Both
 * directions and the encodability test share one loop and differ only in charsets, replacement and
 * an optional flag. Converted source literals are kept in a map guarded by a mutex.
 */
#include "platform/Sjis.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace zf {
namespace {

std::string Convert(const char* to, const char* from, std::string_view in, const char* replacement,
                    bool* replaced = nullptr) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open failed");
    std::string out;
    // Three output bytes per input byte cover a one-byte half-width katakana becoming three bytes
    // of UTF-8; the extra 8 keep the buffer non-empty for empty input.
    out.resize(in.size() * 3 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            // iconv has already moved src past what it converted, and resizing may move the
            // buffer, so dst is rebuilt from the count of bytes used.
            size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: skip one input byte and emit the replacement.
        if (replaced)
            *replaced = true;
        size_t used = out.size() - dstLeft;
        std::string_view rep(replacement);
        if (dstLeft < rep.size()) {
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        for (char c : rep) {
            *dst++ = c;
            --dstLeft;
        }
        // Only one byte is skipped, so a character of several bytes without a counterpart can
        // leave several replacements.
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

std::string SjisToUtf8(std::string_view sjis) {
    return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD");
}

std::string Utf8ToSjis(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, "?");
}

bool SjisCanEncode(std::string_view utf8) {
    bool replaced = false;
    Convert("CP932", "UTF-8", utf8, "?", &replaced);
    return !replaced;
}

const std::string& sj(const char* utf8Literal) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(utf8Literal);
    if (it == cache.end())
        it = cache.emplace(utf8Literal, Utf8ToSjis(utf8Literal)).first;
    // Rehashing does not move map nodes and nothing is erased, so the reference stays valid after
    // the lock is released.
    return it->second;
}

} // namespace zf
