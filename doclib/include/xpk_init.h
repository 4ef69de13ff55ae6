#pragma once
/* Starting and stopping the library. A client starts it with XPKInit before any other call
   and calls XPKTerm once for each successful XPKInit; the last XPKTerm stops it. */

#include <stddef.h>

#include "qk_memory.h"
#include "qk_types.h"

/* Bit 0 of flags: also start page-content editing and system fonts. */
#define XPKInitFlagPageContent 1

typedef struct XPKInitRecord {
  int32_t size;  /* sizeof(XPKInitRecord); from XPKInitRecordMinSize (no memProcs) up */
  int32_t flags;
  /* The module whose resources the library reads (a dlopen handle); null means the program,
     whose handle is then written back here. */
  void* module;
  const char* const* resourceDirs; /* searched in order for PostScript resource files */
  int32_t resourceDirCount;        /* 0 or less: none */
  const QKMemProcs* memProcs;      /* null: the built-in procedures */
} XPKInitRecord;

#define XPKInitRecordMinSize ((int32_t)offsetof(XPKInitRecord, memProcs))
#define XPKInitRecordMaxSize 262144

/* 0 on success, else the code that stopped it; a failed start leaves nothing behind. A record
   of a size outside XPKInitRecordMinSize..XPKInitRecordMaxSize gives genErrBadParm. */
DORRICK_API QKErrorCode XPKInit(XPKInitRecord* record);
/* The start count after the call. */
DORRICK_API int32_t XPKTerm(void);
DORRICK_API int32_t XPKGetVersion(void);
DORRICK_API int32_t XPKGetInitCount(void);

/* Starts only the core layers, uncounted: 0 or the code that stopped it (nothing is undone). */
DORRICK_API QKErrorCode PDFToolKitInit(void);
DORRICK_API void PDFToolKitTerm(void);
