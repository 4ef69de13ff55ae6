/*
 * Keeps the registry of security handlers as a doubly linked list of CryptHandlerEntry records,
 * with a built-in entry for the standard handler held apart from it. It runs a document's security
 * through whichever entry its Encrypt dictionary names. A document carries two handler-and-data
 * pairs: the current one, used for reading, and the new one, which the next save writes; at open
 * both point at the same entry and data block. Open calls PDDocSetupSecurity. A save calls
 * PDDocPrepareSecurityForSave, then PDDocAdoptNewSecurity or PDDocReleaseSaveKey, which free the
 * key it returns. Optional handler methods are reached only through HANDLER_HAS.
 */
#include "doclib/document/security/security_handlers.h"

#include <stddef.h>

#include "doclib/document/documents/pd_layer.h"
#include "doclib/document/security/standard_security.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/objects/obx_document.h"

namespace {

CryptHandlerEntry* gStandard;  // outside the list: registered handlers named "Standard" come first

// Upper bound on a registered handler's size; PDCryptHandlerMinSize is the lower one.
constexpr uint32_t kMaxHandlerSize = 65535;
constexpr int32_t kLongestRC4Version = 2;  // V 2: RC4 with keys of up to 128 bits
// The permission bits PDDocAdoptNewSecurity takes from the new security; other bits of
// doc->permissions stay.
constexpr uint32_t kSavedPermissions = pdPermPrint | pdPermEdit | pdPermCopy | pdPermEditNotes;
// When this bit is set in doc->permissions, PDDocAdoptNewSecurity leaves the permissions as they
// are.
constexpr uint32_t kKeepPermissions = 0x8000;
constexpr uint32_t kAllButOpenAndSecure = 0xFFFFFFFC;  // -4

// A handler has a method only when its declared size reaches past the whole field and the field is
// not null, so a handler with a smaller size is never read beyond its end. With a null handler the
// test is false.
#define HANDLER_HAS(h, field) \
  ((h) != nullptr && (h)->size >= offsetof(PDCryptHandler, field) + sizeof((h)->field) && (h)->field != nullptr)

// Raises genErrBadParm when no list is set up.
QKDList* Registrations() {
  auto* list = static_cast<QKDList*>(PDGetCryptHandlerList());
  if (list == nullptr) QKRaise(genErrBadParm);
  return list;
}

// Names compare as atoms. gStandard is not in the list, so it is never returned here.
CryptHandlerEntry* FindRegistered(QKAtom name, bool orSecondName) {
  QKDList* head = Registrations();
  for (QKDList* n = head->next; n != head; n = n->next) {
    auto* entry = reinterpret_cast<CryptHandlerEntry*>(n);
    if (entry->filterName == name || (orSecondName && entry->secondName == name)) return entry;
  }
  return nullptr;
}

const PDCryptHandler* HandlerOf(const CryptHandlerEntry* entry) { return entry ? entry->handler : nullptr; }

// Without a handler, or without freeSecurityData, the block is released with QKfree.
void FreeData(PDDoc doc, CryptHandlerEntry* entry, void* data) {
  if (data == nullptr) return;
  const PDCryptHandler* h = HandlerOf(entry);
  if (HANDLER_HAS(h, freeSecurityData)) h->freeSecurityData(doc, data);
  else QKfree(data);
}

// A block goes only when neither field holds it any more.
void SetCurrentData(PDDoc doc, void* data) {
  void* old = doc->securityData;
  doc->securityData = data;
  if (old != data && old != doc->newSecurityData) FreeData(doc, doc->securityHandler, old);
}

// Frees through newSecurityHandler, so that field must still name the handler that made the old
// block; PDDocSetNewCryptHandler calls this before changing the handler.
void SetNewData(PDDoc doc, void* data) {
  void* old = doc->newSecurityData;
  doc->newSecurityData = data;
  if (old != data && old != doc->securityData) FreeData(doc, doc->newSecurityHandler, old);
}

// The methods on new security data require the secure permission and a chosen new handler.
void NeedNewHandler(PDDoc doc) {
  PDDocCheckPermission(doc, pdPermSecure);
  if (doc->newSecurityHandler == nullptr) QKRaise(pdErrNeedCryptHandler);
}

}  // namespace

void* PDCryptHandlerListNew() {
  auto* head = static_cast<QKDList*>(QKmallocOrRaise(sizeof(QKDList)));
  QKDListInit(head);
  // The built-in entry is made once and shared by every list; PDCryptHandlerListDestroy frees it
  // with any list.
  if (gStandard == nullptr) {
    gStandard = static_cast<CryptHandlerEntry*>(QKcalloc(1, sizeof(CryptHandlerEntry)));
    if (gStandard == nullptr) {
      QKfree(head);
      QKRaise(genErrNoMemory);
    }
    gStandard->handler = PDStdCryptHandler();
    gStandard->filterName = gStandard->secondName = kQKAtomStandard;
  }
  return head;
}

void PDCryptHandlerListDestroy(void* list) {
  if (list != nullptr) QKDListDestroy(static_cast<QKDList*>(list));
  QKfree(gStandard);
  gStandard = nullptr;
}

PDCryptHandlerEntry PDRegisterCryptHandlerEx(const PDCryptHandler* handler, const char* filterName,
                                             const char* secondName, void* clientData) {
  // size must lie between PDCryptHandlerMinSize and 65535, and every pointer must be set.
  if (handler == nullptr || filterName == nullptr || secondName == nullptr || handler->size < PDCryptHandlerMinSize ||
      handler->size > kMaxHandlerSize)
    QKRaise(genErrBadParm);
  QKDList* head = Registrations();
  auto* entry = static_cast<CryptHandlerEntry*>(QKcallocOrRaise(1, sizeof(CryptHandlerEntry)));
  QK_TRY
    entry->filterName = QKAtomFromString(filterName);
    entry->secondName = QKAtomFromString(secondName);
    // A name is a duplicate when it equals the same kind of name of an earlier entry; a filter
    // name equal to another entry's second name is allowed.
    for (QKDList* n = head->next; n != head; n = n->next) {
      auto* other = reinterpret_cast<CryptHandlerEntry*>(n);
      if (other->filterName == entry->filterName || other->secondName == entry->secondName)
        QKRaise(pdModErrDuplicateCryptName);
    }
  // Any failure, whether making an atom or finding a duplicate, frees the entry before re-raising,
  // so nothing is linked.
  QK_CATCH
    QKfree(entry);
    QK_RERAISE();
  QK_END_TRY
  entry->handler = handler;
  entry->clientData = clientData;
  // Appended at the tail, so lookups meet handlers in registration order.
  QKDListInsert(head->previous, &entry->links);
  return entry;
}

PDCryptHandlerEntry PDRegisterCryptHandler(const PDCryptHandler* handler, const char* filterName,
                                           const char* secondName) {
  return PDRegisterCryptHandlerEx(handler, filterName, secondName, nullptr);
}

uint32_t PDDocAuthorize(PDDoc doc, uint32_t permWanted, void* authData) {
  PDDocCheckValid(doc);
  const PDCryptHandler* h = HandlerOf(doc->securityHandler);
  if (h == nullptr) QKRaise(pdErrNeedCryptHandler);
  // Permissions only grow: the handler's grant is ORed into what the document already had.
  if (HANDLER_HAS(h, authorize)) doc->permissions |= h->authorize(doc, authData, permWanted);
  return doc->permissions;
}

void* PDDocGetCryptHandlerClientData(PDDoc doc) {
  return doc->securityHandler ? doc->securityHandler->clientData : nullptr;
}

QKAtom PDDocGetNewCryptHandler(PDDoc doc) {
  return doc->newSecurityHandler ? doc->newSecurityHandler->filterName : QKAtomNone;
}

void PDDocSetNewCryptHandler(PDDoc doc, QKAtom filterName) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermSecure);
  CryptHandlerEntry* entry = nullptr;
  if (filterName != QKAtomNone) {
    entry = FindRegistered(filterName, false);
    if (entry == nullptr) QKRaise(pdErrNoCryptHandler);
  }
  // Choosing the handler already chosen keeps its data as it is.
  if (entry == doc->newSecurityHandler) return;
  const PDCryptHandler* h = HandlerOf(entry);
  // Fresh data is made from a null dictionary, and SetNewData runs before the handler changes, so
  // the old block is freed by the handler that made it. With QKAtomNone, both the data and the
  // handler become null.
  void* data = HANDLER_HAS(h, newSecurityData) ? h->newSecurityData(doc, ObxNewNull()) : nullptr;
  SetNewData(doc, data);
  doc->newSecurityHandler = entry;
}

void* PDDocGetSecurityData(PDDoc doc) { return doc->securityData; }
void* PDDocGetNewSecurityData(PDDoc doc) { return doc->newSecurityData; }

// The block goes to the caller; the document keeps its own until PDDocSetNewSecurityData.
void* PDDocNewSecurityData(PDDoc doc) {
  PDDocCheckValid(doc);
  NeedNewHandler(doc);
  const PDCryptHandler* h = HandlerOf(doc->newSecurityHandler);
  return HANDLER_HAS(h, newSecurityData) ? h->newSecurityData(doc, ObxNewNull()) : nullptr;
}

void PDDocSetNewSecurityData(PDDoc doc, void* securityData) {
  PDDocCheckValid(doc);
  NeedNewHandler(doc);
  const PDCryptHandler* h = HandlerOf(doc->newSecurityHandler);
  // The handler reads the block before the document holds it.
  if (HANDLER_HAS(h, setNewSecurityData)) h->setNewSecurityData(doc, securityData);
  SetNewData(doc, securityData);
}

void PDDocGetNewSecurityInfo(PDDoc doc, uint32_t* outPermissions) {
  const PDCryptHandler* h = HandlerOf(doc->newSecurityHandler);
  // A handler without newSecurityInfo grants all bits but the open and secure ones.
  if (HANDLER_HAS(h, newSecurityInfo)) h->newSecurityInfo(doc, outPermissions);
  else *outPermissions = kAllButOpenAndSecure;
}

void PDDocSetupSecurity(PDDoc doc, PDAuthProc authProc, PDAuthProcEx authProcEx, void* clientData) {
  ObxDoc* obx = doc->obxDoc;
  ObxObj encrypt = ObxDocGetEncryptDict(obx);
  // An unsecured document has no Encrypt dictionary and needs nothing here.
  if (ObxObjGetType(encrypt) != ObxTypeDict) return;
  ObxObj filter = ObxDictGet(encrypt, kQKAtomFilter);
  if (ObxObjGetType(filter) != ObxTypeName) QKRaise(ObxTypeError(ObxTypeName));
  // An absent V counts as 0.
  int32_t version = 0;
  if (ObxDictKnown(encrypt, kQKAtomV)) {
    ObxObj v = ObxDictGet(encrypt, kQKAtomV);
    if (ObxObjGetType(v) != ObxTypeInteger) QKRaise(ObxTypeError(ObxTypeInteger));
    version = ObxIntegerValue(v);
  }
  // Crypt filters (V 4, AES among them) and the methods after them are not RC4 over the whole file.
  if (version > kLongestRC4Version || version < 0) QKRaise(pdErrOldEncryption);
  QKAtom name = ObxNameValue(filter);
  CryptHandlerEntry* entry = FindRegistered(name, false);
  // A registered "Standard" handler comes first; the built-in one is used only when none is
  // registered.
  if (entry == nullptr && name == kQKAtomStandard) entry = gStandard;
  if (entry == nullptr) QKRaise(pdErrNoCryptHandler);
  // At open both pairs share one entry and one data block; SetCurrentData and SetNewData keep that
  // block until neither field holds it.
  doc->securityHandler = doc->newSecurityHandler = entry;
  const PDCryptHandler* h = entry->handler;
  if (HANDLER_HAS(h, newSecurityData)) {
    void* data = h->newSecurityData(doc, encrypt);
    doc->securityData = doc->newSecurityData = data;
  }
  // Authorisation starts from no permissions and first tries with no password.
  doc->permissions = 0;
  PDDocAuthorize(doc, pdPermOpen, nullptr);
  if (!(doc->permissions & pdPermOpen)) {
    QKBool granted = 0;
    // authProc is tried first, authProcEx only when authProc is null. Success needs both a true
    // result and the open bit, so the procedure must itself have authorised through
    // PDDocAuthorize.
    if (authProc != nullptr) granted = authProc(doc);
    else if (authProcEx != nullptr) granted = authProcEx(doc, clientData);
    if (!granted || !(doc->permissions & pdPermOpen)) QKRaise(pdErrNeedPassword);
  }
  if (HANDLER_HAS(h, cryptKey)) {
    uint8_t* key = nullptr;
    int32_t length = 0;
    h->cryptKey(doc, &key, &length);
    // The key is wiped and freed whether or not the object layer takes it.
    QK_TRY
      ObxDocInstallKey(obx, version, key, length);
    QK_CATCH
      QKWipeAndFree(key, length > 0 ? static_cast<size_t>(length) : 0);
      QK_RERAISE();
    QK_END_TRY
    QKWipeAndFree(key, length > 0 ? static_cast<size_t>(length) : 0);
  }
}

void PDDocPrepareSecurityForSave(PDDoc doc, uint8_t** outKey, int32_t* outKeyLength) {
  *outKey = nullptr;
  *outKeyLength = 0;
  ObxDoc* obx = doc->obxDoc;
  // The dirty state is saved and restored around the Encrypt edits, so preparing a save does not
  // by itself mark the document changed.
  const QKBool dirty = ObxDocIsDirty(obx);
  CryptHandlerEntry* entry = doc->newSecurityHandler;
  ObxObj encrypt = ObxDocGetEncryptDict(obx);
  const PDCryptHandler* h = HandlerOf(entry);
  if (entry != nullptr) {
    // A new dictionary is made when the handler changed or the file has none; otherwise the
    // existing one is edited in place.
    if (entry != doc->securityHandler || ObxObjGetType(encrypt) != ObxTypeDict) {
      encrypt = ObxNewDict(obx, 1, 6);
      ObxDictPut(encrypt, kQKAtomFilter, ObxNewName(obx, 0, entry->filterName));
    }
    ObxObj v = ObxDictGet(encrypt, kQKAtomV);
    int32_t version = ObxObjGetType(v) == ObxTypeInteger ? ObxIntegerValue(v) : 0;
    // Any V other than 1 or 2 is replaced by 1.
    if (version != 1 && version != kLongestRC4Version) ObxDictPut(encrypt, kQKAtomV, ObxNewInteger(obx, 0, 1));
    if (HANDLER_HAS(h, writeEncryptDict)) h->writeEncryptDict(doc, encrypt);
    ObxDocSetEncryptDict(obx, encrypt);
  } else if (ObxObjGetType(encrypt) == ObxTypeDict) {
    ObxDocSetEncryptDict(obx, ObxNewNull());
  }
  ObxDocSetDirty(obx, dirty);
  // For the standard handler, the key comes from the new security data, which its writeEncryptDict
  // has just rekeyed.
  if (HANDLER_HAS(h, cryptKey)) h->cryptKey(doc, outKey, outKeyLength);
}

void PDDocAdoptNewSecurity(PDDoc doc, uint8_t** key, int32_t keyLength) {
  PDDocReleaseSaveKey(doc, key, keyLength);
  // The old current block is freed through the old handler, so this runs before the handler is
  // replaced.
  SetCurrentData(doc, doc->newSecurityData);
  doc->securityHandler = doc->newSecurityHandler;
  if (doc->permissions & kKeepPermissions) return;
  uint32_t granted = 0;
  PDDocGetNewSecurityInfo(doc, &granted);
  // Only the saved bits change. Example: with print and edit held and the new info granting print
  // alone, edit is cleared and print kept.
  doc->permissions = (doc->permissions & ~kSavedPermissions) | (granted & kSavedPermissions);
}

void PDDocReleaseSaveKey(PDDoc, uint8_t** key, int32_t keyLength) {
  // A zero or negative length wipes nothing before freeing.
  QKWipeAndFree(*key, keyLength > 0 ? static_cast<size_t>(keyLength) : 0);
  *key = nullptr;
}

void PDDocFreeSecurity(PDDoc doc) {
  // Current first: when both fields hold one block, SetCurrentData keeps it and SetNewData then
  // frees it, exactly once.
  SetCurrentData(doc, nullptr);
  SetNewData(doc, nullptr);
  if (doc->obxDoc != nullptr) ObxDocFreeKey(doc->obxDoc);
}
