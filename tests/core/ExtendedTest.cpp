/*
 * Checks the conversions between double, the ten-byte extended format and money counted in 1/10000
 * yen. Make assembles the bytes from sign, exponent and mantissa, and the first tests compare them
 * with values worked out by hand. Where long double has a 64-bit mantissa, a second group runs the
 * same conversions on random input and takes the hardware's answer as the reference. The
 * generators have fixed seeds, so a failing value turns up again on the next run.
 */
#include "storage/Extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace zf {
namespace {

// Bytes 0 to 7 hold the mantissa, lowest byte first; bytes 8 and 9 hold the exponent with the sign
// in the top bit. The leading 1 of the mantissa is stored, not implied, so 1.0 is exponent 16383
// with mantissa 1 << 63. The exponent must stay below 0x8000 or it would run into the sign.
Extended80 Make(bool negative, unsigned exponent, uint64_t mantissa) {
    Extended80 r{};
    for (int i = 0; i < 8; ++i)
        r[i] = uint8_t(mantissa >> (8 * i));
    unsigned se = exponent | (negative ? 0x8000u : 0u);
    r[8] = uint8_t(se);
    r[9] = uint8_t(se >> 8);
    return r;
}

// Comparing bits tells 0.0 from -0.0, which == treats as equal.
uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

TEST(Extended, GoldenDayNumber) {
    // 35796 is 0x8BD4, a 16-bit number, so its top bit is worth 2^15. Shifted to the top of the
    // mantissa it gives the bytes D4 8B, and the exponent is 16383 + 15 = 0x400E.
    const Extended80 expected = {0, 0, 0, 0, 0, 0, 0xD4, 0x8B, 0x0E, 0x40};
    EXPECT_EQ(DoubleToExtended(35796.0), expected);
    EXPECT_EQ(ExtendedToDouble(expected), 35796.0);
}

TEST(Extended, SpecialDoubles) {
    const double inf = std::numeric_limits<double>::infinity();
    // -2.5 is -1.25 * 2^1: the exponent is 16384 and the mantissa starts with the bits 1010, hence
    // 0xA << 60.
    struct Case {
        double value;
        Extended80 bytes;
    } cases[] = {
        {0.0, Make(false, 0, 0)},
        {-0.0, Make(true, 0, 0)},
        {1.0, Make(false, 16383, uint64_t(1) << 63)},
        {-2.5, Make(true, 16384, uint64_t(0xA) << 60)},
        {inf, Make(false, 0x7FFF, uint64_t(1) << 63)},
        {-inf, Make(true, 0x7FFF, uint64_t(1) << 63)},
        // Smallest denormal 2^-1074 becomes a normal extended.
        {std::ldexp(1.0, -1074), Make(false, 16383 - 1074, uint64_t(1) << 63)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoubleToExtended(c.value), c.bytes) << c.value;
        EXPECT_EQ(Bits(ExtendedToDouble(c.bytes)), Bits(c.value)) << c.value;
    }
    // NaN never equals itself, so only its being NaN is checked, not its bits.
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));
}

TEST(Extended, RoundsToNearestDoubleTiesToEven) {
    // The extended mantissa has 63 fraction bits and a double has 52, so in the normal range the
    // low 11 bits are dropped. Bit 10 alone is exactly half of the last kept place, and any lower
    // bit on top of it breaks the tie.
    const uint64_t one = uint64_t(1) << 63;
    struct Case {
        Extended80 bytes;
        double expected;
    } cases[] = {
        // 1 + 2^-53 is halfway between 1 and its successor: even is 1.
        {Make(false, 16383, one | (uint64_t(1) << 10)), 1.0},
        // 1 + 3*2^-53 is halfway, even is 1 + 2^-51.
        {Make(false, 16383, one | (uint64_t(3) << 10)), 1.0 + std::ldexp(1.0, -51)},
        // Just above the half rounds up.
        {Make(false, 16383, one | (uint64_t(1) << 10) | 1), 1.0 + std::ldexp(1.0, -52)},
        // All ones rounds up to the next power of two.
        {Make(false, 16383, ~uint64_t(0)), 2.0},
        // Beyond the double range.
        {Make(false, 16383 + 1024, one), std::numeric_limits<double>::infinity()},
        {Make(true, 16383 + 1023, ~uint64_t(0)), -std::numeric_limits<double>::infinity()},
        // Below half the smallest denormal, at the half (ties to zero), above it.
        {Make(false, 16383 - 1076, one), 0.0},
        {Make(false, 16383 - 1075, one), 0.0},
        {Make(false, 16383 - 1075, one | 1), std::ldexp(1.0, -1074)},
        // Extended denormals and pseudo-denormals are far below the double range.
        {Make(false, 0, 1), 0.0},
        {Make(true, 0, one), -0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bits(ExtendedToDouble(c.bytes)), Bits(c.expected)) << c.expected;
}

TEST(Extended, InvalidFormsAreNaNAndNotMoney) {
    // A nonzero exponent needs the top mantissa bit set. The first three forms lack it, and they
    // are refused just like a proper NaN or infinity.
    const Extended80 invalid[] = {
        Make(false, 16383, uint64_t(1) << 62),    // unnormal
        Make(false, 0x7FFF, 0),                   // pseudo-infinity
        Make(false, 0x7FFF, 1),                   // pseudo-NaN
        Make(false, 0x7FFF, (uint64_t(3) << 62)), // quiet NaN
        Make(false, 0x7FFF, (uint64_t(1) << 63)), // infinity
    };
    for (const Extended80& e : invalid) {
        // The 42 shows that a refused conversion leaves the output as it was.
        int64_t units = 42;
        EXPECT_FALSE(ExtendedToUnits(e, units));
        EXPECT_EQ(units, 42);
        EXPECT_FALSE(ExtendedIsFinite(e.data()));
    }
    // The fifth entry is left out because it is a true infinity, which converts to an infinite
    // double and not to NaN.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isnan(ExtendedToDouble(invalid[i])));
}

TEST(Extended, MoneyRoundTripsEveryCount) {
    // The minimum matters because its magnitude, 2^63, has no positive int64_t counterpart; code
    // that negates first would overflow.
    const int64_t cases[] = {0,
                             1,
                             -1,
                             12345000, // 1234.5 yen
                             5000,
                             9999,
                             10000,
                             -10001,
                             123456789012345678,
                             std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min(),
                             std::numeric_limits<int64_t>::min() + 1};
    for (int64_t u : cases) {
        int64_t back = 0;
        ASSERT_TRUE(ExtendedToUnits(UnitsToExtended(u), back)) << u;
        EXPECT_EQ(back, u);
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        // The random shift of 0 to 63 bits spreads the counts over all magnitudes. Without it
        // nearly all of them would be close to the full 63 bits and small amounts would hardly be
        // tried.
        int64_t u = int64_t(rng()) >> (rng() % 64);
        int64_t back = 0;
        ASSERT_TRUE(ExtendedToUnits(UnitsToExtended(u), back)) << u;
        ASSERT_EQ(back, u);
    }
}

TEST(Extended, MoneyKnownValues) {
    // 1234.5, -1 and 0 are exact in a double, so both routes must give the same bytes.
    EXPECT_EQ(UnitsToExtended(12345000), DoubleToExtended(1234.5));
    EXPECT_EQ(UnitsToExtended(-10000), DoubleToExtended(-1.0));
    EXPECT_EQ(UnitsToExtended(0), DoubleToExtended(0.0));
    // 0.0001 yen: 2^77 / 10000 = 0xD1B71758E219652B remainder 8272, so rounded up.
    EXPECT_EQ(UnitsToExtended(1), Make(false, 16383 - 14, 0xD1B71758E219652CULL));
}

TEST(Extended, ExtendedToUnitsRoundsHalfToEvenAndChecksRange) {
    // Halves go to the even neighbour on both sides of zero: 0.03125 yen is 312.5 units and
    // becomes 312, 0.09375 is 937.5 and becomes 938. The limit is 2^63 units, about 9.2234e14 yen,
    // so 9.22e14 fits and 9.23e14 does not. The units column is compared only where ok is true.
    struct Case {
        double yen;
        bool ok;
        int64_t units;
    } cases[] = {
        {0.03125, true, 312}, // 312.5 units
        {0.09375, true, 938}, // 937.5 units
        {-0.03125, true, -312},
        {-0.09375, true, -938},
        {1234.5, true, 12345000},
        {0.00004, true, 0},
        {-0.00006, true, -1},
        {std::ldexp(1.0, -16000 + 15000), true, 0},
        {9.22e14, true, 9220000000000000000},
        {9.23e14, false, 0},
        {-9.23e14, false, 0},
        {1e300, false, 0},
    };
    for (const Case& c : cases) {
        int64_t units = 0;
        EXPECT_EQ(ExtendedToUnits(DoubleToExtended(c.yen), units), c.ok) << c.yen;
        if (c.ok) {
            EXPECT_EQ(units, c.units) << c.yen;
        }
    }
    // The nearest extended to 2^63 units fits only as a negative count.
    Extended80 twoPow63Units = UnitsToExtended(std::numeric_limits<int64_t>::min());
    int64_t units = 0;
    // The sign is the top bit of the last byte. Clearing it turns the smallest count into its
    // positive twin, just above the largest int64_t.
    twoPow63Units[9] &= 0x7F;
    EXPECT_FALSE(ExtendedToUnits(twoPow63Units, units));
    // Tiny extended denormal and a pseudo-denormal are 0 units.
    EXPECT_TRUE(ExtendedToUnits(Make(true, 0, 12345), units));
    EXPECT_EQ(units, 0);
    EXPECT_TRUE(ExtendedToUnits(Make(false, 0, uint64_t(1) << 63), units));
    EXPECT_EQ(units, 0);
}

TEST(Extended, IntegerToUnits) {
    // Whole yen are multiplied by 10000. 922337203685477 gives 9223372036854770000, still below
    // the maximum of 9223372036854775807; one yen more would pass it.
    int64_t out = 0;
    EXPECT_TRUE(IntegerToUnits(-1998, out));
    EXPECT_EQ(out, -19980000);
    EXPECT_TRUE(IntegerToUnits(922337203685477, out));
    EXPECT_EQ(out, 9223372036854770000);
    EXPECT_FALSE(IntegerToUnits(922337203685478, out));
    EXPECT_FALSE(IntegerToUnits(std::numeric_limits<int64_t>::min(), out));
}

#if LDBL_MANT_DIG == 64
// On x86 long double is the same 80-bit format: the hardware is the reference.

Extended80 FromLong(long double v) {
    // A long double takes more than ten bytes in memory and the rest is padding with no fixed
    // content, so exactly ten are copied.
    Extended80 r{};
    std::memcpy(r.data(), &v, 10);
    return r;
}

long double ToLong(const Extended80& e) {
    long double v = 0;
    std::memcpy(&v, e.data(), 10);
    return v;
}

TEST(ExtendedHardware, DoubleToExtendedMatches) {
    std::mt19937_64 rng(1);
    for (int i = 0; i < 300000; ++i) {
        // Random bit patterns reach denormals, infinities and both signs, which random numbers
        // from a plain range would miss.
        double d = std::bit_cast<double>(rng());
        if (std::isnan(d))
            continue;
        ASSERT_EQ(DoubleToExtended(d), FromLong(d)) << d;
    }
}

TEST(ExtendedHardware, ExtendedToDoubleMatches) {
    std::mt19937_64 rng(2);
    for (int i = 0; i < 600000; ++i) {
        Extended80 e{};
        uint64_t m = rng();
        // Bias exponents towards the double range and its edges.
        unsigned exp;
        // Case 1 spans the double range and runs past both ends. Case 2 takes exponents -1092 to
        // -1013, around the denormals, and the default takes 1020 to 1027, around the overflow at
        // 1024. Uniform exponents alone, as in case 0, would mostly give infinity or zero.
        switch (i % 4) {
        case 0:
            exp = unsigned(rng()) & 0x7FFF;
            break;
        case 1:
            exp = 16383 - 1100 + unsigned(rng() % 2200);
            break;
        case 2:
            exp = 16383 - 1022 - 70 + unsigned(rng() % 80);
            break;
        default:
            exp = 16383 + 1020 + unsigned(rng() % 8);
            break;
        }
        // This applies to half of the case 1 values. Clearing the ten lowest bits but keeping bit
        // 10 makes the part a normal double drops either zero or exactly half, a tie that random
        // bits would almost never hit.
        if (i % 8 == 1)
            m &= ~uint64_t(0x7FF) | (uint64_t(1) << 10); // exact halves
        e = Make(rng() & 1, exp, m);
        double mine = ExtendedToDouble(e);
        double hard = double(ToLong(e));
        // About half of the random mantissas lack the top bit. With a nonzero exponent that is an
        // invalid form, which the hardware turns into NaN.
        if (std::isnan(hard)) {
            ASSERT_TRUE(std::isnan(mine)) << std::hex << m << " " << exp;
            continue;
        }
        ASSERT_EQ(Bits(mine), Bits(hard)) << std::hex << m << " " << exp;
    }
}

TEST(ExtendedHardware, UnitsToExtendedMatchesDivision) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 300000; ++i) {
        int64_t u = int64_t(rng()) >> (rng() % 64);
        // An int64_t fits exactly into the 64-bit mantissa, so the division is the only step that
        // rounds. volatile makes the value go through memory before it.
        volatile long double num = (long double)u;
        long double yen = num / 10000.0L;
        ASSERT_EQ(UnitsToExtended(u), FromLong(yen)) << u;
    }
}

TEST(ExtendedHardware, ExtendedToUnitsMatchesExactProducts) {
    // With at most 54 significant mantissa bits, value*10000 is exact in long double, so
    // rounding it to an integer is the reference.
    std::mt19937_64 rng(4);
    for (int i = 0; i < 300000; ++i) {
        // Clearing ten bits leaves 54. 10000 is 625 * 16 and 625 needs ten bits, so the product
        // fits into 64 bits without rounding.
        uint64_t m = (rng() | (uint64_t(1) << 63)) & ~uint64_t(0x3FF);
        // Exponents from -30 to 49 reach from far below one unit to just past the int64_t limit:
        // 2^50 * 10000 is about 1.1e19.
        unsigned exp = 16383 - 30 + unsigned(rng() % 80);
        Extended80 e = Make(rng() & 1, exp, m);
        long double product = ToLong(e) * 10000.0L;
        int64_t units = 0;
        bool ok = ExtendedToUnits(e, units);
        if (std::fabs(product) >= 9223372036854775807.0L) {
            ASSERT_FALSE(ok) << (double)product;
            continue;
        }
        ASSERT_TRUE(ok);
        // llrintl follows the current rounding mode, by default to nearest with ties to even, the
        // same rule as for money.
        ASSERT_EQ(units, llrintl(product)) << (double)product;
    }
}
#endif

} // namespace
} // namespace zf
