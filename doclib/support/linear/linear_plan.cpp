#include "doclib/support/linear/linear_plan.h"

#include <string.h>

#include <initializer_list>

#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/obx_storage.h"
#include "obx_copy.h"
#include "qk_exceptions.h"
#include "qk_fixed.h"
#include "qk_memory.h"

namespace {

// Owners of an object besides a page index.
constexpr int32_t kNamedDest = -6;
constexpr int32_t kThumbnail = -5;
constexpr int32_t kOutline = -4;
constexpr int32_t kUnmet = -3;
constexpr int32_t kDocLevel = -2;
constexpr int32_t kOther = -1;

constexpr uint8_t kShared = 1;
constexpr uint8_t kTreeNode = 2;
constexpr uint8_t kTreePage = 4;

constexpr int32_t kPageModeUseOutlines = 3;

struct Walk {
  ObxDoc* doc;
  int32_t count;      // numbers below it have a record
  int32_t* owner;     // kUnmet, kDocLevel, kOther or the page that first reached it
  int32_t* lastPage;  // the last page whose walk met it; after the walks, its index in its part
  uint8_t* flags;
  int32_t* stack;
  int32_t depth;
  int32_t page;       // the page being walked, or kOther
  QKSegArray* sequence;  // numbers in the order pages first met them
  QKSegArray* touches;   // pairs of page and number, each page meeting each object once
  QKSegArray* docLevel;
  QKSegArray* pages;     // the leaves of the page tree in order
  QKSegArray* outlines;  // the outline group, when no page has it
  QKSegArray* strayPages;              // page dictionaries outside the page tree that something refers to
  QKSegArray* thumbnails;              // what the pages' thumbnails hold, in page order
  int32_t thumbnailOf;                 // the page whose thumbnail is being walked
  QKSegArray* namedDests;              // the named-destination tree
  int32_t outlineStart, outlineCount;  // within the first page's objects, when it has them
};

bool inRange(const Walk& w, ObxObj obj) {
  return ObxObjIsIndirect(obj) && ObxObjGetDoc(obj) == w.doc && ObxObjNamesObject(obj) &&
         int32_t(ObxObjGetNumber(obj)) < w.count;
}

void append(QKSegArray* array, uint32_t word) { QKSegArrayAppend(array, &word); }

bool isType(ObxObj dict, QKAtom type) {
  uint32_t t = ObxObjGetType(dict);
  if (t != ObxTypeDict) return false;
  ObxObj v = ObxDictGet(dict, kQKAtomType);
  return ObxObjGetType(v) == ObxTypeName && ObxNameValue(v) == type;
}

// An annotation or a page: its Parent leads away from what the page needs.
bool parentLeadsAway(ObxObj dict) {
  return isType(dict, kQKAtomPage) || (ObxDictKnown(dict, kQKAtomSubtype) && ObxDictKnown(dict, kQKAtomRect));
}

// Meets an indirect object; whether the walk goes on into it.
bool meet(Walk& w, uint32_t n) {
  if (w.flags[n] & kTreeNode) return false;
  if (w.page >= 0) {
    if (w.lastPage[n] == w.page) return false;
    if (w.owner[n] == kDocLevel || w.owner[n] == kOther || w.owner[n] == kOutline) return false;
    w.lastPage[n] = w.page;
    append(w.touches, uint32_t(w.page));
    append(w.touches, n);
    if (w.owner[n] == kUnmet) {
      w.owner[n] = w.page;
      append(w.sequence, n);
    } else if (w.owner[n] != w.page) {
      w.flags[n] |= kShared;
    }
    return true;
  }
  if (w.page == kThumbnail && w.owner[n] == kThumbnail) {
    // Only marked: what it holds stays with the first page's thumbnail.
    if (w.lastPage[n] != w.thumbnailOf) w.flags[n] |= kShared;
    return false;
  }
  if (w.owner[n] != kUnmet) return false;
  w.owner[n] = w.page;
  if (w.page == kOutline) append(w.outlines, n);
  if (w.page == kNamedDest) append(w.namedDests, n);
  if (w.page == kThumbnail) {
    w.lastPage[n] = w.thumbnailOf;
    append(w.thumbnails, n);
  }
  if (w.page == kDocLevel) append(w.docLevel, n);
  return true;
}

void visitValue(Walk& w, ObxObj value);

void visitElements(Walk& w, ObxObj array) {
  const int32_t n = ObxArrayLength(array);
  for (int32_t i = 0; i < n; i++) visitValue(w, ObxArrayGet(array, i));
}

struct DictVisit {
  Walk* w;
  bool skipParent;
  bool skipLength;  // a stream's Length is written into its dictionary
  bool skipThumb;   // a page's thumbnail is not needed to show it
};

QKBool visitDictPair(ObxObj key, ObxObj value, void* data) {
  auto* v = static_cast<DictVisit*>(data);
  if (v->skipParent && ObxNameValue(key) == kQKAtomParent) return 1;
  if (v->skipThumb && ObxNameValue(key) == kQKAtomThumb) return 1;
  if (v->skipLength && ObxNameValue(key) == kQKAtomLength && ObxObjGetType(value) == ObxTypeInteger) return 1;
  visitValue(*v->w, value);
  return 1;
}

// The direct structure of a value; indirect objects met go on the stack.
void visitValue(Walk& w, ObxObj value) {
  if (ObxObjIsIndirect(value)) {
    if (!inRange(w, value)) return;
    uint32_t n = ObxObjGetNumber(value);
    uint32_t type = ObxObjGetType(value);
    // Other pages are reached through their own walks; a page outside the tree (a link's
    // destination, say) belongs to no page and is kept among the other objects.
    if (type == ObxTypeDict && isType(value, kQKAtomPage)) {
      if (!(w.flags[n] & kTreePage)) append(w.strayPages, n);
      return;
    }
    if (type < ObxTypeDict) {
      meet(w, n);
      return;
    }
    if (meet(w, n)) w.stack[w.depth++] = int32_t(n);
    return;
  }
  switch (ObxObjGetType(value)) {
    case ObxTypeDict: {
      DictVisit v{&w, parentLeadsAway(value), false, isType(value, kQKAtomPage)};
      ObxObjEnum(value, visitDictPair, &v);
      break;
    }
    case ObxTypeArray: visitElements(w, value); break;
    case ObxTypeStream: visitValue(w, ObxStreamDict(value)); break;
    default: break;
  }
}

// Walks the contents of an object already met, and everything it reaches.
void walkFrom(Walk& w, ObxObj obj) {
  int32_t base = w.depth;
  if (ObxObjIsIndirect(obj)) {
    if (!inRange(w, obj)) return;
    w.stack[w.depth++] = int32_t(ObxObjGetNumber(obj));
  } else {
    visitValue(w, obj);
  }
  while (w.depth > base) {
    ObxObj next = ObxDocGetIndirect(w.doc, uint32_t(w.stack[--w.depth]));
    uint32_t type = ObxObjGetType(next);
    if (type == ObxTypeStream) next = ObxStreamDict(next);
    if (ObxObjGetType(next) == ObxTypeDict) {
      DictVisit v{&w, parentLeadsAway(next), type == ObxTypeStream, isType(next, kQKAtomPage)};
      ObxObjEnum(next, visitDictPair, &v);
    } else if (type == ObxTypeArray) {
      visitElements(w, next);
    }
  }
}

void walkPage(Walk& w, ObxObj page) {
  if (!inRange(w, page)) return;
  uint32_t n = ObxObjGetNumber(page);
  if (meet(w, n)) walkFrom(w, page);
}

void walkOther(Walk& w, ObxObj obj) {
  w.page = kOther;
  if (ObxObjIsIndirect(obj)) {
    if (!inRange(w, obj) || !meet(w, ObxObjGetNumber(obj))) return;
  }
  walkFrom(w, obj);
}

// Everything stays shared: the copy of an inherited value holds the same indirect objects.
int32_t keepIndirect(void*, ObxObj source, ObxObj, QKAtom, int32_t, ObxObj* out) {
  *out = source;
  return kObxCopyReplaceOnly;
}

ObxObj copyOf(ObxObj value, ObxDoc* doc) {
  if (ObxObjIsIndirect(value)) return value;
  ObxCopyProcs procs = {keepIndirect, nullptr, nullptr};
  return ObxObjCopy(value, doc, &procs, nullptr);
}

struct Inherited {
  ObxObj media, crop, resources, rotate;
};

constexpr QKAtom kInheritedKeys[] = {kQKAtomMediaBox, kQKAtomCropBox, kQKAtomResources, kQKAtomRotate};

bool isKind(ObxObj v, uint32_t type) { return ObxObjGetType(v) == type; }

// Gives every page the attributes it inherits and takes them out of the tree's nodes; lists the
// leaves in page order.
void flattenTree(Walk& w, ObxObj node, Inherited inherited, int32_t depth) {
  if (!inRange(w, node) || ObxObjGetType(node) != ObxTypeDict || depth > 256) QKRaise(obxSynErrBadLinearized);
  uint32_t n = ObxObjGetNumber(node);
  ObxObj kids = ObxDictGet(node, kQKAtomKids);
  if (isKind(kids, ObxTypeArray)) {
    if (w.flags[n] & kTreeNode) QKRaise(obxSynErrBadLinearized);  // a node that is its own ancestor
    w.flags[n] |= kTreeNode;
    w.owner[n] = kOther;
    if (!isType(node, kQKAtomPages)) ObxDictPut(node, kQKAtomType, ObxNewName(w.doc, 0, kQKAtomPages));
    Inherited mine = inherited;
    ObxObj v;
    if (isKind(v = ObxDictGet(node, kQKAtomMediaBox), ObxTypeArray)) mine.media = v;
    if (isKind(v = ObxDictGet(node, kQKAtomCropBox), ObxTypeArray)) mine.crop = v;
    if (isKind(v = ObxDictGet(node, kQKAtomResources), ObxTypeDict)) mine.resources = v;
    if (isKind(v = ObxDictGet(node, kQKAtomRotate), ObxTypeInteger)) mine.rotate = v;
    for (int32_t i = 0; i < ObxArrayLength(kids); i++) flattenTree(w, ObxArrayGet(kids, i), mine, depth + 1);
    for (QKAtom key : kInheritedKeys) ObxDictRemove(node, key);
    return;
  }
  // A page listed twice.
  if (w.owner[n] != kUnmet || (w.flags[n] & (kTreeNode | kTreePage))) QKRaise(obxSynErrBadLinearized);
  if (!isType(node, kQKAtomPage)) ObxDictPut(node, kQKAtomType, ObxNewName(w.doc, 0, kQKAtomPage));
  w.flags[n] |= kTreePage;
  if (!ObxDictKnown(node, kQKAtomMediaBox)) {
    if (ObxObjGetType(inherited.media) != ObxTypeNull) {
      ObxDictPut(node, kQKAtomMediaBox, copyOf(inherited.media, w.doc));
    } else {
      ObxObj box = ObxNewArray(w.doc, 0, 4);
      const int32_t letter[] = {0, 0, 612, 792};
      for (int32_t i = 0; i < 4; i++) ObxArrayInsert(box, i, ObxNewInteger(w.doc, 0, letter[i]));
      ObxDictPut(node, kQKAtomMediaBox, box);
    }
  }
  if (!ObxDictKnown(node, kQKAtomCropBox) && ObxObjGetType(inherited.crop) != ObxTypeNull)
    ObxDictPut(node, kQKAtomCropBox, copyOf(inherited.crop, w.doc));
  if (!ObxDictKnown(node, kQKAtomResources) && ObxObjGetType(inherited.resources) != ObxTypeNull)
    ObxDictPut(node, kQKAtomResources, copyOf(inherited.resources, w.doc));
  if (!ObxDictKnown(node, kQKAtomRotate) && ObxObjGetType(inherited.rotate) != ObxTypeNull)
    ObxDictPut(node, kQKAtomRotate, copyOf(inherited.rotate, w.doc));
  append(w.pages, n);
}

void registerDocLevel(Walk& w, ObxObj obj) {
  if (!inRange(w, obj)) return;
  uint32_t n = ObxObjGetNumber(obj);
  if (w.owner[n] != kUnmet) return;
  w.owner[n] = kDocLevel;
  append(w.docLevel, n);
}

ObxObj makeLinearDict(ObxDoc* doc, int32_t pages) {
  ObxObj dict = ObxNewDict(doc, 1, 6);
  ObxDictPut(dict, kQKAtomLinearized, ObxNewFixed(doc, 0, fixedOne));
  ObxDictPut(dict, kQKAtomO, ObxNewInteger(doc, 0, 0));
  ObxObj h = ObxNewArray(doc, 0, 2);
  ObxArrayInsert(h, 0, ObxNewInteger(doc, 0, 0));
  ObxArrayInsert(h, 1, ObxNewInteger(doc, 0, 0));
  ObxDictPut(dict, kQKAtomH, h);
  ObxDictPut(dict, kQKAtomL, ObxNewInteger(doc, 0, 0));
  ObxDictPut(dict, kQKAtomE, ObxNewInteger(doc, 0, 0));
  ObxDictPut(dict, kQKAtomN, ObxNewInteger(doc, 0, pages));
  return dict;
}

void freeWalk(Walk& w) {
  QKfreeIfSet(w.owner);
  QKfreeIfSet(w.lastPage);
  QKfreeIfSet(w.flags);
  QKfreeIfSet(w.stack);
  for (QKSegArray* a :
       {w.sequence, w.touches, w.docLevel, w.pages, w.outlines, w.strayPages, w.thumbnails, w.namedDests})
    if (a) QKSegArrayDestroy(a);
}

void progressStep(ObxProgressMonitor* monitor, void* monitorData, int32_t value, ObxLinearCancelProc cancel,
                  void* cancelData) {
  if (monitor && monitor->size >= sizeof(ObxProgressMonitor) && monitor->setCurrValue)
    monitor->setCurrValue(value, monitorData);
  if (cancel && cancel(cancelData)) QKRaise(pdErrCancelSave);
}

int16_t compareRefs(void* a, void* b, void*) {
  const auto* x = static_cast<const ObxSharedRef*>(a);
  const auto* y = static_cast<const ObxSharedRef*>(b);
  if (x->numerator != y->numerator) return x->numerator < y->numerator ? -1 : 1;
  return x->identifier < y->identifier ? -1 : x->identifier > y->identifier;
}

// Lays out the order from the walks' records and gives each page its shared references.
void finish(Walk& w, ObxLinearPlan* plan) {
  const int32_t n = plan->pageCount;
  for (int32_t i = 0; i < QKSegArrayCount(w.docLevel); i++) append(plan->order, QKSegArrayGetWord(w.docLevel, i));
  plan->docLevelCount = QKSegArrayCount(w.docLevel);
  // Page sections in page order, each in the order its walk met its objects; what a later page
  // shares with another goes to the shared section.
  int32_t* perPage = static_cast<int32_t*>(QKcallocOrRaise(size_t(n > 0 ? n : 1), sizeof(int32_t)));
  plan->pageObjectCounts = perPage;
  const int32_t seqCount = QKSegArrayCount(w.sequence);
  // The sequence runs page after page: every object first met by page i follows those of page i - 1.
  int32_t firstPagePart = 0, sharedCount = 0;
  for (int32_t k = 0; k < seqCount; k++) {
    uint32_t obj = QKSegArrayGetWord(w.sequence, k);
    int32_t owner = w.owner[obj];
    if (owner > 0 && (w.flags[obj] & kShared)) continue;
    w.lastPage[obj] = owner == 0 ? firstPagePart++ : -1;
    append(plan->order, obj);
    perPage[owner]++;
  }
  plan->shared.start = QKSegArrayCount(plan->order);
  for (int32_t k = 0; k < seqCount; k++) {
    uint32_t obj = QKSegArrayGetWord(w.sequence, k);
    if (w.owner[obj] <= 0 || !(w.flags[obj] & kShared)) continue;
    w.lastPage[obj] = firstPagePart + sharedCount++;
    append(plan->order, obj);
  }
  plan->shared.count = sharedCount;
  if (w.outlineCount > 0) {
    plan->outlines = {plan->docLevelCount + w.outlineStart, w.outlineCount};
  } else if (QKSegArrayCount(w.outlines) > 0) {
    plan->outlines = {QKSegArrayCount(plan->order), QKSegArrayCount(w.outlines)};
    for (int32_t i = 0; i < QKSegArrayCount(w.outlines); i++) append(plan->order, QKSegArrayGetWord(w.outlines, i));
  }
  // The thumbnails, each page's own in page order, then what several of them hold.
  plan->pageThumbCounts = static_cast<int32_t*>(QKcallocOrRaise(size_t(n > 0 ? n : 1), sizeof(int32_t)));
  plan->thumbStart = QKSegArrayCount(plan->order);
  const int32_t thumbCount = QKSegArrayCount(w.thumbnails);
  for (int32_t k = 0; k < thumbCount; k++) {
    uint32_t obj = QKSegArrayGetWord(w.thumbnails, k);
    if (w.flags[obj] & kShared) continue;
    append(plan->order, obj);
    plan->pageThumbCounts[w.lastPage[obj]]++;
  }
  plan->sharedThumbs.start = QKSegArrayCount(plan->order);
  for (int32_t k = 0; k < thumbCount; k++) {
    uint32_t obj = QKSegArrayGetWord(w.thumbnails, k);
    if (w.flags[obj] & kShared) append(plan->order, obj);
  }
  plan->sharedThumbs.count = QKSegArrayCount(plan->order) - plan->sharedThumbs.start;
  plan->namedDests = {QKSegArrayCount(plan->order), QKSegArrayCount(w.namedDests)};
  for (int32_t i = 0; i < plan->namedDests.count; i++) append(plan->order, QKSegArrayGetWord(w.namedDests, i));
  for (int32_t obj = 1; obj < w.count; obj++)
    if (w.owner[obj] == kOther) append(plan->order, uint32_t(obj));
  plan->firstPageLength = plan->docLevelCount + (n > 0 ? perPage[0] : 0);
  plan->leastObjectsPerPage = plan->greatestObjectsPerPage = n > 0 ? perPage[0] : 0;
  for (int32_t i = 0; i < n; i++) {
    if (perPage[i] < plan->leastObjectsPerPage) plan->leastObjectsPerPage = perPage[i];
    if (perPage[i] > plan->greatestObjectsPerPage) plan->greatestObjectsPerPage = perPage[i];
  }
  plan->firstPageSharedEntries = firstPagePart + sharedCount;

  // Each page's references to what it shares with another page, by identifier in the shared table.
  const int32_t touchCount = QKSegArrayCount(w.touches) / 2;
  int32_t total = 0;
  // The first page's objects all come before any other page's: it lists no shared references.
  auto listed = [&](int32_t t) { return QKSegArrayGetWord(w.touches, 2 * t) != 0 && (w.flags[QKSegArrayGetWord(w.touches, 2 * t + 1)] & kShared); };
  for (int32_t t = 0; t < touchCount; t++)
    if (listed(t)) total++;
  plan->refStore = static_cast<ObxSharedRef*>(QKcallocOrRaise(size_t(total > 0 ? total : 1), sizeof(ObxSharedRef)));
  plan->pageSharedRefs = static_cast<QKPtrList**>(QKcallocOrRaise(size_t(n > 0 ? n : 1), sizeof(QKPtrList*)));
  for (int32_t i = 0; i < n; i++) plan->pageSharedRefs[i] = QKPtrListNew(4);
  int32_t used = 0;
  for (int32_t t = 0; t < touchCount; t++) {
    uint32_t page = QKSegArrayGetWord(w.touches, 2 * t), obj = QKSegArrayGetWord(w.touches, 2 * t + 1);
    if (!listed(t)) continue;
    // Needed from the start of the page: no content is scanned for a later first use.
    plan->refStore[used] = ObxSharedRef{w.lastPage[obj], 0};
    QKPtrListInsert(plan->pageSharedRefs[page], QKPtrListCount(plan->pageSharedRefs[page]), &plan->refStore[used]);
    used++;
  }
  plan->totalSharedRefs = total;
  plan->greatestSharedRefs = 0;
  for (int32_t i = 0; i < n; i++) {
    QKPtrListSort(plan->pageSharedRefs[i], compareRefs, nullptr);
    int32_t c = QKPtrListCount(plan->pageSharedRefs[i]);
    if (c > plan->greatestSharedRefs) plan->greatestSharedRefs = c;
  }
}

// Room left on the spill file's volume beyond the document's own length.
constexpr int64_t kTempSpaceMargin = 204800;

}  // namespace

void ObxLinearCheckResources(PDDoc doc) {
  ObxDoc* obx = PDDocGetObxDoc(doc);
  const int32_t objects = obx->indirect.count;
  const struct {
    int32_t below;
    size_t bytes;
  } ladder[] = {{100, 500000}, {500, 1000000}, {1000, 2000000}, {2000, 3000000}, {5000, 4000000}};
  size_t required = 5000000;
  for (auto step : ladder) {
    if (objects < step.below) {
      required = step.bytes;
      break;
    }
  }
  if (QKMemAvailable() < required) QKRaise(pdErrOptMemory);
  // The first pass writes the whole document beside the spill file before the output gets a byte.
  QKFile* spill = ObxDocGetTempFile(obx);
  QKFile* file = PDDocGetFile(doc);
  if (spill == nullptr || file == nullptr) return;
  QKFileSys* fileSys = QKFileGetFileSys(spill);
  QKPathName path = QKFileAcquirePathName(spill);
  const int32_t free = path ? QKFileSysGetFreeSpace(fileSys, path) : -1;
  if (path) QKFileSysReleasePathName(fileSys, path);
  const int64_t needed = int64_t(QKFileGetEOF(file)) + kTempSpaceMargin;
  // A volume that cannot tell its free space is not refused.
  if (free >= 0 && free < needed) QKRaise(pdErrNotEnoughSpaceForTempFile);
}

ObxLinearPlan* ObxLinearPlanMake(PDDoc pd, int32_t scale, ObxProgressMonitor* monitor, void* monitorData,
                                 ObxLinearCancelProc cancel, void* cancelData) {
  ObxLinearCheckResources(pd);
  ObxDoc* doc = PDDocGetObxDoc(pd);
  ObxLinearPlan* volatile plan = nullptr;
  Walk w = {};
  Walk* volatile walk = &w;
  int32_t value = 0;
  QK_TRY
    plan = static_cast<ObxLinearPlan*>(QKcallocOrRaise(1, sizeof(ObxLinearPlan)));
    plan->order = QKSegArrayNew(0);
    plan->numeratorBits = 4;
    ObxObj root = ObxDocGetRoot(doc);
    if (ObxObjGetType(root) != ObxTypeDict) QKRaise(obxSynErrBadLinearized);
    const int32_t pageMode = PDDocGetPageMode(pd);
    plan->linearDict = makeLinearDict(doc, 0);
    w.doc = doc;
    w.count = doc->indirect.count;
    w.owner = static_cast<int32_t*>(QKcallocOrRaise(size_t(w.count), sizeof(int32_t)));
    w.lastPage = static_cast<int32_t*>(QKcallocOrRaise(size_t(w.count), sizeof(int32_t)));
    w.flags = static_cast<uint8_t*>(QKcallocOrRaise(size_t(w.count), 1));
    w.stack = static_cast<int32_t*>(QKcallocOrRaise(size_t(w.count), sizeof(int32_t)));
    for (int32_t i = 0; i < w.count; i++) {
      w.owner[i] = kUnmet;
      w.lastPage[i] = -1;
    }
    w.sequence = QKSegArrayNew(0);
    w.touches = QKSegArrayNew(0);
    w.docLevel = QKSegArrayNew(0);
    w.pages = QKSegArrayNew(0);
    w.outlines = QKSegArrayNew(0);
    w.strayPages = QKSegArrayNew(0);
    w.thumbnails = QKSegArrayNew(0);
    w.namedDests = QKSegArrayNew(0);
    w.page = kOther;

    // Document level: the linearization dictionary, the catalog and what a viewer reads first.
    registerDocLevel(w, plan->linearDict);
    registerDocLevel(w, root);
    registerDocLevel(w, ObxDocGetEncryptDict(doc));
    for (QKAtom key : {kQKAtomOpenAction, kQKAtomNames}) registerDocLevel(w, ObxDictGet(root, key));
    flattenTree(w, ObxDictGet(root, kQKAtomPages), Inherited{}, 0);
    // What a viewer needs on opening, forms included, comes before the first page.
    w.page = kDocLevel;
    for (QKAtom key : {kQKAtomOpenAction, kQKAtomAcroForm, kQKAtomViewerPreferences, kQKAtomThreads}) {
      ObxObj value = ObxDictGet(root, key);
      if (ObxObjIsIndirect(value) && !(inRange(w, value) && meet(w, ObxObjGetNumber(value)))) continue;
      walkFrom(w, value);
    }
    w.page = kOther;
    plan->pageCount = QKSegArrayCount(w.pages);
    ObxDictPut(plan->linearDict, kQKAtomN, ObxNewInteger(doc, 0, plan->pageCount));
    const int32_t increment = plan->pageCount > 0 ? scale / plan->pageCount + 2 : 2;
    progressStep(monitor, monitorData, value += increment, cancel, cancelData);

    for (int32_t i = 0; i < plan->pageCount; i++) {
      w.page = i;
      ObxObj page = ObxDocGetIndirect(doc, QKSegArrayGetWord(w.pages, i));
      if (i == 0) plan->firstPageObject = int32_t(ObxObjGetNumber(page));
      walkPage(w, page);
      // A viewer that opens with the outlines shown needs them with the first page.
      if (i == 0 && pageMode == kPageModeUseOutlines) {
        ObxObj outlines = ObxDictGet(root, kQKAtomOutlines);
        w.outlineStart = QKSegArrayCount(w.sequence);
        if (inRange(w, outlines) && meet(w, ObxObjGetNumber(outlines))) walkFrom(w, outlines);
        w.outlineCount = QKSegArrayCount(w.sequence) - w.outlineStart;
      }
      progressStep(monitor, monitorData, value += increment, cancel, cancelData);
    }
    // What no page reached: outlines, thumbnails and named destinations as groups of their own,
    // then the catalog's other entries and Info.
    w.page = kOutline;
    ObxObj outlines = ObxDictGet(root, kQKAtomOutlines);
    if (inRange(w, outlines) && meet(w, ObxObjGetNumber(outlines))) walkFrom(w, outlines);
    w.page = kThumbnail;
    for (int32_t i = 0; i < plan->pageCount; i++) {
      w.thumbnailOf = i;
      ObxObj thumb = ObxDictGet(ObxDocGetIndirect(doc, QKSegArrayGetWord(w.pages, i)), kQKAtomThumb);
      if (inRange(w, thumb) && meet(w, ObxObjGetNumber(thumb))) walkFrom(w, thumb);
    }
    // The tree of the Names dictionary, or the catalog's older Dests dictionary.
    w.page = kNamedDest;
    ObxObj names = ObxDictGet(root, kQKAtomNames);
    ObxObj dests = ObxDictGet(ObxObjGetType(names) == ObxTypeDict ? names : root, kQKAtomDests);
    if (inRange(w, dests) && meet(w, ObxObjGetNumber(dests))) walkFrom(w, dests);
    w.page = kOther;
    for (int32_t i = 0; i < QKSegArrayCount(w.docLevel); i++) walkFrom(w, ObxDocGetIndirect(doc, QKSegArrayGetWord(w.docLevel, i)));
    walkOther(w, ObxDocGetInfoDict(doc));
    // Walking a stray page may find more of them.
    for (int32_t i = 0; i < QKSegArrayCount(w.strayPages); i++)
      walkOther(w, ObxDocGetIndirect(doc, QKSegArrayGetWord(w.strayPages, i)));
    finish(w, plan);
    progressStep(monitor, monitorData, value += increment, cancel, cancelData);
  QK_CATCH
    freeWalk(*walk);
    ObxLinearPlanFree(plan);
    QK_RERAISE();
  QK_END_TRY
  freeWalk(w);
  return plan;
}

void ObxLinearPlanFree(ObxLinearPlan* plan) {
  if (plan == nullptr) return;
  for (int32_t i = 0; plan->pageSharedRefs && i < plan->pageCount; i++)
    if (plan->pageSharedRefs[i]) QKPtrListDestroy(plan->pageSharedRefs[i]);
  QKfreeIfSet(plan->pageSharedRefs);
  QKfreeIfSet(plan->refStore);
  QKfreeIfSet(plan->pageObjectCounts);
  QKfreeIfSet(plan->pageThumbCounts);
  if (plan->formList) QKPtrListDestroy(plan->formList);
  for (QKSegArray* a : {plan->order, plan->offsets, plan->lengths})
    if (a) QKSegArrayDestroy(a);
  QK_TRY
    if (ObxObjGetType(plan->linearDict) != ObxTypeNull) ObxObjDestroy(plan->linearDict);
    if (ObxObjGetType(plan->hintStream) != ObxTypeNull) {
      ObxObj length = ObxDictGet(ObxStreamDict(plan->hintStream), kQKAtomLength);
      ObxObjDestroy(plan->hintStream);
      if (ObxObjIsIndirect(length)) ObxObjDestroy(length);
    }
  QK_CATCH
  QK_END_TRY
  QKfree(plan);
}
