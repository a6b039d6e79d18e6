/*
 * Does money arithmetic on 64-bit counts of ten-thousandths of a yen and turns amounts into text.
 * The operators go through the checked helpers, which throw EOverflow. Display text is first
 * rounded to whole yen by DivRoundHalfEven, then grouped, then padded; ToString skips the rounding
 * and keeps the fraction.
 */
#include "platform/Currency.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <cstdlib>

namespace zf {
namespace {
[[noreturn]] void Overflow() {
    throw EOverflow(sj("算術演算でオーバーフローしました"));
}
} // namespace

int64_t CheckedAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        Overflow();
    return r;
}
int64_t CheckedSub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        Overflow();
    return r;
}
int64_t CheckedMul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        Overflow();
    return r;
}

int64_t DivRoundHalfEven(int64_t a, int64_t b) {
    int64_t q = a / b, r = a % b;
    // |2r| compared with b without overflow.
    uint64_t ar = r < 0 ? uint64_t(0) - uint64_t(r) : uint64_t(r);
    uint64_t half = uint64_t(b) - ar; // ar > half  <=>  2ar > b
    // A tie moves only an odd quotient: 25000 / 10000 has q 2, ar 5000 and half 5000, so it stays
    // 2, while 35000 goes from 3 to 4.
    bool away = ar > half || (ar == half && (q & 1) != 0);
    if (away)
        q += (r < 0) ? -1 : 1;
    return q;
}

Currency Currency::FromYen(int64_t yen) {
    return FromUnits(CheckedMul(yen, kScale));
}
Currency Currency::operator+(Currency o) const {
    return FromUnits(CheckedAdd(units, o.units));
}
Currency Currency::operator-(Currency o) const {
    return FromUnits(CheckedSub(units, o.units));
}
Currency Currency::operator-() const {
    // The lowest 64-bit value has no positive counterpart, so negating it throws.
    return FromUnits(CheckedSub(0, units));
}

std::string Currency::ToString() const {
    bool neg = units < 0;
    uint64_t a = neg ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    std::string s = std::to_string(a / kScale);
    uint64_t frac = a % kScale;
    if (frac) {
        // Adding the scale keeps leading zeros: a fraction of 500 becomes 10500, then "0500", and
        // "05" once the trailing zeros are gone.
        std::string f = std::to_string(frac + kScale).substr(1);
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        s += "." + f;
    }
    return neg ? "-" + s : s;
}

std::string FormatGrouped(int64_t yen) {
    bool neg = yen < 0;
    uint64_t a = neg ? uint64_t(0) - uint64_t(yen) : uint64_t(yen);
    std::string digits = std::to_string(a), out;
    int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        // For 12345 the comma follows index 1, where three digits remain.
        if ((n - 1 - i) % 3 == 0 && i != n - 1)
            out += ',';
    }
    return neg ? "-" + out : out;
}

std::string FormatYenGrouped(Currency c) {
    return FormatGrouped(DivRoundHalfEven(c.units, Currency::kScale));
}

std::string FormatAmount(Currency c) {
    std::string text = FormatYenGrouped(c);
    if (text.size() < 11)
        text.insert(0, 11 - text.size(), ' ');
    return text;
}

} // namespace zf
