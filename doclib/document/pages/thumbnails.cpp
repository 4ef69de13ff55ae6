/*
 * Builds and removes page thumbnails. PDDocCreateThumbs walks a page range. For each page without
 * a Thumb entry, MakePageThumb finds or makes a cache entry and sizes a pixel buffer, the server's
 * drawProc fills it, and WriteThumb stores it as the page's Thumb stream. One colour space, made
 * on the first page that needs it, is shared by every stream of the run, while each entry keeps
 * its own copy of the colour information. The cache in doc->thumbCache is trimmed before each
 * page, after a page that fails or is not drawn, and at the end of a run; entries marked in use
 * survive a trim.
 */
#include "doclib/document/pages/thumb_cache.h"

#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/document/pages/page_record.h"
#include "doclib/document/pages/page_tree.h"
#include "doclib/include/obx_purge.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/notify_broadcasts.h"
#include "doclib/support/objects/obx_values.h"

namespace {

// Upper bound, in pixels, on the longer side of a thumbnail; SizeOf shrinks the scale to keep
// within it.
constexpr int32_t kMaxThumbSide = 106;
// One eighth in 16.16 fixed point, as the >> 16 in SizeOf shows.
constexpr Fixed kEighth = fixedOne / 8;

// Colour description of a run: a device space with 1, 3 or 4 components, either direct or indexed
// through a lookup table.
struct ColorInfo {
  // Byte size of lookup, components times (highestIndex + 1); 0 when not indexed.
  int16_t lookupLength;
  int16_t bitsPerComponent;
  // bitsPerComponent times components when direct, bitsPerComponent alone when indexed, since an
  // indexed pixel is one table index.
  int16_t bitsPerPixel;
  int16_t components;
  // A name for a direct space, or the [/Indexed base hival stream] array.
  ObxObj colorSpace;
  int16_t indexed;
  uint8_t* lookup;
};

}  // namespace

// One cache entry, tying a page dictionary to its Thumb stream and to the pixel buffer drawn for
// it; held by pointer in doc->thumbCache and freed by FreeEntry.
struct PDThumbRec {
  PDDoc doc;
  ObxObj pageDict;
  int32_t pageNum;
  ObxObj thumb;
  // Kept for a later run while the page's Thumb object is unchanged; EntryFor drops it otherwise.
  PDThumbPixels* pixels;
  ColorInfo color;  // the run's, with a lookup of its own
  // Nonzero while MakePageThumb fills the entry; PDThumbCacheTrim purges such an entry's thumb but
  // does not free the entry.
  int16_t inUse;
};

namespace {

// The array stores PDThumb pointers; i must be below thumbCache->count.
PDThumb EntryAt(PDDoc doc, uint16_t i) { return *QKArrayElement<PDThumb>(doc->thumbCache, i); }

// Frees the pixels and the entry's own lookup copy; the colour-space object belongs to the run and
// is not touched here.
void FreeEntry(PDThumb entry) {
  QKfreeIfSet(entry->pixels);
  QKfreeIfSet(entry->color.lookup);
  QKfree(entry);
}

// 0 marks a space this code does not handle; both MakeColorInfo and PDDocCreateThumbs reject it.
int16_t ComponentsOf(QKAtom space) {
  switch (space) {
    case kQKAtomDeviceGray:
      return 1;
    case kQKAtomDeviceRGB:
      return 3;
    case kQKAtomDeviceCMYK:
      return 4;
    default:
      return 0;
  }
}

// A name, or [/ASCII85Decode /LZWDecode]; the lookup table and the thumbnails share the second.
ObxObj TextFilters(ObxDoc* obx) {
  const QKAtom names[] = {kQKAtomASCII85Decode, kQKAtomLZWDecode};
  return PDMakeNameOrArray(obx, 2, names);
}

// The run's colour information and its colour-space object, made once.
void MakeColorInfo(PDDoc doc, ColorInfo* info, QKAtom space, int32_t bitsPerComponent, int32_t highestIndex,
                   const uint8_t* lookup) {
  ObxDoc* obx = doc->obxDoc;
  const int16_t components = ComponentsOf(space);
  // Unsupported spaces and depths outside 1 to 16 raise before anything is stored in info.
  if (components == 0 || bitsPerComponent < 1 || bitsPerComponent > 16) QKRaise(pdErrThumbError);
  info->components = components;
  info->bitsPerComponent = static_cast<int16_t>(bitsPerComponent);
  info->indexed = lookup != nullptr;
  if (!info->indexed) {
    info->bitsPerPixel = static_cast<int16_t>(bitsPerComponent * components);
    info->colorSpace = ObxNewName(obx, 1, space);
    return;
  }
  // The table holds highestIndex + 1 entries, so the colour space must say as much.
  if (highestIndex < 0 || highestIndex >= (1 << bitsPerComponent)) QKRaise(pdErrThumbError);
  // For example, 8 bits allow highestIndex 0 to 255, and an RGB table of 256 entries gives
  // lookupLength 3 * 256 = 768.
  info->bitsPerPixel = static_cast<int16_t>(bitsPerComponent);
  info->lookupLength = static_cast<int16_t>(components * (highestIndex + 1));
  info->lookup = static_cast<uint8_t*>(QKmallocOrRaise(static_cast<size_t>(info->lookupLength)));
  memcpy(info->lookup, lookup, static_cast<size_t>(info->lookupLength));
  // Four slots: /Indexed, the base space name, highestIndex and the lookup stream.
  ObxObj array = ObxNewArray(obx, 1, 4);
  // The array is read through a volatile pointer so that the catch handler, reached by longjmp,
  // still finds it.
  ObxObj* volatile made = &array;
  QK_TRY
    ObxArrayPut(*made, 0, ObxNewName(obx, 0, kQKAtomIndexed));
    ObxArrayPut(*made, 1, ObxNewName(obx, 0, space));
    ObxArrayPut(*made, 2, ObxNewInteger(obx, 0, highestIndex));
    ObxObj dict = ObxNewDict(obx, 0, 1);
    ObxDictPut(dict, kQKAtomFilter, TextFilters(obx));
    // The stream reads from info->lookup, the run's own copy; if ObxNewStream raises, the inner
    // handler closes it.
    QKStm* data = QKMemStmRdOpen(info->lookup, info->lookupLength);
    QK_TRY
      ObxArrayPut(*made, 3, ObxNewStream(obx, 1, data, 0, 1, dict, ObxNewNull(), info->lookupLength));
    QK_CATCH
      QKStmClose(data);
      QK_RERAISE();
    QK_END_TRY
    QKStmClose(data);
  QK_CATCH
    ObxObjDestroyTree(*made, 0);
    QKfree(info->lookup);
    info->lookup = nullptr;
    QK_RERAISE();
  QK_END_TRY
  info->colorSpace = array;
}

void FreeColorInfo(ColorInfo* info, bool used) {
  if (ObxObjGetType(info->colorSpace) != ObxTypeNull) {
    // Unused, the colour space and its lookup stream go again; used, they stay in the file.
    if (used)
      ObxObjPurge(info->colorSpace);
    else
      ObxObjDestroyTree(info->colorSpace, 0);
  }
  // Frees only the run's lookup copy; each entry frees its own with FreeEntry.
  QKfreeIfSet(info->lookup);
}

// The entry of the page, made after trimming the cache to one entry when there is none.
PDThumb EntryFor(PDPage page) {
  PDDoc doc = page->doc;
  ObxObj thumb = ObxDictGet(page->pageDict, kQKAtomThumb);
  for (uint16_t i = 0; i < doc->thumbCache->count; i++) {
    PDThumb entry = EntryAt(doc, i);
    if (!ObxObjEqual(entry->pageDict, page->pageDict)) continue;
    if (!ObxObjEqual(entry->thumb, thumb)) {
      // Stale: what it held belongs to another thumbnail.
      QKfreeIfSet(entry->pixels);
      entry->pixels = nullptr;
      entry->thumb = thumb;
    }
    entry->pageNum = page->pageNum;
    return entry;
  }
  // Makes room for the new entry: at most one old entry stays, besides those in use.
  PDThumbCacheTrim(doc, 1);
  PDThumb entry = static_cast<PDThumb>(QKcallocOrRaise(1, sizeof(PDThumbRec)));
  entry->doc = doc;
  entry->pageDict = page->pageDict;
  entry->pageNum = page->pageNum;
  entry->thumb = thumb;
  // If the push raises, the new entry is freed before re-raising; the trim above has already
  // happened.
  QK_TRY
    QKArrayPushPtr(doc->thumbCache, entry);
  QK_CATCH
    QKfree(entry);
    QK_RERAISE();
  QK_END_TRY
  return entry;
}

// The colour-space object is shared with the run, but the lookup bytes get a fresh copy, so
// FreeEntry and FreeColorInfo each free only their own. The entry's previous copy is freed first.
void CopyColorInfo(PDThumb entry, const ColorInfo& info) {
  QKfreeIfSet(entry->color.lookup);
  entry->color = info;
  entry->color.lookup = nullptr;
  if (info.lookupLength > 0) {
    entry->color.lookup = static_cast<uint8_t*>(QKmallocOrRaise(static_cast<size_t>(info.lookupLength)));
    memcpy(entry->color.lookup, info.lookup, static_cast<size_t>(info.lookupLength));
  }
}

// An eighth of the page, or smaller so that the longer side is at most 106 pixels.
void SizeOf(PDPage page, Fixed* outScale, int32_t* outWidth, int32_t* outHeight) {
  const int32_t pageWidth = page->width, pageHeight = page->height;
  Fixed scale = kEighth;
  int32_t width = static_cast<int32_t>((int64_t{pageWidth} * scale) >> 16);
  int32_t height = static_cast<int32_t>((int64_t{pageHeight} * scale) >> 16);
  // For a 612 by 792 page, an eighth gives 76 by 99, which fits. For 1224 by 792 it gives 153 by
  // 99, so byWidth = 106 * 65536 / 1224 = 5675 and byHeight = 8771; the smaller wins, and the
  // thumbnail is 105 by 68.
  if (width > kMaxThumbSide || height > kMaxThumbSide) {
    Fixed byWidth = kMaxThumbSide * fixedOne / pageWidth;
    Fixed byHeight = kMaxThumbSide * fixedOne / pageHeight;
    scale = byWidth < byHeight ? byWidth : byHeight;
    width = static_cast<int32_t>((int64_t{pageWidth} * scale) >> 16);
    height = static_cast<int32_t>((int64_t{pageHeight} * scale) >> 16);
  }
  *outScale = scale;
  *outWidth = width;
  *outHeight = height;
}

void MakePixels(PDThumb entry, int32_t width, int32_t height) {
  // Bits are rounded up to whole bytes, and each allocated row is padded to a multiple of 4: 105
  // pixels at 1 bit give rowBytes 14 and a padded row of 16.
  const int32_t rowBytes = (width * entry->color.bitsPerPixel + 7) / 8;
  const int32_t padded = (rowBytes + 3) & ~3;
  const size_t size = sizeof(PDThumbPixels) + static_cast<size_t>(padded) * static_cast<size_t>(height);
  // The calloc zeroes the header and all rows, so rows a drawProc leaves untouched hold zero
  // bytes.
  entry->pixels = static_cast<PDThumbPixels*>(QKcalloc(1, size));
  if (entry->pixels == nullptr) QKRaise(genErrNoMemory);
  entry->pixels->width = static_cast<int16_t>(width);
  entry->pixels->height = static_cast<int16_t>(height);
  entry->pixels->rowBytes = static_cast<int16_t>(rowBytes);
}

// The Thumb stream of the entry's pixels. DCT encoding is not built here: every thumbnail is
// written through LZW, whatever its depth.
void WriteThumb(PDThumb entry) {
  ObxDoc* obx = entry->doc->obxDoc;
  const PDThumbPixels* pixels = entry->pixels;
  ObxObj dict = ObxNewDict(obx, 0, 5);
  ObxDictPut(dict, kQKAtomFilter, TextFilters(obx));
  ObxDictPut(dict, kQKAtomWidth, ObxNewInteger(obx, 0, pixels->width));
  ObxDictPut(dict, kQKAtomHeight, ObxNewInteger(obx, 0, pixels->height));
  // The dictionary holds the run's colour-space object itself, so every thumbnail of the run
  // refers to one colour space.
  ObxDictPut(dict, kQKAtomColorSpace, entry->color.colorSpace);
  ObxDictPut(dict, kQKAtomBitsPerComponent, ObxNewInteger(obx, 0, entry->color.bitsPerComponent));
  // The stream takes height * rowBytes bytes from the start of rows.
  const int32_t length = pixels->height * pixels->rowBytes;
  QKStm* data = QKMemStmRdOpen(pixels->rows, length);
  ObxObj stream = ObxNewNull();
  QK_TRY
    stream = ObxNewStream(obx, 1, data, 0, 1, dict, ObxNewNull(), length);
  QK_CATCH
    QKStmClose(data);
    // The dictionary belongs to no container: it goes with the next save, not its colour space.
    ObxDictDetach(dict, kQKAtomColorSpace);
    QK_RERAISE();
  QK_END_TRY
  QKStmClose(data);
  // Volatile for the same reason as in MakeColorInfo: the catch handler needs the stream that was
  // made.
  ObxObj* volatile made = &stream;
  QK_TRY
    ObxDictPut(entry->pageDict, kQKAtomThumb, *made);
  QK_CATCH
    ObxDictDetach(ObxStreamDict(*made), kQKAtomColorSpace);
    ObxObjDestroyTree(*made, -1);
    QK_RERAISE();
  QK_END_TRY
  ObxObjPurge(stream);
  entry->thumb = stream;
}

// State of one PDDocCreateThumbs call, shared by all its pages: the caller's colour request, the
// colour information made from it, and the count of streams written.
struct Run {
  PDDoc doc;
  const PDThumbCreationServer* server;
  void* serverData;
  QKAtom space;
  int32_t bitsPerComponent;
  int32_t highestIndex;
  const uint8_t* lookup;
  ColorInfo color;
  // Set only after MakeColorInfo succeeds, so FreeColorInfo never sees a half-made info.
  bool madeColor;
  // Decides at the end whether the colour space stays: FreeColorInfo purges it when a stream was
  // written and destroys it otherwise.
  int32_t written;
};

// One page; false when the run ends after it.
bool MakePageThumb(Run* run, int32_t n) {
  PDDoc doc = run->doc;
  const PDThumbCreationServer* server = run->server;
  // Unused entries are trimmed and page contents dropped before each page, which keeps memory
  // bounded across a long range.
  PDThumbCacheTrim(doc, 0);
  PDDocDropPageContents(doc);
  ObxObj dict = PDPageTreeFindPage(doc->pagesRoot, n);
  // A page that already has a Thumb is skipped, and the run goes on.
  if (ObxDictKnown(dict, kQKAtomThumb)) return true;
  PDPage page = PDDocAcquirePage(doc, n);
  // These are volatile because they are set inside QK_TRY and read after it.
  PDThumb volatile entry = nullptr;
  QKErrorCode volatile code = 0;
  volatile bool drawn = false;
  QK_TRY
    if (!run->madeColor) {
      MakeColorInfo(doc, &run->color, run->space, run->bitsPerComponent, run->highestIndex, run->lookup);
      run->madeColor = true;
    }
    entry = EntryFor(page);
    // Marked in use so that any trim reached while the entry is filled, drawn or handed to
    // createdProc leaves it in place.
    entry->inUse = 1;
    CopyColorInfo(entry, run->color);
    Fixed scale;
    int32_t width, height;
    SizeOf(page, &scale, &width, &height);
    // A found entry keeps its pixels.
    if (entry->pixels == nullptr) MakePixels(entry, width, height);
    // With no drawProc, or when it returns 0, nothing is written and the run ends after this page.
    if (server->drawProc) drawn = server->drawProc(page, scale, width, height, entry->pixels, run->serverData) != 0;
    if (drawn) {
      WriteThumb(entry);
      run->written++;
      if (server->createdProc) server->createdProc(entry, run->serverData);
    }
  QK_CATCH
    code = QK_ERROR_CODE;
  QK_END_TRY
  if (entry) entry->inUse = 0;
  // A page that was not drawn, or that failed, leaves no unused entry behind.
  if (!drawn || code) PDThumbCacheTrim(doc, 0);
  PDPageRelease(page);
  if (code) QKRaise(code);
  return drawn;
}

}  // namespace

// Walking from the end lets QKArrayDelete remove index i without moving entries not yet visited.
// Example: three entries with the middle one in use and keepCount 0. Entry 2 goes, entry 1 is
// purged and kept, entry 0 goes; one entry is left, and true is returned.
QKBool PDThumbCacheTrim(PDDoc doc, int32_t keepCount) {
  QKBool removed = 0;
  QKArray* cache = doc->thumbCache;
  for (int32_t i = cache->count - 1; i >= 0 && cache->count > keepCount; i--) {
    PDThumb entry = EntryAt(doc, static_cast<uint16_t>(i));
    // Every visited entry's thumb is purged, whether or not the entry then goes.
    if (ObxObjGetType(entry->thumb) != ObxTypeNull) ObxObjPurge(entry->thumb);
    if (entry->inUse) continue;
    FreeEntry(entry);
    QKArrayDelete(cache, static_cast<uint16_t>(i));
    removed = 1;
  }
  return removed;
}

void PDThumbCacheFlush(PDDoc doc, QKBool releaseAll) {
  if (releaseAll)
    for (uint16_t i = 0; i < doc->thumbCache->count; i++) EntryAt(doc, i)->inUse = 0;
  PDThumbCacheTrim(doc, 0);
}

void PDPageDeleteThumb(ObxObj pageDict) {
  ObxObj thumb = ObxDictGet(pageDict, kQKAtomThumb);
  // Only a stream is destroyed; a Thumb of any other type is just removed from the dictionary
  // below.
  if (ObxObjGetType(thumb) == ObxTypeStream) {
    ObxDictDetach(ObxStreamDict(thumb), kQKAtomColorSpace);
    ObxObjDestroyTree(thumb, -1);
  }
  if (ObxDictKnown(pageDict, kQKAtomThumb)) ObxDictRemove(pageDict, kQKAtomThumb);
  // When the dictionary belongs to a document, that document's unused cache entries go with the
  // stream.
  if (PDDoc doc = PDDocFromObxObj(pageDict)) PDThumbCacheTrim(doc, 0);
}

namespace {

// The page loops keep their setjmp in these small frames, so that the loops' own variables
// (the normalized page range among them) are never live across it.
QKErrorCode TryMakePageThumb(Run* run, int32_t n, bool* goOn) {
  QKErrorCode error = 0;
  QK_TRY
    *goOn = MakePageThumb(run, n);
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  return error;
}

// Removes the key only: unlike PDPageDeleteThumb, the stream and its colour space are not
// destroyed here.
QKErrorCode TryRemovePageThumb(PDDoc doc, int32_t n) {
  QKErrorCode error = 0;
  QK_TRY
    ObxObj dict = PDPageTreeFindPage(doc->pagesRoot, n);
    if (ObxDictKnown(dict, kQKAtomThumb)) ObxDictRemove(dict, kQKAtomThumb);
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  return error;
}

}  // namespace

void PDDocCreateThumbs(PDDoc doc, int32_t firstPage, int32_t lastPage, const PDThumbCreationServer* server,
                       void* serverData, QKAtom colorSpace, int32_t bitsPerComponent, int32_t highestIndex,
                       const uint8_t* lookup, ObxProgressMonitor* monitor, void* monitorClientData,
                       PDThumbCancelProc cancelProc, void* cancelClientData) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  // A colour space other than gray, RGB or CMYK, or a null server, raises genErrBadParm before
  // anything changes.
  if (ComponentsOf(colorSpace) == 0 || server == nullptr) QKRaise(genErrBadParm);
  doc->reportedErrors &= ~0x20u;
  int32_t count = 0;
  PDDocNormalizePageRange(doc, &firstPage, &lastPage, &count);
  // Progress is reported only when the range holds more than one page.
  const bool several = firstPage < lastPage;
  if (several) {
    PDProgressBegin(monitor, monitorClientData);
    PDProgressSetDuration(monitor, lastPage - firstPage + 1, monitorClientData);
  }
  // The colour information starts zeroed with a null colour space; MakeColorInfo fills it on the
  // first page that needs it.
  Run run{doc, server, serverData, colorSpace, bitsPerComponent, highestIndex, lookup, {}, false, 0};
  run.color.colorSpace = ObxNewNull();
  QKErrorCode error = 0;
  // The loop ends when continueProc or cancelProc says so, when a page fails, or when a page is
  // not drawn; pages that already have thumbnails do not end it.
  for (int32_t n = firstPage; n <= lastPage; n++) {
    if (server->continueProc && !server->continueProc(n, serverData)) break;
    if (cancelProc && cancelProc(cancelClientData)) break;
    bool goOn = false;
    error = TryMakePageThumb(&run, n, &goOn);
    if (error || !goOn) break;
    if (several) PDProgressSetCurrValue(monitor, n, monitorClientData);
  }
  PDThumbCacheTrim(doc, 0);
  if (run.madeColor) FreeColorInfo(&run.color, run.written > 0);
  if (several) PDProgressEnd(monitor, monitorClientData);
  PDNotifyDocPagesChanged(doc);
  // The held error is raised only after the cache trim, the colour cleanup, the progress end and
  // the pages-changed notice.
  if (error) QKRaise(error);
}

void PDDocDeleteThumbs(PDDoc doc, int32_t firstPage, int32_t lastPage, ObxProgressMonitor* monitor,
                       void* monitorClientData) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  int32_t count = 0;
  PDDocNormalizePageRange(doc, &firstPage, &lastPage, &count);
  // Trimmed first, so no unused cache entry outlasts the thumbnails being removed.
  PDThumbCacheTrim(doc, 0);
  const bool several = firstPage < lastPage;
  if (several) {
    PDProgressBegin(monitor, monitorClientData);
    PDProgressSetDuration(monitor, lastPage - firstPage + 1, monitorClientData);
  }
  QKErrorCode error = 0;
  // The loop stops after the first page that fails; that page still advances the progress monitor.
  for (int32_t n = firstPage; n <= lastPage && error == 0; n++) {
    error = TryRemovePageThumb(doc, n);
    if (several) PDProgressSetCurrValue(monitor, n, monitorClientData);
  }
  if (several) PDProgressEnd(monitor, monitorClientData);
  PDNotifyDocPagesChanged(doc);
  if (error) QKRaise(error);
}

// Accessors for an entry, such as the one handed to createdProc.
ObxObj PDThumbGetPageObxObj(PDThumb thumb) { return thumb->pageDict; }
int32_t PDThumbGetPageNum(PDThumb thumb) { return thumb->pageNum; }
ObxObj PDThumbGetObxObj(PDThumb thumb) { return thumb->thumb; }
