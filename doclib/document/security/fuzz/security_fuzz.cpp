// Opens the input as a secured document's file: the standard handler reads its Encrypt
// dictionary, tries a password, gives the object layer the key, and every object is read
// deciphered.

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/security/standard_security.h"
#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/core/memory.h"
#include "doclib/tests/fuzz_session.h"
#include "testing/fuzz_entry.h"

namespace security_fuzz {

// The seeds' user password; the empty one is tried after it.
char kPassword[] = "user";

void Secure(PDDocRec* rec) {
  const PDCryptHandler* h = PDStdCryptHandler();
  ObxObj encrypt = ObxDocGetEncryptDict(rec->obxDoc);
  if (ObxObjGetType(encrypt) != ObxTypeDict) return;
  rec->securityData = rec->newSecurityData = h->newSecurityData(rec, encrypt);
  if (!(h->authorize(rec, kPassword, pdPermOpen) & pdPermOpen) && !(h->authorize(rec, nullptr, pdPermOpen) & pdPermOpen))
    return;
  uint8_t* volatile key = nullptr;
  int32_t length = 0;
  h->cryptKey(rec, const_cast<uint8_t**>(&key), &length);
  QK_TRY
    ObxDocInstallKey(rec->obxDoc, 1, key, length);
  QK_CATCH
    QKWipeAndFree(key, static_cast<size_t>(length));
    QK_RERAISE();
  QK_END_TRY
  QKWipeAndFree(key, static_cast<size_t>(length));
}

int FuzzOne(const uint8_t* data, size_t size) {
  return dorrick_fuzz::RunStarted(size, [&] {
    QKStm* volatile source = QKMemStmRdOpen(data, static_cast<int32_t>(size));
    PDDocRec* volatile rec = static_cast<PDDocRec*>(QKcallocOrRaise(1, sizeof(PDDocRec)));
    QK_TRY
      rec->obxDoc = ObxDocAlloc(false);
      ObxDocParse(rec->obxDoc, source, nullptr, false, 0, 0, false);
      Secure(rec);
      dorrick_fuzz::WalkDocument(rec->obxDoc);
    QK_CATCH
    QK_END_TRY
    PDStdCryptHandler()->freeSecurityData(rec, rec->securityData);
    if (rec->obxDoc) {
      rec->obxDoc->source = nullptr;
      ObxDocClose(rec->obxDoc);
    }
    QKfree(rec);
    QKStmClose(source);
  });
}

FUZZ_ENTRY("security", FuzzCorpus::kPdfFiles);

}  // namespace security_fuzz
