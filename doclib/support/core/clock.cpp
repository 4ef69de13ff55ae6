/*
 * Reads the monotonic clock for ticks and seconds, and the wall clock for epoch seconds and local
 * calendar fields.
 */
#include "doclib/support/core/clock.h"

#include <time.h>

namespace {

timespec monotonicNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

}  // namespace

uint32_t QKTickCount() {
  timespec now = monotonicNow();
  uint64_t milliseconds = uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
  // 1000 ms gives 62 ticks; the 32-bit count wraps around.
  return uint32_t(milliseconds / 16);
}

int32_t QKSeconds() { return int32_t(monotonicNow().tv_sec); }

int64_t QKTime() { return int64_t(time(nullptr)); }

void QKGetLocalTime(QKLocalTimeRec* out) {
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  *out = {int16_t(local.tm_year + 1900), int16_t(local.tm_mon + 1), int16_t(local.tm_mday), int16_t(local.tm_hour),
          int16_t(local.tm_min), int16_t(local.tm_sec), 0, int16_t(local.tm_wday + 1)};
}
