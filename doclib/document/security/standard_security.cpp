/*
 * Implements the standard password security handler exposed as kStandard. Its data block,
 * StdSecurity, begins with the public StandardSecurityData and holds the O and U entries, P, the
 * key length and the document key. For revisions 2 and 3, the document key is an MD5 digest of the
 * padded password, O, P and the first file ID. A password is accepted when U, recomputed from that
 * key, matches the stored U; an owner password first unlocks O to recover the padded user
 * password. An earlier form, read from R 1 or -4, uses 5-byte keys and Owner, User and Perms
 * entries. NewSecurityData reads or makes a block, SetNewSecurityData turns the caller's passwords
 * into entries, and WriteEncryptDict rekeys for the save.
 */
#include "doclib/document/security/standard_security.h"

#include <string.h>

#include <initializer_list>
#include <utility>

#include "doclib/document/documents/doc_record.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/md5.h"
#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/objects/obx_document.h"

static_assert(sizeof(StandardSecurityData) == kStdSecurityDataSize);

namespace {

// The password padding of the standard security handler.
constexpr uint8_t kPad[kStdPasswordBytes] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                             0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                             0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
// Five bytes, 40 bits: the key length of the earlier form and the default of revisions 2 and 3.
constexpr int32_t kEarlyKeyLength = 5;
constexpr int32_t kRevision3Rounds = 20;
constexpr int32_t kRevision3Hashes = 50;
// A wanted value of exactly pdPermSecure asks for the owner check alone.
constexpr uint32_t kOwnerOnly = pdPermSecure;
constexpr uint32_t kEveryBit = 0xFFFFFFFF;
// Cleared from every permission set this handler grants or reports.
constexpr uint32_t kKeepBit = 0x8000;
// Bits of P a caller chooses; the rest are the reserved ones, 1 but for the two lowest.
constexpr uint32_t kRevision2Choices = 0x3C;
constexpr uint32_t kRevision3Choices = 0xF3C;
// Keeps the low 28 bits of pdErrOldEncryption and sets the top four bits to 2.
constexpr QKErrorCode kBadEncryptDict = (pdErrOldEncryption & 0x0FFFFFFF) | 0x20000000;

StdSecurity* Of(void* data) { return static_cast<StdSecurity*>(data); }

// Hashes the parts, in the given order, into one 16-byte digest.
void Digest(std::initializer_list<std::pair<const void*, size_t>> parts, uint8_t out[16]) {
  QKMD5Context md5;
  QKMD5Init(&md5);
  for (const auto& part : parts) QKMD5Update(&md5, part.first, part.second);
  QKMD5Final(out, &md5);
}

void Crypt(const uint8_t* key, int32_t keyLength, const uint8_t* in, uint8_t* out, int32_t count) {
  ObxCryptBytes(in, count, out, key, keyLength);
}

// Revision 3 ciphers 20 times, with the key's bytes XORed with the round number.
void CryptRounds(const uint8_t* key, int32_t keyLength, uint8_t* bytes, int32_t count, bool forward) {
  uint8_t roundKey[16];
  for (int32_t n = 0; n < kRevision3Rounds; n++) {
    // Backward runs the rounds from 19 down to 0, which undoes a forward pass. Example: key byte
    // 0x10 becomes 0x13 in round 3.
    int32_t round = forward ? n : kRevision3Rounds - 1 - n;
    for (int32_t i = 0; i < keyLength; i++) roundKey[i] = static_cast<uint8_t>(key[i] ^ round);
    Crypt(roundKey, keyLength, bytes, bytes, count);
  }
  QKWipe(roundKey, sizeof roundKey);
}

void PadPassword(const char* password, uint8_t out[kStdPasswordBytes]) {
  // Only the first 32 bytes of the password count, and the rest of the 32 comes from kPad. A null
  // or empty password yields kPad itself; "user" yields its four bytes followed by the first 28 of
  // kPad.
  size_t n = password ? strnlen(password, kStdPasswordBytes) : 0;
  memcpy(out, password ? password : "", n);
  memcpy(out + n, kPad, kStdPasswordBytes - n);
}

void FirstID(PDDoc doc, const uint8_t** bytes, size_t* length) {
  uint8_t *first = nullptr, *second = nullptr;
  int32_t firstLength = 0, secondLength = 0;
  *bytes = nullptr;
  *length = 0;
  if (!ObxDocGetID(doc->obxDoc, &second, &first, &secondLength, &firstLength)) return;
  // As the trailer is written: the first element, else the second in its place.
  *bytes = first ? first : second;
  *length = static_cast<size_t>(first ? firstLength : secondLength);
}

void DocumentKey(PDDoc doc, const StdSecurity* d, const uint8_t padded[kStdPasswordBytes], uint8_t key[16]) {
  // P goes into the digest as four bytes, lowest first.
  const uint8_t p[4] = {static_cast<uint8_t>(d->P), static_cast<uint8_t>(d->P >> 8), static_cast<uint8_t>(d->P >> 16),
                        static_cast<uint8_t>(d->P >> 24)};
  const uint8_t* id;
  size_t idLength;
  FirstID(doc, &id, &idLength);
  uint8_t digest[16];
  Digest({{padded, kStdPasswordBytes}, {d->ownerEntry, 32}, {p, 4}, {id, idLength}}, digest);
  // Revision 3 rehashes only the first keyLength bytes of each digest, 50 times over.
  if (d->revision >= 3)
    for (int32_t i = 0; i < kRevision3Hashes; i++) Digest({{digest, static_cast<size_t>(d->keyLength)}}, digest);
  memcpy(key, digest, static_cast<size_t>(d->keyLength));
  QKWipe(digest, sizeof digest);
}

// U from the document key; revision 3 makes and compares only its first 16 bytes.
void UserEntry(PDDoc doc, const StdSecurity* d, const uint8_t* key, uint8_t out[32]) {
  if (d->revision < 3) {
    // In revision 2, U is kPad enciphered with the document key, all 32 bytes.
    Crypt(key, d->keyLength, kPad, out, kStdPasswordBytes);
    return;
  }
  const uint8_t* id;
  size_t idLength;
  FirstID(doc, &id, &idLength);
  Digest({{kPad, kStdPasswordBytes}, {id, idLength}}, out);
  CryptRounds(key, d->keyLength, out, 16, true);
  // Its last 16 bytes are arbitrary: those it had stay, so that an unchanged entry is kept.
}

bool UserEntryMatches(PDDoc doc, const StdSecurity* d, const uint8_t* key) {
  uint8_t entry[32] = {};
  UserEntry(doc, d, key, entry);
  // Revision 3 compares 16 bytes, since UserEntry makes only those.
  bool same = memcmp(entry, d->userEntry, d->revision < 3 ? 32 : 16) == 0;
  QKWipe(entry, sizeof entry);
  return same;
}

void OwnerKey(const StdSecurity* d, const uint8_t paddedOwner[kStdPasswordBytes], uint8_t key[16]) {
  uint8_t digest[16];
  Digest({{paddedOwner, kStdPasswordBytes}}, digest);
  if (d->revision >= 3)
    for (int32_t i = 0; i < kRevision3Hashes; i++) Digest({{digest, 16}}, digest);
  memcpy(key, digest, static_cast<size_t>(d->keyLength));
  QKWipe(digest, sizeof digest);
}

void SetOwnerEntry(StdSecurity* d, const uint8_t paddedOwner[kStdPasswordBytes], const uint8_t paddedUser[kStdPasswordBytes]) {
  uint8_t key[16];
  OwnerKey(d, paddedOwner, key);
  // This is round 0: XOR with 0 would leave the key unchanged, so it is used as it is.
  Crypt(key, d->keyLength, paddedUser, d->ownerEntry, kStdPasswordBytes);
  if (d->revision >= 3) {
    // Rounds 1 to 19 follow the first.
    uint8_t roundKey[16];
    for (int32_t round = 1; round < kRevision3Rounds; round++) {
      for (int32_t i = 0; i < d->keyLength; i++) roundKey[i] = static_cast<uint8_t>(key[i] ^ round);
      Crypt(roundKey, d->keyLength, d->ownerEntry, d->ownerEntry, kStdPasswordBytes);
    }
    QKWipe(roundKey, sizeof roundKey);
  }
  QKWipe(key, sizeof key);
}

void KeepUserPassword(StdSecurity* d, const uint8_t padded[kStdPasswordBytes]) {
  // The padded user password is kept so that WriteEncryptDict can rebuild the key for a new file
  // ID; the buffer is allocated once and overwritten after that.
  if (d->userSecret == nullptr) d->userSecret = static_cast<uint8_t*>(QKmallocOrRaise(kStdPasswordBytes));
  memcpy(d->userSecret, padded, kStdPasswordBytes);
}

uint32_t Granted(StdSecurity* d) {
  d->pub.permissions = d->P & ~kKeepBit;
  return d->pub.permissions;
}

// Revisions 2 and 3.
uint32_t CheckPassword(PDDoc doc, StdSecurity* d, const char* password, uint32_t wanted) {
  uint8_t padded[kStdPasswordBytes], key[16];
  PadPassword(password, padded);
  uint32_t result = 0;
  // The user attempt is skipped when only the owner check is wanted.
  if (wanted != kOwnerOnly) {
    DocumentKey(doc, d, padded, key);
    if (UserEntryMatches(doc, d, key)) {
      memcpy(d->documentKey, key, sizeof key);
      KeepUserPassword(d, padded);
      result = pdPermOpen | Granted(d);
    }
  }
  // The owner attempt runs only after the user attempt fails, and only for a non-empty password or
  // an owner-only request; with a null password it tries the empty owner password.
  if (result == 0 && ((password && *password) || wanted == kOwnerOnly)) {
    uint8_t ownerKey[16], user[kStdPasswordBytes];
    OwnerKey(d, padded, ownerKey);
    // O holds the padded user password enciphered under the owner key; undoing that recovers the
    // password, which must then pass the user check.
    memcpy(user, d->ownerEntry, kStdPasswordBytes);
    if (d->revision < 3) Crypt(ownerKey, d->keyLength, user, user, kStdPasswordBytes);
    else CryptRounds(ownerKey, d->keyLength, user, kStdPasswordBytes, false);
    DocumentKey(doc, d, user, key);
    if (UserEntryMatches(doc, d, key)) {
      memcpy(d->documentKey, key, sizeof key);
      KeepUserPassword(d, user);
      uint32_t granted = Granted(d);
      // An owner who passes gets every bit, or the secure bit plus P's grants when only the owner
      // check was asked.
      result = wanted == kOwnerOnly ? kOwnerOnly | granted : kEveryBit;
    }
    QKWipe(ownerKey, sizeof ownerKey);
    QKWipe(user, sizeof user);
  }
  QKWipe(padded, sizeof padded);
  QKWipe(key, sizeof key);
  return result;
}

// The earlier form.

void EarlyKey(const char* password, uint8_t key[16]) {
  // The earlier form hashes the password itself, without padding.
  const char* text = password ? password : "";
  Digest({{text, strlen(text)}}, key);
}

// Block layout: bytes 0 and 1 hold the sum of bytes 4 to 7, lowest first; bytes 2 and 3 hold the
// marker; bytes 4 to 7 hold P, lowest first. For P 0xFFFFFFFC the sum is 0xFC + 3 * 0xFF = 0x3F9,
// so byte 0 is 0xF9 and byte 1 is 0x03.
void PermissionsBlock(uint32_t p, uint8_t block[8]) {
  uint32_t sum = 0;
  for (int32_t i = 0; i < 4; i++) {
    block[4 + i] = static_cast<uint8_t>(p >> (8 * i));
    sum += block[4 + i];
  }
  block[0] = static_cast<uint8_t>(sum);
  block[1] = static_cast<uint8_t>(sum >> 8);
  block[2] = kStdPermsMarker[0];
  block[3] = kStdPermsMarker[1];
}

void DecodeEarlyPermissions(StdSecurity* d) {
  uint8_t block[8];
  // Revision 1 reads P from the enciphered block and raises kBadEncryptDict when the marker or the
  // sum does not match.
  if (d->revision == 1) {
    Crypt(d->documentKey, kEarlyKeyLength, d->permissionsBlock, block, 8);
    uint32_t sum = block[4] + block[5] + block[6] + block[7];
    if (block[2] != kStdPermsMarker[0] || block[3] != kStdPermsMarker[1] || static_cast<uint32_t>(block[0] | block[1] << 8) != sum)
      QKRaise(kBadEncryptDict);
    d->P = block[4] | block[5] << 8 | block[6] << 16 | static_cast<uint32_t>(block[7]) << 24;
  } else {
    // Revision 0 stores P as an enciphered integer. It is deciphered, then packed and enciphered
    // into a block so that WriteEncryptDict can write Perms as a string.
    uint32_t stored = static_cast<uint32_t>(d->storedPermissions);
    uint8_t bytes[4] = {static_cast<uint8_t>(stored), static_cast<uint8_t>(stored >> 8),
                        static_cast<uint8_t>(stored >> 16), static_cast<uint8_t>(stored >> 24)};
    Crypt(d->documentKey, kEarlyKeyLength, bytes, bytes, 4);
    d->P = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    PermissionsBlock(d->P, block);
    Crypt(d->documentKey, kEarlyKeyLength, block, d->permissionsBlock, 8);
  }
  QKWipe(block, sizeof block);
}

uint32_t CheckEarlyPassword(StdSecurity* d, const char* password, uint32_t wanted) {
  uint8_t key[16], candidate[32], check[32];
  EarlyKey(password, key);
  uint32_t result = 0;
  // Owner attempt: the Owner entry deciphered with the password's key gives a candidate document
  // key, which is right when it turns User back into kPad.
  if ((password && *password) || wanted == kOwnerOnly) {
    Crypt(key, kEarlyKeyLength, d->ownerEntry, candidate, 32);
    Crypt(candidate, kEarlyKeyLength, d->userEntry, check, 32);
    if (memcmp(check, kPad, 32) == 0) {
      memcpy(d->ownerKey, key, kEarlyKeyLength);
      memcpy(d->documentKey, candidate, kEarlyKeyLength);
      // Kept only as revision 2's owner key, for a save that turns the form into revision 2.
      uint8_t padded[kStdPasswordBytes], ownerKey[16];
      PadPassword(password, padded);
      Digest({{padded, kStdPasswordBytes}}, ownerKey);
      memcpy(d->revision2OwnerKey, ownerKey, sizeof d->revision2OwnerKey);
      d->knowsOwnerKey = 1;
      QKWipe(padded, sizeof padded);
      QKWipe(ownerKey, sizeof ownerKey);
      DecodeEarlyPermissions(d);
      uint32_t granted = Granted(d);
      result = wanted == kOwnerOnly ? kOwnerOnly | granted : kEveryBit;
    }
  }
  // User attempt: the password's own key must turn User back into kPad.
  if (result == 0 && wanted != kOwnerOnly) {
    Crypt(key, kEarlyKeyLength, d->userEntry, check, 32);
    if (memcmp(check, kPad, 32) == 0) {
      uint8_t padded[kStdPasswordBytes];
      PadPassword(password, padded);
      KeepUserPassword(d, padded);
      QKWipe(padded, sizeof padded);
      memcpy(d->documentKey, key, kEarlyKeyLength);
      DecodeEarlyPermissions(d);
      result = pdPermOpen | Granted(d);
    }
  }
  QKWipe(key, sizeof key);
  QKWipe(candidate, sizeof candidate);
  QKWipe(check, sizeof check);
  return result;
}

// Inner revisions 0 and 1 are the earlier form.
uint32_t Check(PDDoc doc, StdSecurity* d, const char* password, uint32_t wanted) {
  return d->revision < 2 ? CheckEarlyPassword(d, password, wanted) : CheckPassword(doc, d, password, wanted);
}

void FreeBlock(StdSecurity* d) {
  if (d == nullptr) return;
  QKWipeAndFree(d->userSecret, kStdPasswordBytes);
  // Wipes before freeing, so no key bytes stay behind in freed memory.
  QKWipeAndFree(d, sizeof *d);
}

void CopyEntry(ObxObj dict, QKAtom key, uint8_t out[32]) {
  ObxObj value = ObxDictGet(dict, key);
  // A missing or non-string entry leaves out as it was; a short string fills only its own length.
  if (ObxObjGetType(value) != ObxTypeString) return;
  int32_t length = 0;
  const uint8_t* bytes = ObxStringValue(value, &length);
  memcpy(out, bytes, static_cast<size_t>(length < 32 ? length : 32));
}

int32_t IntegerEntry(ObxObj dict, QKAtom key) {
  ObxObj value = ObxDictGet(dict, key);
  if (ObxObjGetType(value) != ObxTypeInteger) QKRaise(ObxTypeError(ObxTypeInteger));
  return ObxIntegerValue(value);
}

void ReadDict(PDDoc doc, StdSecurity* d, ObxObj dict) {
  ObxObj r = ObxDictGet(dict, kQKAtomR);
  if (ObxObjGetType(r) != ObxTypeInteger) QKRaise(kBadEncryptDict);
  const int32_t revision = ObxIntegerValue(r);
  // R 1 and R -4 both select the earlier form. Perms then decides the inner revision: 0 for an
  // integer, 1 for an 8-byte string.
  if (revision == 1 || revision == -4) {
    d->keyLength = kEarlyKeyLength;
    CopyEntry(dict, kQKAtomOwner, d->ownerEntry);
    CopyEntry(dict, kQKAtomUser, d->userEntry);
    ObxObj perms = ObxDictGet(dict, kQKAtomPerms);
    if (ObxObjGetType(perms) == ObxTypeInteger) {
      d->revision = 0;
      d->storedPermissions = ObxIntegerValue(perms);
    } else if (ObxObjGetType(perms) == ObxTypeString) {
      int32_t length = 0;
      const uint8_t* bytes = ObxStringValue(perms, &length);
      if (length != 8) QKRaise(kBadEncryptDict);
      d->revision = 1;
      memcpy(d->permissionsBlock, bytes, 8);
    } else {
      QKRaise(ObxTypeError(ObxTypeString));
    }
    // The earlier form starts with the empty user password kept.
    KeepUserPassword(d, kPad);
  } else if (revision == 2 || revision == 3) {
    d->revision = revision;
    d->keyLength = kEarlyKeyLength;
    if (revision == 3 && ObxDictKnown(dict, kQKAtomLength)) {
      int32_t bits = IntegerEntry(dict, kQKAtomLength);
      // Length is in bits, 40 to 128 in steps of 8, so 128 gives a 16-byte key; revision 2, or a
      // missing Length, stays at 5 bytes.
      if (bits < 40 || bits > 128 || bits % 8 != 0) QKRaise(kBadEncryptDict);
      d->keyLength = bits / 8;
    }
    CopyEntry(dict, kQKAtomO, d->ownerEntry);
    CopyEntry(dict, kQKAtomU, d->userEntry);
    d->P = static_cast<uint32_t>(IntegerEntry(dict, kQKAtomP));
  } else {
    QKRaise(kBadEncryptDict);
  }
  // Probing with no password records which passwords are set. A probe that succeeds also stores
  // the document key and permissions, so a document with an empty user password is already
  // unlocked here.
  if (Check(doc, d, nullptr, kOwnerOnly) == 0) d->pub.hasOwnerPassword = 1;
  if (Check(doc, d, nullptr, pdPermOpen) == 0) d->pub.hasUserPassword = 1;
}

void* NewSecurityData(PDDoc doc, ObxObj dict) {
  auto* d = static_cast<StdSecurity*>(QKcallocOrRaise(1, sizeof(StdSecurity)));
  d->pub.size = kStdSecurityDataSize;
  QK_TRY
    if (ObxObjGetType(dict) == ObxTypeDict) {
      ReadDict(doc, d, dict);
    } else {
      // Without a dictionary the block starts as revision 2 with a 40-bit key, empty passwords,
      // and P with all bits set but the two lowest.
      d->revision = 2;
      d->keyLength = kEarlyKeyLength;
      d->P = 0xFFFFFFFC;
      KeepUserPassword(d, kPad);
      SetOwnerEntry(d, kPad, kPad);
      Granted(d);
    }
  QK_CATCH
    FreeBlock(d);
    QK_RERAISE();
  QK_END_TRY
  return d;
}

// Reads the current security data; password is a C string or null.
uint32_t Authorize(PDDoc doc, void* password, uint32_t wanted) {
  StdSecurity* d = Of(doc->securityData);
  if (d == nullptr) return 0;
  return Check(doc, d, static_cast<const char*>(password), wanted);
}

// Takes the caller's passwords and permissions out of the block and forgets the clear text.
void SetNewSecurityData(PDDoc, void* data) {
  StdSecurity* d = Of(data);
  if (d == nullptr) return;
  StandardSecurityData& pub = d->pub;
  // Forcing terminators keeps each password read within its buffer.
  pub.userPassword[sizeof pub.userPassword - 1] = 0;
  pub.ownerPassword[sizeof pub.ownerPassword - 1] = 0;
  const char* user = pub.userPassword;
  // An empty owner password takes the user password.
  const char* owner = pub.ownerPassword[0] ? pub.ownerPassword : user;
  // Key lengths over 5 bytes, set through PDStdSecuritySetKeyLength, select revision 3.
  d->revision = d->keyLength > kEarlyKeyLength ? 3 : 2;
  if (d->keyLength < kEarlyKeyLength) d->keyLength = kEarlyKeyLength;
  uint32_t chosen = pub.permissions & (d->revision == 3 ? kRevision3Choices : kRevision2Choices);
  // P keeps the caller's choice bits and sets all the others: for revision 3 and permissions 0x4,
  // P is 0xFFFFF0C4.
  d->P = chosen | (d->revision == 3 ? 0xFFFFF0C0 : 0xFFFFFFC0);
  uint8_t paddedUser[kStdPasswordBytes], paddedOwner[kStdPasswordBytes];
  PadPassword(user, paddedUser);
  PadPassword(owner, paddedOwner);
  pub.hasUserPassword = user[0] != 0;
  pub.hasOwnerPassword = owner[0] != 0;
  // The document key and U are not made here; WriteEncryptDict makes them at save time from the
  // kept user password.
  QK_TRY
    KeepUserPassword(d, paddedUser);
    SetOwnerEntry(d, paddedOwner, paddedUser);
  // The clear-text passwords are wiped on failure as on success.
  QK_CATCH
    QKWipe(paddedUser, sizeof paddedUser);
    QKWipe(paddedOwner, sizeof paddedOwner);
    QKWipe(pub.userPassword, sizeof pub.userPassword);
    QKWipe(pub.ownerPassword, sizeof pub.ownerPassword);
    QK_RERAISE();
  QK_END_TRY
  QKWipe(paddedUser, sizeof paddedUser);
  QKWipe(paddedOwner, sizeof paddedOwner);
  QKWipe(pub.userPassword, sizeof pub.userPassword);
  QKWipe(pub.ownerPassword, sizeof pub.ownerPassword);
  Granted(d);
}

// Returns a caller-owned copy of the new data's document key, keyLength bytes long.
void CryptKey(PDDoc doc, uint8_t** outKey, int32_t* outLength) {
  StdSecurity* d = Of(doc->newSecurityData);
  *outKey = nullptr;
  *outLength = 0;
  if (d == nullptr) return;
  *outKey = static_cast<uint8_t*>(QKmallocOrRaise(static_cast<size_t>(d->keyLength)));
  memcpy(*outKey, d->documentKey, static_cast<size_t>(d->keyLength));
  *outLength = d->keyLength;
}

// Puts the value unless the dictionary holds an equal one: an unchanged dictionary is not rewritten.
void PutInteger(ObxObj dict, QKAtom key, int32_t value) {
  ObxObj old = ObxDictGet(dict, key);
  if (ObxObjGetType(old) == ObxTypeInteger && ObxIntegerValue(old) == value) return;
  ObxDictPut(dict, key, ObxNewInteger(ObxObjGetDoc(dict), 0, value));
}

// Same rule as PutInteger: equal length and bytes leave the entry alone.
void PutString(ObxObj dict, QKAtom key, const uint8_t* bytes, int32_t length) {
  ObxObj old = ObxDictGet(dict, key);
  if (ObxObjGetType(old) == ObxTypeString) {
    int32_t oldLength = 0;
    const uint8_t* oldBytes = ObxStringValue(old, &oldLength);
    if (oldLength == length && memcmp(oldBytes, bytes, static_cast<size_t>(length)) == 0) return;
  }
  ObxDictPut(dict, key, ObxNewString(ObxObjGetDoc(dict), 0, reinterpret_cast<const char*>(bytes), length));
}

void WriteEncryptDict(PDDoc doc, ObxObj dict) {
  StdSecurity* d = Of(doc->newSecurityData);
  if (d == nullptr) return;
  // An earlier form whose new permissions include pdPermSecure is written as revision 2. O is
  // rebuilt from the kept owner key when that is known, else from the empty owner password, and
  // the earlier entries are removed.
  if (d->revision < 2 && (d->pub.permissions & pdPermSecure)) {
    d->revision = 2;
    uint8_t paddedOwner[kStdPasswordBytes];
    const uint8_t* user = d->userSecret ? d->userSecret : kPad;
    if (d->knowsOwnerKey) {
      Crypt(d->revision2OwnerKey, kEarlyKeyLength, user, d->ownerEntry, kStdPasswordBytes);
    } else {
      memcpy(paddedOwner, kPad, sizeof paddedOwner);
      SetOwnerEntry(d, paddedOwner, user);
    }
    for (QKAtom key : {kQKAtomOwner, kQKAtomUser, kQKAtomPerms}) ObxDictRemove(dict, key);
  }
  if (d->revision >= 2) {
    // The key depends on the document's ID, which a full save renews.
    DocumentKey(doc, d, d->userSecret ? d->userSecret : kPad, d->documentKey);
    UserEntry(doc, d, d->documentKey, d->userEntry);
    PutInteger(dict, kQKAtomR, d->revision);
    PutString(dict, kQKAtomO, d->ownerEntry, 32);
    PutString(dict, kQKAtomU, d->userEntry, 32);
    PutInteger(dict, kQKAtomP, static_cast<int32_t>(d->P));
    // Revision 3 writes V 2 and its key length in bits; revision 2 writes V 1 and sets Length to
    // 40 only when the dictionary already has one.
    if (d->revision == 3) {
      PutInteger(dict, kQKAtomV, 2);
      PutInteger(dict, kQKAtomLength, d->keyLength * 8);
    } else {
      PutInteger(dict, kQKAtomV, 1);
      if (ObxDictKnown(dict, kQKAtomLength)) PutInteger(dict, kQKAtomLength, kEarlyKeyLength * 8);
    }
  } else {
    // An earlier form without the secure permission is written back as R 1 with its own entries.
    PutInteger(dict, kQKAtomR, 1);
    PutString(dict, kQKAtomOwner, d->ownerEntry, 32);
    PutString(dict, kQKAtomUser, d->userEntry, 32);
    PutString(dict, kQKAtomPerms, d->permissionsBlock, 8);
  }
}

void NewSecurityInfo(PDDoc doc, uint32_t* outPermissions) {
  StdSecurity* d = Of(doc->newSecurityData);
  *outPermissions = d ? d->P & ~kKeepBit : 0xFFFFFFFC;
}

void FreeSecurityData(PDDoc, void* data) { FreeBlock(Of(data)); }

// Slots in PDCryptHandler order; the null slots are methods this handler leaves out.
const PDCryptHandler kStandard = {sizeof(PDCryptHandler), Authorize, nullptr, nullptr, NewSecurityData,
                                  SetNewSecurityData, nullptr, CryptKey, WriteEncryptDict, NewSecurityInfo,
                                  FreeSecurityData};

}  // namespace

const PDCryptHandler* PDStdCryptHandler() { return &kStandard; }

// keyLength is in bytes, from 5 to kObxMaxKeyLength. It takes effect at the next
// SetNewSecurityData, which picks revision 3 above 5.
void PDStdSecuritySetKeyLength(StandardSecurityData* securityData, int32_t keyLength) {
  if (securityData == nullptr || securityData->size != kStdSecurityDataSize || keyLength < kEarlyKeyLength ||
      keyLength > kObxMaxKeyLength)
    QKRaise(genErrBadParm);
  reinterpret_cast<StdSecurity*>(securityData)->keyLength = keyLength;
}
