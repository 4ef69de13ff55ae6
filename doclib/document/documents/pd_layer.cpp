#include "doclib/document/documents/pd_layer.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/obj_cache.h"
#include "doclib/document/security/security_handlers.h"
#include "doclib/fonts/records/font_services.h"
#include "doclib/include/pd_doc.h"
#include "doclib/include/pd_file_spec.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/objects/obx_layer.h"

namespace {

PDLayerState* gLayer;
bool gObjectLayerStarted;

constexpr uint32_t kPageCachePriority = 150;
constexpr uint32_t kType3CachePriority = 140;
constexpr int32_t kReclaimRuns = 11;

int32_t Available() {
  size_t n = QKMemAvailable();
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// Whether the document's page records gave anything back; a failure gives nothing.
[[gnu::noinline]] bool PurgeDocPages(PDDoc doc) {
  volatile bool released = false;
  QK_TRY
    released = PDDocPurgePageCache(doc) != 0;
  QK_CATCH
  QK_END_TRY
  return released;
}

// Each document's page records give back their contents; the gain is measured, not guessed.
QKBool PDPageCachePurge(int32_t wanted, void*) {
  int64_t total = 0;
  bool released = false;
  QKArray* docs = gLayer->openDocs;
  for (uint16_t i = 0; i < docs->count; i++) {
    PDDoc doc = *QKArrayElement<PDDoc>(docs, i);
    int32_t before = Available();
    if (PurgeDocPages(doc)) released = true;
    total += Available() - before;
    if (wanted > 0 && total >= wanted) break;
  }
  return released && total >= 0;
}

// Whether a platform path lies in the folder of the document's file or below it, after links
// and dot segments are resolved; a file that is not there is not in it.
bool InDocFolder(const char* docPath, const char* path) {
  char folder[PATH_MAX], resolvedFolder[PATH_MAX], resolved[PATH_MAX];
  size_t n = strlen(docPath);
  if (n >= sizeof folder) return false;
  memcpy(folder, docPath, n + 1);
  char* slash = strrchr(folder, '/');
  if (slash == nullptr) strcpy(folder, ".");
  else if (slash == folder) folder[1] = 0;
  else *slash = 0;
  if (realpath(folder, resolvedFolder) == nullptr || realpath(path, resolved) == nullptr) return false;
  size_t k = strlen(resolvedFolder);
  if (k == 1) return resolved[0] == '/' && resolved[1] != 0;
  return strncmp(resolvedFolder, resolved, k) == 0 && resolved[k] == '/';
}

// The file a stream's F entry names, relative to its document's file. The object layer calls
// it only for a reader that asked for external data; a document reads another file only when
// its caller allowed it, and only from the document's own folder on the platform's file system.
void ExternalPath(PDFileSpec fileRef, QKFileSys** outFileSys, QKPathName* outPath) {
  PDDoc doc = PDFileSpecGetDoc(PDFileSpecFromObxObj(fileRef));
  if (doc == nullptr || !doc->externalFiles) QKRaise(fileErrPerm);
  QKFile* file = PDDocGetFile(doc);
  QKFileSys* docFileSys = QKFileGetFileSys(file);
  QKFileSys* fileSys = PDFileSpecGetFileSys(fileRef);
  if (fileSys == nullptr) fileSys = docFileSys;
  if (fileSys != docFileSys || docFileSys != QKGetDefaultFileSys()) QKRaise(fileErrPerm);
  QKPathName docPath = QKFileAcquirePathName(file);
  QKPathName volatile path = nullptr;
  QK_TRY
    path = PDFileSpecAcquireQKPath(fileRef, docPath);
    if (path == nullptr || !InDocFolder(static_cast<const char*>(docPath), static_cast<const char*>(path)))
      QKRaise(fileErrPerm);
    *outPath = path;
    *outFileSys = fileSys;
  QK_CATCH
    if (path != nullptr) QKFileSysReleasePathName(fileSys, path);
    QKFileSysReleasePathName(docFileSys, docPath);
    QK_RERAISE();
  QK_END_TRY
  QKFileSysReleasePathName(docFileSys, docPath);
}

// Type 3 glyph caches are made by the font layer; a document holds none until it fills them.
QKBool PDType3CachePurge(int32_t, void*) { return 0; }

}  // namespace

void PDLayerInit() {
  if (gLayer != nullptr) return;
  QK_TRY
    gLayer = static_cast<PDLayerState*>(QKcallocOrRaise(1, sizeof(PDLayerState)));
    gLayer->inlineImageSwitch = 1;
    gLayer->openDocs = QKArrayNewEx(sizeof(void*), 0, 16);
    ObxLayerInit(ExternalPath, kPDObjectBudget);
    gObjectLayerStarted = true;
    if (!PDHostTablesInit(gLayer->docToHost, gLayer->hostToDoc)) QKRaise(pdModErrEncTablesFailed);
    if (!PDFontEncodingsInit()) QKRaise(pdModErrEncTablesFailed);
    gLayer->charMapperTable = nullptr;
    gLayer->cryptHandlers = PDCryptHandlerListNew();
    QKRegisterPurgeProc(PDPageCachePurge, nullptr, kPageCachePriority);
    QKRegisterPurgeProc(PDType3CachePurge, nullptr, kType3CachePriority);
  QK_CATCH
    QKErrorCode code = QK_ERROR_CODE;
    QK_TRY
      PDLayerTerm();
    QK_CATCH
    QK_END_TRY
    QKRaise(code);
  QK_END_TRY
}

void PDLayerTerm() {
  if (gLayer == nullptr) return;
  PDObjCacheTerm();
  while (gLayer->openDocs != nullptr && gLayer->openDocs->count > 0) {
    PDDoc doc = *QKArrayElement<PDDoc>(gLayer->openDocs, 0);
    doc->useCount = 1;
    PDDocClose(doc);
  }
  QKUnregisterPurgeProc(PDPageCachePurge, nullptr);
  QKUnregisterPurgeProc(PDType3CachePurge, nullptr);
  if (gLayer->openDocs != nullptr) QKArrayDestroy(gLayer->openDocs);
  PDCharMapperTableDestroy(gLayer->charMapperTable);
  PDFontEncodingsTerm();
  PDCryptHandlerListDestroy(gLayer->cryptHandlers);
  gLayer->cryptHandlers = nullptr;
  if (gObjectLayerStarted) ObxLayerTerm();
  gObjectLayerStarted = false;
  QKfree(gLayer);
  gLayer = nullptr;
}

PDLayerState* PDGetLayerState() { return gLayer; }
void* PDGetCryptHandlerList() { return gLayer ? gLayer->cryptHandlers : nullptr; }
int16_t PDGetGraphicDefaultA() { return gLayer->graphicDefaultA; }
int16_t PDGetGraphicDefaultB() { return gLayer->graphicDefaultB; }
int16_t PDGetGraphicDefaultC() { return gLayer->graphicDefaultC; }
int16_t PDGetInlineImageSwitch() { return gLayer->inlineImageSwitch; }
int16_t PDGetReservedSwitch() { return 0; }

int32_t QKMemReclaim(int32_t bytesWanted) {
  int32_t start = Available();
  for (int32_t run = 1; run <= kReclaimRuns; run++) {
    if (!QKPurge(bytesWanted)) break;
    if (run < kReclaimRuns && Available() >= bytesWanted) break;
  }
  int32_t gained = Available() - start;
  return gained > 0 ? gained : 0;
}
