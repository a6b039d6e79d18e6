#pragma once
#include <functional>
#include <string>

namespace zf {

// Day number counted from 30 December 1899 (day 0); 1 January 1998 is 35796. The model uses whole
// days.
using TDateTime = double;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
// Throws EConvertError "日付に変換できない値が渡されました" for an impossible date (year 1..9999).
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
// Splits the whole part of a date; fails like EncodeDate outside years 1..9999.
void DecodeDate(TDateTime date, int& year, int& month, int& day);
int YearOf(TDateTime date);

// Today's date (whole day, local time), from an injectable clock.
TDateTime Today();
// Replaces the clock (tests); an empty function restores the system clock.
void SetTodayProvider(std::function<TDateTime()> provider);
// Changes whenever the provider is replaced, so callers that cache today's date can tell.
unsigned TodayProviderGeneration();

// Now: Today() with the time of day as the fraction of a day, from its own injectable clock
// (seconds since midnight, local time), so that a test pinning both gets one instant.
TDateTime Now();
void SetTimeOfDayProvider(std::function<int()> secondsSinceMidnight);

// The programs' pin of today: ZANFLOR_TODAY=YYYY-MM-DD, read only when set, fixes Today() for the
// process (the tests that run the programs set it). False, with `error` (UTF-8) set, when the
// variable holds no such date; nothing is pinned then. ZANFLOR_TIME=HH:MM:SS pins the time of
// day the same way.
bool PinTodayFromEnvironment(std::string& error);

} // namespace zf
