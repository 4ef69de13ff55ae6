#pragma once
// The RC4 filters that the object layer stacks under the stream data of a secured document.

#include "doclib/support/io/stream.h"

// A read filter that deciphers dataLength bytes of the stream below (negative: to its end).
// Raises obxErrEncryptionErr for a key the cipher refuses, genErrNoMemory; the stream below
// stays the caller's then.
QKStm* ObxDecryptStmOpen(QKStm* below, int32_t dataLength, const uint8_t* key, int32_t keyLength);
// A write filter that enciphers into the stream below; raises as ObxDecryptStmOpen.
QKStm* ObxEncryptStmOpen(QKStm* below, const uint8_t* key, int32_t keyLength);
