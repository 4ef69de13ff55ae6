#pragma once
// The standard filters by index, their open tables, and the set-up of filter chains from a
// stream dictionary's Filter and DecodeParms (or EncodeParms) entries.

#include "obx_objects.h"

constexpr int32_t kQKFilterCount = 7;
enum QKFilterIndex : int32_t {
  kQKFilterAHx = 0,
  kQKFilterA85 = 1,
  kQKFilterLZW = 2,
  kQKFilterRL = 3,
  kQKFilterCCF = 4,
  kQKFilterDCT = 5,
  kQKFilterFlate = 6,
};

typedef QKStm* (*QKFilterOpenProc)(QKStm* stm);
typedef QKStm* (*QKFilterOpenParamsProc)(QKStm* stm, ObxObj params);

// Indexed by QKFilterIndex; an empty entry is null. The codecs that come later fill their own.
extern QKFilterOpenProc gQKDecodeOpen[kQKFilterCount];
extern QKFilterOpenParamsProc gQKDecodeOpenParams[kQKFilterCount];
extern QKFilterOpenProc gQKEncodeOpen[kQKFilterCount];
extern QKFilterOpenParamsProc gQKEncodeOpenParams[kQKFilterCount];

// The index of a filter's full or abbreviated name; raises obxErrBadFilterName for another.
int32_t ObxFilterIndex(QKAtom name);

// The chain of the filters the list (a name or an array of names) gives, stacked on base; null
// when an open gave none. A raise closes what was opened down to base and passes on.
QKStm* ObxOpenFilterList(ObxObj filters, ObxObj params, bool decode, QKStm* base);
// A stream object stands for its dictionary. No Filter (or F) entry: base itself.
QKStm* ObxStreamOpenFilters(ObxObj dictOrStream, ObxObj params, bool decode, QKStm* base);
// The same for data in an external file: FFilter with FDecodeParms or FEncodeParms.
QKStm* ObxStreamOpenFileFilters(ObxObj dictOrStream, ObxObj params, bool decode, QKStm* base);
