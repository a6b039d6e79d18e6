/*
 * Converts between the ten-byte x87 extended format (little-endian: mantissa, then sign and
 * exponent) and doubles or 64-bit counts of ten-thousandths. The arithmetic is done on integers,
 * so the floating-point rounding mode has no say in it. Input is split by Unpack, scaled or
 * shifted, and, where bits must go, rounded to nearest with ties to even; Pack builds the extended
 * results. Conversions to units report failure by returning false and then leave the output
 * untouched.
 */
#include "storage/Extended.h"

#include <bit>
#include <cstring>
#include <limits>

namespace zf {
namespace {

using U128 = unsigned __int128;

constexpr int kBias = 16383;
// value = mantissa * 2^(exponent - kMantissaBias) for a normal extended.
constexpr int kMantissaBias = kBias + 63;
constexpr uint16_t kMaxExponent = 0x7FFF;
// Serves three ends: the explicit leading bit of an extended mantissa, the sign bit of a double,
// and 2^63 as the magnitude of the lowest int64_t.
constexpr uint64_t kIntegerBit = uint64_t(1) << 63;
constexpr uint64_t kFrac52 = (uint64_t(1) << 52) - 1;

struct Parts {
    bool negative;
    int exponent; // biased, 0..0x7FFF
    uint64_t mantissa;
};

// Reads ten bytes from b, whatever its alignment.
Parts Unpack(const uint8_t* b) {
    uint64_t m = 0;
    for (int i = 7; i >= 0; --i)
        m = (m << 8) | b[i];
    unsigned se = unsigned(b[8]) | (unsigned(b[9]) << 8);
    return {(se & 0x8000) != 0, int(se & 0x7FFF), m};
}

// The exponent must already lie in 0..0x7FFF: it is not masked, and a larger one would run into
// the sign bit.
Extended80 Pack(bool negative, int exponent, uint64_t mantissa) {
    Extended80 r{};
    for (int i = 0; i < 8; ++i)
        r[i] = uint8_t(mantissa >> (8 * i));
    unsigned se = unsigned(exponent) | (negative ? 0x8000u : 0u);
    r[8] = uint8_t(se);
    r[9] = uint8_t(se >> 8);
    return r;
}

// Infinity, NaN, or a form the x87 refuses as an operand.
bool IsInvalidOrNonFinite(const Parts& p) {
    if (p.exponent == kMaxExponent)
        return true;
    // Exponent 0 is exempt because zero and denormals rightly lack the integer bit.
    return p.exponent != 0 && (p.mantissa & kIntegerBit) == 0; // unnormal
}

// v / 2^s rounded to nearest, ties to even. Callers keep v below 2^127 when s >= 128.
U128 RoundShiftRight(U128 v, int s) {
    if (s <= 0)
        return v;
    // Below 2^127 the quotient is under one half, so 0 is the rounded result; shifting a 128-bit
    // value by 128 or more would be undefined.
    if (s >= 128)
        return 0;
    U128 q = v >> s;
    U128 rem = v - (q << s);
    U128 half = U128(1) << (s - 1);
    // With s = 1, 5 gives q = 2 and a tie, and stays 2; 7 gives q = 3 and a tie, and becomes 4.
    if (rem > half || (rem == half && (q & 1)))
        ++q;
    return q;
}

// Answers 0 for 0.
int BitLength(U128 v) {
    uint64_t hi = uint64_t(v >> 64);
    if (hi)
        return 128 - std::countl_zero(hi);
    return 64 - std::countl_zero(uint64_t(v));
}

double FromBits(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

} // namespace

// Exact for finite values, since 53 significant bits fit into 64. For 1.0, exp is 1023 and the
// stored exponent 1023 - 1075 - 11 + 16446 = 16383.
Extended80 DoubleToExtended(double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    bool negative = (bits >> 63) != 0;
    int exp = int((bits >> 52) & 0x7FF);
    uint64_t frac = bits & kFrac52;
    if (exp == 0x7FF) {
        if (frac == 0)
            return Pack(negative, kMaxExponent, kIntegerBit);
        // The x87 quiets a signalling NaN on load.
        return Pack(negative, kMaxExponent, kIntegerBit | (uint64_t(1) << 62) | (frac << 11));
    }
    if (exp == 0) {
        if (frac == 0)
            return Pack(negative, 0, 0);
        // Denormal: value = frac * 2^-1074, normalised into the explicit mantissa.
        int lz = std::countl_zero(frac);
        // The smallest denormal has frac = 1 and lz = 63, giving exponent 15309 and mantissa 2^63:
        // a normal extended.
        return Pack(negative, kMantissaBias - 1074 - lz, frac << lz);
    }
    // value = (2^52 + frac) * 2^(exp - 1075)
    return Pack(negative, exp - 1075 - 11 + kMantissaBias, kIntegerBit | (frac << 11));
}

bool ExtendedIsFinite(const uint8_t* bytes) {
    return !IsInvalidOrNonFinite(Unpack(bytes));
}

double ExtendedToDouble(const uint8_t* bytes) {
    Parts p = Unpack(bytes);
    uint64_t sign = p.negative ? kIntegerBit : 0;
    if (p.exponent == kMaxExponent) {
        if ((p.mantissa & kIntegerBit) == 0)
            return std::numeric_limits<double>::quiet_NaN();
        // The shift drops the integer bit; no fraction left means infinity.
        if ((p.mantissa << 1) == 0)
            return FromBits(sign | (uint64_t(0x7FF) << 52));
        // NaN: keep the upper payload bits, quieted.
        return FromBits(sign | (uint64_t(0x7FF) << 52) | (uint64_t(1) << 51) |
                        ((p.mantissa >> 11) & kFrac52));
    }
    if (IsInvalidOrNonFinite(p))
        return std::numeric_limits<double>::quiet_NaN();
    if (p.mantissa == 0)
        return FromBits(sign);

    // A zero exponent (denormal or pseudo-denormal) scales as exponent 1.
    int exp2 = (p.exponent == 0 ? 1 : p.exponent) - kMantissaBias;
    uint64_t m = p.mantissa;
    int lz = std::countl_zero(m);
    // Only denormals move here; lowering exp2 by the same count keeps the value.
    m <<= lz;
    exp2 -= lz;
    int x = exp2 + 63; // unbiased exponent of the leading bit
    const uint64_t infinity = sign | (uint64_t(0x7FF) << 52);
    if (x > 1023)
        return FromBits(infinity);
    if (x >= -1022) {
        uint64_t q = uint64_t(RoundShiftRight(m, 11));
        // Rounding up a mantissa of all ones carries to 2^53. Halving that is exact, but the
        // raised exponent can now pass the largest double.
        if (q >> 53) {
            q >>= 1;
            if (++x > 1023)
                return FromBits(infinity);
        }
        return FromBits(sign | (uint64_t(x + 1023) << 52) | (q & kFrac52));
    }
    // Denormal result f * 2^-1074; rounding up to 2^52 lands on the smallest normal.
    int s = -exp2 - 1074;
    // The shift is at least 12 here (x = -1023 gives exp2 = -1086); values too small for a
    // denormal round to a zero that keeps its sign.
    return FromBits(sign | uint64_t(RoundShiftRight(m, s)));
}

// Divides by 10000 with a full 64-bit quotient. For 10000 units k starts at 64, where the quotient
// is 2^64 and too wide; k = 63 gives 2^63 and exponent 16383, which is 1.0.
Extended80 UnitsToExtended(int64_t units) {
    if (units == 0)
        return Pack(false, 0, 0);
    bool negative = units < 0;
    // Negating as unsigned is defined for the lowest int64_t too.
    uint64_t a = negative ? 0 - uint64_t(units) : uint64_t(units);
    // Find k with floor(a * 2^k / 10000) in [2^63, 2^64); a * 2^k stays below 2^79.
    int k = 78 - (64 - std::countl_zero(a));
    U128 num, q;
    for (;;) {
        num = U128(a) << k;
        q = num / 10000;
        if (q >> 64)
            --k;
        else if (!(q >> 63))
            ++k;
        else
            break;
    }
    // Doubling the remainder compares it with half the divisor without a fraction.
    U128 rem2 = (num - q * 10000) * 2;
    if (rem2 > 10000 || (rem2 == 10000 && (q & 1)))
        ++q;
    // A round-up to 2^64 no longer fits the mantissa; halving it and lowering k keeps the value.
    if (q >> 64) {
        q >>= 1;
        --k;
    }
    return Pack(negative, kMantissaBias - k, uint64_t(q));
}

bool ExtendedToUnits(const uint8_t* bytes, int64_t& out) {
    Parts p = Unpack(bytes);
    if (IsInvalidOrNonFinite(p))
        return false;
    if (p.mantissa == 0) {
        out = 0;
        return true;
    }
    int exp2 = (p.exponent == 0 ? 1 : p.exponent) - kMantissaBias;
    U128 scaled = U128(p.mantissa) * 10000; // below 2^78: exact
    U128 v;
    if (exp2 >= 0) {
        // Tested before shifting, so that no bits are lost off the top of v; beyond 64 bits no
        // int64_t can hold the result.
        if (BitLength(scaled) + exp2 > 64)
            return false;
        v = scaled << exp2;
    } else {
        // 0.03125 is 312.5 units and becomes 312; 0.09375 is 937.5 and becomes 938.
        v = RoundShiftRight(scaled, -exp2);
    }
    // The negative side reaches one further, to -2^63. The test follows the rounding, which may
    // itself cross the limit.
    const U128 limit = p.negative ? U128(kIntegerBit) : U128(kIntegerBit - 1);
    if (v > limit)
        return false;
    uint64_t magnitude = uint64_t(v);
    out = p.negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// Accepts whole numbers from -922337203685477 to 922337203685477.
bool IntegerToUnits(int64_t v, int64_t& out) {
    int64_t r;
    if (__builtin_mul_overflow(v, int64_t(10000), &r))
        return false;
    out = r;
    return true;
}

} // namespace zf
