#pragma once
// Chunked byte buffers addressed by 32-bit positions (chunk index << 16 | offset), and the byte
// chunks they are made of (growable arrays of bytes).

#include "doclib/support/core/array.h"

typedef QKArray QKByteBuf;

// Null when the buffer cannot be made.
QKByteBuf* QKByteBufNew(int32_t chunkSize);
// Copies the bytes (zeros for null) and returns their position.
uint32_t QKByteBufAppend(QKByteBuf* buffer, const void* bytes, int32_t length);
void* QKByteBufGetPtr(const QKByteBuf* buffer, uint32_t position);
void QKByteBufCompact(QKByteBuf* buffer);
void QKByteBufDestroy(QKByteBuf* buffer);

// Each returns the offset of what it wrote. Append and AppendCounted start on a 4-byte boundary;
// AppendCounted writes a 16-bit length, the bytes and a zero byte, and returns the bytes' offset.
int32_t QKByteChunkAppend(QKArray* chunk, const void* bytes, int32_t length);
int32_t QKByteChunkAppendCounted(QKArray* chunk, const void* bytes, int32_t length);
int32_t QKByteChunkAppend2(QKArray* chunk, const void* bytes);
int32_t QKByteChunkAppend4(QKArray* chunk, const void* bytes);
int32_t QKByteChunkAppend4Aligned(QKArray* chunk, const void* bytes);
