#pragma once
/* Buffered byte streams. Callers take and put bytes straight from and into the buffer and call
   a procedure only at its boundaries. A stream is a write stream exactly when it has no fill
   procedure. Filters are streams stacked on streams: a stream's private record begins with the
   stream under it. */

#include "qk_files.h"

typedef struct QKStm QKStm;

typedef struct QKStmProcs {
  /* Write stream: empties the buffer, then stores the byte as the first of a fresh buffer.
     Read stream (optional): drops what was read ahead. Returns the byte or -1. */
  int32_t (*flushBuffer)(int32_t byte, QKStm* stm);
  /* Read stream: refills the buffer and returns its first byte, or -1. */
  int32_t (*fill)(QKStm* stm);
  /* Write stream, optional: the data has ended. 0 or -1. */
  int32_t (*finish)(QKStm* stm);
  /* Optional; when null the stream under this one is closed and the private record freed. */
  void (*close)(QKStm* stm);
  /* Optional; whence 0 from the start, 1 from the current position, 2 from the end. */
  int32_t (*seek)(QKStm* stm, int32_t offset, int32_t whence);
  int32_t (*tell)(QKStm* stm);
} QKStmProcs;

struct QKStm {
  int16_t eof;
  int16_t error;
  /* Read stream: bytes left in the buffer; write stream: room left. */
  int16_t count;
  uint16_t bufferSize;
  uint8_t* current;
  uint8_t* buffer;
  /* The private record; its first word is the stream under this one, or null. */
  void* priv;
  const QKStmProcs* procs;
};

DORRICK_API int32_t QKStmRead(void* buffer, int32_t itemSize, int32_t itemCount, QKStm* stm);
DORRICK_API int32_t QKStmWrite(const void* buffer, int32_t itemSize, int32_t itemCount, QKStm* stm);
DORRICK_API void QKStmClose(QKStm* stm);
/* Over a caller's block, which must outlive the stream. */
DORRICK_API QKStm* QKMemStmRdOpen(const void* data, int32_t length);
/* A buffer size of 0 means 4096. */
DORRICK_API QKStm* QKFileStmRdOpen(QKFile* file, int32_t bufferSize);
/* The procedure stores up to `size` bytes and returns how many (0 at the end). */
typedef int32_t (*QKStmReadProc)(void* buffer, int32_t size, void* clientData);
DORRICK_API QKStm* QKProcStmRdOpen(QKStmReadProc proc, void* clientData);
