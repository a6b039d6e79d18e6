#pragma once
// Text compared and hashed without regard to ASCII case (bytes >= 0x80 compare as they are, so a
// Shift-JIS name matches only itself): the names of components, classes and properties.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zf {

std::string AsciiLower(std::string_view s);

// Names are compared and hashed by the million while a book loads: these are inline, a word at a
// time (the last word overlapping), without calls of the library's routines.
namespace detail {
inline uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline uint32_t Load4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
// Sets bit 0x20 in every byte 'A'..'Z' of a word (ASCII only; bytes >= 0x80 stay as they are).
inline uint64_t LowerAsciiWord(uint64_t w) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t low7 = w & ~kHigh;
    uint64_t atLeastA = low7 + 0x3F3F3F3F3F3F3F3Full; // high bit set from 'A' (0x41) up
    uint64_t aboveZ = low7 + 0x2525252525252525ull;   // high bit set from '[' (0x5B) up
    uint64_t upper = atLeastA & ~aboveZ & ~w & kHigh;
    return w | (upper >> 2);
}
// Equal lengths assumed; ASCII case ignored.
inline bool SameTextFolded(std::string_view a, std::string_view b) {
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
} // namespace detail

// The same bytes.
inline bool SameBytes(std::string_view a, std::string_view b) {
    using detail::Load4;
    using detail::Load8;
    const size_t n = a.size();
    if (n != b.size())
        return false;
    const char *p = a.data(), *q = b.data();
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (Load8(p + i) != Load8(q + i))
                return false;
        return Load8(p + n - 8) == Load8(q + n - 8);
    }
    if (n >= 4)
        return Load4(p) == Load4(q) && Load4(p + n - 4) == Load4(q + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}
// ASCII case ignored; the usual case, the same bytes, decided inline.
inline bool SameTextAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (SameBytes(a, b) || detail::SameTextFolded(a, b));
}

// Hashing and equality of names without regard to ASCII case, for indexes keyed by views of the
// names they index (no copies).
// Not noexcept on purpose: libstdc++ then keeps each node's hash code, so rehashing and
// probing do not hash or compare names again.
struct CaseInsensitiveHash {
    size_t operator()(std::string_view s) const {
        using detail::Load4;
        using detail::Load8;
        using detail::LowerAsciiWord;
        constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
        const char* p = s.data();
        const size_t n = s.size();
        uint64_t h = kMul * (n + 1);
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8)
                h = ((h ^ LowerAsciiWord(Load8(p + i))) * kMul) ^ (h >> 29);
            h = (h ^ LowerAsciiWord(Load8(p + n - 8))) * kMul;
        } else if (n >= 4) {
            h = (h ^ LowerAsciiWord((uint64_t(Load4(p)) << 32) | Load4(p + n - 4))) * kMul;
        } else if (n > 0) {
            uint64_t w = uint8_t(p[0]) | uint64_t(uint8_t(p[n / 2])) << 8 |
                         uint64_t(uint8_t(p[n - 1])) << 16;
            h = (h ^ LowerAsciiWord(w)) * kMul;
        }
        h ^= h >> 33; // murmur finaliser
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return size_t(h);
    }
};
struct CaseInsensitiveEqual {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return SameTextAscii(a, b);
    }
};
template <class V>
using NameMap = std::unordered_map<std::string_view, V, CaseInsensitiveHash, CaseInsensitiveEqual>;

} // namespace zf
