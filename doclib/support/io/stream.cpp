/*
 * Implements the library's byte streams: memory and file readers, a buffered file writer, streams
 * driven by caller procedures, a null stream and a byte counter. Each kind keeps a private record
 * in one zeroed block with any buffer it needs. The first field of every record is the stream
 * below, so QKStmUnder can walk a chain through priv without knowing the kind. The inline get and
 * put paths use only buffer, current and count, and call fill or flushBuffer when count reaches
 * zero. A stream with no fill procedure counts as a writer, and closing and finishing walk the
 * chain from the top down.
 */
#include "doclib/support/io/stream.h"

#include <string.h>

#include "doclib/support/io/file_system.h"
#include "doclib/support/io/progressive_file.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

constexpr int32_t kDefaultFileBuffer = 4096;
// Most bytes of a memory block one fill exposes; smaller blocks use their own length.
constexpr int32_t kMemChunk = 16384;
// A procedure stream's fixed buffer: the most a read procedure is asked for, and the bytes held
// before a write procedure is called.
constexpr int32_t kProcBuffer = 2048;
constexpr int32_t kCountBuffer = 512;

// Memory and file read streams share one private record.
struct BaseReadStm {
  // Must stay first in every record, because QKStmUnder and QKStmFinishChain read priv as a
  // QKStm**.
  QKStm* under;
  QKFile* file;  // null for memory
  QKStm stm;
  // Memory streams point buffer straight into this block rather than copying it.
  const uint8_t* data;
  int32_t length;
  int32_t chunk;
  // Tell is position minus count, since each fill moves position past the whole slice it exposes.
  int32_t position;  // logical position of the next fill
  // The file bytes [windowStart, windowEnd) held in bytes; the window is empty when both are
  // equal.
  int32_t windowStart;
  int32_t windowEnd;
  uint8_t spare;     // where an exhausted memory stream points, so that unget never writes the caller's block
  uint8_t bytes[1];  // file buffer of `chunk` bytes
};

struct FileWriteStm {
  QKStm* under;
  QKFile* file;
  QKStm stm;
  // File offset where the buffer's first byte goes; the buffer holds bufferSize - count bytes.
  int32_t position;
  uint8_t bytes[1];
};

struct ProcStm {
  QKStm* under;
  // Cast to the read or write procedure type by the table chosen at open.
  void* proc;
  void* clientData;
  QKStm stm;
  uint8_t bytes[kProcBuffer];
};

struct CountStm {
  QKStm* under;
  // Bytes flushed so far; their contents are dropped and only their number is kept.
  int32_t total;
  QKStm stm;
  uint8_t bytes[kCountBuffer];
};

// With bufferSize and count left at zero, every get and put goes straight to the null procedures.
struct NullStm {
  QKStm* under;
  QKStm stm;
};

template <typename Record>
Record* recordOf(QKStm* stm) {
  return static_cast<Record*>(stm->priv);
}

template <typename Record>
Record* newRecord(size_t extra, const QKStmProcs* procs) {
  // Zeroed, so under starts null and count 0, and a reader's first get calls fill; extra extends
  // the trailing bytes[1] into the buffer.
  auto* r = static_cast<Record*>(QKcalloc(1, sizeof(Record) + extra));
  if (r == nullptr) QKRaise(genErrNoMemory);
  r->stm.priv = r;
  r->stm.procs = procs;
  return r;
}

void closeStm(QKStm* stm);

// Closes the chain below recursively, then frees the record that contains stm itself.
void defaultClose(QKStm* stm) {
  QKStm* under = QKStmUnder(stm);
  if (under) closeStm(under);
  QKfree(stm->priv);
}

void closeStm(QKStm* stm) {
  // A stream's own close replaces this default entirely, including closing what lies below.
  if (stm->procs->close) stm->procs->close(stm);
  else defaultClose(stm);
}

// --- memory and file read streams

int32_t readFail(QKStm* stm) {
  stm->count = 0;
  return -1;
}

int32_t memFill(QKStm* stm) {
  auto* r = recordOf<BaseReadStm>(stm);
  if (stm->error) return readFail(stm);
  // Example: length 10, chunk 10, position 0 gives n 10; the first byte is returned, count becomes
  // 9 and position 10, and the next fill finds n 0.
  int32_t n = (r->position < 0 || r->position >= r->length) ? 0 : r->length - r->position;
  if (n > r->chunk) n = r->chunk;
  if (n <= 0) {
    // Pointing at spare keeps a later unget from writing into the caller's block.
    stm->buffer = stm->current = &r->spare;
    return readFail(stm);
  }
  stm->buffer = const_cast<uint8_t*>(r->data + r->position);
  stm->current = stm->buffer + 1;
  stm->count = static_cast<int16_t>(n - 1);
  r->position += n;
  return stm->buffer[0];
}

// Where the chunk read for the position begins: at the position, or, for a position just before
// the chunk held (objects read from the end back), so that the new chunk ends where that one
// began. Bytes before the position are read only from a file that has them all at hand.
int32_t chunkStart(const BaseReadStm* r) {
  // Example: chunk 4096, window [8192, 12288), position 8000 gives start 4096, so the new window
  // [4096, 8192) contains 8000; the start is clamped at 0.
  const bool justBefore = r->windowEnd > r->windowStart && r->position < r->windowStart &&
                          r->windowStart - r->position < r->chunk;
  if (!justBefore || QKFileIsProgressive(r->file)) return r->position;
  return r->windowStart - r->chunk > 0 ? r->windowStart - r->chunk : 0;
}

int32_t fileFill(QKStm* stm) {
  auto* r = recordOf<BaseReadStm>(stm);
  if (stm->error) return readFail(stm);
  int32_t n;
  if (r->position >= r->windowStart && r->position < r->windowEnd) {
    stm->buffer = r->bytes + (r->position - r->windowStart);
    n = r->windowEnd - r->position;
  } else {
    const int32_t start = chunkStart(r);
    // A failed seek or read marks the stream in error so later fills fail at once, and the
    // exception goes on to the caller.
    QK_TRY
      QKFileSetPos(r->file, start);
      n = QKFileRead(r->file, r->bytes, r->chunk);
    QK_CATCH
      stm->error = 1;
      stm->count = 0;
      QK_RERAISE();
    QK_END_TRY
    r->windowStart = start;
    r->windowEnd = start + n;
    stm->buffer = r->bytes + (r->position - start);
    n = r->windowEnd - r->position;
  }
  stm->current = stm->buffer;
  // A position at or past the bytes actually read means end of data.
  if (n <= 0) return readFail(stm);
  stm->current++;
  stm->count = static_cast<int16_t>(n - 1);
  r->position += n;
  return stm->buffer[0];
}

// Fills the flushBuffer slot of read streams: position moves back to the logical read position and
// the window is forgotten, so the next fill reads the source again.
int32_t baseDropLookAhead(int32_t byte, QKStm* stm) {
  auto* r = recordOf<BaseReadStm>(stm);
  r->position -= stm->count;
  r->windowStart = r->windowEnd = 0;
  stm->count = 0;
  return byte;
}

int32_t baseSeek(QKStm* stm, int32_t offset, int32_t whence) {
  auto* r = recordOf<BaseReadStm>(stm);
  int32_t here = r->position - stm->count;
  int32_t target = offset;
  // whence 0 is absolute, 1 relative to the current position, 2 from the file's EOF or the block
  // length.
  if (whence == 1) target += here;
  else if (whence == 2) target += r->file ? QKFileGetEOF(r->file) : r->length;
  if (target == here) return 0;
  // Emptying the buffer makes the next fill start at target, reusing the window when target lies
  // inside it.
  stm->count = 0;
  r->position = target;
  return 0;
}

int32_t baseTell(QKStm* stm) { return recordOf<BaseReadStm>(stm)->position - stm->count; }

void owningClose(QKStm* stm) {
  // Taken before the record holding it is freed; no stream below is closed here.
  QKFile* file = recordOf<BaseReadStm>(stm)->file;
  QKfree(stm->priv);
  QKFileClose(file);
}

// Slots in order: flushBuffer, fill, finish, close, seek, tell.
const QKStmProcs kMemProcs = {baseDropLookAhead, memFill, nullptr, nullptr, baseSeek, baseTell};
const QKStmProcs kFileRdProcs = {baseDropLookAhead, fileFill, nullptr, nullptr, baseSeek, baseTell};
const QKStmProcs kFileRdOwningProcs = {baseDropLookAhead, fileFill, nullptr, owningClose, baseSeek, baseTell};

QKStm* fileReadOpen(QKFile* file, int32_t bufferSize, const QKStmProcs* procs) {
  // Only the low 16 bits count: 70000 gives 4464, and zero picks the default.
  int32_t size = bufferSize & 0xFFFF;
  if (size == 0) size = kDefaultFileBuffer;
  if (size > 0x7FFF) size = 0x7FFF;  // the count is a signed 16-bit value
  auto* r = newRecord<BaseReadStm>(size, procs);
  r->file = file;
  r->chunk = size;
  r->stm.bufferSize = static_cast<uint16_t>(size);
  r->stm.buffer = r->stm.current = r->bytes;
  return &r->stm;
}

// --- file write stream

int32_t fileFlushBuffer(int32_t byte, QKStm* stm) {
  auto* r = recordOf<FileWriteStm>(stm);
  int32_t held = stm->bufferSize - stm->count;
  // After an error the held bytes are discarded, the buffer reopened to full room, and -1
  // reported.
  if (stm->error) {
    stm->current = stm->buffer;
    stm->count = static_cast<int16_t>(stm->bufferSize);
    return -1;
  }
  // Positions are 32-bit: bytes that would carry the stream past the largest one fail instead of
  // wrapping its position round to before its start.
  if (held > 0 && r->position > INT32_MAX - stm->bufferSize - held) {
    // Example: a 4096-byte buffer holding 4096 bytes fails once position exceeds INT32_MAX - 8192.
    stm->error = 1;
    QKRaise(fileErrDiskFull);
  }
  if (held > 0) {
    QK_TRY
      QKFileSetPos(r->file, r->position);
      QKFileWrite(r->file, stm->buffer, held);
    QK_CATCH
      stm->error = 1;
      QK_RERAISE();
    QK_END_TRY
    r->position += held;
  }
  // The byte that met the full buffer starts the new one; QKStmFlush passes a dummy 0 and takes it
  // back.
  stm->buffer[0] = static_cast<uint8_t>(byte);
  stm->current = stm->buffer + 1;
  stm->count = static_cast<int16_t>(stm->bufferSize - 1);
  return byte;
}

int32_t fileFinish(QKStm*) { return -1; }

int32_t fileWriteSeek(QKStm* stm, int32_t offset, int32_t whence) {
  auto* r = recordOf<FileWriteStm>(stm);
  // The logical position includes bytes still buffered.
  int32_t here = r->position + (stm->bufferSize - stm->count);
  int32_t target = offset;
  if (whence == 1) target += here;
  else if (whence == 2) target += QKFileGetEOF(r->file);
  if (target == here) return 0;
  // Buffered bytes are written at the old position before it moves; afterwards tell equals
  // position.
  QKStmFlush(stm);
  r->position = target;
  return 0;
}

int32_t fileWriteTell(QKStm* stm) {
  auto* r = recordOf<FileWriteStm>(stm);
  return r->position + (stm->bufferSize - stm->count);
}

const QKStmProcs kFileWrProcs = {fileFlushBuffer, nullptr, fileFinish, nullptr, fileWriteSeek, fileWriteTell};

// --- procedure streams

int32_t procFill(QKStm* stm) {
  auto* r = recordOf<ProcStm>(stm);
  if (stm->error) return readFail(stm);
  int32_t n = reinterpret_cast<QKStmReadProc>(r->proc)(r->bytes, kProcBuffer, r->clientData);
  // A result of 0 sets eof; a negative result fails but leaves eof clear.
  if (n == 0) stm->eof = 1;
  if (n <= 0) return readFail(stm);
  if (n > kProcBuffer) n = kProcBuffer;
  stm->buffer = r->bytes;
  stm->current = r->bytes + 1;
  stm->count = static_cast<int16_t>(n - 1);
  return r->bytes[0];
}

int32_t procFlushBuffer(int32_t byte, QKStm* stm) {
  auto* r = recordOf<ProcStm>(stm);
  int32_t held = kProcBuffer - stm->count;
  if (stm->error) return -1;
  // A procedure that takes fewer bytes than given puts the stream in error and raises; later
  // flushes return -1.
  if (held > 0 && reinterpret_cast<QKStmWriteProc>(r->proc)(r->bytes, held, r->clientData) != held) {
    stm->error = 1;
    QKRaise(obxErrWriteError);
  }
  r->bytes[0] = static_cast<uint8_t>(byte);
  stm->current = r->bytes + 1;
  stm->count = kProcBuffer - 1;
  return byte;
}

// With no seek or tell, QKStmSeek and QKStmTell raise 1 on these; with no flushBuffer, QKStmFlush
// simply drops a reader's buffered bytes.
const QKStmProcs kProcRdProcs = {nullptr, procFill, nullptr, nullptr, nullptr, nullptr};
const QKStmProcs kProcWrProcs = {procFlushBuffer, nullptr, nullptr, nullptr, nullptr, nullptr};

ProcStm* procOpen(void* proc, void* clientData, const QKStmProcs* procs) {
  auto* r = newRecord<ProcStm>(0, procs);
  r->proc = proc;
  r->clientData = clientData;
  r->stm.bufferSize = kProcBuffer;
  r->stm.buffer = r->stm.current = r->bytes;
  return r;
}

// --- null and counting streams

int32_t nullFlushBuffer(int32_t, QKStm*) { return 0; }
// Never fails, so reads yield an endless run of 0 bytes.
int32_t nullFill(QKStm* stm) {
  stm->count = 0;
  return 0;
}
int32_t nullFinish(QKStm*) { return 0; }
int32_t nullSeek(QKStm*, int32_t, int32_t) { return 0; }
int32_t nullTell(QKStm*) { return 0; }
const QKStmProcs kNullProcs = {nullFlushBuffer, nullFill, nullFinish, nullptr, nullSeek, nullTell};

int32_t countFlushBuffer(int32_t byte, QKStm* stm) {
  auto* r = recordOf<CountStm>(stm);
  // Example: after 1000 bytes the total is 512 and the buffer holds 488 with count 24, so
  // countTell gives 512 + 512 - 24 = 1000.
  r->total += kCountBuffer - stm->count;
  r->bytes[0] = static_cast<uint8_t>(byte);
  stm->current = r->bytes + 1;
  stm->count = kCountBuffer - 1;
  return byte;
}
int32_t countTell(QKStm* stm) { return recordOf<CountStm>(stm)->total + kCountBuffer - stm->count; }
const QKStmProcs kCountProcs = {countFlushBuffer, nullptr, nullptr, nullptr, nullptr, countTell};

}  // namespace

int32_t QKStmRead(void* buffer, int32_t itemSize, int32_t itemCount, QKStm* stm) {
  if (itemSize <= 0 || itemCount <= 0) return 0;
  // Taken in 64 bits so the product cannot wrap.
  int64_t total = static_cast<int64_t>(itemSize) * itemCount;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < total) {
    if (stm->count > 0) {
      int64_t n = stm->count < total - done ? stm->count : total - done;
      memcpy(out + done, stm->current, n);
      stm->current += n;
      stm->count = static_cast<int16_t>(stm->count - n);
      done += n;
    } else {
      // Fill returns the first new byte itself and leaves the rest counted in the buffer.
      int32_t c = stm->procs->fill(stm);
      if (c < 0) break;
      out[done++] = static_cast<uint8_t>(c);
    }
  }
  // Only whole items count: itemSize 4 with 10 bytes available copies 10 and returns 2.
  return static_cast<int32_t>(done / itemSize);
}

int32_t QKStmWrite(const void* buffer, int32_t itemSize, int32_t itemCount, QKStm* stm) {
  if (itemSize <= 0 || itemCount <= 0) return 0;
  int64_t total = static_cast<int64_t>(itemSize) * itemCount;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < total) {
    if (stm->count > 0) {
      int64_t n = stm->count < total - done ? stm->count : total - done;
      memcpy(stm->current, in + done, n);
      stm->current += n;
      stm->count = static_cast<int16_t>(stm->count - n);
      done += n;
    } else {
      // flushBuffer stores this byte as the first of the new buffer, so it counts as written.
      if (stm->procs->flushBuffer(in[done], stm) < 0) break;
      done++;
    }
  }
  return static_cast<int32_t>(done / itemSize);
}

void QKStmClose(QKStm* stm) {
  if (stm == nullptr) return;
  // The whole chain's buffered output is pushed out first; a finishing failure does not stop the
  // close.
  QKStmFinishChain(stm, nullptr, false);
  closeStm(stm);
}

QKStm* QKMemStmRdOpen(const void* data, int32_t length) {
  auto* r = newRecord<BaseReadStm>(0, &kMemProcs);
  r->data = static_cast<const uint8_t*>(data);
  r->length = length;
  // At least 1 keeps bufferSize non-zero for an empty block.
  r->chunk = length < kMemChunk ? (length > 0 ? length : 1) : kMemChunk;
  r->stm.bufferSize = static_cast<uint16_t>(r->chunk);
  r->stm.buffer = r->stm.current = &r->spare;
  return &r->stm;
}

QKStm* QKFileStmRdOpen(QKFile* file, int32_t bufferSize) { return fileReadOpen(file, bufferSize, &kFileRdProcs); }

QKStm* QKFileStmRdOpenOwning(QKFile* file, int32_t bufferSize) {
  return fileReadOpen(file, bufferSize, &kFileRdOwningProcs);
}

QKStm* QKProcStmRdOpen(QKStmReadProc proc, void* clientData) {
  return &procOpen(reinterpret_cast<void*>(proc), clientData, &kProcRdProcs)->stm;
}

QKStm* QKFileStmWrOpen(QKFile* file, int32_t bufferSize) {
  int32_t size = bufferSize & 0xFFFF;
  if (size == 0) size = kDefaultFileBuffer;
  if (size > 0x7FFF) size = 0x7FFF;
  // Writing starts at the file's current end, so the stream appends.
  int32_t length = QKFileGetEOF(file);
  auto* r = newRecord<FileWriteStm>(size, &kFileWrProcs);
  r->file = file;
  r->position = length;
  r->stm.bufferSize = static_cast<uint16_t>(size);
  r->stm.buffer = r->stm.current = r->bytes;
  r->stm.count = static_cast<int16_t>(size);
  return &r->stm;
}

QKStm* QKProcStmWrOpen(QKStmWriteProc proc, void* clientData) {
  ProcStm* r = procOpen(reinterpret_cast<void*>(proc), clientData, &kProcWrProcs);
  r->stm.count = kProcBuffer;
  return &r->stm;
}

QKStm* QKNullStmOpen(void) {
  auto* r = newRecord<NullStm>(0, &kNullProcs);
  return &r->stm;
}

QKStm* QKCountStmOpen(void) {
  auto* r = newRecord<CountStm>(0, &kCountProcs);
  r->stm.bufferSize = kCountBuffer;
  r->stm.buffer = r->stm.current = r->bytes;
  r->stm.count = kCountBuffer;
  return &r->stm;
}

int32_t QKStmFlush(QKStm* stm) {
  // Top down, readers drop their look-ahead and writers push their bytes; the first failing writer
  // stops the walk.
  for (QKStm* s = stm; s; s = QKStmUnder(s)) {
    if (!QKStmIsWrite(s)) {
      if (s->procs->flushBuffer) s->procs->flushBuffer(0, s);
      s->count = 0;
    } else {
      if (s->procs->flushBuffer(0, s) == -1) return -1;
      // Takes back the dummy 0 that flushBuffer just buffered.
      s->count++;
      s->current--;
    }
  }
  return 0;
}

int32_t QKStmUnget(int32_t byte, QKStm* stm) {
  if (byte == -1) return -1;
  // Usually steps back over the byte just taken; with nothing buffered and current at the start,
  // the byte is written there, into spare for a used-up memory stream.
  if (stm->current > stm->buffer) {
    stm->current--;
    // The byte usually is the one just taken; leaving it unwritten keeps a caller's memory block untouched.
    if (*stm->current != static_cast<uint8_t>(byte)) *stm->current = static_cast<uint8_t>(byte);
  } else if (stm->count == 0 && stm->buffer != nullptr) {
    *stm->current = static_cast<uint8_t>(byte);
  } else {
    // No room: bytes still lie ahead of current at the buffer's start, or there is no buffer, as
    // in the null stream.
    return -1;
  }
  stm->count++;
  // Data is available again, so end of file no longer holds.
  stm->eof = 0;
  return byte;
}

int32_t QKStmSeek(QKStm* stm, int32_t offset, int32_t whence) {
  if (stm->procs->seek == nullptr) QKRaise(1);
  return stm->procs->seek(stm, offset, whence);
}

int32_t QKStmTell(QKStm* stm) {
  if (stm->procs->tell == nullptr) QKRaise(1);
  return stm->procs->tell(stm);
}

int32_t QKStmGetLength(QKStm* stm) {
  int32_t here = QKStmTell(stm);
  // Needs both seek and tell; the absolute seek afterwards restores the old position.
  QKStmSeek(stm, 0, 2);
  int32_t length = QKStmTell(stm);
  QKStmSeek(stm, here, 0);
  return length;
}

// Finishes one stream of a chain under a frame of its own; false when that failed.
static bool finishOne(QKStm* s, bool drain) {
  volatile bool ok = true;
  QK_TRY
    if (QKStmIsWrite(s)) {
      // The dummy 0 that flushBuffer left is taken back before finish runs.
      if (s->procs->flushBuffer(0, s) != -1) {
        s->count++;
        s->current--;
        if (s->procs->finish) s->procs->finish(s);
      } else {
        ok = false;
      }
    } else if (drain && QKStmUnder(s) && !s->eof && !s->error) {
      while (!s->eof && !s->error && s->procs->fill(s) >= 0) s->count = 0;
    }
  QK_CATCH
    ok = false;
  QK_END_TRY
  return ok;
}

// Streams are finished top down until stop; the first failure leaves the rest unfinished.
void QKStmFinishChain(QKStm* stm, QKStm* stop, bool drain) {
  for (QKStm* s = stm; s && s != stop; s = QKStmUnder(s))
    if (!finishOne(s, drain)) break;
  // Cut the chain above stop, so that closing stm leaves stop and what lies under it open.
  if (stop) {
    // Only the record directly above stop is changed; when stop is not in the chain nothing is
    // cut.
    for (QKStm* s = stm; s; s = QKStmUnder(s))
      if (QKStmUnder(s) == stop) {
        *static_cast<QKStm**>(s->priv) = nullptr;
        break;
      }
  }
}

void QKStmCloseUpTo(QKStm* stm, QKStm* stop) {
  QKStmFinishChain(stm, stop, false);
  closeStm(stm);
}

// Like QKStmCloseUpTo, but read streams above stop that have a stream below them are first read to
// their end.
void QKStmDrainAndCloseUpTo(QKStm* stm, QKStm* stop) {
  QKStmFinishChain(stm, stop, true);
  closeStm(stm);
}
