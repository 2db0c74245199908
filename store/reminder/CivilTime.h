#pragma once

#include "store/reminder/Schedule.h"

#include <cstdint>

// Dates of the proleptic Gregorian calendar, counted in days from 1970-01-01.
// The reminder file's times in UTC need no library's idea of a time zone,
// and the wall-clock rules of repeats need dates the C library's cannot hold.

using Days = std::chrono::duration<std::int64_t, std::ratio<86400>>;

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
// The date of a day count, in a LocalTime at midnight.
LocalTime CivilFromDays(std::int64_t days);
unsigned DaysInMonth(std::int64_t year, unsigned month);

// The time as UTC shows it.
LocalTime UtcTimeOf(DueTime time);
// The moment a time on the UTC clock names.
DueTime UtcMoment(const LocalTime& time);

// The time the wall clock shows at a moment, and the moment a wall-clock
// time names, in the time zone the C library is set to. A time that a
// daylight-saving change skips names the moment an hour later.
LocalTime LocalTimeOf(DueTime time);
DueTime LocalMoment(const LocalTime& time);
