/*
 * Makes random 128-bit names through one replaceable source. NewGuidName asks the function held by
 * Source() for sixteen bytes and prints them as hex, while GuidToString formats bytes it is given.
 * The held function and the generator's state are shared by the whole process without a lock, so
 * calls that set or use them must not overlap.
 */
#include "platform/Guid.h"

#include "platform/Errors.h"

#include <random>

namespace zf {
namespace {

// xoshiro256** seeded from the system's entropy: fast enough for a million names.
struct Generator {
    uint64_t s[4];
    Generator() {
        std::random_device rd;
        for (auto& v : s)
            v = (uint64_t(rd()) << 32) ^ rd();
    }
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        // The result comes from s[1] before the state moves on.
        uint64_t result = Rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

bool BuiltInSource(Guid& g) {
    static Generator gen;
    uint64_t a = gen.Next(), b = gen.Next();
    // The low byte of a becomes g[0]. Printing goes in array order, so after bytes 0 to 5 (twelve
    // digits) the 13th digit is the version's 4.
    for (int i = 0; i < 8; ++i) {
        g[i] = uint8_t(a >> (8 * i));
        g[8 + i] = uint8_t(b >> (8 * i));
    }
    g[6] = uint8_t((g[6] & 0x0F) | 0x40); // version 4
    g[8] = uint8_t((g[8] & 0x3F) | 0x80); // RFC 4122 variant
    return true;
}

GuidSource& Source() {
    static GuidSource source = BuiltInSource;
    return source;
}

} // namespace

void SetGuidSource(GuidSource source) {
    // Calling an empty std::function would throw, so Source() never holds one.
    Source() = source ? std::move(source) : GuidSource(BuiltInSource);
}

std::string GuidToString(const Guid& g) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[g[i] >> 4];
        out += hex[g[i] & 15];
    }
    return out;
}

std::string NewGuidName() {
    Guid g;
    if (!Source()(g))
        throw EComponentError("Connot Create GUID");
    static const char hex[] = "0123456789ABCDEF";
    // Position 0 keeps its 'N'. Byte 0 fills positions 1 and 2, byte 15 fills 31 and 32.
    std::string name(33, 'N');
    for (int i = 0; i < 16; ++i) {
        name[1 + 2 * i] = hex[g[i] >> 4];
        name[2 + 2 * i] = hex[g[i] & 15];
    }
    return name;
}

} // namespace zf
