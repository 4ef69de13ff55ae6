#pragma once
// The document record behind PDDoc and the operations the rest of the document layer uses.

#include "doclib/include/pd_doc.h"
#include "doclib/include/pd_security.h"

struct QKArray;

struct PDDocError {
  QKErrorCode code;
  char* text;
};

struct PDDocRec {
  ObxDoc* obxDoc;  // its client data points back here
  QKFile* file;
  QKStm* readStm;
  int16_t ownsFile;
  ObxObj catalog;
  ObxObj pagesRoot;
  ObxObj outlines;
  uint32_t serial;
  int32_t useCount;
  int32_t pageCount;  // -1 until counted
  QKArray* pageCache;
  QKArray* thumbCache;
  void* fontCache;
  void* linearized;
  uint32_t reportedErrors;
  QKArray* pageFlags;  // {page number, flags} pairs
  int32_t errorCount;
  PDDocError errors[3];
  uint32_t flags;
  CryptHandlerEntry* securityHandler;  // the handler it was opened under; null when unsecured
  void* securityData;
  uint32_t permissions;
  CryptHandlerEntry* newSecurityHandler;  // the one the next save secures it with; null: none
  void* newSecurityData;
  void* wordFinder;
  void* saveRecord;
  void* fontMergeTable;
  QKBool externalFiles;  // the caller lets streams read the files their F entries name
};

constexpr uint32_t kPDAllPermissions = 0xFFFF7FFF;

// Raise genErrBadParm unless the document is open.
void PDDocCheckValid(PDDoc doc);
PDDoc PDDocAddUse(PDDoc doc);
int32_t PDDocDropUse(PDDoc doc);
uint32_t PDDocGetSerial(PDDoc doc);
QKBool PDDocIsLinearized(PDDoc doc);
int32_t PDDocGetFileName(PDDoc doc, char* buffer, int32_t bufferSize);
void PDDocRecordError(PDDoc doc, QKErrorCode code, const char* text);
uint32_t PDDocGetPageFlags(PDDoc doc, int32_t page);
void PDDocRememberPageFlags(PDDoc doc, int32_t page, uint32_t flags);
void PDDocForgetPageFlags(PDDoc doc, int32_t page);
// The document whose object document holds the object; null when none.
PDDoc PDDocFromObxObj(ObxObj obj);
// Drops what the page records hold; true when anything was released. Used by the purge.
QKBool PDDocPurgePageCache(PDDoc doc);
// Frees every page record.
void PDDocFreePageCache(PDDoc doc);
