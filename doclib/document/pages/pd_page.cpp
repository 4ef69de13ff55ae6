/*
 * Keeps a per-document cache of page records and the page calls built on it. PDDocAcquirePage
 * looks up a cached record by page number, or takes one through TakeRecord and fills it through
 * LoadPage and ReadBoxes; each acquire raises the page and document use counts that PDPageRelease
 * lowers. Setters first pass CheckPageChange, send a will-change notice, edit the page dictionary
 * inside a try, and then call DidChange, which sends the did-change notice before raising any
 * caught error. Records share doc->pageCache and the document's remembered flags in
 * doc->pageFlags. PDDocDeletePages takes pages out one at a time and renumbers every cached record
 * after each one.
 */
#include "doclib/document/pages/page_record.h"

#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/font_cache.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/document/pages/page_tree.h"
#include "doclib/document/pages/thumb_cache.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/fixed_rect.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/notify_broadcasts.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/linear/linear_reading.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"

namespace {

// TakeRecord reuses a record only when the cache holds more than this many, so the cache grows to
// five records before any reuse. It keeps growing while every record is held.
constexpr int32_t kCacheKeeps = 4;
// Allowed range of a page side, in the whole units of PDPageRect. CheckSize marks and clamps any
// crop box outside it.
constexpr int16_t kMinSide = 72;
constexpr int16_t kMaxSide = 3240;
constexpr PDPageRect kDefaultBox{0, 0, 612, 792};

enum ChangeKind {
  kRotateSet = 4,
  kCropBoxSet = 5,
  kResourceAdded = 6,
  kResourceRemoved = 7,
  kContentsSet = 8,
  kContentsRemoved = 9,
  kMediaBoxSet = 10,
  kPagesDeleted = 1
};

PDPage CachedPage(PDDoc doc, uint16_t i) { return *QKArrayElement<PDPage>(doc->pageCache, i); }

// Normalizes a copy of the Fixed rectangle, then rounds each coordinate to a whole unit.
PDPageRect ToPageRect(const FixedRect* r) {
  FixedRect n = *r;
  FixedRectNormalize(&n);
  QKRect q;
  QKFixedRectToRectRounded(&n, &q);
  return {q.x0, q.y0, q.x1, q.y1};
}

void ToFixedRect(const PDPageRect& r, FixedRect* out) {
  QKRect q{r.left, r.bottom, r.right, r.top};
  QKRectToFixedRect(&q, out);
}

bool SameRect(const PDPageRect& a, const PDPageRect& b) {
  return a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top;
}

// Reads the inherited Rotate, giving 0 when it is absent or not a number. Negative values are
// shifted into 0..359: -90 gives -90 % 360 = -90, then 270; 450 gives 90.
int32_t RotateOf(ObxObj pageDict) {
  ObxObj rotate = PDDictGetInheritedAttr(pageDict, kQKAtomRotate);
  if (ObxObjGetType(rotate) != ObxTypeInteger && ObxObjGetType(rotate) != ObxTypeFixed) return 0;
  int32_t degrees = ObxIntegerValue(rotate) % 360;
  return degrees < 0 ? degrees + 360 : degrees;
}

// For example, 50 becomes 72, 5000 becomes 3240 and 600 stays 600.
int16_t Clamp(int32_t side) {
  return static_cast<int16_t>(side < kMinSide ? kMinSide : side > kMaxSide ? kMaxSide : side);
}

// Derives the displayed width and height from the crop box. An out-of-range side marks the page
// bad, clamps both sides, and moves the right and top edges so the crop box and media box match
// the clamped size from their left and bottom corner. It then raises, so the rotation swap below
// is skipped.
void CheckSize(PDPage page) {
  int32_t width = page->cropBox.right - page->cropBox.left;
  int32_t height = page->cropBox.top - page->cropBox.bottom;
  if (width < kMinSide || width > kMaxSide || height < kMinSide || height > kMaxSide) {
    page->flags |= PDPageIsBad;
    page->width = Clamp(width);
    page->height = Clamp(height);
    page->cropBox.right = static_cast<int16_t>(page->cropBox.left + page->width);
    page->cropBox.top = static_cast<int16_t>(page->cropBox.bottom + page->height);
    page->mediaBox = page->cropBox;
    QKRaise(pdPErrPageDimOutOfRange);
  }
  // A 90 or 270 rotation swaps the sides: a 612 by 792 crop box rotated 90 gives width 792 and
  // height 612.
  bool turned = page->pageDict.a != 0 && RotateOf(page->pageDict) % 180 != 0;
  page->width = static_cast<int16_t>(turned ? height : width);
  page->height = static_cast<int16_t>(turned ? width : height);
}

void SetDefaultBoxes(PDPage page) {
  page->mediaBox = page->cropBox = kDefaultBox;
  page->width = 612;
  page->height = 792;
  page->bboxValid = 0;
  // An inverted rectangle, left above right, with bboxValid 0, so PDPageGetBBox falls back to the
  // crop box until a real bounds is set.
  page->bbox = {32767, 32767, -32768, -32768};
}

// Starts from the default boxes, so a failure partway leaves defaults plus PDPageIsBad. Every
// error is caught here, so callers never see one from this call. The flags start from the
// document's remembered flags for this page number.
void ReadBoxes(PDPage page) {
  SetDefaultBoxes(page);
  QK_TRY
    if (ObxObjGetType(page->pageDict) != ObxTypeDict) {
      // A missing or non-dictionary page replaces all flags with the bad flag alone.
      page->flags = PDPageIsBad;
    } else {
      ObxObj dict = page->pageDict;
      page->flags = PDDocGetPageFlags(page->doc, page->pageNum);
      FixedRect box;
      if (PDDictHasInheritedAttr(dict, kQKAtomMediaBox)) {
        PDDictGetInheritedRect(dict, kQKAtomMediaBox, &box);
        page->mediaBox = ToPageRect(&box);
      } else {
        // The default box is written in without making the document need saving.
        ObxDoc* obx = ObxObjGetDoc(dict);
        QKBool dirty = ObxDocIsDirty(obx);
        ToFixedRect(kDefaultBox, &box);
        PDPutRectInDict(obx, dict, kQKAtomMediaBox, &box);
        ObxDocSetDirty(obx, dirty);
      }
      // The crop box defaults to the media box; a stated CropBox is clipped to the media box by
      // the intersection below.
      page->cropBox = page->mediaBox;
      if (PDDictHasInheritedAttr(dict, kQKAtomCropBox)) {
        PDDictGetInheritedRect(dict, kQKAtomCropBox, &box);
        PDPageRect crop = ToPageRect(&box);
        QKRect a{crop.left, crop.bottom, crop.right, crop.top};
        QKRect m{page->mediaBox.left, page->mediaBox.bottom, page->mediaBox.right, page->mediaBox.top};
        QKRect both;
        QKRectIntersect(&a, &m, &both);
        page->cropBox = {both.x0, both.y0, both.x1, both.y1};
      }
      ObxObj contents = ObxDictGet(dict, kQKAtomContents);
      // A null Contents or an empty Contents array marks the page as having no contents.
      if (ObxObjGetType(contents) == ObxTypeNull ||
          (ObxObjGetType(contents) == ObxTypeArray && ObxArrayLength(contents) == 0))
        page->flags |= PDPageHasNoContents;
      // Can raise on a bad size; the catch below turns that into PDPageIsBad.
      CheckSize(page);
    }
  QK_CATCH
    page->flags |= PDPageIsBad;
  QK_END_TRY
}

// A record for page n: a reused one nobody holds once the cache keeps more than four.
PDPage TakeRecord(PDDoc doc) {
  // Picks the unheld record with the lowest hitCount; on a tie the later one in the array wins,
  // because of <=. The chosen record keeps its place in the cache. Its content is dropped, which
  // remembers its flags under its old number, and then it is zeroed, so the caller must set doc
  // and pageNum.
  PDPage volatile chosen = nullptr;
  if (doc->pageCache->count > kCacheKeeps)
    for (uint16_t i = 0; i < doc->pageCache->count; i++) {
      PDPage page = CachedPage(doc, i);
      if (page->useCount == 0 && (chosen == nullptr || page->hitCount <= chosen->hitCount)) chosen = page;
    }
  if (chosen != nullptr) {
    PDPageDropContent(chosen);
    memset(chosen, 0, sizeof *chosen);
    return chosen;
  }
  // A new record is zeroed. If appending it to the cache fails, it is freed before re-raising, so
  // no record is left outside the cache.
  auto* page = static_cast<PDPage>(QKcallocOrRaise(1, sizeof(PDPageRec)));
  QK_TRY
    QKArrayPushPtr(doc->pageCache, page);
  QK_CATCH
    QKfree(page);
    QK_RERAISE();
  QK_END_TRY
  return page;
}

void LoadPage(PDPage page) {
  PDDoc doc = page->doc;
  // Sets the file's mode flag to 0 for the load. The returned old value is restored after the try,
  // on both success and failure.
  int16_t oldMode = doc->file ? QKFileSetModeFlag(doc->file, 0) : 0;
  volatile QKErrorCode failure = 0;
  SetDefaultBoxes(page);
  QK_TRY
    page->pageDict = PDLinearDataGetPageObj(static_cast<PDLinearData*>(doc->linearized), doc->pagesRoot, page->pageNum);
    if (ObxObjGetType(page->pageDict) != ObxTypeDict) page->pageDict = PDPageTreeFindPage(doc->pagesRoot, page->pageNum);
    // A result that is still not a dictionary raises. The catch turns that into a bad page rather
    // than a failed acquire.
    if (ObxObjGetType(page->pageDict) != ObxTypeDict) QKRaise((obxErrExpectedDict & 0x0FFFFFFF) | 0x40000000);
    ReadBoxes(page);
  QK_CATCH
    failure = QK_ERROR_CODE;
  QK_END_TRY
  if (doc->file) QKFileSetModeFlag(doc->file, oldMode);
  // Only a user-requested stop reaches the caller. Any other failure still returns the record,
  // marked bad.
  if (failure == fileErrUserRequestedStop) QKRaise(failure);
  if (failure != 0) page->flags |= PDPageIsBad;
}

void CheckPageChange(PDPage page) {
  PDPageCheckValid(page);
  PDDocCheckPermission(page->doc, pdPermEdit);
}

// Broadcasts the did-change notice and raises the change's error, when there was one.
void DidChange(PDPage page, int32_t kind, QKErrorCode error) {
  // The notice goes out even when the change failed, carrying the error, so listeners always see
  // the will-change notice closed.
  PDNotifyPagesDidChange(page->doc, kind, page->pageNum, page->pageNum, error);
  if (error != 0) QKRaise(error);
}

}  // namespace

// Rejects null and odd addresses, then requires the record to be in its document's cache. It
// returns the record's index in doc->pageCache.
int32_t PDPageCheckValid(PDPage page) {
  if (page == nullptr || (reinterpret_cast<uintptr_t>(page) & 1) != 0) QKRaise(genErrBadParm);
  PDDoc doc = page->doc;
  PDDocCheckValid(doc);
  for (uint16_t i = 0; i < doc->pageCache->count; i++)
    if (CachedPage(doc, i) == page) return i;
  QKRaise(genErrBadParm);
}

// Records detached with pageNum -1 never match, because pageNum is checked to be at least 0. A hit
// only bumps hitCount, which steers TakeRecord away from reusing that record. Every successful
// acquire must be balanced by one PDPageRelease.
PDPage PDDocAcquirePage(PDDoc doc, int32_t pageNum) {
  PDDocCheckValid(doc);
  int32_t count = PDDocGetNumPages(doc);
  if (pageNum < 0 || pageNum >= count) QKRaise(genErrBadParm);
  PDPage page = nullptr;
  for (uint16_t i = 0; i < doc->pageCache->count && page == nullptr; i++)
    if (CachedPage(doc, i)->pageNum == pageNum) page = CachedPage(doc, i);
  if (page != nullptr) {
    page->hitCount++;
  } else {
    page = TakeRecord(doc);
    page->doc = doc;
    page->pageNum = pageNum;
    LoadPage(page);
  }
  page->useCount++;
  doc->useCount++;
  return page;
}

// A null page is ignored. Both counts are checked before either is lowered, so an unbalanced
// release raises genErrBadUnlock without changing anything.
void PDPageRelease(PDPage page) {
  if (page == nullptr) return;
  if (page->useCount == 0) QKRaise(genErrBadUnlock);
  if (page->doc->useCount <= 0) QKRaise(genErrBadUnlock);
  page->useCount--;
  page->doc->useCount--;
}

PDDoc PDPageGetDoc(PDPage page) {
  PDPageCheckValid(page);
  return page->doc;
}

ObxObj PDPageGetObxObj(PDPage page) {
  PDPageCheckValid(page);
  return page->pageDict;
}

int32_t PDPageGetNumber(PDPage page) { return page->pageNum; }

uint32_t PDPageGetFlags(PDPage page) {
  PDPageCheckValid(page);
  return page->flags;
}

ObxObj PDPageGetObxResources(PDPage page) {
  PDPageCheckValid(page);
  return PDDictGetInheritedAttr(page->pageDict, kQKAtomResources);
}

int32_t PDPageGetRotate(PDPage page) {
  PDPageCheckValid(page);
  return RotateOf(page->pageDict);
}

void PDPageGetMediaBox(PDPage page, FixedRect* outBox) {
  PDPageCheckValid(page);
  ToFixedRect(page->mediaBox, outBox);
}

void PDPageGetCropBox(PDPage page, FixedRect* outBox) {
  PDPageCheckValid(page);
  ToFixedRect(page->cropBox, outBox);
}

void PDPageGetBBox(PDPage page, FixedRect* outBox) {
  PDPageCheckValid(page);
  // The marked bounds come from a run of the page's content; until one ran, the crop box.
  ToFixedRect(page->bboxValid ? page->bbox : page->cropBox, outBox);
}

int32_t PDPageNumFromObxObj(ObxObj page) { return PDPageTreePageNum(page); }

// Only 0, 90, 180 and 270 are accepted. The page's own Rotate is removed first and written back
// only when the value left by inheritance differs. With a parent Rotate of 90, setting 90 leaves
// the page inheriting it, while setting 0 writes an explicit 0.
void PDPageSetRotate(PDPage page, int32_t degrees) {
  CheckPageChange(page);
  if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) QKRaise(genErrBadParm);
  PDNotifyPagesWillChange(page->doc, kRotateSet, page->pageNum, page->pageNum);
  volatile QKErrorCode error = 0;
  QK_TRY
    ObxObj dict = page->pageDict;
    ObxDictRemove(dict, kQKAtomRotate);
    if ((degrees + 360) % 360 != RotateOf(dict))
      ObxDictPut(dict, kQKAtomRotate, ObxNewInteger(page->doc->obxDoc, 0, degrees));
    // Recomputes width and height for the new rotation; the old thumbnail is then deleted.
    CheckSize(page);
    PDPageDeleteThumb(dict);
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  DidChange(page, kRotateSet, error);
}

void PDPageSetMediaBox(PDPage page, const FixedRect* box) {
  CheckPageChange(page);
  FixedRect current;
  if (PDDictHasInheritedAttr(page->pageDict, kQKAtomMediaBox)) {
    PDDictGetInheritedRect(page->pageDict, kQKAtomMediaBox, &current);
    // An identical inherited box returns at once, with no notices sent.
    if (memcmp(&current, box, sizeof current) == 0) return;
  }
  PDNotifyPagesWillChange(page->doc, kMediaBoxSet, page->pageNum, page->pageNum);
  volatile QKErrorCode error = 0;
  QK_TRY
    PDPutRectInDict(page->doc->obxDoc, page->pageDict, kQKAtomMediaBox, box);
    // Re-derives the crop box, size and flags from the stored MediaBox. ReadBoxes catches its own
    // errors, so only a failed store reaches DidChange.
    ReadBoxes(page);
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  DidChange(page, kMediaBoxSet, error);
}

// The crop box is built from insets measured from the media box, each rounded on its own. With a
// media left edge of 0 and a box left of 10.4, the inset 10.4 rounds to 10, giving a left edge of
// 10. A result narrower or shorter than kMinSide, or equal to the current crop box, stores
// nothing, but both notices are still sent.
void PDPageSetCropBox(PDPage page, const FixedRect* box) {
  CheckPageChange(page);
  PDNotifyPagesWillChange(page->doc, kCropBoxSet, page->pageNum, page->pageNum);
  volatile QKErrorCode error = 0;
  QK_TRY
    FixedRect media;
    ToFixedRect(page->mediaBox, &media);
    // Rounds a 16.16 inset to the nearest whole unit, with halves rounding up.
    auto round = [](Fixed inset) { return static_cast<int32_t>((static_cast<int64_t>(inset) + 0x8000) >> 16); };
    PDPageRect crop{static_cast<int16_t>(page->mediaBox.left + round(box->left - media.left)),
                    static_cast<int16_t>(page->mediaBox.bottom + round(box->bottom - media.bottom)),
                    static_cast<int16_t>(page->mediaBox.right - round(media.right - box->right)),
                    static_cast<int16_t>(page->mediaBox.top - round(media.top - box->top))};
    if (crop.right - crop.left >= kMinSide && crop.top - crop.bottom >= kMinSide && !SameRect(crop, page->cropBox)) {
      FixedRect stored;
      ToFixedRect(crop, &stored);
      PDPutRectInDict(page->doc->obxDoc, page->pageDict, kQKAtomCropBox, &stored);
      page->cropBox = crop;
      CheckSize(page);
      PDPageDeleteThumb(page->pageDict);
      // The old marked bounds no longer apply to the new crop, so both the cached bounds and any
      // stored BBox are dropped.
      page->bboxValid = 0;
      if (ObxDictKnown(page->pageDict, kQKAtomBBox)) ObxDictRemove(page->pageDict, kQKAtomBBox);
    }
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  DidChange(page, kCropBoxSet, error);
}

void PDPageAddObxResource(PDPage page, const char* category, const char* name, ObxObj resource) {
  CheckPageChange(page);
  ObxDoc* obx = page->doc->obxDoc;
  ObxObj dict = page->pageDict;
  ObxObj inherited = PDDictGetInheritedAttr(dict, kQKAtomResources);
  ObxObj own = ObxDictGet(dict, kQKAtomResources);
  ObxObj resources = own;
  // When the page has no Resources of its own, it gets a fresh dictionary filled with the
  // inherited entries. The addition then lands on this page only and does not change an ancestor's
  // dictionary.
  if (ObxObjGetType(own) == ObxTypeNull || !ObxObjEqual(own, inherited)) {
    // A copy of the ancestor's dictionary whose values still refer to the same objects.
    resources = ObxNewDict(obx, ObxObjGetType(inherited) == ObxTypeNull || ObxObjIsIndirect(inherited), 4);
    if (ObxObjGetType(inherited) == ObxTypeDict) PDCopyDictEntries(inherited, resources, QKAtomNone);
    ObxDictPut(dict, kQKAtomResources, resources);
  }
  QKAtom kind = QKAtomFromString(category);
  ObxObj group = ObxDictGet(resources, kind);
  // A missing category, or one that is not a dictionary, is given a new dictionary.
  if (ObxObjGetType(group) != ObxTypeDict) {
    group = ObxNewDict(obx, 0, 2);
    ObxDictPut(resources, kind, group);
  }
  ObxDictPut(group, QKAtomFromString(name), resource);
  // Only a did-change notice is sent for an added resource; no will-change notice comes first.
  PDNotifyPagesDidChange(page->doc, kResourceAdded, page->pageNum, page->pageNum, 0);
}

// Looks only at the page's own Resources, not inherited ones. It returns 0 when the category or
// the name is not there.
QKBool PDPageRemoveObxResource(PDPage page, const char* category, const char* name) {
  CheckPageChange(page);
  ObxObj resources = ObxDictGet(page->pageDict, kQKAtomResources);
  if (ObxObjGetType(resources) != ObxTypeDict) return 0;
  ObxObj group = ObxDictGet(resources, QKAtomFromString(category));
  QKAtom key = QKAtomFromString(name);
  if (ObxObjGetType(group) != ObxTypeDict || !ObxDictKnown(group, key)) return 0;
  ObxDictDetach(group, key);
  PDPageContentChanged(page);
  PDNotifyPagesDidChange(page->doc, kResourceRemoved, page->pageNum, page->pageNum, 0);
  return 1;
}

void PDPageAddObxContents(PDPage page, ObxObj contents) {
  CheckPageChange(page);
  ObxDictPut(page->pageDict, kQKAtomContents, contents);
  page->flags &= ~static_cast<uint32_t>(PDPageHasNoContents);
  PDPageContentChanged(page);
  PDNotifyPagesDidChange(page->doc, kContentsSet, page->pageNum, page->pageNum, 0);
}

QKBool PDPageRemoveObxContents(PDPage page) {
  CheckPageChange(page);
  if (!ObxDictKnown(page->pageDict, kQKAtomContents)) return 0;
  // Detached and then removed, so the contents objects are taken out of the page rather than
  // destroyed.
  ObxDictDetach(page->pageDict, kQKAtomContents);
  ObxDictRemove(page->pageDict, kQKAtomContents);
  page->flags |= PDPageHasNoContents;
  PDPageContentChanged(page);
  PDNotifyPagesDidChange(page->doc, kContentsRemoved, page->pageNum, page->pageNum, 0);
  return 1;
}

void PDPageNotifyContentsDidChange(PDPage page) { PDPageNotifyContentsDidChangeEx(page, 1); }

// All errors are swallowed. Flags are reset, and the remembered flags for this page number are
// forgotten, so the next load computes them afresh.
void PDPageNotifyContentsDidChangeEx(PDPage page, QKBool changed) {
  QK_TRY
    PDPageCheckValid(page);
    PDNotifyPageContentsDidChange(page);
    PDNotifyPageContentsDidChangeEx(page, changed);
    page->flags = 0;
    PDDocForgetPageFlags(page->doc, page->pageNum);
    PDPageContentChanged(page);
    PDFontCacheContentsChanged(static_cast<PDFontCache*>(page->doc->fontCache));
  QK_CATCH
  QK_END_TRY
}

// A detached record, with pageNum below 0, remembers nothing and returns 0. Otherwise its flags
// are stored in the document, where ReadBoxes gets them back when the page is loaded again.
QKBool PDPageDropContent(PDPage page) {
  if (page->pageNum < 0) return 0;
  PDDocRememberPageFlags(page->doc, page->pageNum, page->flags);
  // No content machine runs pages yet, so a record never holds one.
  bool freed = page->contentHolder != nullptr;
  page->contentHolder = nullptr;
  return freed;
}

QKBool PDDocDropPageContents(PDDoc doc) {
  bool freed = false;
  for (uint16_t i = 0; i < doc->pageCache->count; i++) {
    PDPage page = CachedPage(doc, i);
    if (PDPageDropContent(page)) freed = true;
    // Unheld records are detached: number -1 and a null dictionary. Acquire no longer matches
    // them, but they stay in the cache for TakeRecord to reuse.
    if (page->useCount == 0) {
      page->pageNum = -1;
      page->pageDict = ObxNewNull();
    }
  }
  return freed;
}

QKBool PDDocPurgePageCache(PDDoc doc) {
  QKBool dropped = PDDocDropPageContents(doc);
  // The trim is written first so it runs even when contents were already dropped; the || would
  // otherwise skip it.
  return PDThumbCacheTrim(doc, 0) || dropped;
}

void PDDocFreePageCache(PDDoc doc) {
  // Works from the last record, so each delete shifts no record still to be freed.
  while (doc->pageCache->count > 0) {
    PDPage page = CachedPage(doc, static_cast<uint16_t>(doc->pageCache->count - 1));
    PDPageDropContent(page);
    QKArrayDelete(doc->pageCache, static_cast<uint16_t>(doc->pageCache->count - 1));
    QKfree(page);
  }
}

// Recomputes each attached record's number from where its dictionary now sits in the tree; a null
// dictionary becomes detached. The whole remembered-flags table is cleared, because its entries
// are keyed by the old numbers.
void PDDocRenumberPages(PDDoc doc) {
  for (uint16_t i = 0; i < doc->pageCache->count; i++) {
    PDPage page = CachedPage(doc, i);
    if (page->pageNum < 0) continue;
    PDPageDropContent(page);
    page->pageNum = ObxObjGetType(page->pageDict) == ObxTypeNull ? -1 : PDPageTreePageNum(page->pageDict);
    page->flags = 0;
  }
  QKArraySetCount(doc->pageFlags, 0);
}

// A last of -2 means the last page, and a first of -3 means the whole document. With 10 pages, 2
// and -2 give 2..9, and -3 gives 0..9. With no pages, -3 gives 0..-1, which raises genErrBadParm.
void PDDocNormalizePageRange(PDDoc doc, int32_t* first, int32_t* last, int32_t* outPageCount) {
  int32_t count = PDDocGetNumPages(doc);
  if (*last == -2) *last = count - 1;
  if (*first == -3) {
    *first = 0;
    *last = count - 1;
  }
  if (*first < 0 || *first > *last || *last >= count) QKRaise(genErrBadParm);
  if (outPageCount) *outPageCount = count;
}

// Re-reads only the first attached record holding that dictionary.
void PDPageRereadBoxesOf(PDDoc doc, ObxObj pageDict) {
  for (uint16_t i = 0; i < doc->pageCache->count; i++) {
    PDPage page = CachedPage(doc, i);
    if (page->pageNum >= 0 && ObxObjEqual(page->pageDict, pageDict)) {
      ReadBoxes(page);
      return;
    }
  }
}

void PDPageContentChanged(PDPage page) { PDPageDropContent(page); }

void PDDocDeletePages(PDDoc doc, int32_t firstPage, int32_t lastPage, ObxProgressMonitor* monitor, void* monitorData) {
  PDDocCheckValid(doc);
  PDDocCheckPermission(doc, pdPermEdit);
  int32_t count = 0, from = firstPage, to = lastPage;
  PDDocNormalizePageRange(doc, &from, &to, &count);
  // Kept across the frames of the loop below.
  const volatile int32_t first = from, last = to;
  PDNotifyPagesWillChange(doc, kPagesDeleted, first, last);
  PDNotifyWillDeletePages(doc, first, last);
  // Progress is reported only when more than one page is deleted.
  bool several = first < last;
  if (several) {
    PDProgressBegin(monitor, monitorData);
    PDProgressSetDuration(monitor, last - first + 1, monitorData);
  }
  PDDocDropPageContents(doc);
  PDThumbCacheFlush(doc, 0);
  doc->pageCount = -1;
  volatile QKErrorCode error = 0;
  volatile int32_t skipped = 0;
  // Each pass acquires page `first`, because removing a page moves the next one down to that
  // number: deleting 2..4 removes the current page 2 three times. The loop stops at the first
  // error.
  for (int32_t j = first; j <= last && error == 0; j++) {
    PDPage volatile page = nullptr;
    QK_TRY
      page = PDDocAcquirePage(doc, first);
      // A use count above 1 means someone else holds the page; it is left in the tree and counted
      // as skipped.
      if (page->useCount == 1) {
        ObxObj dict = page->pageDict;
        PDPageTreeRemove(dict, 0);
        // The values may be shared with other pages: they are taken out, not destroyed.
        while (ObxObjGetType(dict) == ObxTypeDict) {
          ObxObj key = ObxNewNull();
          // The callback records the first key and returns 0 to stop the walk, so each pass takes
          // out one entry until none is left.
          ObxObjEnum(
              dict,
              [](ObxObj k, ObxObj, void* data) -> QKBool {
                *static_cast<ObxObj*>(data) = k;
                return 0;
              },
              &key);
          if (ObxObjGetType(key) == ObxTypeNull) break;
          ObxDictDetach(dict, ObxNameValue(key));
          ObxDictRemove(dict, ObxNameValue(key));
        }
        ObxObjDestroy(dict);
        page->pageDict = ObxNewNull();
        doc->pageCount = -1;
        // Renumbering after each removal lets the next acquire of `first` find the page that moved
        // into that place.
        PDDocRenumberPages(doc);
      } else {
        skipped = skipped + 1;
      }
      PDPageRelease(page);
    QK_CATCH
      error = QK_ERROR_CODE;
      if (page != nullptr) PDPageRelease(page);
    QK_END_TRY
    if (several) PDProgressSetCurrValue(monitor, j - first + 1, monitorData);
  }
  if (several) PDProgressEnd(monitor, monitorData);
  doc->pageCount = -1;
  PDDocRenumberPages(doc);
  PDNotifyDidDeletePages(doc, first, last, error);
  PDNotifyPagesDidChange(doc, kPagesDeleted, first, count, error);
  // Locked pages are reported ahead of any other error.
  if (skipped > 0) QKRaise(pdErrPagesLockedNotDeleted);
  if (error != 0) QKRaise(error);
}
