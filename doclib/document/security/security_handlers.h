#pragma once
// The registry of security handlers and the steps of document security that open, save and
// release run.

#include "doclib/document/documents/doc_record.h"
#include "doclib/support/core/dlist.h"

struct CryptHandlerEntry {
  QKDList links;
  const PDCryptHandler* handler;
  QKAtom filterName;
  QKAtom secondName;
  void* clientData;
};

// The empty list of registrations, with the built-in "Standard" entry made once beside it.
// Raises genErrNoMemory.
void* PDCryptHandlerListNew();
// Frees the list, its entries and the built-in entry.
void PDCryptHandlerListDestroy(void* list);

// At open, after the trailer and catalog: finds the handler of the Encrypt dictionary, asks
// it for the security data, authorises (through the procedures when the empty password is not
// enough) and gives the object layer its key. Nothing for an unsecured document.
void PDDocSetupSecurity(PDDoc doc, PDAuthProc authProc, PDAuthProcEx authProcEx, void* clientData);
// Before a save writes anything: the Encrypt dictionary of the new security, and the key the
// save enciphers with (none when it writes no security). The key is the caller's, for the two
// calls below.
void PDDocPrepareSecurityForSave(PDDoc doc, uint8_t** outKey, int32_t* outKeyLength);
// After a save that replaced the document's file: the new security becomes the document's. The
// key is wiped and freed.
void PDDocAdoptNewSecurity(PDDoc doc, uint8_t** key, int32_t keyLength);
// After a save to another file, or a failed one: the key is wiped and freed.
void PDDocReleaseSaveKey(PDDoc doc, uint8_t** key, int32_t keyLength);
// When the document record goes.
void PDDocFreeSecurity(PDDoc doc);
