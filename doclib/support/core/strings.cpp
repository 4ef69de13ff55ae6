/*
 * Wraps C library block, string and character routines so that null pointers, and lengths of zero
 * or less, do nothing or give a fixed result instead of reaching the C calls. Some comparisons are
 * reduced to -1, 0 or 1 through Sign, and QKstrdup copies go to library memory through QKmalloc.
 */
#include "doclib/support/core/strings.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/memory.h"

namespace {

// (value > 0) - (value < 0) maps any int to -1, 0 or 1.
int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

void QKmemclear(void* block, int32_t length) {
  if (block != nullptr && length > 0) memset(block, 0, size_t(length));
}

void QKmemset(void* block, int byte, int32_t length) {
  if (block != nullptr && length > 0) memset(block, byte, size_t(length));
}

void QKmemcpy(void* destination, const void* source, int32_t length) {
  if (destination == nullptr || source == nullptr || length < 1) return;
  auto* to = static_cast<unsigned char*>(destination);
  auto* from = static_cast<const unsigned char*>(source);
  // A forward byte loop rather than memcpy, which allows no overlap at all; copying forward stays
  // correct when the destination lies below the source, because each byte is read before anything
  // overwrites it.
  for (int32_t i = 0; i < length; ++i) to[i] = from[i];
}

void QKmemmove(void* destination, const void* source, int32_t length) {
  if (destination != nullptr && source != nullptr && length > 0) memmove(destination, source, size_t(length));
}

int QKmemcmp(const void* a, const void* b, int32_t length) {
  // With a null pointer the result is 1 only when a is set, whatever the length.
  if (a == nullptr || b == nullptr) return a != nullptr ? 1 : 0;
  return length > 0 ? Sign(memcmp(a, b, size_t(length))) : 0;
}

void* QKmemchr(const void* block, int byte, int32_t length) {
  if (block == nullptr || length < 1) return nullptr;
  return const_cast<void*>(memchr(block, byte, size_t(length)));
}

int32_t QKstrlen(const char* text) { return text != nullptr ? int32_t(strlen(text)) : 0; }

char* QKstrcpy(char* destination, const char* source) {
  if (destination != nullptr && source != nullptr) strcpy(destination, source);
  return destination;
}

char* QKstrncpy(char* destination, const char* source, int32_t n) {
  if (destination != nullptr && source != nullptr && n > 0) strncpy(destination, source, size_t(n));
  return destination;
}

char* QKstrcat(char* destination, const char* source) {
  if (destination != nullptr && source != nullptr) strcat(destination, source);
  return destination;
}

int QKstrcmp(const char* a, const char* b) {
  if (a == nullptr) return 0;
  if (b == nullptr) return 1;
  return Sign(strcmp(a, b));
}

int QKstrncmp(const char* a, const char* b, int32_t n) {
  if (a == nullptr) return 0;
  if (b == nullptr) return 1;
  // Returns strncmp's result as it comes, not reduced to -1, 0 or 1.
  return n > 0 ? strncmp(a, b, size_t(n)) : 0;
}

int QKstrnicmp(const char* a, const char* b, int32_t n) {
  if (a == nullptr) return 0;
  if (b == nullptr) return 1;
  for (int32_t i = 0; i < n; ++i) {
    int ca = toupper(static_cast<unsigned char>(a[i]));
    int cb = toupper(static_cast<unsigned char>(b[i]));
    // Stops at the first difference or where both texts end together: "abc" against "ABD" gives
    // 'C' - 'D' = -1, and "ab" against "AB" gives 0 at the terminators.
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

// INT32_MAX as the limit leaves only a mismatch or the terminator to end the loop.
int QKstricmp(const char* a, const char* b) { return QKstrnicmp(a, b, INT32_MAX); }

char* QKstrchr(const char* text, int character) {
  return text != nullptr ? const_cast<char*>(strchr(text, character)) : nullptr;
}

char* QKstrstr(const char* text, const char* pattern) {
  return text != nullptr && pattern != nullptr ? const_cast<char*>(strstr(text, pattern)) : nullptr;
}

char* QKstrdup(const char* text) {
  if (text == nullptr) return nullptr;
  // Counts the terminator so that it is copied too.
  size_t length = strlen(text) + 1;
  auto* copy = static_cast<char*>(QKmalloc(length));
  if (copy != nullptr) memcpy(copy, text, length);
  return copy;
}

char* QKstrdupOrRaise(const char* text) {
  char* copy = QKstrdup(text);
  // A null text giving null is not a failure; only a failed copy raises.
  if (copy == nullptr && text != nullptr) QKRaise(genErrNoMemory);
  return copy;
}

char* QKsprintf(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf truncates to size - 1 bytes and terminates when size is above 0; the length it would
  // have written is dropped.
  vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  return buffer;
}

// The cast keeps negative char values away from isspace, for which they are undefined.
bool QKisspace(int byte) { return isspace(static_cast<unsigned char>(byte)) != 0; }

bool QKisdigit(int byte) { return isdigit(static_cast<unsigned char>(byte)) != 0; }
