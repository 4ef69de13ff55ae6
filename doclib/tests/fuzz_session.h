#pragma once
// What Dorrick's fuzz entries share: the layers a reader stands on, started for one input and
// stopped after it, and walks that read every part of an object or a document.

#include <stddef.h>
#include <stdint.h>

#include "doclib/support/core/atoms.h"
#include "doclib/support/filters/lzw_filter.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/support/objects/parser.h"
#include "obx_stream_data.h"
#include "qk_exceptions.h"

namespace dorrick_fuzz {

// Bounds that keep one input quick: a bigger input is skipped, a longer decoded stream is cut,
// and a walk stops after so many parts or object numbers.
constexpr size_t kMaxInput = 1 << 22;
constexpr int32_t kMaxDecoded = 1 << 20;
constexpr int32_t kMaxParts = 20000;
constexpr uint32_t kMaxObjects = 4096;

// Starts atoms, files and object storage (with a small budget, so that purges run), does the
// work under a frame and stops them again; a raise is the input's error and ends the work.
// The work must hold no object with a destructor across a call that can raise. Returns 0.
template <class Work>
int RunStarted(size_t size, Work&& work) {
  if (size > kMaxInput) return 0;
  QK_TRY
    QKAtomInit();
    QKFileLayerInit();
    ObxStorageInit(nullptr, nullptr, 200000);
    work();
  QK_CATCH
  QK_END_TRY
  ObxStorageTerm();
  QKLZWFreeTables();
  QKFileLayerTerm();
  QKAtomTerm();
  return 0;
}

// Reads the stream to its end (or kMaxDecoded bytes) and closes it, also when a read raises.
inline void Drain(QKStm* stm) {
  QK_TRY
    uint8_t chunk[4096];
    for (int32_t total = 0; total < kMaxDecoded;) {
      int32_t n = QKStmRead(chunk, 1, sizeof chunk, stm);
      if (n <= 0) break;
      total += n;
    }
  QK_CATCH
    QKStmClose(stm);
    QK_RERAISE();
  QK_END_TRY
  QKStmClose(stm);
}

// Reads every direct part of the value, each stream's data decoded, and the type of each
// object a part names; counts the parts down in *budget.
inline void Walk(ObxObj value, volatile int32_t* budget);

// A part named by reference is only looked up (its object is walked by number).
inline void WalkPart(ObxObj part, volatile int32_t* budget) {
  if (ObxObjIsIndirect(part))
    ObxObjGetType(part);
  else
    Walk(part, budget);
}

inline QKBool WalkPair(ObxObj first, ObxObj second, void* budget) {
  auto* left = static_cast<volatile int32_t*>(budget);
  WalkPart(first, left);
  WalkPart(second, left);
  return *left > 0;
}

inline void Walk(ObxObj value, volatile int32_t* budget) {
  if (*budget <= 0) return;
  *budget = *budget - 1;
  int32_t length = 0;
  switch (ObxObjGetType(value)) {
    case ObxTypeString:
      ObxStringValue(value, &length);
      break;
    case ObxTypeArray:
    case ObxTypeDict:
      ObxObjEnum(value, WalkPair, const_cast<int32_t*>(budget));
      break;
    case ObxTypeStream:
      Walk(ObxStreamDict(value), budget);
      Drain(ObxStreamOpenStm(value, 2));
      break;
    default:
      break;
  }
}

// Walks one object by number under a frame of its own, so that a bad object leaves the rest
// to be read.
inline void WalkObject(ObxDoc* doc, uint32_t n, volatile int32_t* budget) {
  QK_TRY
    Walk(ObxDocGetIndirect(doc, n), budget);
  QK_CATCH
  QK_END_TRY
}

// Walks each object of the document by number.
inline void WalkDocument(ObxDoc* doc) {
  volatile int32_t budget = kMaxParts;
  for (uint32_t n = 1; n < static_cast<uint32_t>(doc->indirect.count) && n < kMaxObjects && budget > 0; n++)
    WalkObject(doc, n, &budget);
}

// Opens a document over the bytes as its file, reads its structure (repair: rebuilt by the
// repair scan whatever its table says), walks it and closes it.
inline void OpenAndWalk(const uint8_t* data, size_t size, bool repair) {
  QKStm* volatile source = QKMemStmRdOpen(data, static_cast<int32_t>(size));
  ObxDoc* volatile doc = nullptr;
  QK_TRY
    doc = ObxDocAlloc(false);
    ObxDocParse(doc, source, nullptr, repair, repair ? -1 : 0, 0, false);
  QK_CATCH
    if (doc) {
      doc->source = nullptr;
      ObxDocClose(doc);
    }
    QKStmClose(source);
    QK_RERAISE();
  QK_END_TRY
  WalkDocument(doc);
  ObxDocClose(doc);
}

// Parses the input as the text of one indirect object, label first (its stream lengths measured
// when repaired is set), hands the object to use, and closes its document, also when a step
// raises.
template <class Use>
void WithObject(const uint8_t* data, size_t size, bool repaired, Use&& use) {
  QKStm* volatile source = QKMemStmRdOpen(data, static_cast<int32_t>(size));
  ObxDoc* volatile doc = nullptr;
  QK_TRY
    doc = ObxDocAlloc(false);
    doc->source = source;
    doc->repaired = repaired;
    ObxDocGrowTable(doc, kMaxObjects, true);
    use(ObxDocLoadObjectAt(doc, kTypeUnknown, 0));
  QK_CATCH
  QK_END_TRY
  if (doc)
    ObxDocClose(doc);
  else
    QKStmClose(source);
}

}  // namespace dorrick_fuzz
