// The date functions: dates made from parts and checked, the week and year
// rules, amounts added across month ends and leap years, spans,
// comparisons, dates before day 0 and the text forms.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "functions/Support_Date.h"
#include "lang_util.h"

using namespace lang_test;

namespace {

class DateFunctions : public LanguageTest {};

// Pairs a program in the language with the value it is expected to return.
struct Case {
  const char* program;
  Expected value;
};

}  // namespace

TEST_F(DateFunctions, DatesAndTimesFromParts) {
  // Dates count days from day 0, 30 December 1899, so 1 January 2006 is 38718, and a time is the
  // fraction of a day, so 1:02:03 is 3723/86400. Invalid parts give 0. Parts are rounded half to
  // even before the check: 2.4 and 29.5 become 2 and 30, which fails, while 28.5 becomes 28, a
  // valid date.
  const Case cases[] = {
      {"return date_create_date(2006, 1, 1)", Real(38718)},
      {"return date_create_date(1899, 12, 31)", Real(1)},
      // Day 0 itself cannot be told from the failure value.
      {"return date_create_date(1899, 12, 30)", Real(0)},
      {"return date_create_date(1899, 12, 29)", Real(-1)},
      {"return date_create_date(1, 1, 1)", Real(-693593)},
      {"return date_create_date(9999, 12, 31)", Real(2958465)},
      {"return date_create_date(2004, 2, 30)", Real(0)},
      {"return date_create_date(2004, 2.4, 29.5)", Real(0)},  // rounded to 2 and 30, ties to even
      {"return date_create_date(2004, 2.4, 28.5)", Real(38045)},  // 28 February 2004
      {"return date_valid_date(2004, 2, 29)", Real(1)},
      {"return date_valid_date(2000, 2, 29)", Real(1)},
      {"return date_valid_date(1900, 2, 29)", Real(0)},
      {"return date_valid_date(2003, 2, 29)", Real(0)},
      {"return date_valid_date(2004, 4, 31)", Real(0)},
      {"return date_valid_date(0, 1, 1)", Real(0)},
      {"return date_valid_date(10000, 1, 1)", Real(0)},
      {"return date_valid_date(2004, 13, 1)", Real(0)},
      {"return date_valid_date(2004, 1, 0)", Real(0)},
      {"return date_create_time(12, 0, 0)", Real(0.5)},
      {"return date_create_time(6, 0, 0)", Real(0.25)},
      {"return date_create_time(24, 0, 0)", Real(1)},  // the end of the day
      {"return date_valid_time(24, 0, 1)", Real(0)},
      {"return date_valid_time(23, 59, 59)", Real(1)},
      {"return date_valid_time(23, 60, 0)", Real(0)},
      {"return date_valid_time(-1, 0, 0)", Real(0)},
      {"return date_create_time(1, 2, 3) * 86400", Real(3723)},
      {"return date_create_datetime(2006, 1, 1, 12, 0, 0)", Real(38718.5)},
      {"return date_create_datetime(2006, 1, 1, 25, 0, 0)", Real(0)},
      {"return date_create_datetime(2006, 2, 29, 12, 0, 0)", Real(0)},
      // Before day 0 the time of day counts forward from that day's start.
      {"return date_create_datetime(1899, 12, 29, 6, 0, 0)", Real(-1.25)},
      {"return date_valid_datetime(2004, 2, 29, 23, 59, 59)", Real(1)},
      {"return date_valid_datetime(2004, 2, 29, 24, 0, 1)", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DateFunctions, PartsWeeksAndDaysOfTheYear) {
  // Weekdays run from 1 for Sunday to 7 for Saturday. 1 January 2006, a Sunday, falls in week 52
  // of 2005, because week 1 of 2006 starts on Monday 2 January. The hour of the year counts whole
  // hours from 1 January: 1 March 2004 at 10:30 lies 31 + 29 = 60 days in, so 60 * 24 + 10 = 1450,
  // with the half hour dropped.
  const Case cases[] = {
      {"return date_get_weekday(date_create_date(2006, 1, 1))", Real(1)},  // a Sunday
      {"return date_get_weekday(0)", Real(7)},                              // day 0 was a Saturday
      {"return date_get_weekday(-1)", Real(6)},
      {"return date_get_year(38718.75)", Real(2006)},
      {"return date_get_hour(38718.75)", Real(18)},
      // The ISO weeks: week 1 holds the first Thursday.
      {"return date_get_week(date_create_date(2006, 1, 1))", Real(52)},
      {"return date_get_week(date_create_date(2006, 1, 2))", Real(1)},
      {"return date_get_week(date_create_date(2005, 1, 1))", Real(53)},
      {"return date_get_week(date_create_date(2004, 12, 31))", Real(53)},
      {"return date_get_week(date_create_date(2008, 12, 29))", Real(1)},
      {"return date_get_week(date_create_date(2009, 12, 31))", Real(53)},
      {"return date_get_week(date_create_date(2007, 1, 1))", Real(1)},
      {"return date_get_day_of_year(date_create_date(2004, 12, 31))", Real(366)},
      {"return date_get_day_of_year(date_create_date(2005, 12, 31))", Real(365)},
      {"return date_get_day_of_year(date_create_date(2005, 1, 1))", Real(1)},
      {"return date_get_hour_of_year(date_create_datetime(2004, 3, 1, 10, 30, 0))", Real(1450)},
      {"return date_get_minute_of_year(date_create_datetime(2004, 1, 1, 0, 1, 59))", Real(1)},
      {"return date_get_second_of_year(date_create_datetime(2004, 12, 31, 23, 59, 59))", Real(366 * 86400 - 1)},
      {"return date_get_second(date_create_datetime(2004, 1, 1, 0, 0, 59))", Real(59)},
      // A time a hair short of midnight rounds to the next day's start.
      {"return date_get_day(date_create_date(2004, 1, 31) + 0.9999999999)", Real(1)},
      {"return date_get_month(date_create_date(2004, 1, 31) + 0.9999999999)", Real(2)},
      {"return date_get_day(-1.25)", Real(29)},
      {"return date_get_month(-1.25)", Real(12)},
      {"return date_get_hour(-1.25)", Real(6)},
      // No parts outside the years 1 to 9999.
      {"return date_get_year(date_create_date(1, 1, 1) - 1)", Real(0)},
      {"return date_get_year(date_create_date(9999, 12, 31) + 1)", Real(0)},
      {"return date_get_week(power(10, 300))", Real(0)},
      {"return date_days_in_month(date_create_date(2004, 2, 10))", Real(29)},
      {"return date_days_in_month(date_create_date(1900, 2, 10))", Real(28)},
      {"return date_days_in_month(date_create_date(2000, 2, 10))", Real(29)},
      {"return date_days_in_month(date_create_date(2005, 11, 10))", Real(30)},
      {"return date_days_in_year(date_create_date(2000, 6, 1))", Real(366)},
      {"return date_days_in_year(date_create_date(2100, 6, 1))", Real(365)},
      {"return date_leap_year(date_create_date(2004, 6, 1))", Real(1)},
      {"return date_leap_year(date_create_date(1900, 6, 1))", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DateFunctions, AddingAmounts) {
  // Month amounts are rounded like the parts above, so 1.5 becomes 2 and 15 December 2004 moves to
  // 15 February 2005; -13 takes January 2004 back to December 2002. A result past 31 December 9999
  // gives 0, and so does an amount of 10^15 years. -1.25 is 29 December 1899 at 6:00. Twelve hours
  // later is 18:00 that day, -1.75, and 24 hours later is 30 December at 6:00, 0.25. Going back 7
  // hours reaches 28 December at 23:00.
  const Case cases[] = {
      // Months and years keep the day, reduced to the month's last day,
      // and the time of day.
      {"return date_inc_month(date_create_date(2004, 1, 31), 1) == date_create_date(2004, 2, 29)", Real(1)},
      {"return date_inc_month(date_create_date(2005, 1, 31), 1) == date_create_date(2005, 2, 28)", Real(1)},
      {"return date_inc_month(date_create_date(2004, 3, 31), -1) == date_create_date(2004, 2, 29)", Real(1)},
      {"return date_inc_month(date_create_date(2004, 1, 15), -13) == date_create_date(2002, 12, 15)", Real(1)},
      {"return date_inc_month(date_create_date(2004, 12, 15), 1.5) == date_create_date(2005, 2, 15)", Real(1)},
      {"return date_inc_month(date_create_datetime(2004, 1, 31, 18, 0, 0), 1) - date_create_date(2004, 2, 29)",
       Real(0.75)},
      {"return date_inc_year(date_create_date(2004, 2, 29), 1) == date_create_date(2005, 2, 28)", Real(1)},
      {"return date_inc_year(date_create_date(2004, 2, 29), 4) == date_create_date(2008, 2, 29)", Real(1)},
      {"return date_inc_year(date_create_date(9999, 1, 1), 1)", Real(0)},  // beyond the calendar
      {"return date_inc_year(date_create_date(2000, 1, 1), power(10, 15))", Real(0)},
      {"return date_inc_week(38718, -2)", Real(38704)},
      {"return date_inc_day(38718.5, 1.5)", Real(38720.5)},  // 1.5 rounds to 2
      {"return date_inc_hour(38718, 36)", Real(38719.5)},
      {"return date_inc_minute(38718, 720)", Real(38718.5)},
      {"return date_inc_second(38718, 43200)", Real(38718.5)},
      // Across day 0: the time line runs forward through the days before it.
      {"return date_inc_hour(-1.25, 12)", Real(-1.75)},
      {"return date_inc_hour(-1.25, 24)", Real(0.25)},
      {"return date_inc_hour(0.25, -12)", Real(-1.75)},
      {"return date_get_hour(date_inc_hour(-1.25, -7))", Real(23)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DateFunctions, SpansAndComparisons) {
  // Spans give the distance in the unit whichever order the arguments come in. A year counts as
  // 365.25 days and a month as 30.4375 days, and 7 days make 1 week. compare_date looks only at
  // the day, so 2.9 and 2.1 are equal. compare_time looks only at the time of day, and -7.5 and
  // 3.5 both hold half a day. compare_datetime orders by the time line, so -1.5, noon on 29
  // December, is later than -1.25 even though it is the smaller number.
  const Case cases[] = {
      {"return date_hour_span(38718, 38719.5)", Real(36)},
      {"return date_hour_span(38719.5, 38718)", Real(36)},
      {"return date_day_span(10, 3)", Real(7)},
      {"return date_week_span(3, 10)", Real(1)},
      {"return date_year_span(0, 365.25)", Real(1)},
      {"return date_month_span(0, 30.4375 * 2)", Real(2)},
      {"return date_minute_span(0, 0.5)", Real(720)},
      {"return date_second_span(0.25, 0)", Real(21600)},
      {"return date_compare_datetime(38718.5, 38718.25)", Real(1)},
      {"return date_compare_datetime(38718.25, 38718.5)", Real(-1)},
      {"return date_compare_datetime(38718.25, 38718.25)", Real(0)},
      // 29 December 1899 at noon is later than the same day at 6:00.
      {"return date_compare_datetime(-1.5, -1.25)", Real(1)},
      {"return date_compare_datetime(-1.5, -0.5)", Real(-1)},
      {"return date_compare_date(2.9, 2.1)", Real(0)},
      {"return date_compare_date(1.9, 2.1)", Real(-1)},
      {"return date_compare_time(2.25, 5.5)", Real(-1)},
      {"return date_compare_time(-7.5, 3.5)", Real(0)},
      {"return date_date_of(38718.75)", Real(38718)},
      {"return date_time_of(38718.75)", Real(0.75)},
      {"return date_date_of(-1.25)", Real(-1)},
      {"return date_time_of(-1.25)", Real(0.25)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DateFunctions, NowAndToday) {
  // These cases have no fixed answer; they check the date_current_* results against date_is_today,
  // floor and the current_year and current_weekday variables.
  const Case cases[] = {
      {"return date_is_today(date_current_date())", Real(1)},
      {"return date_is_today(date_current_datetime())", Real(1)},
      {"return date_is_today(date_inc_day(date_current_datetime(), 1))", Real(0)},
      {"return date_current_date() == floor(date_current_date())", Real(1)},
      {"t = date_current_time(); return t >= 0 && t < 1", Real(1)},
      {"return date_get_year(date_current_datetime()) == current_year", Real(1)},
      {"return date_get_weekday(date_current_datetime()) == current_weekday", Real(1)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(DateFunctions, TextForms) {
  // The value is 31 January 2006 at 13:05:09. ToText takes a locale name, and the C, POSIX and
  // C.UTF-8 names all give the year-month-day form with a 24-hour clock.
  const double value = date::Compose(date::EncodeDate(2006, 1, 31), date::EncodeTime(13, 5, 9));
  EXPECT_EQ(date::ToText(value, date::TextForm::DateTime, "C"), "2006-01-31 13:05:09");
  EXPECT_EQ(date::ToText(value, date::TextForm::Date, "POSIX"), "2006-01-31");
  EXPECT_EQ(date::ToText(value, date::TextForm::Time, "C.UTF-8"), "13:05:09");
  // -1.25 is read as day -1 with a time of 0.25, so it prints as 6:00 on 29 December 1899.
  EXPECT_EQ(date::ToText(-1.25, date::TextForm::DateTime, "C"), "1899-12-29 06:00:00");
  EXPECT_EQ(date::ToText(date::EncodeDate(1, 1, 1), date::TextForm::Date, "C"), "0001-01-01");
  // A value outside the years 1 to 9999, or NaN, gives an empty text.
  EXPECT_EQ(date::ToText(date::EncodeDate(1, 1, 1) - 1, date::TextForm::Date, "C"), "");
  EXPECT_EQ(date::ToText(NAN, date::TextForm::Time, "C"), "");

  // Through the language, in the user's locale (here the C locale).
  const char* saved = getenv("LC_ALL");
  // The text from getenv is copied because a later setenv may overwrite or free the storage it
  // points to.
  const std::string savedValue = saved ? saved : "";
  // Setting LC_ALL to C fixes the form that the language functions produce.
  setenv("LC_ALL", "C", 1);
  ExpectQuiet("return date_datetime_string(date_create_datetime(2004, 2, 29, 23, 59, 59))", Str("2004-02-29 23:59:59"));
  ExpectQuiet("return date_date_string(38718.5)", Str("2006-01-01"));
  ExpectQuiet("return date_time_string(0.5)", Str("12:00:00"));
  // -100000000 lies before 1 January of year 1, which is day -693593, so the text is empty.
  ExpectQuiet("return date_time_string(-100000000)", Str(""));
  // Restores LC_ALL, or removes it if it was unset, so later tests run in the environment they
  // started with.
  if (saved) setenv("LC_ALL", savedValue.c_str(), 1); else unsetenv("LC_ALL");
}
