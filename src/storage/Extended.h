#pragma once
#include <array>
#include <cstdint>

namespace zf {

// The 80-bit extended-precision value of the stream, as its ten bytes: the 64-bit mantissa
// with explicit integer bit (little-endian), then 15 bits of exponent biased by 16383 and the
// sign bit. All conversions are integer arithmetic; long double is never relied on.
using Extended80 = std::array<uint8_t, 10>;

// Exact: every double is an extended. NaNs keep sign and payload and come out quiet.
Extended80 DoubleToExtended(double value);
// Nearest double, ties to even; overflow gives infinity, underflow denormals or zero.
// Unnormals, pseudo-infinities and pseudo-NaNs (integer bit clear with a non-zero exponent)
// are invalid operands to the x87 and read as NaN; pseudo-denormals read by their value.
double ExtendedToDouble(const uint8_t* bytes);
inline double ExtendedToDouble(const Extended80& e) {
    return ExtendedToDouble(e.data());
}

// True for a value with a meaning as a number (not infinite, NaN or an invalid form).
bool ExtendedIsFinite(const uint8_t* bytes);

// Money in the stream is the amount in yen. The nearest extended to units/10000, ties to
// even. Every int64 count survives UnitsToExtended followed by ExtendedToUnits.
Extended80 UnitsToExtended(int64_t units);
// value*10000 rounded to the nearest integer, halves to even, computed exactly. False when
// the value is not finite or the result is outside the int64 range; out is then unchanged.
bool ExtendedToUnits(const uint8_t* bytes, int64_t& out);
inline bool ExtendedToUnits(const Extended80& e, int64_t& out) {
    return ExtendedToUnits(e.data(), out);
}
// A money amount stored as an integer value (whole yen): v*10000, false on overflow.
bool IntegerToUnits(int64_t v, int64_t& out);

} // namespace zf
