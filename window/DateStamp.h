#pragma once

#include <QString>

// The date stamp a new card carries: today in the user's short date
// format, without the time.
QString TodaysDateStamp();
