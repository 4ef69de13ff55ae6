#pragma once
/* Saving object-layer documents: a full save writes the header and every object in use; an
   incremental save appends the objects changed since the file was opened or last saved.
   Every save ends in a complete cross-reference section, a trailer with Size, and startxref. */

#include "obx_objects.h"

/* Save flags. */
#define kObxSaveCollect 1     /* first destroy what Root, Info and Encrypt do not reach */
#define kObxSaveFull 2        /* else incremental */
#define kObxSaveAdopt 4       /* the written file becomes the document's (always so when incremental) */
#define kObxSaveRawStrings 8  /* string bytes unescaped but for what the syntax requires */

typedef struct ObxProgressMonitor {
  uint32_t size;
  void (*beginOperation)(void* clientData);
  void (*endOperation)(void* clientData);
  void (*setDuration)(int32_t duration, void* clientData);
  void (*setCurrValue)(int32_t value, void* clientData);
} ObxProgressMonitor;

/* Fields past `size` count as 0. */
typedef struct ObxSaveParams {
  uint32_t size;                /* 1 to 65536 */
  const char* header;           /* null: "%PDF-1.n" */
  const uint8_t* key;           /* a full save enciphers with it (at most 16 bytes count); null: none */
  int32_t keyLength;
  ObxProgressMonitor* monitor;
  void* monitorClientData;
  QKBool (*cancel)(void* clientData); /* nonzero cancels the save */
  void* cancelClientData;
} ObxSaveParams;

/* Writes the document at the file's end. Raises the save's error; a failed save leaves the
   document as it was, still changed. An incremental save extends the document's own file, which
   the file must be. A full save with kObxSaveAdopt makes the written file the document's: it
   reads that file from then on through a handle of its own (the caller may close the file), and
   every object value of it is invalid afterwards. Before writing, a save destroys the direct
   arrays, dictionaries and strings that are in no container: a direct value is put into its
   container before the document is saved. */
DORRICK_API void ObxDocSaveToFile(ObxDoc* doc, QKFile* file, uint32_t flags, const ObxSaveParams* params);
/* Saves to the path: a full save writes a new file beside it, with the permissions of the file
   it replaces (or those of any new file), and then puts it in the path's place (and with
   kObxSaveAdopt the document reads that file from then on, as ObxDocSaveToFile says); an
   incremental save appends to the file at the path. A failed save leaves the file at the path
   exactly as it was and the document as it was, still changed, and raises the error. A null file
   system is the built-in one. */
DORRICK_API void ObxDocSaveToPath(ObxDoc* doc, QKFileSys* fileSys, QKPathName path, uint32_t flags,
                                  const ObxSaveParams* params);
