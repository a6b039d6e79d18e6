/*
 * Finds the Japanese era of a date and renders dates through picture strings. FormatDate decodes
 * the date once, then walks the picture byte by byte: quoted text and two-byte characters are
 * copied, and runs of one picture letter become a field. The era is looked up on first need. The
 * title and day texts at the end each pair a fixed picture with a date, and the yearly ones use 31
 * December.
 */
#include "platform/Era.h"

#include "platform/Sjis.h"

#include <array>

namespace zf {
namespace {

struct EraStart {
    const char* utf8Name;
    int year, month, day;
};

// Oldest first.
constexpr std::array<EraStart, 5> kEras = {{
    {"明治", 1868, 1, 1},
    {"大正", 1912, 7, 30},
    {"昭和", 1926, 12, 25},
    {"平成", 1989, 1, 8},
    {"令和", 2019, 5, 1},
}};

// The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes in Shift-JIS.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// minWidth counts digits only; a minus sign comes on top.
std::string Digits(int value, int minWidth) {
    std::string s = std::to_string(value < 0 ? -value : value);
    if (int(s.size()) < minWidth)
        s.insert(0, size_t(minWidth) - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

} // namespace

EraYear EraOf(TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    // Newest first, so the first era already begun is the right one. 7 January 1989 fails the 平成
    // test on the day and falls to 昭和, year 1989 - 1926 + 1 = 64.
    for (auto era = kEras.rbegin(); era != kEras.rend(); ++era) {
        bool started =
            y != era->year ? y > era->year : (m != era->month ? m > era->month : d >= era->day);
        if (started)
            return {sj(era->utf8Name), y - era->year + 1};
    }
    return {std::string(), y};
}

std::string FormatDate(const std::string& picture, TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    EraYear era; // looked up only when the picture asks for it
    bool eraKnown = false;
    auto needEra = [&] {
        if (!eraKnown)
            era = EraOf(date);
        eraKnown = true;
    };
    std::string out;
    const size_t n = picture.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(picture[i]);
        if (c == '"' || c == '\'') {
            size_t close = picture.find(char(c), i + 1);
            // An unclosed literal runs to the end of the picture.
            if (close == std::string::npos)
                close = n;
            out.append(picture, i + 1, close - i - 1);
            i = close < n ? close + 1 : n;
            continue;
        }
        // The second byte of a Shift-JIS character can equal a letter such as 'm', so both bytes
        // are copied before any letter is examined. A lone lead byte at the end is copied by
        // itself; i then passes n and the loop stops.
        if (IsLeadByte(c)) {
            out.append(picture, i, i + 1 < n ? 2 : 1);
            i += 2;
            continue;
        }
        char lower = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        size_t run = 1;
        if (lower == 'g' || lower == 'e' || lower == 'y' || lower == 'm' || lower == 'd') {
            // Upper and lower case count as one run, so "Yy" reads as "yy".
            while (i + run < n) {
                char next = picture[i + run];
                if (next >= 'A' && next <= 'Z')
                    next = char(next + 32);
                if (next != lower)
                    break;
                ++run;
            }
        }
        switch (lower) {
        case 'g':
            needEra();
            if (run == 1) {
                // The name is Shift-JIS, so its first character normally takes two bytes; cutting
                // one would leave half a character.
                bool wide =
                    !era.name.empty() && IsLeadByte(static_cast<unsigned char>(era.name[0]));
                out += era.name.substr(0, wide ? 2 : 1);
            } else {
                out += era.name;
            }
            break;
        // Before the first era the name is empty and the year Gregorian, so 1850 prints as "1850".
        // In an era's first year "ee" gives "01".
        case 'e':
            needEra();
            // The first year of an era is written 元 (元年), as the forms write it.
            if (run == 1 && era.year == 1 && !era.name.empty())
                out += sj("元");
            else
                out += Digits(era.year, run == 1 ? 1 : 2);
            break;
        case 'y':
            out += run <= 2 ? Digits(y % 100, 2) : Digits(y, 4);
            break;
        case 'm':
            out += Digits(m, run == 1 ? 1 : 2);
            break;
        case 'd':
            out += Digits(d, run == 1 ? 1 : 2);
            break;
        default:
            out += char(c);
            break;
        }
        i += run;
    }
    return out;
}

const std::string& SettleTitlePicture() {
    return sj(" gg e\"(\"yyyy\")年分所得税青色申告決算書(一般用)\"");
}
const std::string& DayPicture() {
    return sj(" gge\"年\"m\"月\"d\"日\"");
}
const std::string& YearEndPicture() {
    return sj(" gge\"年\"m\"月\"d\"日現在\"");
}

// The day must exist in 1998 for the fallback to work: 29 February 2001 is refused, and the second
// attempt then throws EConvertError. 31 December exists in every year, so the callers here do not
// meet this.
TDateTime DateOfYearOr1998(int year, int month, int day) {
    TDateTime date;
    if (TryEncodeDate(year, month, day, date))
        return date;
    return EncodeDate(1998, month, day);
}

std::string SettleTitleText(int year) {
    // The era of a year's statements is the one of its last day: 2019 is 令和元年分.
    return FormatDate(SettleTitlePicture(), DateOfYearOr1998(year, 12, 31));
}
std::string DayText(TDateTime date) {
    return FormatDate(DayPicture(), date);
}
std::string YearEndText(int year) {
    return FormatDate(YearEndPicture(), DateOfYearOr1998(year, 12, 31));
}

} // namespace zf
