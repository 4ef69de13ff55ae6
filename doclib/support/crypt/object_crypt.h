#pragma once
// Object encryption: a document's key, the key of each object, the RC4 filters under stream
// data and the ciphering of strings.

#include "doclib/include/obx_crypt.h"
#include "doclib/support/objects/obx_document.h"

struct QKCipherAlgorithm;

// The longest document key (128 bits) and the longest key of one object.
constexpr int32_t kObxMaxKeyLength = 16;
constexpr int32_t kObxObjectKeyRoom = 16;
// Room after a document key for the object number and generation of the per-object derivation.
constexpr int32_t kObxKeyRoom = 5;

// Replaces the document's key (the old block is wiped and freed). No key, or length 0: none.
// A key longer than 16 bytes counts with its first 16. Raises genErrNoMemory.
void ObxDocSetKey(ObxDoc* doc, int32_t version, const uint8_t* key, int32_t length);
// At open: drops what was read so far, so that it is read again deciphered, then sets the key.
void ObxDocInstallKey(ObxDoc* doc, int32_t version, const uint8_t* key, int32_t length);
void ObxDocFreeKey(ObxDoc* doc);
// The save key block of a save now running, laid out as the document key's; null length 0: none.
void ObxDocSetSaveKey(ObxDoc* doc, const uint8_t* key, int32_t length);

// The key of the object for its text in the stream (read from it, or written to it when
// writing): the object's own key, made from the document key (or a full save's key) with the
// number and generation of the indirect object that holds it. 0 when it is not enciphered: no
// key, the document's temporary file (which holds every string and stream deciphered), the
// Encrypt dictionary, or a value that no indirect object holds. Raises obxErrEncryptionErr.
int32_t ObxObjCryptKey(ObxDoc* doc, ObxObj obj, QKStm* stm, bool writing, uint8_t key[kObxObjectKeyRoom]);

// RC4 of count bytes under a key of up to 16 bytes; source and destination may be the same.
void ObxCryptBytes(const void* source, int32_t count, void* destination, const uint8_t* key, int32_t keyLength);

// An RC4 cipher object over the key, ready to run; raises obxErrEncryptionErr having destroyed
// what it made.
QKCipherAlgorithm* ObxCipherMake(const uint8_t* key, int32_t keyLength);
// Continues the keystream over count bytes; raises obxErrEncryptionErr.
void ObxCipherRun(QKCipherAlgorithm* cipher, const uint8_t* in, uint8_t* out, int32_t count);
void ObxCipherDestroy(QKCipherAlgorithm** cipher);
