/*
 * Stacks ciphering under stream data. The read filter fills its buffer from the stream below and
 * deciphers it in place. The write filter enciphers each full buffer in place, then writes it
 * below. Each record owns a cipher made from the key at open and destroyed at close.
 */
#include "doclib/support/filters/rc4_filter.h"

#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/filters/filter_stream_private.h"

namespace {

constexpr int32_t kCryptBuffer = 4096;
constexpr int32_t kSmallCryptBuffer = 512;

struct DecryptFilter {
  QKStm* below;
  QKStm stm;
  int32_t remaining;  // negative: no bound
  QKCipherAlgorithm* cipher;
};

struct EncryptFilter {
  QKStm* below;
  QKStm stm;
  QKCipherAlgorithm* cipher;
};

int32_t decryptFill(QKStm* stm) {
  auto* r = QKFilterRecord<DecryptFilter>(stm);
  // Reaching the bound, or a bound of 0 from the start, ends the stream without error.
  if (r->remaining == 0) return QKFilterEnd(stm, false);
  int32_t want = stm->bufferSize;
  if (r->remaining > 0 && r->remaining < want) want = r->remaining;
  int32_t n = QKStmRead(stm->buffer, 1, want, r->below);
  // An early end below counts as an error only if the stream below reports one.
  if (n <= 0) {
    r->remaining = 0;
    return QKFilterEnd(stm, r->below->error != 0);
  }
  // A cipher failure ends the stream with the error flag instead of raising out of the read.
  QK_TRY
    ObxCipherRun(r->cipher, stm->buffer, stm->buffer, n);
  QK_CATCH
    r->remaining = 0;
    return QKFilterEnd(stm, true);
  QK_END_TRY
  if (r->remaining > 0) r->remaining -= n;
  return QKFilterDeliver(stm, n);
}

void decryptClose(QKStm* stm) {
  ObxCipherDestroy(&QKFilterRecord<DecryptFilter>(stm)->cipher);
  QKFilterDefaultClose(stm);
}

int32_t encryptFlush(int32_t byte, QKStm* stm) {
  auto* r = QKFilterRecord<EncryptFilter>(stm);
  int32_t held = QKFilterHeld(stm);
  if (held > 0) {
    ObxCipherRun(r->cipher, stm->buffer, stm->buffer, held);
    // A short write below raises rather than returning a failure.
    if (QKStmWrite(stm->buffer, 1, held, r->below) != held) QKRaise(obxErrWriteError);
  }
  return QKFilterRestart(stm, 0, byte);
}

void encryptClose(QKStm* stm) {
  ObxCipherDestroy(&QKFilterRecord<EncryptFilter>(stm)->cipher);
  QKFilterDefaultClose(stm);
}

const QKStmProcs kDecryptProcs = {nullptr, decryptFill, nullptr, decryptClose, nullptr, nullptr};
const QKStmProcs kEncryptProcs = {encryptFlush, nullptr, nullptr, encryptClose, nullptr, nullptr};

// A filter record with the largest buffer that can be had of the two sizes, and its cipher.
template <typename Record>
Record* newCryptFilter(QKStm* below, const QKStmProcs* procs, int32_t size, const uint8_t* key, int32_t keyLength) {
  // If the requested size cannot be allocated, a 512-byte buffer is tried once more; a request of
  // 512 bytes or less raises at once.
  Record* volatile r = nullptr;
  QK_TRY
    r = QKFilterNew<Record>(below, procs, size);
  QK_CATCH
    if (size <= kSmallCryptBuffer) QK_RERAISE();
  QK_END_TRY
  if (r == nullptr) r = QKFilterNew<Record>(below, procs, kSmallCryptBuffer);
  QK_TRY
    r->cipher = ObxCipherMake(key, keyLength);
  // If the cipher cannot be made, the record is freed and the error passes on to the caller.
  QK_CATCH
    QKfree(r);
    QK_RERAISE();
  QK_END_TRY
  return r;
}

}  // namespace

QKStm* ObxDecryptStmOpen(QKStm* below, int32_t dataLength, const uint8_t* key, int32_t keyLength) {
  // Data of known short length gets a buffer of that length, at least 1; anything else gets 4096.
  // For example, 100 gives 100, 0 gives 1 and -1 gives 4096.
  int32_t size = dataLength >= 0 && dataLength < kCryptBuffer ? (dataLength > 0 ? dataLength : 1) : kCryptBuffer;
  auto* r = newCryptFilter<DecryptFilter>(below, &kDecryptProcs, size, key, keyLength);
  r->remaining = dataLength;
  return &r->stm;
}

QKStm* ObxEncryptStmOpen(QKStm* below, const uint8_t* key, int32_t keyLength) {
  return &newCryptFilter<EncryptFilter>(below, &kEncryptProcs, kCryptBuffer, key, keyLength)->stm;
}
