#pragma once
// MD5 message digests (RFC 1321), for keys, per-object keys and document identifiers.

#include <stddef.h>
#include <stdint.h>

struct QKMD5Context {
  uint32_t state[4];
  uint32_t bitCount[2];  // low word first
  uint8_t block[64];
};

void QKMD5Init(QKMD5Context* context);
void QKMD5Update(QKMD5Context* context, const void* bytes, size_t count);
// Writes the 16-byte digest and zeroes the context.
void QKMD5Final(uint8_t digest[16], QKMD5Context* context);
