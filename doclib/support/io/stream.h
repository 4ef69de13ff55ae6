#pragma once
// Streams: the calls the library keeps to itself and the byte-level fast paths.

#include "qk_streams.h"

// Takes one byte from the buffer, refilling it when empty; -1 at the end or on error.
inline int32_t QKStmGetByte(QKStm* stm) {
  if (stm->count > 0) {
    stm->count--;
    return *stm->current++;
  }
  return stm->procs->fill(stm);
}

// Puts one byte into the buffer, flushing it when full; the byte or -1.
inline int32_t QKStmPutByte(int32_t byte, QKStm* stm) {
  if (stm->count > 0) {
    stm->count--;
    *stm->current++ = static_cast<uint8_t>(byte);
    return byte & 0xFF;
  }
  return stm->procs->flushBuffer(byte & 0xFF, stm);
}

inline bool QKStmIsWrite(const QKStm* stm) { return stm->procs->fill == nullptr; }
inline QKStm* QKStmUnder(const QKStm* stm) { return stm->priv ? *static_cast<QKStm* const*>(stm->priv) : nullptr; }

int32_t QKStmFlush(QKStm* stm);
int32_t QKStmUnget(int32_t byte, QKStm* stm);
// Raise 1 when the stream has no such procedure.
int32_t QKStmSeek(QKStm* stm, int32_t offset, int32_t whence);
int32_t QKStmTell(QKStm* stm);
int32_t QKStmGetLength(QKStm* stm);
void QKStmFinishChain(QKStm* stm, QKStm* stop, bool drain);
void QKStmCloseUpTo(QKStm* stm, QKStm* stop);
void QKStmDrainAndCloseUpTo(QKStm* stm, QKStm* stop);

QKStm* QKFileStmRdOpenOwning(QKFile* file, int32_t bufferSize);
QKStm* QKFileStmWrOpen(QKFile* file, int32_t bufferSize);
// The procedure takes the bytes and must return their count.
typedef int32_t (*QKStmWriteProc)(const void* buffer, int32_t count, void* clientData);
QKStm* QKProcStmWrOpen(QKStmWriteProc proc, void* clientData);
QKStm* QKNullStmOpen(void);
QKStm* QKCountStmOpen(void);
