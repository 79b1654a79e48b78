/*
 * Converts between date values and calendar parts, and does calendar arithmetic, week numbering,
 * comparison and locale text on them. A date value is a real counting days from 30 December 1899,
 * with its fraction as the time of day. For a negative day the time is subtracted rather than
 * added, so Linear and FromLinear map values onto a plain increasing line before any adding or
 * comparing. Decode accepts only 0001-01-01 to 9999-12-31 and rounds the time to milliseconds;
 * most functions go through it.
 */
#include "functions/Support_Date.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace date {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days from 1 January 1970 of a date of the Gregorian calendar, for any
// year (the algorithm of the "days from civil" family, exact in integers).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counting January and February in the previous year puts the leap day at the end of a
  // March-based year.
  y -= m <= 2 ? 1 : 0;
  // Floor division, so that yoe stays in 0..399 for negative years too.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int32_t& m, int32_t& d) {
  z += 719468;
  // Floor division again, so that doe is in 0..146096 for days before year 0.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  // In the March-based year, January and February come after December and belong to the next civil
  // year.
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Day 0 of the date values, 30 December 1899, in days from 1970.
const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

// This gives 0 for 30 December 1899 and 2 for 1 January 1900.
int64_t DayNumber(int64_t year, int64_t month, int64_t day) { return DaysFromCivil(year, month, day) - kDayZero; }

// The first and last day that decode: 1 January 0001 and 31 December 9999.
const int64_t kFirstDay = DayNumber(1, 1, 1);
const int64_t kLastDay = DayNumber(9999, 12, 31);

// A date format with its years (two-digit or not) written as four digits,
// as the short date of a desktop shows them: 0001 to 9999.
std::string WithFullYears(const std::string& format, int32_t year) {
  // With years 1 to 9999, the year is printed as four digits, and the buffer has room for them.
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(year));
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      const char c = format[i + 1];
      // Both %Y and %y become the four digits. Any other directive, %% included, is copied as a
      // pair, so "%%Y" stays literal.
      if (c == 'Y' || c == 'y') out += digits;
      else out.append(format, i, 2);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

int32_t Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int64_t year, int64_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An invalid month gives 0 days, which makes ValidDate reject every day in it.
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool ValidDate(int64_t year, int64_t month, int64_t day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool ValidTime(int64_t hour, int64_t minute, int64_t second) {
  // 24:00:00 is accepted as the end of a day, and EncodeTime encodes it as 1.0.
  if (hour == 24 && minute == 0 && second == 0) return true;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

double EncodeDate(int64_t year, int64_t month, int64_t day) {
  if (!ValidDate(year, month, day)) return 0;
  return static_cast<double>(DayNumber(year, month, day));
}

double EncodeTime(int64_t hour, int64_t minute, int64_t second) {
  if (!ValidTime(hour, minute, second)) return 0;
  return static_cast<double>(hour * 3600 + minute * 60 + second) / 86400.0;
}

// Compose(-1, 0.25) gives -1.25, which is day -1 at 06:00.
double Compose(double day, double time) { return day < 0 ? day - time : day + time; }

double DayOf(double value) { return std::trunc(value); }
double TimeOf(double value) { return std::fabs(value - std::trunc(value)); }

// -1.25 becomes -1 + 0.25 = -0.75, so it lies between -1 and 0 on the linear scale.
double Linear(double value) { return DayOf(value) + TimeOf(value); }

double FromLinear(double linear) {
  const double day = std::floor(linear);
  return Compose(day, linear - day);
}

bool Decode(double value, DateParts& out) {
  if (!std::isfinite(value)) return false;
  const double whole = std::trunc(value);
  // A loose check, one day wide on each side, keeps the integer cast in range; the exact range is
  // checked once rounding has moved the day.
  if (whole < static_cast<double>(kFirstDay) - 1 || whole > static_cast<double>(kLastDay) + 1) return false;
  int64_t day = static_cast<int64_t>(whole);
  // The time is the absolute fraction, so -1.25 decodes to day -1 with 21600000 ms, which is
  // 06:00.
  int64_t ms = static_cast<int64_t>(std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay)));
  if (ms >= kMsPerDay) {
    // A time that rounds to midnight at its end is the next day's start.
    ms -= kMsPerDay;
    ++day;
  }
  if (day < kFirstDay || day > kLastDay) return false;
  int64_t year;
  // CivilFromDays counts from 1970, so the offset of day zero is added back.
  CivilFromDays(day + kDayZero, year, out.month, out.day);
  out.year = static_cast<int32_t>(year);
  out.dayNumber = day;
  out.hour = static_cast<int32_t>(ms / 3600000);
  out.minute = static_cast<int32_t>(ms / 60000 % 60);
  out.second = static_cast<int32_t>(ms / 1000 % 60);
  out.millisecond = static_cast<int32_t>(ms % 1000);
  return true;
}

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // A leap second 60 is held at 59, and the nanoseconds are cut to milliseconds.
  const int64_t ms = ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000LL + ts.tv_nsec / 1000000;
  return Compose(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                 static_cast<double>(ms) / static_cast<double>(kMsPerDay));
}

double IncMonths(double value, int64_t months) {
  DateParts p;
  // Beyond 120000 months every result leaves the years that exist.
  if (!Decode(value, p) || months > 120000 || months < -120000) return 0;
  const int64_t total = p.year * 12LL + (p.month - 1) + months;
  // Floor division of the month count. For example, 2024-01-31 plus one month gives total 24289,
  // which is year 2024, month 2.
  const int64_t year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  const int64_t month = total - year * 12 + 1;
  if (year < 1 || year > 9999) return 0;
  // The day is capped at the month's length, so that example lands on 29 February.
  const int64_t day = std::min<int64_t>(p.day, DaysInMonth(year, month));
  return Compose(EncodeDate(year, month, day), TimeOf(value));
}

double IncDays(double value, double days) { return FromLinear(Linear(value) + days); }

int32_t WeekDay(int64_t dayNumber) {
  // Day 0 was a Saturday.
  const int64_t m = ((dayNumber % 7) + 7) % 7;
  // The result is 1 for Sunday up to 7 for Saturday; day 0 gives 7.
  return static_cast<int32_t>((m + 6) % 7 + 1);
}

int32_t WeekOfYear(int64_t dayNumber) {
  const int32_t weekday = WeekDay(dayNumber);
  const int32_t fromMonday = weekday == 1 ? 6 : weekday - 2;  // Monday 0 ... Sunday 6
  // The week belongs to the year of its Thursday.
  const int64_t thursday = dayNumber - fromMonday + 3;
  int64_t year;
  int32_t month, day;
  CivilFromDays(thursday + kDayZero, year, month, day);
  // Weeks are counted from 1 January of the Thursday's year, so the days at a year's edge can
  // belong to the neighbouring year's week.
  return static_cast<int32_t>((thursday - DayNumber(year, 1, 1)) / 7 + 1);
}

int32_t DayOfYear(const DateParts& parts) {
  return static_cast<int32_t>(parts.dayNumber - DayNumber(parts.year, 1, 1) + 1);
}

// Comparison goes through Linear, so negative values order by their place in time.
int32_t CompareDateTime(double a, double b) { return Sign(Linear(a) - Linear(b)); }
int32_t CompareDate(double a, double b) { return Sign(DayOf(a) - DayOf(b)); }
int32_t CompareTime(double a, double b) { return Sign(TimeOf(a) - TimeOf(b)); }

std::string ToText(double value, TextForm form, const std::string& localeName) {
  DateParts p;
  if (!Decode(value, p)) return {};
  locale_t loc = newlocale(LC_TIME_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
  // An unknown locale name falls back to the C locale.
  if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  if (!loc) return {};
  const std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), loc);
  // The C and POSIX locales get ISO-style year-month-day and 24-hour formats.
  const bool plain = name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
  const std::string dateFormat = WithFullYears(plain ? "%Y-%m-%d" : nl_langinfo_l(D_FMT, loc), p.year);
  const std::string timeFormat = plain ? "%H:%M:%S" : nl_langinfo_l(T_FMT, loc);
  const std::string format = form == TextForm::Date   ? dateFormat
                             : form == TextForm::Time ? timeFormat
                                                      : dateFormat + " " + timeFormat;
  tm t{};
  t.tm_year = p.year - 1900;
  t.tm_mon = p.month - 1;
  t.tm_mday = p.day;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  // tm_wday counts from Sunday as 0, which matches WeekDay minus one.
  t.tm_wday = WeekDay(p.dayNumber) - 1;
  t.tm_yday = DayOfYear(p) - 1;
  t.tm_isdst = -1;
  char buffer[256];
  // strftime_l returns 0 when the text does not fit in 256 bytes, which gives an empty string.
  const size_t n = strftime_l(buffer, sizeof buffer, format.c_str(), &t, loc);
  freelocale(loc);
  return std::string(buffer, n);
}

}  // namespace date
