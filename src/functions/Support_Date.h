// Date values and their calendar: a date value is a real whose whole part
// counts days from 30 December 1899 (day 0) and whose fraction is the time
// of day (0.5 is noon). A negative value is a day before day 0; its time of
// day is the fraction without its sign, so -1.25 is 29 December 1899 at
// 6:00, counted forward from that day's midnight.
//
// The calendar is the Gregorian one for every year. Dates are decoded only
// for the years 1 to 9999: outside them (and for NaN or infinities) there
// are no parts, and the functions that need parts give 0 or the empty text.
#pragma once

#include <cstdint>
#include <string>

namespace date {

// The parts of a date value; the time is rounded to the millisecond.
struct DateParts {
  int32_t year = 0, month = 0, day = 0;
  int32_t hour = 0, minute = 0, second = 0, millisecond = 0;
  int64_t dayNumber = 0;  // the whole day the parts belong to (0 is 30 December 1899)
};

bool IsLeapYear(int64_t year);
// 28 to 31; 0 for a month outside 1 to 12.
int32_t DaysInMonth(int64_t year, int64_t month);

// Years 1 to 9999, months 1 to 12, days within the month.
bool ValidDate(int64_t year, int64_t month, int64_t day);
// 0:00:00 to 23:59:59, and 24:00:00 as the end of the day.
bool ValidTime(int64_t hour, int64_t minute, int64_t second);

// The value of a valid date at midnight, or of a valid time of day (24:00:00
// is 1); 0 for parts that are not valid.
double EncodeDate(int64_t year, int64_t month, int64_t day);
double EncodeTime(int64_t hour, int64_t minute, int64_t second);
// A day and a time of day as one value: the time is added to a day from
// day 0 on and taken away from a day before it.
double Compose(double day, double time);

// The parts of a value; false outside the years 1 to 9999.
bool Decode(double value, DateParts& out);

// The day of a value (its whole part) and its time of day (its fraction
// without sign).
double DayOf(double value);
double TimeOf(double value);
// The value on one time line, where later is always larger: the day plus
// its time of day. FromLinear turns such a value back.
double Linear(double value);
double FromLinear(double linear);

// Now, by the local clock of the machine.
double Now();

// Adds whole months, keeping the time of day and the day of the month
// (reduced to the month's last day). 0 when the start or the result lies
// outside the years 1 to 9999.
double IncMonths(double value, int64_t months);
// Adds an amount of days (fractions for hours, minutes, seconds) on the
// time line.
double IncDays(double value, double days);

// 1 = Sunday to 7 = Saturday.
int32_t WeekDay(int64_t dayNumber);
// The week of the year: weeks start on Monday and week 1 holds the year's
// first Thursday, so the first days of January may be in week 52 or 53
// and the last days of December in week 1.
int32_t WeekOfYear(int64_t dayNumber);
// 1 for 1 January.
int32_t DayOfYear(const DateParts& parts);

// -1, 0 or 1 as a is earlier than, equal to or later than b.
int32_t CompareDateTime(double a, double b);
int32_t CompareDate(double a, double b);
int32_t CompareTime(double a, double b);

enum class TextForm { DateTime, Date, Time };
// The value as text in the date and time formats of a locale (the user's
// when `locale` is empty): the locale's date format with four-digit years
// and its time format with seconds. The C and POSIX locales write
// 2006-01-31 and 13:05:09. The empty text outside the years 1 to 9999.
std::string ToText(double value, TextForm form, const std::string& locale = "");

}  // namespace date
