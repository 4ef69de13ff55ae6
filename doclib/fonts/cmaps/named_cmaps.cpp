#include "doclib/fonts/cmaps/named_cmaps.h"

#include <string.h>

#include "doclib/fonts/cmaps/char_types.h"
#include "doclib/fonts/records/font_caches.h"
#include "doclib/include/obx_stream_data.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/hash_table.h"
#include "doclib/support/core/resources.h"
#include "doclib/support/io/stream.h"

namespace {

// ZYRORES's entry of CMap programs.
constexpr int32_t kCMapResource = 0;
// Longer names are no CMap of the resource library.
constexpr size_t kMaxCMapName = 200;

QKHashTable* gCMaps;

// The encoding records take their mappers from here as soon as the library is loaded (this file
// is always linked: the library's shut-down calls it).
const bool gMappersInstalled = (PDEncodingMappersInstall(), true);

PDCodeMapper* Cached(QKAtom name) {
  if (gCMaps == nullptr) return nullptr;
  auto* slot = static_cast<PDCodeMapper**>(QKHashTableGet(gCMaps, &name));
  return slot != nullptr ? *slot : nullptr;
}

// Reads the program and closes the stream, also when reading raises.
PDCodeMapper* ReadAndClose(QKStm* opened) {
  QKStm* volatile stm = opened;
  PDCodeMapper* volatile mapper = nullptr;
  QK_TRY
    mapper = PDCMapRead(stm);
  QK_CATCH
    QKStmClose(stm);
    QK_RERAISE();
  QK_END_TRY
  QKStmClose(stm);
  return mapper;
}

int16_t Collect(void* clientData, void*, void* value) {
  auto* list = static_cast<PDCodeMapper***>(clientData);
  *(*list)++ = *static_cast<PDCodeMapper**>(value);
  return 1;
}

}  // namespace

PDCodeMapper* PDCMapAcquire(const char* name) {
  if (name == nullptr || name[0] == '\0' || strlen(name) > kMaxCMapName) QKRaise(pdErrBadCMap);
  QKAtom atom = QKAtomFromString(name);
  if (PDCodeMapper* hit = Cached(atom)) {
    hit->useCount++;
    return hit;
  }
  int32_t length = 0;
  char* volatile text = QKLoadExternalResource(name, kCMapResource, &length);
  if (text == nullptr) QKRaise(pdErrBadCMap);
  PDCodeMapper* volatile mapper = nullptr;
  QK_TRY
    QKStm* stm = QKMemStmRdOpen(text, length);
    if (stm == nullptr) QKRaise(genErrNoMemory);
    mapper = ReadAndClose(stm);
  QK_CATCH
    QKfree(text);
    QK_RERAISE();
  QK_END_TRY
  QKfree(text);
  // A CMap that used this one on the way in may have cached it meanwhile: one copy stays.
  if (PDCodeMapper* hit = Cached(atom)) {
    PDMapperDestroy(mapper);
    hit->useCount++;
    return hit;
  }
  QK_TRY
    if (gCMaps == nullptr) gCMaps = QKHashTableNew(7, sizeof(QKAtom), sizeof(PDCodeMapper*), nullptr, nullptr);
    PDCodeMapper* entry = mapper;
    QKHashTablePut(gCMaps, &atom, &entry);
  QK_CATCH
    PDMapperDestroy(mapper);
    QK_RERAISE();
  QK_END_TRY
  mapper->name = atom;
  mapper->useCount = 1;
  return mapper;
}

void PDCMapForget(PDCodeMapper* mapper) {
  if (gCMaps == nullptr || mapper == nullptr || mapper->name == QKAtomNone) return;
  if (Cached(mapper->name) == mapper) QKHashTableRemove(gCMaps, &mapper->name);
  mapper->name = QKAtomNone;
}

int32_t PDCMapCacheCount() { return gCMaps != nullptr ? int32_t(gCMaps->entryCount) : 0; }

// The CHARTYPE tables come from the same resource library and go with the CMaps.
void PDCMapCacheTerm() {
  PDCharTypeTablesTerm();
  if (gCMaps == nullptr) return;
  uint32_t count = gCMaps->entryCount;
  auto** all = static_cast<PDCodeMapper**>(QKmalloc(sizeof(PDCodeMapper*) * (size_t(count) + 1)));
  if (all != nullptr) {
    PDCodeMapper** end = all;
    QKHashTableEnum(gCMaps, Collect, &end);
    for (PDCodeMapper** m = all; m != end; ++m) {
      (*m)->useCount = 1;
      PDMapperDestroy(*m);
    }
    QKfree(all);
  }
  QKHashTableDestroy(gCMaps);
  gCMaps = nullptr;
}

PDCodeMapper* PDCMapFromEncoding(ObxObj encoding) {
  int32_t type = ObxObjGetType(encoding);
  if (type == ObxTypeName) return PDCMapAcquire(QKAtomGetString(ObxNameValue(encoding)));
  if (type != ObxTypeStream) return nullptr;
  QKStm* stm = ObxStreamOpenStm(encoding, 2);
  if (stm == nullptr) QKRaise(pdErrBadCMap);
  return ReadAndClose(stm);
}
