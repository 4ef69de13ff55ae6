#pragma once
// The plan of a linearized save: where every object goes, which objects the pages share, and
// the measurements of the first writing pass that the hint tables describe.

#include <stdint.h>

#include "doclib/support/core/ptr_list.h"
#include "doclib/support/core/seg_array.h"
#include "obx_objects.h"
#include "obx_save.h"
#include "pd_doc.h"

// One reference of a page (or of the form list) to a shared object: the object's identifier
// in the shared-object table and how far into the page's content it is first needed, in
// eighths.
struct ObxSharedRef {
  int32_t identifier;
  int32_t numerator;
};

// A run of the object order.
struct ObxLinearGroup {
  int32_t start;
  int32_t count;
};

struct ObxLinearPlan {
  QKSegArray* order;  // old object numbers in file order; index 0 is the linearization dictionary
  int32_t pageCount;
  int32_t* pageObjectCounts;  // the first page's count leaves out the document-level objects
  int32_t docLevelCount;
  int32_t firstPageLength;  // document-level objects and the first page's
  int32_t firstPageObject;  // old number of the first page's page object
  int32_t leastObjectsPerPage;
  int32_t greatestObjectsPerPage;
  ObxObj linearDict;
  ObxObj hintStream;
  ObxLinearGroup shared;
  int32_t numeratorBits;
  int32_t firstPageSharedEntries;  // entries of the shared-object table
  int32_t greatestSharedRefs;
  int32_t totalSharedRefs;
  QKPtrList** pageSharedRefs;  // per page, ObxSharedRef* sorted by numerator
  int32_t thumbStart;
  int32_t* pageThumbCounts;  // per page; 0 for a page without a thumbnail
  ObxLinearGroup sharedThumbs;
  ObxLinearGroup outlines;
  ObxLinearGroup threadInfo;
  ObxLinearGroup forms;
  ObxLinearGroup namedDests;
  QKPtrList* formList;  // ObxSharedRef*
  QKSegArray* offsets;  // per order index, from the first writing pass
  QKSegArray* lengths;
  ObxSharedRef* refStore;  // the entries of every shared-reference list
};

typedef QKBool (*ObxLinearCancelProc)(void* clientData);

// Decides the layout of a linearized save of the document: pushes the attributes a page inherits
// down to the page, makes the linearization dictionary and sorts every object that the catalog,
// the pages and Info reach into its section. Raises after freeing what it made.
ObxLinearPlan* ObxLinearPlanMake(PDDoc doc, int32_t scale, ObxProgressMonitor* monitor, void* monitorData,
                                 ObxLinearCancelProc cancel, void* cancelData);
// Frees the plan and destroys its linearization dictionary; nothing for null.
void ObxLinearPlanFree(ObxLinearPlan* plan);
// Raises pdErrOptMemory when the memory a plan of the document needs cannot be had, and
// pdErrNotEnoughSpaceForTempFile when the spill file's volume has less room than the
// document's file takes, with a margin.
void ObxLinearCheckResources(PDDoc doc);

