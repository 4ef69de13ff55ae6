#pragma once
/* Objects of portable-document files and the object-layer documents that hold them.

   An ObxObj is a two-word value passed by value. Objects are named by table entry, never by
   address: a value whose entry was destroyed or reused is stale and reads as null. */

#include "qk_fixed.h"
#include "qk_files.h"
#include "qk_streams.h"

typedef struct ObxObj {
  /* type code (bits 0-3), indirect flag (0x10), generation (bits 16-31) */
  uint32_t a;
  /* a direct scalar's value; else document slot (bits 24-31), indirect-table flag (bit 23)
     and object or slot number (bits 0-22) */
  uint32_t b;
} ObxObj;

typedef struct ObxDoc ObxDoc;

enum {
  ObxTypeNull = 0,
  ObxTypeInteger = 1,
  ObxTypeFixed = 2,
  ObxTypeBoolean = 3,
  ObxTypeName = 4,
  ObxTypeString = 5,
  ObxTypeDict = 6,
  ObxTypeArray = 7,
  ObxTypeStream = 8
};

typedef QKBool (*ObxObjEnumProc)(ObxObj first, ObxObj second, void* clientData);

DORRICK_API int32_t ObxObjGetType(ObxObj obj);
DORRICK_API QKBool ObxObjIsIndirect(ObxObj obj);
DORRICK_API ObxDoc* ObxObjGetDoc(ObxObj obj);
DORRICK_API QKBool ObxObjEqual(ObxObj a, ObxObj b);

DORRICK_API ObxObj ObxNewNull(void);
DORRICK_API ObxObj ObxNewInteger(ObxDoc* doc, QKBool indirect, int32_t value);
DORRICK_API ObxObj ObxNewFixed(ObxDoc* doc, QKBool indirect, Fixed value);
DORRICK_API ObxObj ObxNewBoolean(ObxDoc* doc, QKBool indirect, QKBool value);
DORRICK_API ObxObj ObxNewName(ObxDoc* doc, QKBool indirect, QKAtom value);
/* Without bytes the string has the length and the caller fills it through ObxStringValue. */
DORRICK_API ObxObj ObxNewString(ObxDoc* doc, QKBool indirect, const void* bytes, int32_t length);
DORRICK_API ObxObj ObxNewArray(ObxDoc* doc, QKBool indirect, int32_t capacity);
DORRICK_API ObxObj ObxNewDict(ObxDoc* doc, QKBool indirect, int32_t pairs);
/* A new indirect stream over the source's data from sourceOffset on. Data that needs encoding
   (sourceLength bytes, or up to the source's end when negative) goes through the dictionary's
   filters; other data is taken as stored, as many bytes as the dictionary's Length (sourceLength
   when the dictionary has none). The data is copied into the document's temporary file before
   this returns: the source is not read again, and the caller may close it as soon as the call
   returns. A null dictionary gets a new one. Raises on failure; nothing is made then and the
   caller's dictionary is as it was. */
DORRICK_API ObxObj ObxNewStream(ObxDoc* doc, QKBool indirect, QKStm* source, int32_t sourceOffset,
                                QKBool sourceNeedsEncoding, ObxObj dict, ObxObj encodeParms, int32_t sourceLength);

DORRICK_API QKBool ObxBooleanValue(ObxObj obj);
DORRICK_API QKAtom ObxNameValue(ObxObj obj);
DORRICK_API int32_t ObxIntegerValue(ObxObj obj);
DORRICK_API Fixed ObxFixedValue(ObxObj obj);
/* The bytes in the storage, valid until the object is changed or destroyed. */
DORRICK_API uint8_t* ObxStringValue(ObxObj obj, int32_t* outLength);

DORRICK_API int32_t ObxArrayLength(ObxObj array);
DORRICK_API ObxObj ObxArrayGet(ObxObj array, int32_t index);
DORRICK_API void ObxArrayPut(ObxObj array, int32_t index, ObxObj value);
DORRICK_API void ObxArrayInsert(ObxObj array, int32_t index, ObxObj value);
DORRICK_API void ObxArrayRemove(ObxObj array, ObxObj value);

DORRICK_API ObxObj ObxDictGet(ObxObj dict, QKAtom key);
DORRICK_API QKBool ObxDictKnown(ObxObj dict, QKAtom key);
DORRICK_API void ObxDictPut(ObxObj dict, QKAtom key, ObxObj value);
DORRICK_API void ObxDictRemove(ObxObj dict, QKAtom key);

DORRICK_API ObxObj ObxStreamDict(ObxObj stream);
DORRICK_API int32_t ObxStreamLength(ObxObj stream);
DORRICK_API int32_t ObxStreamPos(ObxObj stream);

DORRICK_API QKBool ObxObjEnum(ObxObj obj, ObxObjEnumProc proc, void* clientData);
DORRICK_API void ObxObjDestroy(ObxObj obj);

/* Parameters of ObxDocOpenWithParams. */
typedef struct ObxDocOpenParams {
  uint32_t size;       /* byte size of the record, 20 to 65536 */
  uint32_t flags;      /* bit 0: repair a damaged file */
  QKFileSys* fileSys;  /* null: the built-in file system */
  QKPathName path;     /* required */
  const char* header;  /* null: "%PDF-" */
} ObxDocOpenParams;

#define kObxDocOpenRepair 1

/* Raises on failure; flags bit 0 adds an empty Info dictionary. */
DORRICK_API ObxDoc* ObxDocCreate(uint32_t flags);
/* Raises on failure and then leaves nothing open. An encrypted file (its trailer names an Encrypt
   dictionary) raises pdErrNoCryptHandler: no security handler works at this level (PDDocOpen
   opens it through one). */
DORRICK_API ObxDoc* ObxDocOpenWithParams(const ObxDocOpenParams* params);
DORRICK_API void ObxDocClose(ObxDoc* doc);
DORRICK_API ObxObj ObxDocGetRoot(ObxDoc* doc);
DORRICK_API ObxObj ObxDocGetInfoDict(ObxDoc* doc);
DORRICK_API void ObxDocSetDirty(ObxDoc* doc, QKBool dirty);
