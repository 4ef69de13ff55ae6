#pragma once
/* Documents: a portable-document file opened through the object layer with its catalog, page
   tree, information dictionary and permissions. Every call reports failure by raising. */

#include "obx_objects.h"

typedef struct PDDocRec* PDDoc;

/* True when access may go on. */
typedef QKBool (*PDAuthProc)(PDDoc doc);
typedef QKBool (*PDAuthProcEx)(PDDoc doc, void* clientData);
/* False stops the walk. */
typedef QKBool (*PDDocEnumProc)(PDDoc doc, void* clientData);

/* Document flags. */
#define PDDocNeedsSave 0x01
#define PDDocRequiresFullSave 0x02
#define PDDocIsModified 0x04
#define PDDocDeleteOnClose 0x08
#define PDDocWasRepaired 0x10
#define PDDocNewMajorVersion 0x20
#define PDDocNewMinorVersion 0x40
#define PDDocOldVersion 0x80
#define PDDocSuppressErrors 0x100
#define PDDocIsEmbedded 0x200
#define PDDocIsLinearizedFlag 0x400

/* Permission bits. */
#define pdPermOpen 0x01
#define pdPermSecure 0x02
#define pdPermPrint 0x04
#define pdPermEdit 0x08
#define pdPermCopy 0x10
#define pdPermEditNotes 0x20
#define pdPermSaveAs 0x40

/* Page modes. */
#define PDDontCare 0
#define PDUseNone 1
#define PDUseThumbs 2
#define PDUseBookmarks 3
#define PDFullScreen 4

/* A document already open at that path gains a use and is answered as it is. A null file system
   is the built-in one. */
DORRICK_API PDDoc PDDocOpen(QKPathName path, QKFileSys* fileSys, PDAuthProc authProc, QKBool doRepair);
DORRICK_API PDDoc PDDocOpenEx(QKPathName path, QKFileSys* fileSys, PDAuthProcEx authProc, void* clientData,
                              QKBool doRepair);
/* The file stays the caller's. */
DORRICK_API PDDoc PDDocOpenFromQKFile(QKFile* file, PDAuthProc authProc, QKBool doRepair);
DORRICK_API PDDoc PDDocOpenFromQKFileEx(QKFile* file, PDAuthProcEx authProc, void* clientData, QKBool doRepair);
/* A new empty document backed by a temporary file that is deleted when it is closed. */
DORRICK_API PDDoc PDDocCreate(void);
DORRICK_API int32_t PDDocAcquire(PDDoc doc);
DORRICK_API void PDDocClose(PDDoc doc);
DORRICK_API void PDDocRelease(PDDoc doc);
DORRICK_API QKBool PDEnumDocs(PDDocEnumProc proc, void* clientData);

DORRICK_API uint32_t PDDocGetFlags(PDDoc doc);
/* True when the document's file is linearized: it opened as such, or a linearized save wrote it
   (PDDocIsLinearizedFlag). */
DORRICK_API QKBool PDDocIsLinearizedFile(PDDoc doc);
DORRICK_API void PDDocSetFlags(PDDoc doc, uint32_t flags);
DORRICK_API void PDDocClearFlags(PDDoc doc, uint32_t flags);
DORRICK_API uint32_t PDDocGetPermissions(PDDoc doc);
DORRICK_API void PDDocGetVersion(PDDoc doc, int16_t* outMajor, int16_t* outMinor);
DORRICK_API int32_t PDDocGetNumPages(PDDoc doc);
/* Whether streams of the document may read the other files their F entries name (off until
   the caller allows it). Such a file is read only from the document's own folder or below it. */
DORRICK_API void PDDocSetExternalFilesAllowed(PDDoc doc, QKBool allowed);
DORRICK_API QKBool PDDocGetExternalFilesAllowed(PDDoc doc);
DORRICK_API QKFile* PDDocGetFile(PDDoc doc);
DORRICK_API ObxDoc* PDDocGetObxDoc(PDDoc doc);
DORRICK_API ObxObj PDDocGetCatalog(PDDoc doc);
/* Element 0 or 1 of the trailer's ID; 0 when there is none. */
DORRICK_API int32_t PDDocGetID(PDDoc doc, int32_t element, uint8_t* buffer, int32_t bufferSize);
/* Copies at most bufferSize - 1 bytes and a closing zero byte. */
DORRICK_API int32_t PDDocGetInfo(PDDoc doc, const char* key, char* buffer, int32_t bufferSize);
DORRICK_API void PDDocSetInfo(PDDoc doc, const char* key, const char* bytes, int32_t length);
DORRICK_API ObxObj PDDocGetOpenAction(PDDoc doc);
/* A null object removes the open action. */
DORRICK_API void PDDocSetOpenAction(PDDoc doc, ObxObj action);
DORRICK_API int32_t PDDocGetPageMode(PDDoc doc);
DORRICK_API void PDDocSetPageMode(PDDoc doc, int32_t mode);
DORRICK_API QKBool PDDocGetFullScreen(PDDoc doc);
DORRICK_API void PDDocSetFullScreen(PDDoc doc, QKBool fullScreen);
/* For a linearized document, asks for the form objects (flags bit 0) or the rest of the file
   (bit 1) before they are needed; true when the request went out. False for any other document. */
DORRICK_API QKBool PDDocReadAhead(PDDoc doc, uint32_t flags, void* clientData);
/* For a linearized document, asks for the bytes of that run of pages; nothing for another. */
DORRICK_API void PDDocRequestPages(PDDoc doc, int32_t firstPage, int32_t count);
