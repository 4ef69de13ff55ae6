// Date strings: written for ModDate, CreationDate and annotation dates, read back from annotations.
#include "doclib/document/documents/pd_dates.h"

#include <string.h>

#include "doclib/support/core/clock.h"
#include "doclib/support/core/strings.h"

namespace {

constexpr char kPrefix[] = "D:";
constexpr int16_t kParsedSeconds = -48;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits into *out; false when they are not digits.
bool TwoDigits(const char* text, int16_t* out) {
  if (!IsDigit(text[0]) || !IsDigit(text[1])) return false;
  *out = static_cast<int16_t>((text[0] - '0') * 10 + (text[1] - '0'));
  return true;
}

}  // namespace

void PDDateToString(const PDDateTime* date, char* buffer, int32_t bufferSize) {
  char full[20];
  // With a four-digit year and two-digit fields the text is 16 characters, which fits in the
  // 20-byte local buffer.
  QKsprintf(full, sizeof full, "%s%04d%02d%02d%02d%02d%02d", kPrefix, date->year, date->month, date->day, date->hour,
            date->minute, date->second);
  size_t n = strlen(full);
  if (bufferSize < 1) return;
  // The text is cut to bufferSize - 1 characters and terminated; a bufferSize of 7 yields "D:"
  // followed by the four year digits.
  if (n > static_cast<size_t>(bufferSize - 1)) n = static_cast<size_t>(bufferSize - 1);
  memcpy(buffer, full, n);
  buffer[n] = 0;
}

QKBool PDDateFromString(const char* text, PDDateTime* outDate) {
  memset(outDate, 0, sizeof *outDate);
  // Fields that are absent default to month 1 and day 1 at 00:00:00.
  outDate->month = outDate->day = 1;
  // The prefix is optional.
  if (strncmp(text, kPrefix, 2) == 0) text += 2;
  size_t left = strlen(text);
  if (left < 4) return 0;
  for (int i = 0; i < 4; i++)
    if (!IsDigit(text[i])) return 0;
  outDate->year = static_cast<int16_t>((text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 +
                                       (text[3] - '0'));
  text += 4;
  left -= 4;
  struct Field {
    int16_t* value;
    int16_t low;
    int16_t high;
  } fields[] = {{&outDate->month, 1, 12}, {&outDate->day, 1, 31}, {&outDate->hour, 0, 23},
                {&outDate->minute, 0, 59}, {&outDate->second, 0, 59}};
  for (const Field& f : fields) {
    // Text that ends between fields is accepted with what was read, so a year and month alone
    // leave day 1 and a zero time; a single trailing digit is ignored.
    if (left < 2) return 1;
    // A non-digit or an out-of-range field fails the whole parse, but the fields read before it
    // stay written.
    if (!TwoDigits(text, f.value) || *f.value < f.low || *f.value > f.high) return 0;
    text += 2;
    left -= 2;
  }
  // This mark is set only when all five fields after the year were read.
  outDate->parseMark = kParsedSeconds;
  return 1;
}

void PDDateNow(PDDateTime* out) {
  QKLocalTimeRec now;
  QKGetLocalTime(&now);
  *out = {now.year, now.month, now.day, now.hour, now.minute, now.second, 0, now.dayOfWeek, 0};
}
