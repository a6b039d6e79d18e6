/*
 * Converts between calendar dates and day numbers, and supplies the current day and time. Encoding
 * counts days from 0001-01-01 and shifts them to the 1899 epoch; decoding undoes the shift and
 * peels off 400-, 100-, 4- and 1-year cycles. The clock functions ask a replaceable provider first
 * and the system's local time otherwise. Environment variables can install fixed providers, which
 * affect later calls throughout the process.
 */
#include "platform/DateTime.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zf {
namespace {

// Days from 0001-01-01 (proleptic Gregorian) to 1899-12-30.
constexpr long kEpochOffset = 693594;

// Whole years before y, with one leap day per 4 years, less centuries, plus every 400th year.
long DaysBeforeYear(long y) {
    --y;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

[[noreturn]] void ThrowInvalidDate() {
    throw EConvertError(sj("日付に変換できない値が渡されました"));
}

// A function-local static is built on first use, so the clock also works during static
// initialisation elsewhere. Empty means the system clock.
std::function<TDateTime()>& Provider() {
    static std::function<TDateTime()> provider;
    return provider;
}

} // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// On failure out is left untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (!IsValidDate(year, month, day))
        return false;
    long days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    days += day - 1;
    // 1998-01-01 has 729389 days before it, and 729389 - 693594 + 1 = 35796. DecodeDate applies
    // the exact inverse, so both must change together.
    out = double(days - kEpochOffset + 1);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d))
        ThrowInvalidDate();
    return d;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    // Floor rather than truncation keeps times before day 0 on their own day: -0.25 belongs to day
    // -1. The negated range test also rejects NaN before the conversion to long.
    double whole = std::floor(date);
    // Valid range: 0001-01-01 .. 9999-12-31.
    if (!(whole >= -693593.0 && whole <= 2958465.0))
        ThrowInvalidDate();
    long n = long(whole) + kEpochOffset - 1; // days since 0001-01-01
    long y400 = n / 146097, r = n % 146097;
    long y100 = r / 36524;
    // The last day of a 400-year cycle, such as 2000-12-31, leaves r = 146096 and a quotient of 4;
    // it still belongs to the fourth century, index 3.
    if (y100 == 4)
        y100 = 3;
    r -= y100 * 36524;
    long y4 = r / 1461;
    r %= 1461;
    long y1 = r / 365;
    // Likewise, 31 December of a leap year can leave r = 1460, which divides to 4 but lies in year
    // index 3.
    if (y1 == 4)
        y1 = 3;
    r -= y1 * 365;
    year = int(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    month = 1;
    while (r >= DaysInMonth(year, month)) {
        r -= DaysInMonth(year, month);
        ++month;
    }
    day = int(r + 1);
}

int YearOf(TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    return y;
}

TDateTime Today() {
    // The provider's value is returned unrounded and Now adds the time of day to it, so it has to
    // be a whole day.
    if (auto& p = Provider())
        return p();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

namespace {
unsigned g_providerGeneration = 0;
}

void SetTodayProvider(std::function<TDateTime()> provider) {
    Provider() = std::move(provider);
    ++g_providerGeneration;
}

unsigned TodayProviderGeneration() {
    return g_providerGeneration;
}

namespace {
std::function<int()>& TimeProvider() {
    static std::function<int()> provider;
    return provider;
}
} // namespace

void SetTimeOfDayProvider(std::function<int()> secondsSinceMidnight) {
    TimeProvider() = std::move(secondsSinceMidnight);
}

TDateTime Now() {
    int seconds = 0;
    if (auto& p = TimeProvider()) {
        seconds = p();
    } else {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    }
    // The clamp keeps a leap second or an out-of-range provider value from spilling into another
    // day; 43200 seconds adds 0.5.
    return Today() + std::clamp(seconds, 0, 86399) / 86400.0;
}

bool PinTodayFromEnvironment(std::string& error) {
    if (const char* time = std::getenv("ZANFLOR_TIME"); time && *time) {
        int h = 0, m = 0, s = 0;
        char end = 0;
        // The trailing %c detects extra text: "12:30:45x" converts four items instead of three and
        // is refused.
        if (std::sscanf(time, "%2d:%2d:%2d%c", &h, &m, &s, &end) != 3 || h < 0 || h > 23 || m < 0 ||
            m > 59 || s < 0 || s > 59) {
            error = std::string("ZANFLOR_TIME is not a time of the form HH:MM:SS: ") + time;
            return false;
        }
        const int seconds = h * 3600 + m * 60 + s;
        SetTimeOfDayProvider([seconds] { return seconds; });
    }
    const char* text = std::getenv("ZANFLOR_TODAY");
    if (!text || !*text)
        return true;
    // The length is tested first, so the indexing stays inside the text. This checks the shape
    // only; TryEncodeDate refuses impossible dates such as 2023-02-29.
    bool shaped = std::strlen(text) == 10 && text[4] == '-' && text[7] == '-';
    for (int i = 0; shaped && i < 10; ++i)
        shaped = i == 4 || i == 7 || (text[i] >= '0' && text[i] <= '9');
    TDateTime day = 0;
    if (!shaped || !TryEncodeDate(std::atoi(text), std::atoi(text + 5), std::atoi(text + 8), day)) {
        error = std::string("ZANFLOR_TODAY is not a date of the form YYYY-MM-DD: ") + text;
        return false;
    }
    SetTodayProvider([day] { return day; });
    return true;
}

} // namespace zf
