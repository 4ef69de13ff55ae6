#pragma once
/* Security handlers and the security of documents: handlers registered by filter name decide
   what a password grants, give the object layer its key and write the Encrypt dictionary when a
   document is saved. The built-in handler "Standard" (RC4 with 40- to 128-bit keys, revisions 2
   and 3 of the standard password security and the library's earlier form) serves every document
   whose filter no registered handler claims. Every call reports failure by raising. */

#include "pd_doc.h"

/* Returns the permission bits that the authorisation data (a password for "Standard": a
   zero-terminated string, null for the empty one) grants; 0 when it grants nothing. */
typedef uint32_t (*PDCryptAuthorizeProc)(PDDoc doc, void* authData, uint32_t permWanted);
/* A new security-data block, read from the Encrypt dictionary or, given the null object, fresh. */
typedef void* (*PDCryptNewSecurityDataProc)(PDDoc doc, ObxObj encryptDict);
/* Told before the block becomes the document's new security data. */
typedef void (*PDCryptSetSecurityDataProc)(PDDoc doc, void* securityData);
/* A key block allocated with QKmalloc, which the library wipes and frees, and its length. */
typedef void (*PDCryptGetKeyProc)(PDDoc doc, uint8_t** outKey, int32_t* outKeyLength);
/* Puts the handler's entries into the Encrypt dictionary that the save writes. */
typedef void (*PDCryptWriteEncryptDictProc)(PDDoc doc, ObxObj encryptDict);
/* The permission bits that the new security data grants. */
typedef void (*PDCryptNewSecurityInfoProc)(PDDoc doc, uint32_t* outPermissions);
typedef void (*PDCryptFreeSecurityDataProc)(PDDoc doc, void* securityData);

/* A handler's procedures. The library keeps the caller's pointer: the record must outlive the
   registration. A procedure is called only when set and when `size` covers its slot. */
typedef struct PDCryptHandler {
  uint32_t size; /* sizeof(PDCryptHandler); at least PDCryptHandlerMinSize */
  PDCryptAuthorizeProc authorize;
  void* reserved1; /* never called */
  void* reserved2;
  PDCryptNewSecurityDataProc newSecurityData;
  PDCryptSetSecurityDataProc setNewSecurityData;
  void* reserved3;
  PDCryptGetKeyProc cryptKey;
  PDCryptWriteEncryptDictProc writeEncryptDict;
  PDCryptNewSecurityInfoProc newSecurityInfo;
  /* Without it blocks are freed with QKfree. */
  PDCryptFreeSecurityDataProc freeSecurityData;
} PDCryptHandler;

#define PDCryptHandlerMinSize ((uint32_t)offsetof(PDCryptHandler, freeSecurityData))

typedef struct CryptHandlerEntry* PDCryptHandlerEntry;

/* The security data of "Standard". A caller gives a document new passwords and permissions by
   writing the passwords, zero-terminated (the first 32 bytes count), into userPassword and
   ownerPassword of a block from PDDocNewSecurityData, the permission bits granted without the
   owner password into permissions, and handing the block to PDDocSetNewSecurityData; an empty
   owner password is the user password. The handler takes the passwords and zeroes both fields:
   no block that the library hands out holds a password. */
typedef struct StandardSecurityData {
  int32_t size; /* 528 */
  int16_t reserved1;
  int16_t hasUserPassword; /* 1 when the empty password does not open the document */
  char userPassword[256];
  int16_t reserved2;
  int16_t hasOwnerPassword; /* 1 when the empty password is not the owner password */
  char ownerPassword[256];
  uint32_t permissions; /* bits granted without the owner password; 0x8000 clear */
} StandardSecurityData;

/* Raises genErrBadParm for a record of a size out of range, pdModErrDuplicateCryptName when a
   registered handler has either name. Returns the registration. */
DORRICK_API PDCryptHandlerEntry PDRegisterCryptHandlerEx(const PDCryptHandler* handler, const char* filterName,
                                                         const char* secondName, void* clientData);
DORRICK_API PDCryptHandlerEntry PDRegisterCryptHandler(const PDCryptHandler* handler, const char* filterName,
                                                       const char* secondName);

/* The bits when all of them are granted; else raises pdErrOpNotPermitted. */
DORRICK_API uint32_t PDDocCheckPermission(PDDoc doc, uint32_t bits);
/* ORs what the data grants into the permissions and returns them; pdErrNeedCryptHandler for a
   document opened without security. */
DORRICK_API uint32_t PDDocAuthorize(PDDoc doc, uint32_t permWanted, void* authData);
DORRICK_API void* PDDocGetCryptHandlerClientData(PDDoc doc);
/* The atom of the new handler's filter name; 0xFFFF when the next save writes no security. */
DORRICK_API QKAtom PDDocGetNewCryptHandler(PDDoc doc);
/* 0xFFFF: the next save removes the security. Needs pdPermSecure; a name no registered handler
   has raises pdErrNoCryptHandler ("Standard" is found only when a handler registered it). */
DORRICK_API void PDDocSetNewCryptHandler(PDDoc doc, QKAtom filterName);
/* The blocks stay the library's. */
DORRICK_API void* PDDocGetSecurityData(PDDoc doc);
DORRICK_API void* PDDocGetNewSecurityData(PDDoc doc);
/* A fresh block of the new handler, the caller's until given to PDDocSetNewSecurityData; null
   when the handler makes none. */
DORRICK_API void* PDDocNewSecurityData(PDDoc doc);
/* The block becomes the library's. Needs pdPermSecure and a new handler. */
DORRICK_API void PDDocSetNewSecurityData(PDDoc doc, void* securityData);
/* What the new security grants; -4 (all but pdPermOpen and pdPermSecure) when the handler
   does not say. */
DORRICK_API void PDDocGetNewSecurityInfo(PDDoc doc, uint32_t* outPermissions);

/* "Standard": the key length, 5 (40 bits, revision 2) to 16 bytes (revision 3), with which a
   block given to PDDocSetNewSecurityData secures the document; 5 unless set. Raises
   genErrBadParm for another length. */
DORRICK_API void PDStdSecuritySetKeyLength(StandardSecurityData* securityData, int32_t keyLength);
