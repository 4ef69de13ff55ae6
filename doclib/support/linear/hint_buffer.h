#pragma once
// The bytes of a hint stream as they are built, and the packed forms of its tables: big-endian
// header items and arrays of fixed-width values packed from the high bit of each byte.

#include <stdint.h>

#include "qk_streams.h"

struct ObxHintChunk;

struct ObxHintBuffer {
  ObxHintChunk* first;
  ObxHintChunk* last;
  ObxHintChunk* reading;  // the next chunk a stream over the buffer hands out
  int32_t length;
};

// These raise genErrNoMemory when the buffer cannot grow.
ObxHintBuffer* ObxHintBufferNew(void);
void ObxHintBufferFree(ObxHintBuffer* buffer);
void ObxHintPut32(ObxHintBuffer* buffer, uint32_t value);
void ObxHintPut16(ObxHintBuffer* buffer, uint16_t value);
void ObxHintPutBytes(ObxHintBuffer* buffer, const void* bytes, int32_t count);
// Packs the values, each in `bits` bits, into `byteCount` bytes (zero bits pad the last byte);
// returns the byte count.
int32_t ObxHintPutBits(ObxHintBuffer* buffer, int32_t bits, int32_t byteCount, int32_t entryCount,
                       const uint32_t* values);
// Copies the first bytes of the source buffer over the start of this one.
void ObxHintBufferPatch(ObxHintBuffer* buffer, const ObxHintBuffer* source, int32_t byteCount);
int32_t ObxHintBufferLength(const ObxHintBuffer* buffer);
// A read procedure for QKProcStmRdOpen over the buffer: one chunk's bytes per call.
int32_t ObxHintStreamRead(void* destination, int32_t size, void* buffer);

// Significant bits of the value: 0 for 0, 1 for 1, 2 for 2 and 3 ...
int32_t ObxHintBitCount(uint32_t value);
// Bytes that `bits` bits fill, the last one partly.
int32_t ObxHintBytesForBits(int64_t bits);

// Reading back; a short read raises obxSynErrBadLinearized.
uint32_t ObxHintRead32(QKStm* stm);
uint16_t ObxHintRead16(QKStm* stm);
// Reads the array's bytes and unpacks the values into `out` (entryCount words). Widths over 32
// bits and arrays of more bytes than their entries can fill raise obxSynErrBadLinearized.
void ObxHintReadBits(QKStm* stm, int32_t bits, int32_t byteCount, int32_t entryCount, uint32_t* out);
