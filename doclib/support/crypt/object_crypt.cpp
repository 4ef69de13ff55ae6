/*
 * Keeps a document's key, and the key of a save in progress, in heap blocks that have five spare
 * zeroed bytes after the key. ObxObjCryptKey picks one of these blocks and finds the indirect
 * object that holds the value by following container links. It writes that object's number and
 * generation into the spare bytes, takes MD5 of the whole block and wipes the spare bytes again.
 * ObxCipherMake, ObxCipherRun and ObxCipherDestroy wrap the RC4 cipher objects as one create, run
 * and destroy sequence, and ObxCryptBytes runs all three over a single buffer.
 */
#include "doclib/support/crypt/object_crypt.h"

#include <string.h>

#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/cipher.h"
#include "doclib/support/crypt/md5.h"
#include "doclib/support/xref/document_save.h"
#include "qk_exceptions.h"

namespace {

// Key blocks hold the key and the room after it; they are wiped whenever they go.
void setBlock(uint8_t** block, int32_t* blockLength, const uint8_t* key, int32_t length) {
  // The old block is wiped over its full length (key plus spare room) before anything else. A null
  // key or a length of 0 or less therefore leaves the document with no key. Example: a 20-byte key
  // is cut to 16 and lands in a 21-byte block whose last five bytes calloc has zeroed.
  QKWipeAndFree(*block, static_cast<size_t>(*blockLength));
  *block = nullptr;
  *blockLength = 0;
  if (key == nullptr || length <= 0) return;
  if (length > kObxMaxKeyLength) length = kObxMaxKeyLength;
  auto* copy = static_cast<uint8_t*>(QKcalloc(1, static_cast<size_t>(length + kObxKeyRoom)));
  // The raise comes after the old block is gone and the fields are cleared, so a failed allocation
  // leaves no key rather than a stale pointer.
  if (copy == nullptr) QKRaise(genErrNoMemory);
  memcpy(copy, key, static_cast<size_t>(length));
  *block = copy;
  *blockLength = length + kObxKeyRoom;
}

// The number and generation of the indirect object that holds the value; false when none does.
bool holderOf(ObxDoc* doc, ObxObj obj, uint32_t* outNumber, uint16_t* outGeneration) {
  // A word carrying kIndirectTableBit names an indirect object directly. Otherwise its number
  // indexes the direct table, and that entry's container word leads one step outward. The loop is
  // capped at direct.count + 1 steps, so a cycle of containers ends in false.
  uint32_t word = obj.b;
  uint16_t generation = ObxObjGeneration(obj);
  for (int32_t steps = 0; steps <= doc->direct.count + 1; steps++) {
    uint32_t number = word & kNumberMask;
    if (word & kIndirectTableBit) {
      *outNumber = number;
      *outGeneration = generation;
      // Indirect number 0 counts as no holder.
      return number != 0;
    }
    // Direct numbers must lie in 1 to count - 1 before the table is read.
    if (number == 0 || static_cast<int32_t>(number) >= doc->direct.count) return false;
    word = ObxDocEntry(doc, number, false)->container;
    if (word == 0) return false;
    if (word & kIndirectTableBit) {
      uint32_t holder = word & kNumberMask;
      if (static_cast<int32_t>(holder) >= doc->indirect.count) return false;
      // The generation used is that of the indirect object reached, not that of the value passed
      // in.
      generation = ObxDocEntry(doc, holder, true)->generation;
    }
  }
  return false;
}

}  // namespace

void ObxDocSetKey(ObxDoc* doc, int32_t version, const uint8_t* key, int32_t length) {
  doc->keyVersion = version;
  setBlock(&doc->keyBlock, &doc->keyBlockLength, key, length);
}

void ObxDocInstallKey(ObxDoc* doc, int32_t version, const uint8_t* key, int32_t length) {
  ObxDocDropContentsWhere(doc, true);
  ObxDocSetKey(doc, version, key, length);
}

void ObxDocFreeKey(ObxDoc* doc) {
  setBlock(&doc->keyBlock, &doc->keyBlockLength, nullptr, 0);
  doc->keyVersion = 0;
}

void ObxDocSetSaveKey(ObxDoc* doc, const uint8_t* key, int32_t length) {
  setBlock(&doc->saveKeyBlock, &doc->saveKeyBlockLength, key, length);
}

int32_t ObxObjCryptKey(ObxDoc* doc, ObxObj obj, QKStm* stm, bool writing, uint8_t key[kObxObjectKeyRoom]) {
  if (doc == nullptr || stm == nullptr || stm == doc->tempRead || stm == doc->tempWrite) return 0;
  uint8_t* block = doc->keyBlock;
  int32_t length = doc->keyBlockLength;
  // The save key applies only when writing a full save to a stream other than the source. Reads
  // and incremental writes use the document key.
  if (writing && stm != doc->source && (ObxDocSaveState(doc).flags & kObxSaveFull)) {
    block = doc->saveKeyBlock;
    length = doc->saveKeyBlockLength;
  }
  if (length <= 0) return 0;
  // setBlock never makes a block longer than 16 + 5 bytes, so a larger length is treated as an
  // encryption error.
  if (length > kObxMaxKeyLength + kObxKeyRoom) QKRaise(obxErrEncryptionErr);
  uint32_t number;
  uint16_t generation;
  if (!holderOf(doc, obj, &number, &generation)) return 0;
  ObxObj encrypt = doc->encrypt;
  // Only the number is compared with the Encrypt dictionary's, not the generation.
  if (ObxObjIsIndirect(encrypt) && (encrypt.b & kNumberMask) == number) return 0;
  // A linearized save writes every object under its new number, with generation 0.
  if (const QKSegArray* renumber = writing ? ObxDocSaveState(doc).renumber : nullptr) {
    const uint32_t* mapped = QKSegArrayGetPtr(renumber, int32_t(number));
    // A number missing from the renumbering map becomes 0.
    number = mapped ? *mapped : 0;
    generation = 0;
  }
  // Every object its own key, as the standard's per-object algorithm makes it: a key stream is
  // never used for two objects.
  uint8_t* room = block + length - kObxKeyRoom;
  // The number's low three bytes and the generation's low two, low byte first. Example: number
  // 0x012345 and generation 2 give 45 23 01 02 00.
  room[0] = static_cast<uint8_t>(number);
  room[1] = static_cast<uint8_t>(number >> 8);
  room[2] = static_cast<uint8_t>(number >> 16);
  room[3] = static_cast<uint8_t>(generation);
  room[4] = static_cast<uint8_t>(generation >> 8);
  QKMD5Context md5;
  QKMD5Init(&md5);
  QKMD5Update(&md5, block, static_cast<size_t>(length));
  uint8_t digest[16];
  QKMD5Final(digest, &md5);
  // Wiping the room again means the block holds only the key between calls.
  QKWipe(room, kObxKeyRoom);
  // length is key length + 5, capped at 16. Example: a 5-byte key gives 10 key bytes; a 16-byte
  // key gives 21, cut to 16.
  int32_t n = length < kObxObjectKeyRoom ? length : kObxObjectKeyRoom;
  memcpy(key, digest, static_cast<size_t>(n));
  QKWipe(digest, sizeof digest);
  return n;
}

void ObxCryptBytes(const void* source, int32_t count, void* destination, const uint8_t* key, int32_t keyLength) {
  if (keyLength > kObxObjectKeyRoom) keyLength = kObxObjectKeyRoom;
  QKCipherAlgorithm* volatile cipher = ObxCipherMake(key, keyLength);
  QK_TRY
    ObxCipherRun(cipher, static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), count);
  QK_CATCH
    QKCipherAlgorithm* c = cipher;
    // The volatile pointer is copied into a plain local because ObxCipherDestroy takes a pointer
    // to pointer and clears it. The cipher is destroyed on both paths before any raise passes on.
    ObxCipherDestroy(&c);
    QK_RERAISE();
  QK_END_TRY
  QKCipherAlgorithm* c = cipher;
  ObxCipherDestroy(&c);
}

void ObxEncryptData(const void* source, int32_t count, void* destination, const uint8_t* key, int32_t keyLength) {
  // At most the key's first five bytes are used here, whatever length is passed.
  ObxCryptBytes(source, count, destination, key, keyLength < 5 ? keyLength : 5);
}

void ObxDecryptData(const void* source, int32_t count, void* destination, const uint8_t* key, int32_t keyLength) {
  // RC4 XORs the data with a keystream, so running it again with the same key deciphers.
  ObxEncryptData(source, count, destination, key, keyLength);
}

QKCipherAlgorithm* ObxCipherMake(const uint8_t* key, int32_t keyLength) {
  QKCipherAlgorithm* algorithm = nullptr;
  QKCipherKey* keyObject = nullptr;
  // A negative length becomes 0, which the RC4 initialisation refuses with kCipherBadKeyLength.
  QKCipherItem item{key, keyLength > 0 ? static_cast<size_t>(keyLength) : 0};
  // The && chain stops at the first step that does not answer kCipherOK. The key object is
  // destroyed whether or not the chain completed.
  bool made = QKCipherCreateAlgorithm(&algorithm) == kCipherOK &&
              QKCipherSetAlgorithmInfo(algorithm, QKAlgorithmInfoRC4, nullptr) == kCipherOK &&
              QKCipherCreateKey(&keyObject) == kCipherOK &&
              QKCipherSetKeyInfo(keyObject, QKKeyInfoItem, &item) == kCipherOK &&
              QKCipherEncryptInit(algorithm, keyObject, kQKCipherChooser, nullptr) == kCipherOK;
  // The key schedule lives in the algorithm's context; the key object's copy goes now.
  QKCipherDestroyKey(&keyObject);
  if (!made) {
    QKCipherDestroyAlgorithm(&algorithm);
    QKRaise(obxErrEncryptionErr);
  }
  return algorithm;
}

void ObxCipherRun(QKCipherAlgorithm* cipher, const uint8_t* in, uint8_t* out, int32_t count) {
  // A count of 0 or less leaves the output untouched and never calls the cipher.
  if (count <= 0) return;
  size_t done = 0;
  // The room given equals the input length, which is enough for a stream cipher. The returned
  // length in done is not read.
  if (QKCipherEncryptUpdate(cipher, out, &done, static_cast<size_t>(count), in, static_cast<size_t>(count), nullptr,
                            nullptr) != kCipherOK)
    QKRaise(obxErrEncryptionErr);
}

void ObxCipherDestroy(QKCipherAlgorithm** cipher) { QKCipherDestroyAlgorithm(cipher); }
