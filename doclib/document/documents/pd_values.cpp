/*
 * Moves values between object-layer dictionaries and arrays and plain C types: rectangles and
 * matrices as 16.16 fixed numbers, filter names as small codes, and strings copied into caller
 * buffers or fresh allocations. PDCopyDictEntries copies one dictionary's entries into another,
 * keeping indirect values as they are and copying direct ones into the target's document. Several
 * getters clear their out values before they look anything up, so a missing key leaves a known
 * result. The progress helpers call a monitor's procedures only when the monitor record is long
 * enough to hold them.
 */
#include "doclib/document/documents/pd_values.h"

#include <stddef.h>
#include <string.h>
#include <time.h>

#include "doclib/include/obx_copy.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"

namespace {

// A procedure counts only when the record is long enough to hold its field.
#define MONITOR_PROC(m, field) \
  ((m) != nullptr && (m)->size >= offsetof(ObxProgressMonitor, field) + sizeof((m)->field) ? (m)->field : nullptr)

}  // namespace

// Each side is rounded to the nearest integer before it is stored, in the order left, bottom,
// right, top, so fractions are lost: 1.5 (0x18000) is stored as 2.
void PDPutRectInDict(ObxDoc* doc, ObxObj dict, QKAtom key, const FixedRect* rect) {
  ObxObj array = ObxNewArray(doc, 0, 4);
  const Fixed sides[4] = {rect->left, rect->bottom, rect->right, rect->top};
  for (int32_t i = 0; i < 4; i++) ObxArrayPut(array, i, ObxNewInteger(doc, 0, PDRoundToUnit(sides[i])));
  ObxDictPut(dict, key, array);
}

QKBool PDGetRectFromDict(ObxObj dict, QKAtom key, FixedRect* outRect) {
  // The rectangle is zeroed first, so a missing key gives an all-zero rectangle along with the 0
  // result.
  memset(outRect, 0, sizeof *outRect);
  if (!ObxDictKnown(dict, key)) return 0;
  ObxObj array = ObxDictGet(dict, key);
  outRect->left = ObxFixedValue(ObxArrayGet(array, 0));
  outRect->bottom = ObxFixedValue(ObxArrayGet(array, 1));
  outRect->right = ObxFixedValue(ObxArrayGet(array, 2));
  outRect->top = ObxFixedValue(ObxArrayGet(array, 3));
  return 1;
}

// Unlike the rectangle getter, this one leaves the matrix untouched when the key is missing.
QKBool PDGetMatrixFromDict(ObxObj dict, QKAtom key, FixedMatrix* outMatrix) {
  if (!ObxDictKnown(dict, key)) return 0;
  ObxObj array = ObxDictGet(dict, key);
  Fixed* fields[6] = {&outMatrix->a, &outMatrix->b, &outMatrix->c, &outMatrix->d, &outMatrix->h, &outMatrix->v};
  for (int32_t i = 0; i < 6; i++) *fields[i] = ObxFixedValue(ObxArrayGet(array, i));
  return 1;
}

// The code is the row's index and accepts the full or the short name: "FlateDecode" and "Fl" both
// give 6. A null atom or an unknown name raises obxErrBadFilterName.
int32_t PDFilterCodeFromName(QKAtom name) {
  static const char* const kNames[][2] = {{"ASCIIHexDecode", "AHx"}, {"ASCII85Decode", "A85"},  {"LZWDecode", "LZW"},
                                          {"RunLengthDecode", "RL"}, {"CCITTFaxDecode", "CCF"}, {"DCTDecode", "DCT"},
                                          {"FlateDecode", "Fl"}};
  const char* text = name == QKAtomNone ? nullptr : QKAtomGetString(name);
  if (text != nullptr)
    for (int32_t code = 0; code < 7; code++)
      if (strcmp(text, kNames[code][0]) == 0 || strcmp(text, kNames[code][1]) == 0) return code;
  QKRaise(obxErrBadFilterName);
}

ObxObj PDMakeNameOrArray(ObxDoc* doc, int32_t count, const QKAtom* names) {
  // Exactly one name is stored bare; any other count, 0 included, gives an array.
  if (count == 1) return ObxNewName(doc, 0, names[0]);
  ObxObj array = ObxNewArray(doc, 0, count);
  for (int32_t i = 0; i < count; i++) ObxArrayPut(array, i, ObxNewName(doc, 0, names[i]));
  return array;
}

// The length is cleared first, so every null return comes with a length of 0.
const uint8_t* PDGetDictText(ObxObj dict, const char* key, int32_t* outLength) {
  *outLength = 0;
  if (ObxObjGetType(dict) != ObxTypeDict) return nullptr;
  ObxObj value = ObxDictGet(dict, QKAtomFromString(key));
  if (ObxObjGetType(value) != ObxTypeString) return nullptr;
  return ObxStringValue(value, outLength);
}

void PDSetDictText(ObxObj dict, const char* key, const void* bytes, int32_t length) {
  ObxDictPut(dict, QKAtomFromString(key), ObxNewString(ObxObjGetDoc(dict), 0, bytes, length));
}

// Adds one half, then shifts right, so halves round up: 2.5 (0x28000) gives 3 and -0.5 (-0x8000)
// gives 0. The 64-bit sum cannot overflow near INT32_MAX.
int32_t PDRoundToUnit(Fixed value) { return static_cast<int32_t>((static_cast<int64_t>(value) + 0x8000) >> 16); }

// A null buffer only reports the length. A size below 1 copies nothing and returns 0. Otherwise at
// most size - 1 bytes are copied, then a terminator: length 5 with size 4 copies 3 and returns 3.
int32_t PDCopyOutText(const void* bytes, int32_t length, char* buffer, int32_t size) {
  if (buffer == nullptr) return length;
  if (size < 1) return 0;
  int32_t n = length < size - 1 ? length : size - 1;
  memcpy(buffer, bytes, static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

int32_t PDDictGetStringByName(ObxObj dict, const char* key, char* buffer, int32_t bufferSize) {
  int32_t length = 0;
  const uint8_t* bytes = PDGetDictText(dict, key, &length);
  if (bytes == nullptr) return 0;
  return PDCopyOutText(bytes, length, buffer, bufferSize);
}

// The copy comes from QKmallocOrRaise, so a failed allocation raises. The terminator is appended,
// but zero bytes inside the string stay where they are.
char* PDCopyText(ObxObj string) {
  int32_t length = 0;
  const uint8_t* bytes = ObxStringValue(string, &length);
  char* copy = static_cast<char*>(QKmallocOrRaise(static_cast<size_t>(length) + 1));
  memcpy(copy, bytes, static_cast<size_t>(length));
  copy[length] = 0;
  return copy;
}

void PDGetFloatArray(int32_t count, float* out, ObxObj array) {
  // The array length must equal count exactly. Each 16.16 value becomes a float by dividing by
  // 65536.
  if (ObxArrayLength(array) != count) QKRaise(obxErrArrayBounds);
  for (int32_t i = 0; i < count; i++) out[i] = static_cast<float>(ObxFixedValue(ObxArrayGet(array, i))) / 65536.0f;
}

namespace {

int32_t KeepReference(void*, ObxObj source, ObxObj, QKAtom, int32_t, ObxObj* outReplacement) {
  *outReplacement = source;
  // Whatever object is offered as the source is handed back unchanged as its own replacement.
  return kObxCopyReplaceOnly;
}

struct EntryCopy {
  ObxObj to;
  QKAtom skip;
};

}  // namespace

void PDCopyDictEntries(ObxObj from, ObxObj to, QKAtom skip) {
  EntryCopy copy{to, skip};
  ObxObjEnum(
      from,
      [](ObxObj key, ObxObj value, void* data) -> QKBool {
        static const ObxCopyProcs kKeep{KeepReference, nullptr, nullptr};
        auto* c = static_cast<EntryCopy*>(data);
        QKAtom atom = ObxNameValue(key);
        // The skipped key still returns 1, like every other entry.
        if (atom == c->skip) return 1;
        ObxDictPut(c->to, atom,
                   ObxObjIsIndirect(value) ? value : ObxObjCopy(value, ObxObjGetDoc(c->to), &kKeep, nullptr));
        return 1;
      },
      &copy);
}

QKBool PDGetDictValue(ObxObj dict, QKAtom key, ObxObj* outValue) {
  *outValue = ObxDictGet(dict, key);
  // The value is fetched even when the key is absent; only the return value says whether the key
  // is present.
  return ObxDictKnown(dict, key);
}

int32_t PDGetPositiveInt(ObxObj integer) {
  int32_t value = ObxIntegerValue(integer);
  // Zero and negative values raise.
  if (value <= 0) QKRaise(obxErrInt16OutOfRange);
  return value;
}

uint32_t PDTimeStamp() {
  // 11644473600 seconds lie between 1601 and 1970.
  constexpr uint64_t kEpochGap = 11644473600ull * 10000000ull;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t ticks =
      kEpochGap + static_cast<uint64_t>(now.tv_sec) * 10000000ull + static_cast<uint64_t>(now.tv_nsec) / 100;
  // The tick count is in 100-nanosecond units since 1601. Keeping its low 32 bits and shifting
  // right by 4 gives a 28-bit value that steps every 1.6 microseconds and wraps about every 429
  // seconds.
  return static_cast<uint32_t>(ticks) >> 4;
}

void PDProgressBegin(const ObxProgressMonitor* monitor, void* clientData) {
  // A null monitor, or one whose record is too short to hold the field, is skipped silently.
  if (auto proc = MONITOR_PROC(monitor, beginOperation)) proc(clientData);
}

void PDProgressEnd(const ObxProgressMonitor* monitor, void* clientData) {
  if (auto proc = MONITOR_PROC(monitor, endOperation)) proc(clientData);
}

void PDProgressSetDuration(const ObxProgressMonitor* monitor, int32_t duration, void* clientData) {
  if (auto proc = MONITOR_PROC(monitor, setDuration)) proc(duration, clientData);
}

void PDProgressSetCurrValue(const ObxProgressMonitor* monitor, int32_t value, void* clientData) {
  if (auto proc = MONITOR_PROC(monitor, setCurrValue)) proc(value, clientData);
}
