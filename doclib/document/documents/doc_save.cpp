#include "doclib/include/pd_save.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "doclib/document/articles/bead_walk.h"
#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/pd_dates.h"
#include "doclib/document/pages/page_record.h"
#include "doclib/document/pages/page_tree.h"
#include "doclib/document/security/security_handlers.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/linear/linear_plan.h"
#include "doclib/support/linear/linear_reading.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/crypt/md5.h"
#include "doclib/support/core/notify_broadcasts.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/xref/document_save.h"

namespace {

constexpr uint32_t kMinParamsSize = offsetof(PDDocSaveParams, cancelProcClientData);
constexpr uint32_t kMaxParamsSize = 0x40000;
constexpr uint32_t kAfterSaveLosses = pdPermEdit | pdPermEditNotes | pdPermSaveAs;
// Stands for the length of a file the document does not have.
constexpr long kNoFileLength = 6091957;
constexpr int32_t kDiskFullBelow = 5000;

// The object layer's codes as a document save reports them.
QKErrorCode MapWriteError(QKErrorCode code, QKFileSys* fileSys, QKPathName path) {
  switch (code) {
    case obxErrWriteError: {
      int32_t free = path ? QKFileSysGetFreeSpace(fileSys, path) : -1;
      return free >= 0 && free < kDiskFullBelow ? fileErrDiskFull : code;
    }
    case obxErrAfterSave:
      return pdErrAfterSave;
    case obxErrCancelSave:
      return pdErrCancelSave;
    default:
      return code;
  }
}

// The key that the document's security gives the save; the writer enciphers with it.
struct SaveKey {
  uint8_t* bytes;
  int32_t length;
};

ObxSaveParams WriterParams(const PDDocSaveParams& job, const SaveKey& key) {
  return ObxSaveParams{sizeof(ObxSaveParams), nullptr, key.bytes, key.length, job.monitor, job.monitorClientData,
                       job.cancelProc, job.cancelProcClientData};
}

// A save whose file is not the document's leaves the object document as it was before it.
void ForgetWritten(ObxDoc* obx) {
  if (ObxDocSaveState(obx).written) ObxDocResetSaveState(obx, ObxDocSaveState(obx).dirtyBefore);
}

// "D:" and the local time to the second, as the file format writes dates.
void SetModDate(PDDoc doc) {
  QKBool dirty = ObxDocIsDirty(doc->obxDoc);
  QK_TRY
    PDDateTime date;
    PDDateNow(&date);
    char text[64];
    PDDateToString(&date, text, sizeof text);
    PDDocSetInfo(doc, "ModDate", text, static_cast<int32_t>(strlen(text)));
  QK_CATCH
  QK_END_TRY
  ObxDocSetDirty(doc->obxDoc, dirty);
}

QKBool DigestString(ObxObj, ObxObj value, void* context) {
  if (ObxObjGetType(value) == ObxTypeString) {
    int32_t length = 0;
    const uint8_t* bytes = ObxStringValue(value, &length);
    QKMD5Update(static_cast<QKMD5Context*>(context), bytes, static_cast<size_t>(length));
  }
  return 1;
}

void DigestNumber(QKMD5Context* md5, long value) {
  char text[32];
  int n = snprintf(text, sizeof text, "%ld", value);
  QKMD5Update(md5, text, static_cast<size_t>(n));
}

// The second element is new with every save; the first stays across incremental saves.
void PDDocUpdateID(PDDoc doc, QKPathName path, QKFileSys* fileSys, bool full) {
  uint8_t* second = nullptr;
  uint8_t* first = nullptr;
  int32_t secondLength = 0, firstLength = 0;
  bool had = ObxDocGetID(doc->obxDoc, &second, &first, &secondLength, &firstLength) != 0;
  QKMD5Context md5;
  QKMD5Init(&md5);
  DigestNumber(&md5, static_cast<long>(time(nullptr)));
  if (char* di = path ? QKFileSysDIPathFromPath(fileSys, path, nullptr) : nullptr) {
    QKMD5Update(&md5, di, strlen(di));
    QKfree(di);
  }
  DigestNumber(&md5, doc->file ? static_cast<long>(QKFileGetEOF(doc->file)) : kNoFileLength);
  ObxObj info = ObxDocGetInfoDict(doc->obxDoc);
  if (ObxObjGetType(info) == ObxTypeDict) ObxObjEnum(info, DigestString, &md5);
  uint8_t digest[16];
  QKMD5Final(digest, &md5);
  if (!had || full || first == nullptr) {
    ObxDocSetID(doc->obxDoc, digest, digest, 16, 16);
    return;
  }
  // The element is the object document's own: a copy survives the replacement.
  uint8_t kept[256];
  int32_t keptLength = firstLength < static_cast<int32_t>(sizeof kept) ? firstLength : static_cast<int32_t>(sizeof kept);
  memcpy(kept, first, static_cast<size_t>(keptLength));
  ObxDocSetID(doc->obxDoc, digest, kept, 16, keptLength);
}

// The page's dictionary in the new file's tree, or null when it is not there.
[[gnu::noinline]] ObxObj PageDictOrNull(ObxObj pagesRoot, int32_t pageNum) {
  volatile ObxObj dict = ObxNewNull();
  QK_TRY
    ObxKeepValue(dict, PDPageTreeFindPage(pagesRoot, pageNum));
  QK_CATCH
  QK_END_TRY
  return ObxKeptValue(dict);
}

// Every value of the object document was read again from the new file.
void RereadValues(PDDoc doc) {
  ObxDocSetClientData(doc->obxDoc, doc);
  doc->catalog = ObxDocGetRoot(doc->obxDoc);
  doc->pagesRoot = ObxDictGet(doc->catalog, kQKAtomPages);
  doc->outlines = ObxDictGet(doc->catalog, kQKAtomOutlines);
  doc->pageCount = -1;
  for (uint16_t i = 0; i < doc->pageCache->count; i++) {
    PDPage page = *QKArrayElement<PDPage>(doc->pageCache, i);
    if (page->pageNum < 0) continue;
    page->pageDict = PageDictOrNull(doc->pagesRoot, page->pageNum);
  }
}

// After a full save that the object document took on: it reads the new file through a handle
// of its own and closed the stream it read before. The file the document had goes; a temporary
// one, named by tempPath, is deleted.
void TakeSavedFile(PDDoc doc, QKFile* oldFile, QKFile* oldObxFile, bool ownedOld, QKPathName tempPath,
                   QKFileSys* tempFileSys) {
  doc->readStm = nullptr;
  // The reader's hint tables describe the old file's layout.
  PDLinearDataDestroy(static_cast<PDLinearData*>(doc->linearized));
  doc->linearized = nullptr;
  doc->file = doc->obxDoc->openedFile;
  doc->ownsFile = 0;
  if (ownedOld && oldFile != nullptr && oldFile != oldObxFile) QKFileClose(oldFile);
  if (tempPath != nullptr) {
    QKFileSysRemove(tempFileSys, tempPath);
    // Saved elsewhere, a temporary document becomes that file's.
    doc->flags &= ~static_cast<uint32_t>(PDDocDeleteOnClose);
  }
  RereadValues(doc);
}

// The new file is written beside the path and put in its place once complete, so a failure at
// any point leaves the file at the path, and the document's own file, as they were. When the
// document cannot take the new file on, it goes on reading the one it had.
void PDDocSaveFull(PDDoc doc, const PDDocSaveParams& job, const SaveKey& key, QKPathName path, QKFileSys* fileSys) {
  const bool copy = (job.saveFlags & PDSaveCopy) != 0;
  const bool ontoSelf = doc->file != nullptr && QKFileIsSamePath(doc->file, path, fileSys);
  if (ontoSelf && copy) QKRaise(pdErrUnableToWrite);
  if (!ontoSelf && QKFileSysIsPathOpen(fileSys, path)) QKRaise(pdErrAlreadyOpen);
  ObxDoc* obx = doc->obxDoc;
  QKFile* oldFile = doc->file;
  QKFile* oldObxFile = obx->openedFile;
  QKStm* oldSource = ObxDocGetSourceStm(obx);
  const bool ownedOld = doc->ownsFile != 0;
  // Saved onto its temporary file, a temporary document stays temporary.
  QKFileSys* tempFileSys = oldFile ? QKFileGetFileSys(oldFile) : nullptr;
  QKPathName tempPath =
      !ontoSelf && !copy && oldFile && (doc->flags & PDDocDeleteOnClose) ? QKFileAcquirePathName(oldFile) : nullptr;
  uint32_t flags = kObxSaveFull;
  if (!copy) flags |= kObxSaveAdopt;
  if (job.saveFlags & PDSaveCollectGarbage) flags |= kObxSaveCollect;
  ObxSaveParams params = WriterParams(job, key);
  QKErrorCode volatile code = 0;
  ObxLinearPlan* volatile plan = nullptr;
  QK_TRY
    if (job.saveFlags & PDSaveLinearized) {
      // A bead that lacks its thread gets it, so that a reader of the first-page section finds it.
      PDDocFixBeadThreads(doc);
      plan = ObxLinearPlanMake(doc, obx->indirect.count, job.monitor, job.monitorClientData, job.cancelProc,
                               job.cancelProcClientData);
      ObxDocSaveState(obx).plan = plan;
    }
    ObxDocSaveToPath(obx, fileSys, path, flags, &params);
  QK_CATCH
    code = QK_ERROR_CODE;
  QK_END_TRY
  if (plan) {
    ObxDocSaveState(obx).plan = nullptr;
    // A document that reads its new file has no objects of the old tables left to destroy.
    if (ObxDocGetSourceStm(obx) != oldSource) plan->linearDict = plan->hintStream = ObxNewNull();
    ObxLinearPlanFree(plan);
  }
  if (copy) {
    if (code) QKRaise(MapWriteError(code, fileSys, path));
    return;
  }
  // A failure after the object document switched streams still leaves it on the new file.
  if (code == 0 || ObxDocGetSourceStm(obx) != oldSource)
    TakeSavedFile(doc, oldFile, oldObxFile, ownedOld, tempPath, tempFileSys);
  if (tempPath) QKFileSysReleasePathName(tempFileSys, tempPath);
  if (code) QKRaise(MapWriteError(code, fileSys, path));
}

// Appends the changed objects to the document's file; a failure cuts the file back to its
// length.
void PDDocAppendIncremental(PDDoc doc, const PDDocSaveParams& job, const SaveKey& key) {
  QKFile* file = doc->file;
  QKFileSys* fileSys = QKFileGetFileSys(file);
  if (QKFileReopen(file, kQKFileRead | kQKFileWrite)) QKRaise(pdErrIsFileLocked);
  int32_t volatile length = -1;
  QKErrorCode volatile code = 0;
  QK_TRY
    length = QKFileGetEOF(file);
    ObxSaveParams params = WriterParams(job, key);
    ObxDocWriteToFile(doc->obxDoc, file, 0, &params);
    QKFileFlush(file);
  QK_CATCH
    code = QK_ERROR_CODE;
  QK_END_TRY
  if (code) {
    QK_TRY
      ForgetWritten(doc->obxDoc);
      if (length >= 0 && QKFileGetEOF(file) != length) QKFileSetEOF(file, length);
    QK_CATCH
    QK_END_TRY
  }
  QKErrorCode reopened = QKFileReopen(file, kQKFileRead);
  if (code) {
    QKPathName path = QKFileAcquirePathName(file);
    QKErrorCode mapped = MapWriteError(code, fileSys, path);
    if (path) QKFileSysReleasePathName(fileSys, path);
    QKRaise(mapped);
  }
  QK_TRY
    ObxDocAdoptSavedFile(doc->obxDoc, nullptr);
  QK_CATCH
    QKRaise(MapWriteError(QK_ERROR_CODE, fileSys, nullptr));
  QK_END_TRY
  if (reopened) QKRaise(reopened);
}

void PDDocSaveIncremental(PDDoc doc, const PDDocSaveParams& job, const SaveKey& key) {
  if (doc->file == nullptr) QKRaise(pdErrTrySaveAs);
  ObxDoc* obx = doc->obxDoc;
  // Nothing can be appended to a file whose table was rebuilt or that is no longer at its path:
  // reopening it for writing would reach another file.
  bool needsFull = obx->repaired || obx->needsFullSave || obx->newestStartXref < 0;
  QKErrorCode volatile code = obxErrNeedFullSave;
  if (!needsFull) {
    code = 0;
    QK_TRY
      PDDocAppendIncremental(doc, job, key);
    QK_CATCH
      code = QK_ERROR_CODE;
    QK_END_TRY
  }
  if (code != obxErrNeedFullSave) {
    if (code) QKRaise(code);
    return;
  }
  PDDocSaveParams full = job;
  full.saveFlags = PDSaveFull;
  QKFileSys* fileSys = QKFileGetFileSys(doc->file);
  QKPathName volatile path = QKFileAcquirePathName(doc->file);
  if (path == nullptr) QKRaise(pdErrTrySaveAs);
  QK_TRY
    PDDocSaveFull(doc, full, key, path, fileSys);
  QK_CATCH
    QKFileSysReleasePathName(fileSys, path);
    QK_RERAISE();
  QK_END_TRY
  QKFileSysReleasePathName(fileSys, path);
}

void CheckSaveAllowed(PDDoc doc, const PDDocSaveParams& job) {
  PDDocCheckValid(doc);
  const uint32_t perms = doc->permissions;
  const bool full = (job.saveFlags & PDSaveFull) != 0;
  if (!(perms & (pdPermEdit | pdPermEditNotes)) && !((perms & pdPermSaveAs) && full)) QKRaise(pdErrOpNotPermitted);
  if ((job.saveFlags & PDSaveUnsecured) && (doc->securityHandler || doc->newSecurityHandler)) QKRaise(genErrBadParm);
}

// The save proper, between the will-save and did-save notices.
void RunSave(PDDoc doc, PDDocSaveParams* job) {
  const bool full = (job->saveFlags & PDSaveFull) != 0;
  if (full) {
    for (uint16_t i = 0; i < doc->pageCache->count; i++) PDPageDropContent(*QKArrayElement<PDPage>(doc->pageCache, i));
  }
  SetModDate(doc);
  QKFileSys* fileSys = job->fileSys;
  QKPathName volatile own = nullptr;
  SaveKey key = {nullptr, 0};
  QK_TRY
    QKPathName path = job->path;
    if (path == nullptr && doc->file != nullptr) {
      own = QKFileAcquirePathName(doc->file);
      path = own;
    }
    if (full && path == nullptr) QKRaise(pdErrTrySaveAs);
    PDDocUpdateID(doc, path, fileSys, full);
    PDDocPrepareSecurityForSave(doc, &key.bytes, &key.length);
    if (full)
      PDDocSaveFull(doc, *job, key, path, fileSys);
    else
      PDDocSaveIncremental(doc, *job, key);
    if (path) QKFileSysSavedNotice(fileSys, path);
  QK_CATCH
    PDDocReleaseSaveKey(doc, &key.bytes, key.length);
    if (own) QKFileSysReleasePathName(fileSys, own);
    QK_RERAISE();
  QK_END_TRY
  // The new security is the document's once its file holds it; a copy elsewhere leaves it as it was.
  if (job->saveFlags & PDSaveCopy)
    PDDocReleaseSaveKey(doc, &key.bytes, key.length);
  else
    PDDocAdoptNewSecurity(doc, &key.bytes, key.length);
  if (own) QKFileSysReleasePathName(fileSys, own);
}

}  // namespace

void PDDocSaveWithParams(PDDoc doc, const PDDocSaveParams* params) {
  if (params == nullptr || params->size < kMinParamsSize || params->size > kMaxParamsSize) QKRaise(genErrBadParm);
  PDDocSaveParams job;
  memset(&job, 0, sizeof job);
  memcpy(&job, params, params->size < sizeof job ? params->size : sizeof job);
  if (!(job.saveFlags & PDSaveFull)) job.saveFlags &= ~PDSaveLinearized;
  // Nothing changes before the document and its permissions are known to allow the save.
  CheckSaveAllowed(doc, job);
  if (job.fileSys == nullptr) job.fileSys = doc->file ? QKFileGetFileSys(doc->file) : QKGetDefaultFileSys();
  PDNotifyWillSaveDoc(doc);
  PDNotifyWillSaveWithParams(doc, &job);
  QKErrorCode volatile code = 0;
  QK_TRY
    RunSave(doc, &job);
  QK_CATCH
    code = QK_ERROR_CODE;
  QK_END_TRY
  if (code == pdErrAfterSave) doc->permissions &= ~kAfterSaveLosses;
  PDNotifyDidSaveDoc(doc, code);
  if (code) QKRaise(code);
  // A copy leaves the document, and what it says of its file, as it was.
  if (job.saveFlags & PDSaveCopy) return;
  doc->flags &= ~static_cast<uint32_t>(PDDocRequiresFullSave);
  // The file is linearized when this save wrote it so; an appended section undoes it.
  if (job.saveFlags & PDSaveLinearized)
    doc->flags |= PDDocIsLinearizedFlag;
  else
    doc->flags &= ~static_cast<uint32_t>(PDDocIsLinearizedFlag);
}

void PDDocSave(PDDoc doc, uint16_t saveFlags, QKPathName path, QKFileSys* fileSys, ObxProgressMonitor* monitor,
               void* monitorClientData) {
  PDDocSaveParams params{sizeof(PDDocSaveParams), saveFlags, path, fileSys, monitor, monitorClientData, nullptr,
                         nullptr};
  PDDocSaveWithParams(doc, &params);
}
