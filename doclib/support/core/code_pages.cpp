/*
 * Converts between one-byte Windows-1252 text and big-endian 16-bit units. Only bytes 0x80 to 0x9F
 * differ from their unit value; they are looked up in kHigh1252 one way and searched for in it the
 * other way.
 */
#include "doclib/support/core/code_pages.h"

#include <string.h>

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
const uint16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The host byte of a unit, or -1 when the code page lacks it.
int HostByte(uint16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  // Unassigned bytes in this range round-trip as themselves, mirroring UnitOf.
  if (unit < 0xA0 && kHigh1252[unit - 0x80] == 0) return unit;
  // For example, 0x20AC is found at index 0 and gives 0x80.
  for (int i = 0; i < 32; ++i)
    if (kHigh1252[i] == unit) return 0x80 + i;
  return -1;
}

uint16_t UnitOf(uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  uint16_t unit = kHigh1252[byte - 0x80];
  return unit != 0 ? unit : byte;  // unassigned bytes map to the control character of that number
}

}  // namespace

int32_t QKUnicodeToHost(void*, const uint8_t* text, int32_t byteLength, char* out, int32_t outSize) {
  if (text == nullptr || out == nullptr || byteLength < 2) return 0;
  int32_t written = 0;
  // A trailing odd byte is ignored, and conversion stops once outSize bytes are written.
  for (int32_t i = 0; i + 1 < byteLength && written < outSize; i += 2) {
    int byte = HostByte(uint16_t(text[i] << 8 | text[i + 1]));
    out[written++] = char(byte >= 0 ? byte : '?');
  }
  return written;
}

int32_t QKHostToUnicode(void*, const char* text, int32_t byteLength, uint8_t* out, int32_t outSize) {
  if (text == nullptr || out == nullptr || byteLength < 1) return 0;
  int32_t units = 0;
  // An outSize of 5 allows 2 units, so at most 4 bytes are written and 4 is returned.
  for (int32_t i = 0; i < byteLength && units < outSize / 2; ++i, ++units) {
    uint16_t unit = UnitOf(static_cast<uint8_t>(text[i]));
    out[2 * units] = uint8_t(unit >> 8);
    out[2 * units + 1] = uint8_t(unit);
  }
  return 2 * units;
}

void QKSwapBytePairs(uint8_t* text, int32_t units) {
  if (text == nullptr) return;
  for (int32_t i = 0; i < units; ++i) {
    uint8_t first = text[2 * i];
    text[2 * i] = text[2 * i + 1];
    text[2 * i + 1] = first;
  }
}

int32_t QKDoubleZeroLength(const uint8_t* text) {
  if (text == nullptr) return 0;
  int32_t i = 0;
  while (text[i] != 0 || text[i + 1] != 0) ++i;
  return i;
}

void QKCopyAndCount(void* destination, const void* source, int32_t length, int32_t* counter) {
  // The counter grows by length whatever its value, including 0.
  if (length > 0) memcpy(destination, source, size_t(length));
  *counter += length;
}
