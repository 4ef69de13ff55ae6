/*
 * Manages the document layer's records: opening from a path or from a caller's file, creating an
 * empty document backed by a temporary file, counting uses, and reading or writing the catalog,
 * info dictionary, flags, permissions and per-page flags. Each record enters the layer's open list
 * when made and leaves it when its last use is released. Opening a path or file that is already
 * open only adds a use to the existing record. Opening runs linearization setup, parsing, security
 * setup and the page count under one exception frame; on failure it closes the half-built record
 * and restores the file's mode flag. Most public calls first check that the record is still in the
 * open list.
 */
#include "doclib/document/documents/doc_record.h"

#include <string.h>

#include "doclib/document/documents/font_cache.h"
#include "doclib/document/documents/pd_layer.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/document/pages/page_tree.h"
#include "doclib/document/pages/thumb_cache.h"
#include "doclib/document/security/security_handlers.h"
#include "doclib/include/obx_save.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/notify_broadcasts.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/linear/linear_reading.h"
#include "doclib/support/objects/obx_document.h"

namespace {

// Incremented once for each record made, so serials stay distinct until the counter wraps.
uint32_t gNextSerial = 1;

// Opening needs at least kOpenMemory bytes free; when short, it first asks to reclaim
// kOpenReclaim.
constexpr int32_t kOpenMemory = 120000;
constexpr int32_t kOpenReclaim = 120100;
constexpr int32_t kAfterTrailerMemory = 50000;
constexpr int32_t kMaxOpenPages = 32000;
// These permissions are removed from documents whose major version is above 1.
constexpr uint32_t kNewVersionLosses = pdPermEdit | pdPermEditNotes | pdPermSaveAs;

struct PageFlagPair {
  int32_t page;
  uint32_t flags;
};

// The pairs are kept in page order, so that a walk of many pages finds each one by halving:
// the index of the page's pair, or of the first pair after it.
[[gnu::noinline]] uint16_t PageFlagsPlace(PDDoc doc, int32_t page) {
  // With pairs for pages 2, 5 and 9, asking for 5 gives index 1 and asking for 6 gives index 2,
  // the slot where page 6 would be inserted.
  uint16_t low = 0, high = doc->pageFlags->count;
  while (low < high) {
    const uint16_t middle = static_cast<uint16_t>((low + high) / 2);
    if (QKArrayElement<PageFlagPair>(doc->pageFlags, middle)->page < page)
      low = static_cast<uint16_t>(middle + 1);
    else
      high = middle;
  }
  return low;
}

PageFlagPair* FindPageFlags(PDDoc doc, int32_t page) {
  const uint16_t at = PageFlagsPlace(doc, page);
  // An index past the end, or one holding another page, means no flags are kept for this page.
  if (at == doc->pageFlags->count) return nullptr;
  PageFlagPair* pair = QKArrayElement<PageFlagPair>(doc->pageFlags, at);
  return pair->page == page ? pair : nullptr;
}

QKArray* OpenDocs() {
  PDLayerState* layer = PDGetLayerState();
  // Without layer state there is no open list, and the call raises genErrBadParm.
  if (layer == nullptr) QKRaise(genErrBadParm);
  return layer->openDocs;
}

int32_t IndexOfDoc(PDDoc doc) {
  PDLayerState* layer = PDGetLayerState();
  // A null document or a missing layer answers -1, so PDDocCheckValid raises for either.
  if (layer == nullptr || doc == nullptr) return -1;
  for (uint16_t i = 0; i < layer->openDocs->count; i++)
    if (*QKArrayElement<PDDoc>(layer->openDocs, i) == doc) return i;
  return -1;
}

int32_t Available() {
  size_t n = QKMemAvailable();
  // Clamped so that large amounts fit the int32 comparisons against the memory limits.
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

PDDoc FindOpenPath(QKPathName path, QKFileSys* fileSys) {
  QKArray* docs = OpenDocs();
  for (uint16_t i = 0; i < docs->count; i++) {
    PDDoc doc = *QKArrayElement<PDDoc>(docs, i);
    if (doc->file != nullptr && QKFileIsSamePath(doc->file, path, fileSys)) return doc;
  }
  return nullptr;
}

// The record with its caches, in the list of open documents.
PDDoc NewRecord(bool slowFile) {
  PDDoc volatile doc = static_cast<PDDoc>(QKcallocOrRaise(1, sizeof(PDDocRec)));
  // A new record starts with one use, an unknown page count of -1 and every permission, until
  // security setup narrows them.
  doc->useCount = 1;
  doc->pageCount = -1;
  doc->permissions = kPDAllPermissions;
  doc->serial = gNextSerial++;
  QK_TRY
    doc->obxDoc = ObxDocAlloc(slowFile);
    ObxDocSetClientData(doc->obxDoc, doc);
    doc->pageCache = QKArrayNewEx(sizeof(void*), 0, 16);
    doc->thumbCache = QKArrayNewEx(sizeof(void*), 0, 16);
    doc->pageFlags = QKArrayNewEx(sizeof(PageFlagPair), 0, 16);
    doc->fontCache = PDFontCacheNew(doc);
    // The record joins the open list last, so the catch block can free the parts without removing
    // it from the list.
    QKArrayPushPtr(OpenDocs(), doc);
  QK_CATCH
    PDFontCacheDestroy(static_cast<PDFontCache*>(doc->fontCache));
    if (doc->pageFlags) QKArrayDestroy(doc->pageFlags);
    if (doc->thumbCache) QKArrayDestroy(doc->thumbCache);
    if (doc->pageCache) QKArrayDestroy(doc->pageCache);
    if (doc->obxDoc) ObxDocDestroy(doc->obxDoc);
    QKfree(doc);
    QK_RERAISE();
  QK_END_TRY
  return doc;
}

void FreeRecord(PDDoc doc) {
  // A temporary file the object document reads since a full save goes by its path.
  QKFileSys* fileSys = nullptr;
  QKPathName doomed = nullptr;
  // Only a file the record does not own is removed by path, after the record is freed; an owned
  // file is removed by QKFileCloseAndRemove further down.
  if ((doc->flags & PDDocDeleteOnClose) && doc->file != nullptr && !doc->ownsFile) {
    fileSys = QKFileGetFileSys(doc->file);
    doomed = QKFileAcquirePathName(doc->file);
  }
  // The page, thumbnail and font caches go while the object document still exists; the font cache
  // also flushes the document's object-cache entries.
  PDThumbCacheFlush(doc, 1);
  PDDocFreePageCache(doc);
  PDLinearDataDestroy(static_cast<PDLinearData*>(doc->linearized));
  doc->linearized = nullptr;
  PDFontCacheDestroy(static_cast<PDFontCache*>(doc->fontCache));
  doc->fontCache = nullptr;
  int32_t index = IndexOfDoc(doc);
  // Once off the open list, the record no longer appears to PDEnumDocs or to path lookups.
  if (index >= 0) QKArrayDelete(OpenDocs(), static_cast<uint16_t>(index));
  QKArrayDestroy(doc->pageCache);
  QKArrayDestroy(doc->thumbCache);
  QKArrayDestroy(doc->pageFlags);
  PDDocFreeSecurity(doc);
  if (doc->obxDoc != nullptr) {
    // The read stream is the record's; a file a save adopted is the object document's own.
    if (ObxDocGetSourceStm(doc->obxDoc) == doc->readStm) ObxDocSetSourceStm(doc->obxDoc, nullptr);
    ObxDocClose(doc->obxDoc);
  }
  doc->obxDoc = nullptr;
  if (doc->readStm != nullptr) QKStmClose(doc->readStm);
  doc->readStm = nullptr;
  if (doc->ownsFile && doc->file != nullptr) {
    if (doc->flags & PDDocDeleteOnClose)
      QKFileCloseAndRemove(doc->file);
    else
      QKFileClose(doc->file);
  }
  // Only the error texts are freed; the error slots are part of the record.
  for (int32_t i = 0; i < doc->errorCount; i++) QKfreeIfSet(doc->errors[i].text);
  QKfree(doc);
  // The path removal comes last, once the object document, the read stream and the record are
  // gone.
  if (doomed != nullptr) {
    QKFileSysRemove(fileSys, doomed);
    QKFileSysReleasePathName(fileSys, doomed);
  }
}

// Without a caller's procedure a document opens only as far as the empty password grants.
QKBool TryEmptyPassword(PDDoc doc) {
  // An open permission already granted needs no authorization call.
  if (doc->permissions & pdPermOpen) return 1;
  return (PDDocAuthorize(doc, pdPermOpen, nullptr) & pdPermOpen) != 0;
}

struct AuthCall {
  PDAuthProc plain;
  PDAuthProcEx withData;
  void* clientData;
};

PDDoc OpenFromFile(QKFile* file, const AuthCall* auth, QKBool doRepair) {
  // Memory is checked, a reclaim is tried, and memory is checked again before
  // pdErrNotEnoughMemoryToOpenDoc is raised.
  if (Available() < kOpenMemory) {
    QKMemReclaim(kOpenReclaim);
    if (Available() < kOpenMemory) QKRaise(pdErrNotEnoughMemoryToOpenDoc);
  }
  // The previous mode flag is restored on both the success path and the failure path.
  int16_t oldMode = QKFileSetModeFlag(file, 1);
  PDDoc volatile doc = nullptr;
  QK_TRY
    bool slow = (QKFileGetStatus(file) & 3) != 0;
    doc = NewRecord(slow);
    doc->file = file;
    // A linearized file is read from its first-page section and its main entries, so that
    // neither the end of the file nor the whole table is needed first.
    int32_t firstXref = 0, mainEntries = 0;
    PDLinearData* linear = nullptr;
    QK_TRY
      // A local file keeps no reader record, but is linearized all the same.
      if (PDLinearDataOpen(&linear, file, slow ? 1024 : 4096, &firstXref, &mainEntries))
        doc->flags |= PDDocIsLinearizedFlag;
    QK_CATCH
      if (!QKErrorSame(QK_ERROR_CODE, obxErrOldLinFormat)) QK_RERAISE();
    QK_END_TRY
    doc->linearized = linear;
    doc->readStm = QKFileStmRdOpen(file, slow ? 1024 : 4096);
    ObxDocParse(doc->obxDoc, doc->readStm, nullptr, doRepair != 0, firstXref, mainEntries, false);
    PDLinearDataSetDoc(linear, doc->obxDoc);
    ObxObj root = ObxDocGetRoot(doc->obxDoc);
    // The root must be a dictionary; the pages root and the outlines may be anything and are
    // checked where they are used.
    if (ObxObjGetType(root) != ObxTypeDict) QKRaise(pdErrBadRootObj);
    doc->catalog = root;
    doc->pagesRoot = ObxDictGet(root, kQKAtomPages);
    doc->outlines = ObxDictGet(root, kQKAtomOutlines);
    if (Available() < kAfterTrailerMemory) QKRaise(genErrNoMemory);
    // The procedure with client data takes precedence; with no procedure at all, TryEmptyPassword
    // is used.
    if (auth->withData != nullptr)
      PDDocSetupSecurity(doc, nullptr, auth->withData, auth->clientData);
    else
      PDDocSetupSecurity(doc, auth->plain ? auth->plain : TryEmptyPassword, nullptr, nullptr);
    int16_t major = 0, minor = 0;
    ObxDocGetVersion(doc->obxDoc, &major, &minor);
    // Version 2.0 loses the edit, note-edit and save-as permissions; 1.3 and above set the
    // new-minor flag; 1.0 and 1.1 set the old flag; 1.2 sets none.
    if (major > 1) {
      doc->flags |= PDDocNewMajorVersion;
      doc->permissions &= ~kNewVersionLosses;
    } else if (major == 1 && minor > 2) {
      doc->flags |= PDDocNewMinorVersion;
    } else if (major < 1 || minor < 2) {
      doc->flags |= PDDocOldVersion;
    }
    // A catalog without a page tree holds no pages, whatever a count of its absent root says.
    int32_t pages = PDLinearDataGetNumPages(linear);
    // The linearized file's own page count wins; a negative answer falls back to the page tree.
    if (pages < 0) pages = ObxObjGetType(doc->pagesRoot) == ObxTypeDict ? PDPageTreeGetCount(doc->pagesRoot) : 0;
    if (pages == 0) QKRaise(pdErrZeroPageFile);
    if (pages > kMaxOpenPages) QKRaise(pdErrTooManyPagesForOpen);
    doc->pageCount = pages;
  QK_CATCH
    QKErrorCode code = QK_ERROR_CODE;
    QKFileSetModeFlag(file, oldMode);
    if (doc != nullptr) {
      // The caller closes its own file; the record must not.
      doc->ownsFile = 0;
      // The use count is forced to one so that the single close below frees the record.
      doc->useCount = 1;
      PDDocClose(doc);
    }
    // One particular system error is reported as pdErrNeedRebuild instead.
    if (QKErrorSystem(code) == 1 && QKErrorIndex(code) == 4) code = pdErrNeedRebuild;
    QKRaise(code);
  QK_END_TRY
  QKFileSetModeFlag(file, oldMode);
  // A parse that repaired the file marks the document as needing a save.
  if (ObxDocWasRepaired(doc->obxDoc)) PDDocSetFlags(doc, PDDocNeedsSave);
  return doc;
}

PDDoc OpenPath(QKPathName path, QKFileSys* fileSys, const AuthCall* auth, QKBool doRepair) {
  if (fileSys == nullptr) fileSys = QKGetDefaultFileSys();
  // When the path is already open, the same record is returned with one more use, and this call's
  // authorization and repair arguments are ignored.
  if (PDDoc open = FindOpenPath(path, fileSys)) {
    open->useCount++;
    return open;
  }
  QKFile* file = nullptr;
  QKErrorCode err = QKFileSysOpenFile(fileSys, path, kQKFileRead, &file);
  if (err) QKRaise(err);
  PDDoc volatile doc = nullptr;
  QK_TRY
    doc = OpenFromFile(file, auth, doRepair);
  QK_CATCH
    QKFileClose(file);
    QK_RERAISE();
  QK_END_TRY
  doc->ownsFile = 1;
  return doc;
}

PDDoc OpenOwnFile(QKFile* file, const AuthCall* auth, QKBool doRepair) {
  // The path serves only the open-list lookup and is released straight away.
  QKPathName path = QKFileAcquirePathName(file);
  PDDoc open = path ? FindOpenPath(path, QKFileGetFileSys(file)) : nullptr;
  if (path) QKFileSysReleasePathName(QKFileGetFileSys(file), path);
  if (open != nullptr) {
    open->useCount++;
    return open;
  }
  // The record does not own the caller's file, because ownsFile stays 0 from the allocation, so
  // closing the document leaves the file open.
  return OpenFromFile(file, auth, doRepair);
}

void WriteMode(ObxObj dict, QKAtom key, int32_t mode) {
  // Modes 1 to 4 map to these names in order; mode 0 removes the key, and any other value writes
  // nothing.
  static const QKAtom kNames[] = {kQKAtomUseNone, kQKAtomUseThumbs, kQKAtomUseOutlines, kQKAtomFullScreen};
  if (mode == 0)
    ObxDictRemove(dict, key);
  else if (mode >= 1 && mode <= 4)
    ObxDictPut(dict, key, ObxNewName(ObxObjGetDoc(dict), 0, kNames[mode - 1]));
}

int32_t ModeOfName(ObxObj value) {
  // Anything other than one of the four known names counts as 0.
  if (ObxObjGetType(value) != ObxTypeName) return 0;
  switch (ObxNameValue(value)) {
    case kQKAtomUseNone:
      return PDUseNone;
    case kQKAtomUseThumbs:
      return PDUseThumbs;
    case kQKAtomUseOutlines:
      return PDUseBookmarks;
    case kQKAtomFullScreen:
      return PDFullScreen;
    default:
      return 0;
  }
}

}  // namespace

void PDDocCheckValid(PDDoc doc) {
  if (IndexOfDoc(doc) < 0) QKRaise(genErrBadParm);
}

uint32_t PDDocCheckPermission(PDDoc doc, uint32_t needed) {
  // Every bit of needed must be granted; the full permission set is returned.
  if ((doc->permissions & needed) != needed) QKRaise(pdErrOpNotPermitted);
  return doc->permissions;
}

PDDoc PDDocOpen(QKPathName path, QKFileSys* fileSys, PDAuthProc authProc, QKBool doRepair) {
  AuthCall auth{authProc, nullptr, nullptr};
  return OpenPath(path, fileSys, &auth, doRepair);
}

PDDoc PDDocOpenEx(QKPathName path, QKFileSys* fileSys, PDAuthProcEx authProc, void* clientData, QKBool doRepair) {
  AuthCall auth{nullptr, authProc, clientData};
  return OpenPath(path, fileSys, &auth, doRepair);
}

PDDoc PDDocOpenFromQKFile(QKFile* file, PDAuthProc authProc, QKBool doRepair) {
  AuthCall auth{authProc, nullptr, nullptr};
  return OpenOwnFile(file, &auth, doRepair);
}

PDDoc PDDocOpenFromQKFileEx(QKFile* file, PDAuthProcEx authProc, void* clientData, QKBool doRepair) {
  AuthCall auth{nullptr, authProc, clientData};
  return OpenOwnFile(file, &auth, doRepair);
}

PDDoc PDDocCreate() {
  // The record is made outside the try, so a failure there leaves nothing for the catch block to
  // undo.
  PDDoc volatile doc = NewRecord(false);
  QKFileSys* fileSys = QKGetDefaultFileSys();
  QKPathName volatile temp = nullptr;
  QKFile* volatile file = nullptr;
  QK_TRY
    ObxDoc* obx = doc->obxDoc;
    // The catalog gets an empty page tree, with an empty Kids array and a Count of 0.
    ObxObj catalog = ObxNewDict(obx, 1, 2);
    ObxDocSetRoot(obx, catalog);
    ObxDictPut(catalog, kQKAtomType, ObxNewName(obx, 0, kQKAtomCatalog));
    ObxObj pages = ObxNewDict(obx, 1, 4);
    ObxDictPut(pages, kQKAtomType, ObxNewName(obx, 0, kQKAtomPages));
    ObxDictPut(pages, kQKAtomKids, ObxNewArray(obx, 0, 0));
    ObxDictPut(pages, kQKAtomCount, ObxNewInteger(obx, 0, 0));
    ObxDictPut(catalog, kQKAtomPages, pages);
    // The document gets a file of its own at once, deleted when it is closed.
    temp = QKFileSysGetTempPathName(fileSys, nullptr);
    if (temp == nullptr) QKRaise(pdErrNotEnoughSpaceForTempFile);
    QKFile* opened = nullptr;
    QKErrorCode err = QKFileSysOpenFile(fileSys, temp, kQKFileRead | kQKFileWrite | kQKFileCreate, &opened);
    if (err) QKRaise(err);
    file = opened;
    doc->file = opened;
    doc->ownsFile = 1;
    ObxSaveParams params{sizeof(ObxSaveParams), nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    ObxDocSaveToFile(obx, opened, kObxSaveFull | kObxSaveAdopt, &params);
    // The save gave every object a new value, and the object document its record anew.
    ObxDocSetClientData(obx, doc);
    // The catalog and the pages root are read again from the saved document, not taken from the
    // objects built above.
    doc->catalog = ObxDocGetRoot(obx);
    doc->pagesRoot = ObxDictGet(doc->catalog, kQKAtomPages);
    doc->pageCount = 0;
    // The record owns the temp file, so closing the document removes it through
    // QKFileCloseAndRemove.
    PDDocSetFlags(doc, PDDocRequiresFullSave | PDDocDeleteOnClose);
    QKFileSysReleasePathName(fileSys, temp);
  QK_CATCH
    QKErrorCode code = QK_ERROR_CODE;
    // Once the temp file is open, a later failure still deletes it when the record closes.
    if (file != nullptr) doc->flags |= PDDocDeleteOnClose;
    PDDocClose(doc);
    if (temp != nullptr) QKFileSysReleasePathName(fileSys, temp);
    QKRaise(code);
  QK_END_TRY
  return doc;
}

int32_t PDDocAcquire(PDDoc doc) {
  PDDocCheckValid(doc);
  return ++doc->useCount;
}

void PDDocClose(PDDoc doc) {
  if (doc == nullptr) return;
  // Closing notifies first and then releases one use, so the record is freed only when this was
  // its last use.
  PDNotifyWillCloseDoc(doc);
  PDDocRelease(doc);
}

void PDDocRelease(PDDoc doc) {
  if (doc == nullptr) return;
  // Releasing a record that has no uses left raises genErrBadUnlock.
  if (doc->useCount <= 0) QKRaise(genErrBadUnlock);
  if (--doc->useCount == 0) FreeRecord(doc);
}

QKBool PDEnumDocs(PDDocEnumProc proc, void* clientData) {
  QKArray* docs = OpenDocs();
  QKBool result = 1;
  // The walk stops at the first false from the procedure and answers false.
  for (uint16_t i = 0; i < docs->count && result; i++) result = proc(*QKArrayElement<PDDoc>(docs, i), clientData);
  return result;
}

uint32_t PDDocGetFlags(PDDoc doc) {
  // NeedsSave and IsModified are never taken from the stored flags; both come from the object
  // document's dirty state.
  uint32_t flags = doc->flags & ~static_cast<uint32_t>(PDDocNeedsSave | PDDocIsModified);
  if (ObxDocIsDirty(doc->obxDoc)) flags |= PDDocNeedsSave | PDDocIsModified;
  if (ObxDocWasRepaired(doc->obxDoc)) flags |= PDDocWasRepaired;
  return flags;
}

void PDDocSetFlags(PDDoc doc, uint32_t flags) {
  // Only the bits in the mask are stored; the two low bits instead mark the object document dirty.
  doc->flags |= flags & 0x30A;
  if (flags & 3) ObxDocSetDirty(doc->obxDoc, 1);
}

void PDDocClearFlags(PDDoc doc, uint32_t flags) {
  doc->flags &= ~(flags & 0x308);
  if (flags & 1) ObxDocSetDirty(doc->obxDoc, 0);
}

uint32_t PDDocGetPermissions(PDDoc doc) {
  PDDocCheckValid(doc);
  return doc->permissions;
}

void PDDocGetVersion(PDDoc doc, int16_t* outMajor, int16_t* outMinor) {
  PDDocCheckValid(doc);
  ObxDocGetVersion(doc->obxDoc, outMajor, outMinor);
}

int32_t PDDocGetNumPages(PDDoc doc) {
  PDDocCheckValid(doc);
  if (doc->pageCount >= 0) return doc->pageCount;
  // The mode flag is set to 0 while counting and restored on either exit.
  int16_t oldMode = QKFileSetModeFlag(doc->file, 0);
  volatile int32_t count = 0;
  QK_TRY
    count = PDPageTreeGetCount(doc->pagesRoot);
  QK_CATCH
    QKFileSetModeFlag(doc->file, oldMode);
    QK_RERAISE();
  QK_END_TRY
  QKFileSetModeFlag(doc->file, oldMode);
  // The count is cached, so later calls skip the page tree.
  doc->pageCount = count;
  return count;
}

QKFile* PDDocGetFile(PDDoc doc) { return doc->file; }
ObxDoc* PDDocGetObxDoc(PDDoc doc) { return doc->obxDoc; }

ObxObj PDDocGetCatalog(PDDoc doc) {
  PDDocCheckValid(doc);
  return doc->catalog;
}

int32_t PDDocGetID(PDDoc doc, int32_t element, uint8_t* buffer, int32_t bufferSize) {
  // Element 0 is the first ID string and element 1 the second; higher elements answer 0 after the
  // parameter check. The object document's getter takes the second string's pointer first.
  if (element < 0 || (buffer != nullptr && bufferSize < 1)) QKRaise(genErrBadParm);
  if (element > 1) return 0;
  uint8_t* first = nullptr;
  uint8_t* second = nullptr;
  int32_t firstLength = 0, secondLength = 0;
  if (!ObxDocGetID(doc->obxDoc, &second, &first, &secondLength, &firstLength)) return 0;
  const uint8_t* bytes = element == 0 ? first : second;
  int32_t length = element == 0 ? firstLength : secondLength;
  // Copies at most bufferSize bytes without a terminator but answers the full length, so a call
  // with a null buffer asks for the size.
  if (buffer != nullptr) memcpy(buffer, bytes, static_cast<size_t>(length < bufferSize ? length : bufferSize));
  return length;
}

int32_t PDDocGetInfo(PDDoc doc, const char* key, char* buffer, int32_t bufferSize) {
  PDDocCheckValid(doc);
  ObxObj info = ObxDocGetInfoDict(doc->obxDoc);
  if (ObxObjGetType(info) != ObxTypeDict) return 0;
  ObxObj value = ObxDictGet(info, QKAtomFromString(key));
  if (ObxObjGetType(value) != ObxTypeString) return 0;
  int32_t length = 0;
  const uint8_t* bytes = ObxStringValue(value, &length);
  return PDCopyOutText(bytes, length, buffer, bufferSize);
}

void PDDocSetInfo(PDDoc doc, const char* key, const char* bytes, int32_t length) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  ObxObj info = ObxDocGetInfoDict(doc->obxDoc);
  // An info dictionary is created on the first write.
  if (ObxObjGetType(info) != ObxTypeDict) {
    info = ObxNewDict(doc->obxDoc, 1, 4);
    ObxDocSetInfoDict(doc->obxDoc, info);
  }
  ObxDictPut(info, QKAtomFromString(key), ObxNewString(doc->obxDoc, 0, bytes, length));
}

ObxObj PDDocGetOpenAction(PDDoc doc) {
  PDDocCheckValid(doc);
  return ObxDictGet(doc->catalog, kQKAtomOpenAction);
}

void PDDocSetOpenAction(PDDoc doc, ObxObj action) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  // A null action removes the key.
  if (ObxObjGetType(action) == ObxTypeNull)
    ObxDictRemove(doc->catalog, kQKAtomOpenAction);
  else
    ObxDictPut(doc->catalog, kQKAtomOpenAction, action);
}

int32_t PDDocGetPageMode(PDDoc doc) {
  PDDocCheckValid(doc);
  int32_t mode = ModeOfName(ObxDictGet(doc->catalog, kQKAtomPageMode));
  // In full screen, the reported mode is the one kept for leaving full screen in the viewer
  // preferences; without that dictionary it is 0.
  if (mode != PDFullScreen) return mode;
  ObxObj prefs = ObxDictGet(doc->catalog, kQKAtomViewerPreferences);
  if (ObxObjGetType(prefs) != ObxTypeDict) return 0;
  return ModeOfName(ObxDictGet(prefs, kQKAtomNonFullScreenPageMode));
}

QKBool PDDocGetFullScreen(PDDoc doc) {
  PDDocCheckValid(doc);
  return ModeOfName(ObxDictGet(doc->catalog, kQKAtomPageMode)) == PDFullScreen;
}

void PDDocSetPageMode(PDDoc doc, int32_t mode) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  if (mode == PDDocGetPageMode(doc)) return;
  if (mode == PDFullScreen) {
    PDDocSetFullScreen(doc, 1);
    return;
  }
  ObxObj prefs = ObxDictGet(doc->catalog, kQKAtomViewerPreferences);
  // While in full screen, PageMode stays FullScreen and the requested mode is stored in the viewer
  // preferences for later.
  if (PDDocGetFullScreen(doc)) {
    if (ObxObjGetType(prefs) != ObxTypeDict) {
      prefs = ObxNewDict(doc->obxDoc, 0, 3);
      ObxDictPut(doc->catalog, kQKAtomViewerPreferences, prefs);
    }
    WriteMode(prefs, kQKAtomNonFullScreenPageMode, mode);
  } else {
    if (ObxObjGetType(prefs) == ObxTypeDict) ObxDictRemove(prefs, kQKAtomNonFullScreenPageMode);
    WriteMode(doc->catalog, kQKAtomPageMode, mode);
  }
}

void PDDocSetFullScreen(PDDoc doc, QKBool fullScreen) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  if ((fullScreen != 0) == (PDDocGetFullScreen(doc) != 0)) return;
  // The non-full-screen mode is read before the switch and written back after it: entering full
  // screen moves it into the viewer preferences, and leaving moves it back to PageMode.
  int32_t mode = PDDocGetPageMode(doc);
  if (fullScreen)
    WriteMode(doc->catalog, kQKAtomPageMode, PDFullScreen);
  else
    ObxDictRemove(doc->catalog, kQKAtomPageMode);
  PDDocSetPageMode(doc, mode);
}

// The client data is the caller's; the linearized reader asks for the bytes itself.
QKBool PDDocReadAhead(PDDoc doc, uint32_t flags, void*) {
  auto* linear = doc ? static_cast<PDLinearData*>(doc->linearized) : nullptr;
  // Answers true only when the linearized data is usable and the read-ahead returns 0.
  return PDLinearDataIsUsable(linear) && PDLinearDataReadAheadDoc(linear, flags) == 0;
}

void PDDocRequestPages(PDDoc doc, int32_t firstPage, int32_t count) {
  PDDocCheckValid(doc);
  // Without linearization the request does nothing.
  if (doc->linearized != nullptr) PDLinearDataReadAhead(static_cast<PDLinearData*>(doc->linearized), firstPage, count);
}

PDDoc PDDocAddUse(PDDoc doc) {
  // Unlike PDDocAcquire, this makes no open-list check.
  doc->useCount++;
  return doc;
}

int32_t PDDocDropUse(PDDoc doc) {
  if (doc->useCount <= 0) QKRaise(genErrBadUnlock);
  return --doc->useCount;
}

uint32_t PDDocGetSerial(PDDoc doc) { return doc->serial; }
QKBool PDDocIsLinearized(PDDoc doc) { return doc->linearized != nullptr; }

QKBool PDDocIsLinearizedFile(PDDoc doc) { return (doc->flags & PDDocIsLinearizedFlag) != 0; }

int32_t PDDocGetFileName(PDDoc doc, char* buffer, int32_t bufferSize) {
  if (buffer != nullptr && bufferSize > 0) buffer[0] = 0;
  if (doc->file == nullptr) return 0;
  // The name is read into a 256-byte local first and then copied out; any failure answers 0 and
  // leaves a caller's buffer empty.
  char name[256];
  QKFileSys* fileSys = QKFileGetFileSys(doc->file);
  QKPathName path = QKFileAcquirePathName(doc->file);
  if (path == nullptr) return 0;
  QKErrorCode err = QKFileSysGetFileName(fileSys, path, name, sizeof name);
  QKFileSysReleasePathName(fileSys, path);
  if (err) return 0;
  return PDCopyOutText(name, static_cast<int32_t>(strlen(name)), buffer, bufferSize);
}

void PDDocRecordError(PDDoc doc, QKErrorCode code, const char* text) {
  // At most three errors are kept and later ones are dropped; a failed text copy still records the
  // code, with null text.
  if (doc->errorCount >= 3) return;
  char* copy = nullptr;
  if (text != nullptr) {
    copy = static_cast<char*>(QKmalloc(strlen(text) + 1));
    if (copy != nullptr) strcpy(copy, text);
  }
  doc->errors[doc->errorCount++] = {code, copy};
}

uint32_t PDDocGetPageFlags(PDDoc doc, int32_t page) {
  PageFlagPair* pair = FindPageFlags(doc, page);
  return pair ? pair->flags : 0;
}

void PDDocRememberPageFlags(PDDoc doc, int32_t page, uint32_t flags) {
  // Zero flags add nothing and create no pair.
  if (flags == 0) return;
  if (PageFlagPair* pair = FindPageFlags(doc, page)) {
    // Flags for the same page build up by OR.
    pair->flags |= flags;
    return;
  }
  const volatile uint16_t at = PageFlagsPlace(doc, page);
  QKArray* pairs = doc->pageFlags;
  QK_TRY
    QKArrayAppend(pairs, nullptr);
    PageFlagPair* place = QKArrayElement<PageFlagPair>(pairs, at);
    memmove(place + 1, place, (pairs->count - 1 - at) * sizeof(PageFlagPair));
    *place = {page, flags};
    // A failure to grow the array is swallowed, and the flags are simply not remembered.
    QK_CATCH
  QK_END_TRY
}

void PDDocForgetPageFlags(PDDoc doc, int32_t page) {
  PageFlagPair* pair = FindPageFlags(doc, page);
  // The pair stays in place with zero flags rather than being removed.
  if (pair) pair->flags = 0;
}

// The object document's client data, set when the record was made and again after create's save,
// leads back to the record.
PDDoc PDDocFromObxObj(ObxObj obj) { return static_cast<PDDoc>(ObxDocGetClientData(ObxObjGetDoc(obj))); }

DORRICK_API void PDDocSetExternalFilesAllowed(PDDoc doc, QKBool allowed) {
  PDDocCheckValid(doc);
  doc->externalFiles = allowed ? 1 : 0;
}

DORRICK_API QKBool PDDocGetExternalFilesAllowed(PDDoc doc) {
  PDDocCheckValid(doc);
  return doc->externalFiles;
}
