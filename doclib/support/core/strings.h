#pragma once
// Block and string primitives that tolerate null pointers (each does nothing, or gives the
// neutral result, for a null pointer), and C-locale-independent wrappers of the C library.

#include <stddef.h>
#include <stdint.h>

void QKmemclear(void* block, int32_t length);
void QKmemset(void* block, int byte, int32_t length);
// Copies forward; only for blocks that do not overlap or whose destination lies below the source.
void QKmemcpy(void* destination, const void* source, int32_t length);
void QKmemmove(void* destination, const void* source, int32_t length);
// -1, 0 or 1, bytes compared unsigned; with a null pointer: 1 when a is set, else 0.
int QKmemcmp(const void* a, const void* b, int32_t length);
void* QKmemchr(const void* block, int byte, int32_t length);

int32_t QKstrlen(const char* text);
char* QKstrcpy(char* destination, const char* source);
char* QKstrncpy(char* destination, const char* source, int32_t n);
char* QKstrcat(char* destination, const char* source);
// -1, 0 or 1, bytes compared unsigned; a null: 0; b null: 1.
int QKstrcmp(const char* a, const char* b);
int QKstrncmp(const char* a, const char* b, int32_t n);
// The difference of the upper-cased bytes at the first mismatch; a null: 0; b null: 1.
int QKstricmp(const char* a, const char* b);
int QKstrnicmp(const char* a, const char* b, int32_t n);
char* QKstrchr(const char* text, int character);
char* QKstrstr(const char* text, const char* pattern);
// A copy in library memory; null when out of memory (or for a null text).
char* QKstrdup(const char* text);
char* QKstrdupOrRaise(const char* text);
// Formats into the buffer, never writing more than size bytes; returns the buffer.
char* QKsprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool QKisspace(int byte);
bool QKisdigit(int byte);
