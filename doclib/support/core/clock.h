#pragma once
// Time as the library reads it.

#include <stdint.h>

struct QKLocalTimeRec {
  int16_t year;
  int16_t month;  // 1 to 12
  int16_t day;
  int16_t hour;
  int16_t minute;
  int16_t second;
  int16_t unused;
  int16_t dayOfWeek;  // 1 = Sunday ... 7
};

// A monotonic millisecond count divided by 16.
uint32_t QKTickCount();
// Monotonic seconds, for time-outs.
int32_t QKSeconds();
// Seconds since 1 January 1970.
int64_t QKTime();
void QKGetLocalTime(QKLocalTimeRec* out);
