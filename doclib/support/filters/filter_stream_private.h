#pragma once
// What every filter stream shares: its record (the stream below first, then the stream), its
// buffer behind the record, the buffer moves of fill, flushBuffer and finish, and the reading
// of its integer parameters.

#include "doclib/support/io/stream.h"
#include "obx_objects.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

// Allocates the zeroed record with a buffer of bufferSize bytes behind it, stacked on below.
// A write filter starts with an empty buffer of full room. Raises genErrNoMemory.
template <typename Record>
Record* QKFilterNew(QKStm* below, const QKStmProcs* procs, int32_t bufferSize) {
  auto* r = static_cast<Record*>(QKcalloc(1, sizeof(Record) + static_cast<size_t>(bufferSize)));
  if (r == nullptr) QKRaise(genErrNoMemory);
  r->below = below;
  r->stm.priv = r;
  r->stm.procs = procs;
  r->stm.bufferSize = static_cast<uint16_t>(bufferSize);
  r->stm.buffer = r->stm.current = reinterpret_cast<uint8_t*>(r) + sizeof(Record);
  if (procs->fill == nullptr) r->stm.count = static_cast<int16_t>(bufferSize);
  return r;
}

template <typename Record>
Record* QKFilterRecord(QKStm* stm) {
  return static_cast<Record*>(stm->priv);
}

// A decoder's fill result for n decoded bytes at the buffer start; n must be above 0.
inline int32_t QKFilterDeliver(QKStm* stm, int32_t n) {
  stm->current = stm->buffer + 1;
  stm->count = static_cast<int16_t>(n - 1);
  return stm->buffer[0];
}

// A decoder's fill result at the end of its data, with the error flag when failed.
inline int32_t QKFilterEnd(QKStm* stm, bool failed) {
  stm->count = 0;
  stm->current = stm->buffer;
  stm->eof = 1;
  if (failed) stm->error = 1;
  return -1;
}

// An encoder's bytes waiting in its buffer.
inline int32_t QKFilterHeld(const QKStm* stm) { return stm->bufferSize - stm->count; }

// An encoder's fresh buffer, holding `keep` bytes already moved to its start and then the byte.
inline int32_t QKFilterRestart(QKStm* stm, int32_t keep, int32_t byte) {
  stm->buffer[keep] = static_cast<uint8_t>(byte);
  stm->current = stm->buffer + keep + 1;
  stm->count = static_cast<int16_t>(stm->bufferSize - keep - 1);
  return byte & 0xFF;
}

// An encoder that cannot go on: the error flag, and -1.
inline int32_t QKFilterFail(QKStm* stm) {
  stm->error = 1;
  stm->current = stm->buffer;
  stm->count = static_cast<int16_t>(stm->bufferSize);
  return -1;
}

// An encoder's finish once its data has ended: the end flag and a spent buffer; 0, or -1 with
// the error flag when failed.
inline int32_t QKFilterFinished(QKStm* stm, bool failed) {
  stm->eof = 1;
  stm->current = stm->buffer;
  stm->count = static_cast<int16_t>(stm->bufferSize);
  return failed ? QKFilterFail(stm) : 0;
}

// A parameter dictionary's integer at the key, or the fallback when the key is absent (or the
// parameters are no dictionary). Raises the object layer's type error for a value that is no
// number.
int32_t QKFilterIntParam(ObxObj params, QKAtom key, int32_t fallback);

// The default close for a filter that first freed its own state: closes the stream below and
// frees the record.
void QKFilterDefaultClose(QKStm* stm);
