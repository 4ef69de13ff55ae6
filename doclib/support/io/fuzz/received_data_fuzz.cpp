// Opens the input as a file that arrives in pieces as the library asks for them, out of order,
// some twice and some past its end, kept by the received-data cache: the document's structure
// is read (through the repair scan when the first byte is odd), every object is read, and the
// whole file read back must be the bytes that were sent.

#include <string.h>

#include "doclib/tests/arriving_fuzz.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace received_data_fuzz {

struct State {
  arriving_fuzz::Opened opened;
  bool repair;
  uint8_t chunk[4096];
};
State gState;

// The file read back from its start, chunk by chunk, against what was sent.
void ReadBack() {
  const arriving_fuzz::Source& s = arriving_fuzz::gSource;
  for (int32_t at = 0; at < s.size; at += int32_t(sizeof gState.chunk)) {
    const int32_t want = s.size - at < int32_t(sizeof gState.chunk) ? s.size - at : int32_t(sizeof gState.chunk);
    int32_t n = 0;
    QKErrorCode code = arriving_fuzz::Retried([&] {
      QKFileSetPos(gState.opened.file, at);
      n = QKFileRead(gState.opened.file, gState.chunk, want);
    });
    if (code) return;
    if (n != want || memcmp(gState.chunk, s.bytes + at, size_t(n)) != 0) __builtin_trap();
  }
}

int FuzzOne(const uint8_t* data, size_t size) {
  if (!arriving_fuzz::Begin(data, size, 4)) return 0;
  gState = {};
  gState.repair = (data[0] & 1) != 0;
  return dorrick_fuzz::RunStarted(size, [&] {
    QK_TRY
      arriving_fuzz::Opened* o = &gState.opened;
      arriving_fuzz::Open(o);
      const bool repair = gState.repair;
      if (arriving_fuzz::Retried([o, repair] { arriving_fuzz::Parse(o, repair, repair ? -1 : 0, 0); }) == 0)
        arriving_fuzz::Retried([o] { dorrick_fuzz::WalkDocument(o->doc); });
      ReadBack();
    QK_CATCH
    QK_END_TRY
    arriving_fuzz::Close(&gState.opened);
    gState = {};
  });
}

FUZZ_ENTRY("received_data", FuzzCorpus::kNone);

}  // namespace received_data_fuzz
