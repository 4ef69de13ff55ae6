#pragma once
// Small converters between library values and objects that the document layer shares, and the
// progress-monitor calls.

#include "doclib/include/obx_objects.h"
#include "doclib/include/obx_save.h"

// The nearest whole number, halves upward.
int32_t PDRoundToUnit(Fixed value);
// Stores [left bottom right top] rounded to whole units (half up).
void PDPutRectInDict(ObxDoc* doc, ObxObj dict, QKAtom key, const FixedRect* rect);
// Zeroes the rectangle; true when the key is present (then its four elements are read).
QKBool PDGetRectFromDict(ObxObj dict, QKAtom key, FixedRect* outRect);
QKBool PDGetMatrixFromDict(ObxObj dict, QKAtom key, FixedMatrix* outMatrix);
// 0 ASCIIHex to 6 Flate; any other name raises obxErrBadFilterName.
int32_t PDFilterCodeFromName(QKAtom name);
ObxObj PDMakeNameOrArray(ObxDoc* doc, int32_t count, const QKAtom* names);
// The bytes of a string value under the key; null and a length of 0 otherwise.
const uint8_t* PDGetDictText(ObxObj dict, const char* key, int32_t* outLength);
void PDSetDictText(ObxObj dict, const char* key, const void* bytes, int32_t length);
// Copies at most size - 1 bytes and a zero byte and answers the number copied; without a buffer
// answers the length.
int32_t PDCopyOutText(const void* bytes, int32_t length, char* buffer, int32_t size);
// The string under the key, copied as PDCopyOutText does; 0 and the buffer untouched when the
// object is no dictionary or the value no string.
int32_t PDDictGetStringByName(ObxObj dict, const char* key, char* buffer, int32_t bufferSize);
// A new zero-terminated copy in library memory.
char* PDCopyText(ObxObj string);
// Raises obxErrArrayBounds unless the array has exactly `count` elements.
void PDGetFloatArray(int32_t count, float* out, ObxObj array);
// Puts every entry of `from` but `skip` into `to`: direct values are copied, references to
// indirect objects still refer to the same objects.
void PDCopyDictEntries(ObxObj from, ObxObj to, QKAtom skip);
QKBool PDGetDictValue(ObxObj dict, QKAtom key, ObxObj* outValue);
// Raises obxErrInt16OutOfRange unless above 0.
int32_t PDGetPositiveInt(ObxObj integer);
// The low 32 bits of the system time in 100-nanosecond units since 1601, shifted right by 4.
uint32_t PDTimeStamp();

// Each does nothing without a monitor or without its procedure.
void PDProgressBegin(const ObxProgressMonitor* monitor, void* clientData);
void PDProgressEnd(const ObxProgressMonitor* monitor, void* clientData);
void PDProgressSetDuration(const ObxProgressMonitor* monitor, int32_t duration, void* clientData);
void PDProgressSetCurrValue(const ObxProgressMonitor* monitor, int32_t value, void* clientData);
