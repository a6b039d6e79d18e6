#pragma once
#include <cstdint>
#include <string>

namespace zf {

// Money: a signed 64-bit count of ten-thousandths of a yen. Sums and differences are exact;
// a result outside the 64-bit range raises EOverflow instead of wrapping.
struct Currency {
    static constexpr int64_t kScale = 10000;
    int64_t units = 0;

    constexpr Currency() = default;
    static constexpr Currency FromUnits(int64_t u) {
        Currency c;
        c.units = u;
        return c;
    }
    // Whole yen; overflow raises EOverflow.
    static Currency FromYen(int64_t yen);

    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator-() const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

    bool IsZero() const { return units == 0; }
    // Truncation toward zero to whole yen.
    int64_t TruncYen() const { return units / kScale; }
    // Plain decimal text, minimal digits: "1234.5", "-3", "0".
    std::string ToString() const;
};

// Checked 64-bit helpers shared by every money computation.
int64_t CheckedAdd(int64_t a, int64_t b);
int64_t CheckedSub(int64_t a, int64_t b);
int64_t CheckedMul(int64_t a, int64_t b);

// Rounds a/b to the nearest integer, halves to even (b > 0).
int64_t DivRoundHalfEven(int64_t a, int64_t b);
// Truncation toward zero of a/b (C++ division); named for the rule it applies.
inline int64_t DivTrunc(int64_t a, int64_t b) {
    return a / b;
}

// Whole yen grouped by thousands, the "0," display format: nearest yen, halves to the even
// neighbour; "-1,234".
std::string FormatYenGrouped(Currency c);
// An integer grouped by thousands: "12,345", "-7".
std::string FormatGrouped(int64_t value);
// The statements' amount text, format "%11.0n": whole yen as FormatYenGrouped rounds them
// (halves to even), grouped by thousands, padded on the left with blanks to 11 characters.
std::string FormatAmount(Currency c);

} // namespace zf
