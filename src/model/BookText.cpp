#include "model/BookText.h"

#include "platform/Sjis.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace zf {
namespace {

std::string FilterAmount(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
            kept += c;
    return kept;
}

[[noreturn]] void ThrowNotANumber(const std::string& filtered) {
    std::string message = sj("'%s' は浮動小数点数ではありません");
    message.replace(message.find("%s"), 2, filtered);
    throw EConvertError(message);
}

[[noreturn]] void ThrowNotADate(const std::string& text) {
    std::string message = sj("'%s' は日付ではありません");
    message.replace(message.find("%s"), 2, text);
    throw EConvertError(message);
}

// A decimal: an optional sign, digits, an optional point with digits; at least one digit.
struct Decimal {
    bool negative = false;
    std::string whole;
    std::string fraction;
};

bool SplitDecimal(const std::string& s, Decimal& out) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        out.negative = s[i++] == '-';
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        out.whole += s[i++];
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            out.fraction += s[i++];
    }
    return i == s.size() && !(out.whole.empty() && out.fraction.empty());
}

// Date fields as typed; year < 0 when the text gives only month and day.
struct DateFields {
    int year = -1;
    int month = 0;
    int day = 0;
};

bool ParseNumber(const std::string& s, size_t& i, int maxDigits, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (++digits > maxDigits)
            return false;
        value = value * 10 + (s[i++] - '0');
    }
    return digits > 0;
}

bool IsDateSeparator(char c) {
    return c == '/' || c == '-' || c == '.';
}

bool SplitDate(const std::string& text, DateFields& out) {
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return false;
    std::string s = text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
    int values[3], digits[3], count = 0;
    size_t i = 0;
    while (true) {
        if (count == 3 || !ParseNumber(s, i, 4, values[count], digits[count]))
            return false;
        ++count;
        if (i == s.size())
            break;
        if (!IsDateSeparator(s[i++]))
            return false;
    }
    if (count == 2) {
        out.month = values[0];
        out.day = values[1];
    } else if (count == 3) {
        // A year of one or two digits: 00-49 are the 2000s, 50-99 the 1900s.
        out.year = values[0];
        if (digits[0] <= 2)
            out.year += out.year < 50 ? 2000 : 1900;
        out.month = values[1];
        out.day = values[2];
    } else {
        return false;
    }
    return digits[count - 2] <= 2 && digits[count - 1] <= 2;
}

// The same month and day twelve months later (or earlier), clamped to the target month.
TDateTime MoveByYear(TDateTime date, int years) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    y += years;
    return EncodeDate(y, m, std::min(d, DaysInMonth(y, m)));
}

} // namespace

bool SameAmountText(const std::string& a, const std::string& b) {
    return FilterAmount(a) == FilterAmount(b);
}

Currency AmountTextToCurr(const std::string& text) {
    std::string filtered = FilterAmount(text);
    Decimal dec;
    if (!SplitDecimal(filtered, dec))
        ThrowNotANumber(filtered);
    size_t lead = dec.whole.find_first_not_of('0');
    std::string whole = lead == std::string::npos ? "" : dec.whole.substr(lead);
    if (whole.size() > 16) // far beyond the money range
        ThrowNotANumber(filtered);
    unsigned __int128 units = 0;
    for (char c : whole)
        units = units * 10 + unsigned(c - '0');
    std::string fraction = dec.fraction;
    for (int k = 0; k < 4; ++k)
        units = units * 10 + unsigned(k < int(fraction.size()) ? fraction[size_t(k)] - '0' : 0);
    // The digits beyond the fourth decimal round the units to the nearest, halves to even.
    if (fraction.size() > 4) {
        char first = fraction[4];
        bool restNonZero = fraction.find_first_not_of('0', 5) != std::string::npos;
        if (first > '5' || (first == '5' && (restNonZero || (units & 1) != 0)))
            ++units;
    }
    const unsigned __int128 limit = dec.negative ? (unsigned __int128)INT64_MAX + 1 : INT64_MAX;
    if (units > limit)
        ThrowNotANumber(filtered);
    int64_t value = units == (unsigned __int128)INT64_MAX + 1 ? INT64_MIN
                    : dec.negative                            ? -int64_t(units)
                                                              : int64_t(units);
    return Currency::FromUnits(value);
}

double AmountTextToFloat(const std::string& text) {
    std::string filtered = FilterAmount(text);
    Decimal dec;
    if (!SplitDecimal(filtered, dec))
        ThrowNotANumber(filtered);
    // Locale-independent: the decimal separator is always the point.
    std::string plain =
        (dec.whole.empty() ? "0" : dec.whole) + "." + (dec.fraction.empty() ? "0" : dec.fraction);
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size())
        ThrowNotANumber(filtered);
    return dec.negative ? -value : value;
}

TDateTime TextToDate(const std::string& text) {
    DateFields f;
    if (!SplitDate(text, f))
        ThrowNotADate(text);
    int year = f.year < 0 ? YearOf(Today()) : f.year;
    TDateTime date;
    if (!TryEncodeDate(year, f.month, f.day, date))
        ThrowNotADate(text);
    return date;
}

TDateTime ToBookDate(const TAccountBook* book, const std::string& text) {
    if (book->Period() == 0) {
        DateFields f;
        if (!SplitDate(text, f))
            ThrowNotADate(text);
        // Only month and day are kept, so a text without a year is checked against the book's
        // year (29 February of a leap book year is accepted in any current year); a text with a
        // year must be a date of that year.
        if (!IsValidDate(f.year < 0 ? 2000 : f.year, f.month, f.day))
            ThrowNotADate(text);
        return EncodeDate(book->Year(), f.month, f.day);
    }
    TDateTime date = TextToDate(text);
    if (date > book->EndDate())
        return MoveByYear(date, -1);
    if (date < book->StartDate())
        return MoveByYear(date, 1);
    return date;
}

} // namespace zf
