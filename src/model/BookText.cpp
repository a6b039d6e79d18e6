#include "model/BookText.h"

#include "platform/Sjis.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace zf {
namespace {

bool IsSjisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The half-width form of a Shift-JIS character an amount may be typed with, else 0: the
// full-width digits, "＋", "－", "ー" (what an input method types for a minus), "．" and
// "，", and the half-width katakana "ｰ".
char HalfWidthAmountChar(unsigned char lead, unsigned char trail) {
    if (lead == 0x82 && trail >= 0x4F && trail <= 0x58)
        return char('0' + (trail - 0x4F));
    if (lead == 0x81) {
        switch (trail) {
        case 0x7B:
            return '+';
        case 0x7C: // "－"
        case 0x5B: // "ー"
            return '-';
        case 0x44:
            return '.';
        case 0x43:
            return ',';
        default:
            return 0;
        }
    }
    return 0;
}

// Only "+", "-", "." and the digits count, their full-width forms taken as half-width; every
// other character is dropped whole, so a double-byte character's trail byte never counts.
std::string FilterAmount(const std::string& text) {
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (IsSjisLead(c) && i + 1 < text.size()) {
            c = static_cast<unsigned char>(
                HalfWidthAmountChar(c, static_cast<unsigned char>(text[++i])));
        } else if (c == 0xB0) {
            c = '-';
        }
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
            kept += char(c);
    }
    return kept;
}

[[noreturn]] void ThrowNotANumber(const std::string& filtered) {
    std::string message = sj("'%s' は浮動小数点数ではありません");
    message.replace(message.find("%s"), 2, filtered);
    throw EConvertError(message);
}

[[noreturn]] void ThrowTooLarge(const std::string& filtered) {
    std::string message = sj("'%s' は金額として大きすぎます");
    message.replace(message.find("%s"), 2, filtered);
    throw EAmountTooLarge(message);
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
        ThrowTooLarge(filtered);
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
        ThrowTooLarge(filtered);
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

TDateTime TextToDate(const std::string& text, int yearOfShortDate) {
    DateFields f;
    if (!SplitDate(text, f))
        ThrowNotADate(text);
    int year = f.year < 0 ? yearOfShortDate : f.year;
    TDateTime date;
    if (!TryEncodeDate(year, f.month, f.day, date))
        ThrowNotADate(text);
    return date;
}

namespace {

std::string DateText(TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    return std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d);
}

[[noreturn]] void ThrowOutsideBook(const TAccountBook* book, const std::string& text) {
    std::string span = std::to_string(book->Year()) + sj("年");
    if (book->Period() != 0)
        span += sj("：") + DateText(book->StartDate()) + sj("～") + DateText(book->EndDate());
    throw EDateOutsideBook(sj("日付 ") + text + sj(" は帳簿の年度（") + span +
                           sj("）の日付ではありません"));
}

} // namespace

TDateTime ToBookDate(const TAccountBook* book, const std::string& text) {
    DateFields f;
    if (!SplitDate(text, f))
        ThrowNotADate(text);
    // A year of the user's own that is not the book's is refused: the date would go into the
    // wrong year's figures. A text without a year is a day of the book's year, never today's.
    if (book->Period() == 0) {
        if (f.year >= 0 && f.year != book->Year()) {
            if (!IsValidDate(f.year, f.month, f.day))
                ThrowNotADate(text);
            ThrowOutsideBook(book, text);
        }
        if (!IsValidDate(f.year < 0 ? 2000 : f.year, f.month, f.day))
            ThrowNotADate(text);
        return EncodeDate(book->Year(), f.month, f.day);
    }
    if (f.year >= 0) {
        TDateTime date;
        if (!TryEncodeDate(f.year, f.month, f.day, date))
            ThrowNotADate(text);
        if (date < book->StartDate() || date > book->EndDate())
            ThrowOutsideBook(book, text);
        return date;
    }
    if (!IsValidDate(2000, f.month, f.day))
        ThrowNotADate(text);
    // Month and day within the period: in the start's year from the start month and day on,
    // else in the year after.
    int y, m, d;
    DecodeDate(book->StartDate(), y, m, d);
    if (f.month < m || (f.month == m && f.day < d))
        ++y;
    return EncodeDate(y, f.month, f.day);
}

namespace {

[[noreturn]] void ThrowField(const std::string& field, const std::string& text, bool tooLarge) {
    if (text.find_first_not_of(' ') == std::string::npos)
        throw EConvertError(field + sj("が入力されていません"));
    if (tooLarge)
        throw EAmountTooLarge(field + sj("「") + text +
                              sj("」は大きすぎます（扱える金額は ±922,337,203,685,477 円まで）"));
    throw EConvertError(field + sj("「") + text + sj("」は数値として読めません"));
}

} // namespace

Currency ReadAmountField(const std::string& field, const std::string& text) {
    try {
        return AmountTextToCurr(text);
    } catch (const EAmountTooLarge&) {
        ThrowField(field, text, true);
    } catch (const EConvertError&) {
        ThrowField(field, text, false);
    }
}

double ReadFloatField(const std::string& field, const std::string& text) {
    try {
        return AmountTextToFloat(text);
    } catch (const EConvertError&) {
        ThrowField(field, text, false);
    }
}

} // namespace zf
