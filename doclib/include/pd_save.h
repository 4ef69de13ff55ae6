#pragma once
/* Saving a document: incrementally onto its own file, or in full to its own file or another
   path. Failures are raised; a failed save leaves the file at the path as it was. */

#include "obx_save.h"
#include "pd_doc.h"

/* Save flags. */
#define PDSaveFull 0x01       /* write a whole new file; without it the changes are appended */
#define PDSaveCopy 0x02       /* the document goes on reading its present file */
#define PDSaveLinearized 0x04 /* with PDSaveFull: first page and hint stream first, for reading as it arrives */
#define PDSaveUnsecured 0x08  /* refused for a document with security */
#define PDSaveCollectGarbage 0x20 /* a full save first drops what the catalog and Info do not reach */

/* Nonzero cancels the save. */
typedef QKBool (*PDCancelProc)(void* clientData);

/* Fields past `size` count as 0; every field up to the cancel procedure must be present. */
typedef struct PDDocSaveParams {
  uint32_t size;
  uint16_t saveFlags;
  QKPathName path;      /* null: the document's own file */
  QKFileSys* fileSys;   /* null: that of the document's file */
  ObxProgressMonitor* monitor;
  void* monitorClientData;
  PDCancelProc cancelProc;
  void* cancelProcClientData;
} PDDocSaveParams;

DORRICK_API void PDDocSave(PDDoc doc, uint16_t saveFlags, QKPathName path, QKFileSys* fileSys,
                           ObxProgressMonitor* monitor, void* monitorClientData);
DORRICK_API void PDDocSaveWithParams(PDDoc doc, const PDDocSaveParams* params);
