#pragma once
/* Dates in the published format, "D:YYYYMMDDHHmmSS", as the library writes them for ModDate,
   CreationDate and annotation dates and reads them back. */

#include "dorrick_api.h"
#include "qk_types.h"

typedef struct PDDateTime {
  int16_t year;
  int16_t month; /* 1 to 12 */
  int16_t day;
  int16_t hour;
  int16_t minute;
  int16_t second;
  int16_t millisecond;
  int16_t dayOfWeek; /* 1 Sunday to 7 */
  int16_t parseMark; /* -48 once a parse has read the seconds */
} PDDateTime;

/* The date string and a zero byte, cut to bufferSize - 1 characters (bufferSize at least 1). */
DORRICK_API void PDDateToString(const PDDateTime* date, char* buffer, int32_t bufferSize);
/* Reads "D:" (optional), the year and as many of month, day, hour, minute and second as the
   text holds; a time-zone part is ignored. False when a field is not digits or out of range. */
DORRICK_API QKBool PDDateFromString(const char* text, PDDateTime* outDate);
