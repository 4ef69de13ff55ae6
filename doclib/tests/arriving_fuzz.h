#pragma once
// What the fuzz entries of files that arrive share: a file system of one file whose bytes come
// only when the library asks for them, in pieces out of order and some twice, and an open that
// retries while bytes have not arrived. Nothing here holds memory across a raise.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "doclib/support/io/file_system.h"
#include "doclib/support/io/stream.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/tests/arriving_file_sys.h"
#include "qk_atoms.h"
#include "qk_error_codes.h"
#include "qk_exceptions.h"
#include "qk_files.h"

namespace arriving_fuzz {

// The first bytes of an input steer the delivery; the rest is the file.
constexpr size_t kHeader = 4;
// Requests kept for the next delivery at most; beyond them the newest grows to cover the rest.
constexpr int32_t kMaxPending = 1024;
// Opens and reads are tried this often while their bytes have not arrived.
constexpr int32_t kMaxAttempts = 64;

struct Source {
  const uint8_t* bytes;
  int32_t size;
  uint32_t flags;  // 4 progressive; with 1 ranged as well (a linearized file is read by its hints)
  uint32_t random;
  int32_t largestPiece;
  QKFile* file;
  int32_t pending[kMaxPending][2];
  int32_t pendingCount;
};

inline Source gSource;

inline uint32_t Next() {
  gSource.random = gSource.random * 1103515245u + 12345u;
  return gSource.random >> 8;
}

inline void Push(int32_t offset, int32_t length) {
  if (gSource.file == nullptr || offset < 0 || offset >= gSource.size) return;
  if (length > gSource.size - offset) length = gSource.size - offset;
  if (length > 0) QKFilePushData(gSource.file, gSource.bytes + offset, offset, length);
}

// Delivers what was asked for, newest request first, in pieces; some pieces come twice, some
// requests wait for the next delivery, and once in a while bytes past the end come too.
inline void DeliverRequested() {
  int32_t kept = 0;
  while (gSource.pendingCount > 0) {
    const int32_t i = --gSource.pendingCount;
    int32_t offset = gSource.pending[i][0], length = gSource.pending[i][1];
    if (Next() % 8 == 0 && kept < i) {
      gSource.pending[kept][0] = offset;
      gSource.pending[kept][1] = length;
      kept++;
      continue;
    }
    while (length > 0) {
      const int32_t n = 1 + int32_t(Next() % uint32_t(gSource.largestPiece));
      const int32_t piece = n < length ? n : length;
      Push(offset, piece);
      if (Next() % 8 == 0) Push(offset, piece);
      offset += piece;
      length -= piece;
    }
  }
  gSource.pendingCount = kept;
  if (gSource.file && Next() % 4 == 0) QKFilePushData(gSource.file, "tail", gSource.size, 4);
}

inline QKFileSys* FileSys() {
  static QKFileSys fs = [] {
    QKFileSys f = ReadOnlyFileSys();
    f.open = [](QKPathName, uint16_t, QKMDFile* out) -> QKErrorCode {
      *out = &gSource;
      return 0;
    };
    f.close = [](QKMDFile) -> QKErrorCode {
      gSource.file = nullptr;
      gSource.pendingCount = 0;
      return 0;
    };
    f.getEOF = [](QKMDFile, int32_t* out) -> QKErrorCode {
      *out = gSource.size;
      return 0;
    };
    f.read = [](void*, int32_t, int32_t, QKMDFile, QKErrorCode*) -> int32_t { return 0; };
    f.getFileName = [](QKPathName, char* buffer, int32_t size) -> QKErrorCode {
      snprintf(buffer, size_t(size), "arriving");
      return 0;
    };
    f.getName = []() -> QKAtom { return QKAtomFromString("Arriving"); };
    f.getFlags = [](QKMDFile) -> uint32_t { return gSource.flags; };
    f.yield = [](QKMDFile) { DeliverRequested(); };
    f.requestRanges = [](QKMDFile, QKFile* file, const int32_t* ranges, int32_t count) -> QKErrorCode {
      gSource.file = file;
      for (int32_t i = 0; i < count; i++) {
        int32_t offset = ranges[2 * i], end = ranges[2 * i] + ranges[2 * i + 1];
        if (gSource.pendingCount == kMaxPending) {
          // Full: the newest request grows to cover this one too, so that every wait ends.
          int32_t* last = gSource.pending[--gSource.pendingCount];
          if (last[0] < offset) offset = last[0];
          if (last[0] + last[1] > end) end = last[0] + last[1];
        }
        gSource.pending[gSource.pendingCount][0] = offset;
        gSource.pending[gSource.pendingCount][1] = end - offset;
        gSource.pendingCount++;
      }
      return 0;
    };
    f.getStatus = [](QKMDFile) -> uint32_t { return 0; };
    f.dropRequests = [](QKMDFile) { gSource.pendingCount = 0; };
    return f;
  }();
  return &fs;
}

// Takes the input as the file; false when it is too short to have one.
inline bool Begin(const uint8_t* data, size_t size, uint32_t flags) {
  if (size <= kHeader) return false;
  gSource = {};
  gSource.bytes = data + kHeader;
  gSource.size = int32_t(size - kHeader);
  gSource.flags = flags;
  gSource.random = uint32_t(data[0]) | uint32_t(data[1]) << 8;
  gSource.largestPiece = 1 + (int32_t(data[2]) << 4 | data[3] >> 4);
  return true;
}

// Runs the step until it does not stop for bytes that have not arrived (delivering them between
// tries); the step's error, 0 when it finished.
template <class Step>
QKErrorCode Retried(Step&& step) {
  QKErrorCode code = 0;
  for (int32_t attempt = 0; attempt < kMaxAttempts; attempt++) {
    code = 0;
    QK_TRY
      step();
    QK_CATCH
      code = QK_ERROR_CODE;
    QK_END_TRY
    if (!QKErrorSame(code, fileErrBytesNotReady)) return code;
    DeliverRequested();
  }
  return code;
}

// The arriving file, its read stream and the document read through it.
struct Opened {
  QKFile* file;
  QKStm* stm;
  ObxDoc* doc;
};

inline void Open(Opened* o) {
  QKErrorCode err = QKFileSysOpenFile(FileSys(), &gSource, kQKFileRead, &o->file);
  if (err) QKRaise(err);
  o->stm = QKFileStmRdOpen(o->file, 1024);
}

inline void CloseDoc(Opened* o) {
  if (o->doc == nullptr) return;
  // The stream is closed by Close.
  o->doc->source = nullptr;
  ObxDocClose(o->doc);
  o->doc = nullptr;
}

// Reads the document's structure afresh; a parse that stopped for bytes leaves nothing behind.
inline void Parse(Opened* o, bool repair, int32_t knownXref, int32_t lazyBase) {
  CloseDoc(o);
  o->doc = ObxDocAlloc(true);
  ObxDocParse(o->doc, o->stm, nullptr, repair, knownXref, lazyBase, false);
}

inline void Close(Opened* o) {
  CloseDoc(o);
  if (o->stm) QKStmClose(o->stm);
  if (o->file) QKFileClose(o->file);
  *o = {};
}

}  // namespace arriving_fuzz
