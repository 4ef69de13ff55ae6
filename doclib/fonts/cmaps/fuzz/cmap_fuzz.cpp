// Reads the input as a CMap program and, when it gives a mapper, decodes the input through it
// to bytes and character types.

#include "doclib/fonts/cmaps/char_types.h"
#include "doclib/fonts/cmaps/mapper_text.h"
#include "doclib/fonts/cmaps/named_cmaps.h"
#include "doclib/fonts/records/font_caches.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace cmap_fuzz {

void ReadAndDecode(const uint8_t* data, size_t size) {
  QKStm* volatile s = QKMemStmRdOpen(data, static_cast<int32_t>(size));
  PDCodeMapper* volatile mapper = nullptr;
  QK_TRY
    mapper = PDCMapRead(s);
  QK_CATCH
  QK_END_TRY
  QKStmClose(s);
  if (mapper == nullptr) return;
  int32_t length = static_cast<int32_t>(size < 4096 ? size : 4096);
  PDMapperToBytes(mapper, data, length, nullptr, 0);
  PDCharTypeProcs* volatile procs = nullptr;
  QK_TRY
    procs = PDCJKCharTypeProcsForCollection(mapper, "Adobe-Japan1");
    const uint8_t* cursor = data;
    int32_t remaining = length, words = 0;
    while (remaining > 0) procs->nextWord(procs, &cursor, &remaining, &words, 0);
  QK_CATCH
  QK_END_TRY
  if (procs != nullptr) procs->destroy(procs);
  PDMapperDestroy(mapper);
}

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    ReadAndDecode(data, size);
    PDCMapCacheTerm();
  });
}

FUZZ_ENTRY("cmap", FuzzCorpus::kNone);

}  // namespace cmap_fuzz
