/*
 * Implements the date_ built-in functions over date-time values held as one real number counted in
 * days, so an hour is 1/24 and a span of 7 is a week. Each builtin reads its arguments with Int64
 * or Real, hands them to the date:: support helpers, and writes the answer with Return, ReturnFlag
 * or ReturnText. Helpers that decode a value into parts first check that it lies in the calendar
 * and give 0 or false when it does not. RegisterDateFunctions makes all of them reachable from
 * scripts.
 */
#include "functions/Function_Date.h"

#include <cmath>

#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "functions/Support_Date.h"

namespace {

using args::Int64;
using args::Real;
using args::Return;
using args::ReturnFlag;
using args::ReturnText;

// --- Now and dates made from parts ---

KV_BUILTIN(F_CurrentDateTime) { Return(result, date::Now()); }
// DayOf and TimeOf split the one current moment into its date part and its time-of-day part.
KV_BUILTIN(F_CurrentDate) { Return(result, date::DayOf(date::Now())); }
KV_BUILTIN(F_CurrentTime) { Return(result, date::TimeOf(date::Now())); }

// Both halves are checked before anything is encoded, so an impossible date or time, such as month
// 13 or hour 25, gives 0 rather than a value. Compose then joins the encoded day and the encoded
// time of day.
KV_BUILTIN(F_CreateDateTime) {
  if (!date::ValidDate(Int64(a[0]), Int64(a[1]), Int64(a[2])) || !date::ValidTime(Int64(a[3]), Int64(a[4]), Int64(a[5])))
    return Return(result, 0);
  Return(result, date::Compose(date::EncodeDate(Int64(a[0]), Int64(a[1]), Int64(a[2])),
                               date::EncodeTime(Int64(a[3]), Int64(a[4]), Int64(a[5]))));
}
// Unlike F_CreateDateTime, these do no validity check, so impossible parts reach EncodeDate and
// EncodeTime unchanged.
KV_BUILTIN(F_CreateDate) { Return(result, date::EncodeDate(Int64(a[0]), Int64(a[1]), Int64(a[2]))); }
KV_BUILTIN(F_CreateTime) { Return(result, date::EncodeTime(Int64(a[0]), Int64(a[1]), Int64(a[2]))); }

// Both the date and the time must pass for the flag to be true.
KV_BUILTIN(F_ValidDateTime) {
  ReturnFlag(result, date::ValidDate(Int64(a[0]), Int64(a[1]), Int64(a[2])) &&
                         date::ValidTime(Int64(a[3]), Int64(a[4]), Int64(a[5])));
}
KV_BUILTIN(F_ValidDate) { ReturnFlag(result, date::ValidDate(Int64(a[0]), Int64(a[1]), Int64(a[2]))); }
KV_BUILTIN(F_ValidTime) { ReturnFlag(result, date::ValidTime(Int64(a[0]), Int64(a[1]), Int64(a[2]))); }

// --- Arithmetic ---

KV_BUILTIN(F_IncYear) {
  // Guarded before multiplying: any amount beyond this leaves the calendar.
  const int64_t years = Int64(a[1]);
  // Years become months, so 3 years calls IncMonths with 36. An amount of 20000 years gives 0
  // without calling IncMonths, and the check also keeps years * 12 from overflowing for huge
  // inputs.
  Return(result, std::llabs(years) > 10000 ? 0 : date::IncMonths(Real(a[0]), years * 12));
}
KV_BUILTIN(F_IncMonth) { Return(result, date::IncMonths(Real(a[0]), Int64(a[1]))); }
// Smaller units become fractions of days. The cast to double comes before dividing, so 6 hours
// gives 6 / 24 = 0.25 days; integer division would give 0.
KV_BUILTIN(F_IncWeek) { Return(result, date::IncDays(Real(a[0]), static_cast<double>(Int64(a[1])) * 7)); }
KV_BUILTIN(F_IncDay) { Return(result, date::IncDays(Real(a[0]), static_cast<double>(Int64(a[1])))); }
KV_BUILTIN(F_IncHour) { Return(result, date::IncDays(Real(a[0]), static_cast<double>(Int64(a[1])) / 24)); }
KV_BUILTIN(F_IncMinute) { Return(result, date::IncDays(Real(a[0]), static_cast<double>(Int64(a[1])) / 1440)); }
KV_BUILTIN(F_IncSecond) { Return(result, date::IncDays(Real(a[0]), static_cast<double>(Int64(a[1])) / 86400)); }

// --- Parts; a value outside the calendar has none and gives 0 ---

template <class Part>
void ReturnPart(RValue& result, const RValue& value, Part part) {
  // Decode fills p and reports whether the value lies in the calendar. When it does, the caller's
  // lambda picks one field, widened to double; otherwise the result is 0.
  date::DateParts p;
  Return(result, date::Decode(Real(value), p) ? static_cast<double>(part(p)) : 0.0);
}

KV_BUILTIN(F_GetYear) { ReturnPart(result, a[0], [](const date::DateParts& p) { return p.year; }); }
KV_BUILTIN(F_GetMonth) { ReturnPart(result, a[0], [](const date::DateParts& p) { return p.month; }); }
KV_BUILTIN(F_GetWeek) { ReturnPart(result, a[0], [](const date::DateParts& p) { return date::WeekOfYear(p.dayNumber); }); }
KV_BUILTIN(F_GetDay) { ReturnPart(result, a[0], [](const date::DateParts& p) { return p.day; }); }
KV_BUILTIN(F_GetHour) { ReturnPart(result, a[0], [](const date::DateParts& p) { return p.hour; }); }
KV_BUILTIN(F_GetMinute) { ReturnPart(result, a[0], [](const date::DateParts& p) { return p.minute; }); }
KV_BUILTIN(F_GetSecond) { ReturnPart(result, a[0], [](const date::DateParts& p) { return p.second; }); }
KV_BUILTIN(F_GetWeekday) { ReturnPart(result, a[0], [](const date::DateParts& p) { return date::WeekDay(p.dayNumber); }); }
KV_BUILTIN(F_GetDayOfYear) { ReturnPart(result, a[0], [](const date::DateParts& p) { return date::DayOfYear(p); }); }
// Counts from 0 at the start of the year, so January 1 at 05:00 gives (1 - 1) * 24 + 5 = 5.
KV_BUILTIN(F_GetHourOfYear) {
  ReturnPart(result, a[0], [](const date::DateParts& p) { return (date::DayOfYear(p) - 1) * 24 + p.hour; });
}
KV_BUILTIN(F_GetMinuteOfYear) {
  ReturnPart(result, a[0],
             [](const date::DateParts& p) { return ((date::DayOfYear(p) - 1) * 24 + p.hour) * 60 + p.minute; });
}
// Works in 64-bit integers. The last second of a leap year gives ((365 * 24 + 23) * 60 + 59) * 60
// + 59 = 31622399.
KV_BUILTIN(F_GetSecondOfYear) {
  ReturnPart(result, a[0], [](const date::DateParts& p) {
    return ((static_cast<int64_t>(date::DayOfYear(p) - 1) * 24 + p.hour) * 60 + p.minute) * 60 + p.second;
  });
}

// --- Spans ---

double Span(const RValue* a) { return std::fabs(Real(a[1]) - Real(a[0])); }
// Span takes the absolute difference, so the order of the two arguments does not matter. Years and
// months use average lengths of 365.25 and 30.4375 days, so 730.5 days gives exactly 2 years and
// the results are approximate.
KV_BUILTIN(F_YearSpan) { Return(result, Span(a) / 365.25); }
KV_BUILTIN(F_MonthSpan) { Return(result, Span(a) / 30.4375); }
KV_BUILTIN(F_WeekSpan) { Return(result, Span(a) / 7); }
KV_BUILTIN(F_DaySpan) { Return(result, Span(a)); }
KV_BUILTIN(F_HourSpan) { Return(result, Span(a) * 24); }
KV_BUILTIN(F_MinuteSpan) { Return(result, Span(a) * 1440); }
KV_BUILTIN(F_SecondSpan) { Return(result, Span(a) * 86400); }

// --- Comparison, splitting and text ---

KV_BUILTIN(F_CompareDateTime) { Return(result, date::CompareDateTime(Real(a[0]), Real(a[1]))); }
KV_BUILTIN(F_CompareDate) { Return(result, date::CompareDate(Real(a[0]), Real(a[1]))); }
KV_BUILTIN(F_CompareTime) { Return(result, date::CompareTime(Real(a[0]), Real(a[1]))); }
// DateOf keeps only the date part and TimeOf only the time of day, using the same split as
// F_CurrentDate and F_CurrentTime.
KV_BUILTIN(F_DateOf) { Return(result, date::DayOf(Real(a[0]))); }
KV_BUILTIN(F_TimeOf) { Return(result, date::TimeOf(Real(a[0]))); }

// TextForm chooses which parts appear in the text: both, date only or time only.
KV_BUILTIN(F_DateTimeString) { ReturnText(result, date::ToText(Real(a[0]), date::TextForm::DateTime)); }
KV_BUILTIN(F_DateString) { ReturnText(result, date::ToText(Real(a[0]), date::TextForm::Date)); }
KV_BUILTIN(F_TimeString) { ReturnText(result, date::ToText(Real(a[0]), date::TextForm::Time)); }

// --- Calendar ---

KV_BUILTIN(F_DaysInMonth) { ReturnPart(result, a[0], [](const date::DateParts& p) { return date::DaysInMonth(p.year, p.month); }); }
// Uses the decoded year, so a value outside the calendar gives 0 rather than 365.
KV_BUILTIN(F_DaysInYear) {
  ReturnPart(result, a[0], [](const date::DateParts& p) { return date::IsLeapYear(p.year) ? 366 : 365; });
}
KV_BUILTIN(F_LeapYear) { ReturnPart(result, a[0], [](const date::DateParts& p) { return date::IsLeapYear(p.year) ? 1 : 0; }); }
// Compares day numbers only, so any time on the current day counts. If either value fails to
// decode, the result is false.
KV_BUILTIN(F_IsToday) {
  date::DateParts p, today;
  ReturnFlag(result, date::Decode(Real(a[0]), p) && date::Decode(date::Now(), today) && p.dayNumber == today.dayNumber);
}

}  // namespace

// The third argument is the number of arguments each script function takes, and it matches the a[]
// indices its builtin reads.
void RegisterDateFunctions() {
  RegisterFunction("date_current_datetime", F_CurrentDateTime, 0);
  RegisterFunction("date_current_date", F_CurrentDate, 0);
  RegisterFunction("date_current_time", F_CurrentTime, 0);
  RegisterFunction("date_create_datetime", F_CreateDateTime, 6);
  RegisterFunction("date_create_date", F_CreateDate, 3);
  RegisterFunction("date_create_time", F_CreateTime, 3);
  RegisterFunction("date_valid_datetime", F_ValidDateTime, 6);
  RegisterFunction("date_valid_date", F_ValidDate, 3);
  RegisterFunction("date_valid_time", F_ValidTime, 3);

  RegisterFunction("date_inc_year", F_IncYear, 2);
  RegisterFunction("date_inc_month", F_IncMonth, 2);
  RegisterFunction("date_inc_week", F_IncWeek, 2);
  RegisterFunction("date_inc_day", F_IncDay, 2);
  RegisterFunction("date_inc_hour", F_IncHour, 2);
  RegisterFunction("date_inc_minute", F_IncMinute, 2);
  RegisterFunction("date_inc_second", F_IncSecond, 2);

  RegisterFunction("date_get_year", F_GetYear, 1);
  RegisterFunction("date_get_month", F_GetMonth, 1);
  RegisterFunction("date_get_week", F_GetWeek, 1);
  RegisterFunction("date_get_day", F_GetDay, 1);
  RegisterFunction("date_get_hour", F_GetHour, 1);
  RegisterFunction("date_get_minute", F_GetMinute, 1);
  RegisterFunction("date_get_second", F_GetSecond, 1);
  RegisterFunction("date_get_weekday", F_GetWeekday, 1);
  RegisterFunction("date_get_day_of_year", F_GetDayOfYear, 1);
  RegisterFunction("date_get_hour_of_year", F_GetHourOfYear, 1);
  RegisterFunction("date_get_minute_of_year", F_GetMinuteOfYear, 1);
  RegisterFunction("date_get_second_of_year", F_GetSecondOfYear, 1);

  RegisterFunction("date_year_span", F_YearSpan, 2);
  RegisterFunction("date_month_span", F_MonthSpan, 2);
  RegisterFunction("date_week_span", F_WeekSpan, 2);
  RegisterFunction("date_day_span", F_DaySpan, 2);
  RegisterFunction("date_hour_span", F_HourSpan, 2);
  RegisterFunction("date_minute_span", F_MinuteSpan, 2);
  RegisterFunction("date_second_span", F_SecondSpan, 2);

  RegisterFunction("date_compare_datetime", F_CompareDateTime, 2);
  RegisterFunction("date_compare_date", F_CompareDate, 2);
  RegisterFunction("date_compare_time", F_CompareTime, 2);
  RegisterFunction("date_date_of", F_DateOf, 1);
  RegisterFunction("date_time_of", F_TimeOf, 1);
  RegisterFunction("date_datetime_string", F_DateTimeString, 1);
  RegisterFunction("date_date_string", F_DateString, 1);
  RegisterFunction("date_time_string", F_TimeString, 1);

  RegisterFunction("date_days_in_month", F_DaysInMonth, 1);
  RegisterFunction("date_days_in_year", F_DaysInYear, 1);
  RegisterFunction("date_leap_year", F_LeapYear, 1);
  RegisterFunction("date_is_today", F_IsToday, 1);
}
