#include "doclib/support/objects/obx_document.h"

#include <string.h>

#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/objects/position_index.h"
#include "doclib/support/io/stream.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

void initTable(ObxDoc* doc, ObxTable& t) {
  t.blocks = static_cast<ObxBlock*>(QKcalloc(1, sizeof(ObxBlock)));
  if (t.blocks == nullptr) QKRaise(genErrNoMemory);
  t.blocks[0].spillPos = -2;
  t.blockCount = 1;
  t.count = 1;
  doc->tableBytes += sizeof(ObxBlock);
}

void freeTable(ObxTable& t) {
  ObxPosIndexFreeHeads(t);
  for (int32_t i = 0; i < t.blockCount; i++) QKfree(t.blocks[i].entries);
  QKfree(t.blocks);
  t.blocks = nullptr;
  t.blockCount = 0;
  t.count = 0;
}

uint8_t* copyBytes(const uint8_t* bytes, int32_t length) {
  auto* p = static_cast<uint8_t*>(QKmalloc(length > 0 ? length : 1));
  if (p == nullptr) QKRaise(genErrNoMemory);
  if (length > 0) memcpy(p, bytes, length);
  return p;
}

}  // namespace

ObxDoc* ObxDocAlloc(bool smallBlocks) {
  if (gObx == nullptr) QKRaise(genErrBadParm);  // used before start-up
  auto* doc = static_cast<ObxDoc*>(QKcalloc(1, sizeof(ObxDoc)));
  if (doc == nullptr) QKRaise(genErrNoMemory);
  QK_TRY
    ObxDocInit(doc, smallBlocks);
  QK_CATCH
    QKfree(doc);
    QK_RERAISE();
  QK_END_TRY
  return doc;
}

void ObxDocInit(ObxDoc* doc, bool smallBlocks) {
  doc->index = -1;
  doc->source = nullptr;
  doc->tempFile = nullptr;
  doc->version = 0x10002;
  doc->newestStartXref = -1;
  doc->lastUse = gObx->useClock;
  doc->sectionCount = 0;
  doc->lazyBase = -1;
  doc->spillCount = doc->saveCount = doc->purgeLock = 0;
  memset(doc->resumeStamps, 0, sizeof doc->resumeStamps);
  doc->root = doc->info = doc->encrypt = ObxObj{0, 0};
  QK_TRY
    QKFileSys* fs = nullptr;
    QKPathName path = nullptr;
    gObx->tempPathProc(&fs, &path);
    QKFile* file = nullptr;
    QKErrorCode err = path ? QKFileSysOpenFile(fs, path, kQKFileRead | kQKFileWrite | kQKFileCreate, &file) : 1;
    if (path) QKFileSysReleasePathName(fs, path);
    if (err) QKRaise(obxErrCantOpenTempFile);
    doc->tempFile = file;
    doc->tempRead = QKFileStmRdOpen(file, 0);
    doc->tempWrite = QKFileStmWrOpen(file, 0);
    doc->blockBytes = smallBlocks ? 1024 : 4096;
    doc->parseStack = ObxPStackNew();
    initTable(doc, doc->indirect);
    initTable(doc, doc->direct);
    int32_t slot = 0;
    while (slot < kObxMaxDocs && gObx->docs[slot]) slot++;
    if (slot == kObxMaxDocs) QKRaise(obxErrDocTableFull);
    gObx->docs[slot] = doc;
    gObx->docCount++;
    doc->index = slot;
  QK_CATCH
    ObxDocFreeTables(doc);
    QK_RERAISE();
  QK_END_TRY
  doc->serial = gObx->serialCounter++;
}

void ObxDocFreeTables(ObxDoc* doc) {
  if (doc->index >= 0) ObxDocDropContents(doc);
  freeTable(doc->indirect);
  freeTable(doc->direct);
  doc->tableBytes = 0;
  if (gObx->xrefCacheStm && gObx->xrefCacheStm == doc->source) gObx->xrefCacheStm = nullptr;
  QK_TRY
    if (doc->tempWrite) QKStmClose(doc->tempWrite);
    doc->tempWrite = nullptr;
    if (doc->tempRead) QKStmClose(doc->tempRead);
    doc->tempRead = nullptr;
    QKFile* temp = doc->tempFile;
    doc->tempFile = nullptr;
    if (temp) QKFileCloseAndRemove(temp);
  QK_CATCH
  QK_END_TRY
  doc->tempWrite = doc->tempRead = nullptr;
  doc->tempFile = nullptr;
  ObxPStackFree(doc->parseStack);
  doc->parseStack = nullptr;
  QKfree(doc->scanPositions);
  QKfree(doc->scanGenerations);
  doc->scanPositions = nullptr;
  doc->scanGenerations = nullptr;
  doc->scanCount = 0;
  if (doc->index >= 0) {
    gObx->docs[doc->index] = nullptr;
    gObx->docCount--;
    doc->index = -1;
  }
  QKfree(doc->firstID);
  QKfree(doc->secondID);
  doc->firstID = doc->secondID = nullptr;
  doc->firstIDLength = doc->secondIDLength = 0;
}

void ObxDocDestroy(ObxDoc* doc) {
  if (doc == nullptr) return;
  ObxDocFreeTables(doc);
  ObxDocFreeKey(doc);
  ObxDocSetSaveKey(doc, nullptr, 0);
  QKfree(doc);
}

ObxDoc* ObxDocCreate(uint32_t flags) {
  ObxDoc* doc = ObxDocAlloc(false);
  QK_TRY
    doc->root = ObxNewDict(doc, 1, 0);
    if (flags & 1) doc->info = ObxNewDict(doc, 1, 0);
  QK_CATCH
    ObxDocDestroy(doc);
    QK_RERAISE();
  QK_END_TRY
  return doc;
}

ObxDoc* ObxDocOpenWithParams(const ObxDocOpenParams* params) {
  if (gObx == nullptr || params == nullptr || params->size < 20 || params->size > 65536 || params->path == nullptr)
    QKRaise(genErrBadParm);
  QKFile* file = nullptr;
  QKErrorCode err = QKFileSysOpenFile(params->fileSys, params->path, kQKFileRead, &file);
  if (err) QKRaise(err);
  QKStm* volatile stm = nullptr;
  ObxDoc* volatile doc = nullptr;
  QK_TRY
    bool small = (QKFileGetStatus(file) & 3) != 0;
    doc = ObxDocAlloc(small);
    stm = QKFileStmRdOpen(file, small ? 1024 : 4096);
    ObxDocParse(doc, stm, params->header, (params->flags & kObxDocOpenRepair) != 0, 0, 0, false);
    // An encrypted file's strings and streams are enciphered, and no security handler can give
    // the key at this level: it is refused rather than read as ciphertext.
    if (ObxObjGetType(doc->encrypt) == ObxTypeDict) QKRaise(pdErrNoCryptHandler);
    doc->openedFile = file;
  QK_CATCH
    if (doc) {
      doc->source = nullptr;
      ObxDocClose(doc);
    }
    QKStmClose(stm);
    QKFileClose(file);
    QK_RERAISE();
  QK_END_TRY
  return doc;
}

void ObxDocClose(ObxDoc* doc) {
  if (doc == nullptr) return;
  QKStm* source = doc->source;
  QKFile* file = doc->openedFile;
  ObxDocDestroy(doc);
  if (source) QKStmClose(source);
  if (file) QKFileClose(file);
}

void ObxDocReparse(ObxDoc* doc, int32_t knownXref, int32_t lazyBase) {
  QKStm* source = doc->source;
  bool small = doc->blockBytes == 1024;
  ObxObj encrypt = doc->encrypt;
  QKFile* opened = doc->openedFile;
  const int32_t keyVersion = doc->keyVersion;
  uint8_t* keyBlock = doc->keyBlock;
  const int32_t keyBlockLength = doc->keyBlockLength;
  uint8_t* saveKeyBlock = doc->saveKeyBlock;
  const int32_t saveKeyBlockLength = doc->saveKeyBlockLength;
  const int16_t keyChanged = doc->keyChanged;
  ObxDocFreeTables(doc);
  memset(doc, 0, sizeof *doc);
  doc->keyVersion = keyVersion;
  doc->keyBlock = keyBlock;
  doc->keyBlockLength = keyBlockLength;
  doc->saveKeyBlock = saveKeyBlock;
  doc->saveKeyBlockLength = saveKeyBlockLength;
  doc->keyChanged = keyChanged;
  ObxDocInit(doc, small);
  doc->encrypt = encrypt;
  doc->openedFile = opened;
  doc->source = source;
  QK_TRY
    QKStmSeek(source, 0, 0);
    ObxDocParse(doc, source, nullptr, false, knownXref, lazyBase, true);
  QK_CATCH
    ObxDocFreeTables(doc);
    QK_RERAISE();
  QK_END_TRY
}

ObxObj ObxDocGetRoot(ObxDoc* doc) { return doc->root; }
ObxObj ObxDocGetInfoDict(ObxDoc* doc) { return doc->info; }
void ObxDocSetDirty(ObxDoc* doc, QKBool dirty) { doc->dirty = dirty; }

void ObxDocGetVersion(ObxDoc* doc, int16_t* outMajor, int16_t* outMinor) {
  if (outMajor) *outMajor = static_cast<int16_t>(doc->version >> 16);
  if (outMinor) *outMinor = static_cast<int16_t>(doc->version & 0xFF);
}

void ObxDocRaiseVersion(ObxDoc* doc, int16_t minor) {
  if ((doc->version & 0xFF) < static_cast<uint32_t>(minor)) {
    doc->version = (doc->version & 0xFFFF0000u) | static_cast<uint16_t>(minor);
    doc->needsFullSave = 1;
  }
}

void ObxDocSetRoot(ObxDoc* doc, ObxObj root) { doc->root = root; }
void ObxDocSetInfoDict(ObxDoc* doc, ObxObj info) { doc->info = info; }
ObxObj ObxDocGetEncryptDict(ObxDoc* doc) { return doc->encrypt; }
void ObxDocSetEncryptDict(ObxDoc* doc, ObxObj encrypt) { doc->encrypt = encrypt; }

QKBool ObxDocGetID(ObxDoc* doc, uint8_t** outSecond, uint8_t** outFirst, int32_t* outSecondLength,
                   int32_t* outFirstLength) {
  if (doc->firstID == nullptr && doc->secondID == nullptr) return 0;
  if (outSecond) *outSecond = doc->secondID;
  if (outFirst) *outFirst = doc->firstID;
  if (outSecondLength) *outSecondLength = doc->secondIDLength;
  if (outFirstLength) *outFirstLength = doc->firstIDLength;
  return 1;
}

void ObxDocSetID(ObxDoc* doc, const uint8_t* second, const uint8_t* first, int32_t secondLength, int32_t firstLength) {
  uint8_t* s = copyBytes(second, secondLength);
  uint8_t* f;
  QK_TRY
    f = copyBytes(first, firstLength);
  QK_CATCH
    QKfree(s);
    QK_RERAISE();
  QK_END_TRY
  QKfree(doc->secondID);
  QKfree(doc->firstID);
  doc->secondID = s;
  doc->firstID = f;
  doc->secondIDLength = secondLength;
  doc->firstIDLength = firstLength;
}

QKBool ObxDocIsDirty(ObxDoc* doc) { return doc->dirty; }
QKBool ObxDocWasRepaired(ObxDoc* doc) { return doc->repaired; }
void ObxDocSetClientData(ObxDoc* doc, void* clientData) { doc->clientData = clientData; }
void* ObxDocGetClientData(ObxDoc* doc) { return doc->clientData; }
uint32_t ObxDocGetSerial(ObxDoc* doc) { return doc->serial; }
int32_t ObxDocGetIndex(ObxDoc* doc) { return doc->index; }
QKStm* ObxDocGetSourceStm(ObxDoc* doc) { return doc->source; }

void ObxDocSetSourceStm(ObxDoc* doc, QKStm* source) {
  if (gObx->xrefCacheStm && gObx->xrefCacheStm == doc->source) gObx->xrefCacheStm = nullptr;
  doc->source = source;
}

QKFile* ObxDocGetTempFile(ObxDoc* doc) { return doc->tempFile; }

ObxDoc* ObxDocNextByUse(uint32_t stamp) {
  ObxDoc* best = nullptr;
  for (ObxDoc* d : gObx->docs)
    if (d && d->lastUse > stamp && (best == nullptr || d->lastUse < best->lastUse)) best = d;
  return best;
}
