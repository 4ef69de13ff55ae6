#pragma once
// Conversions between the host code page (Windows-1252 here) and big-endian 16-bit text, as in
// the text strings of portable-document files.

#include <stdint.h>

// Converts byteLength / 2 units of big-endian text; returns the bytes written (at most outSize).
// Characters the code page lacks become '?'. The caller's text is left as it is.
int32_t QKUnicodeToHost(void* ignored, const uint8_t* text, int32_t byteLength, char* out, int32_t outSize);
// Converts host text into at most outSize / 2 big-endian units; returns twice the units written.
int32_t QKHostToUnicode(void* ignored, const char* text, int32_t byteLength, uint8_t* out, int32_t outSize);
void QKSwapBytePairs(uint8_t* text, int32_t units);
// The offset of the first two consecutive zero bytes; 0 for null.
int32_t QKDoubleZeroLength(const uint8_t* text);
void QKCopyAndCount(void* destination, const void* source, int32_t length, int32_t* counter);
