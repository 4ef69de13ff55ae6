#pragma once
/* Pages: records handed out by the document and taken back by PDPageRelease, with the page's
   boxes, rotation, resources and contents. Page numbers are 0-based. Failures are raised. */

#include "obx_save.h"
#include "pd_doc.h"

typedef struct PDPageRec* PDPage;

/* Page flags. */
#define PDPageIsBad 0x01
#define PDPageHasNoContents 0x40

/* Adds a use to the page and to its document. */
DORRICK_API PDPage PDDocAcquirePage(PDDoc doc, int32_t pageNum);
/* Takes the use away again; a null page is ignored. */
DORRICK_API void PDPageRelease(PDPage page);
DORRICK_API PDDoc PDPageGetDoc(PDPage page);
DORRICK_API ObxObj PDPageGetObxObj(PDPage page);
DORRICK_API int32_t PDPageGetNumber(PDPage page);
DORRICK_API uint32_t PDPageGetFlags(PDPage page);
/* The page's own or inherited Resources; null when none. */
DORRICK_API ObxObj PDPageGetObxResources(PDPage page);
/* 0 to 359. */
DORRICK_API int32_t PDPageGetRotate(PDPage page);
DORRICK_API void PDPageGetMediaBox(PDPage page, FixedRect* outBox);
/* The crop box clipped to the media box. */
DORRICK_API void PDPageGetCropBox(PDPage page, FixedRect* outBox);
/* The marked bounds of the content once measured, else the crop box. */
DORRICK_API void PDPageGetBBox(PDPage page, FixedRect* outBox);
/* From the page's user space to its viewing space: the crop box's lower left corner at the
   origin, turned by the page's rotation. */
DORRICK_API void PDPageGetDefaultMatrix(PDPage page, FixedMatrix* outMatrix);
/* The default matrix followed by a flip about the top of the turned crop box, so y grows down. */
DORRICK_API void PDPageGetFlippedMatrix(PDPage page, FixedMatrix* outMatrix);
/* The page number of a page dictionary, -1 when it is in no tree. */
DORRICK_API int32_t PDPageNumFromObxObj(ObxObj page);

/* 0, 90, 180 or 270. */
DORRICK_API void PDPageSetRotate(PDPage page, int32_t degrees);
DORRICK_API void PDPageSetMediaBox(PDPage page, const FixedRect* box);
DORRICK_API void PDPageSetCropBox(PDPage page, const FixedRect* box);
/* The page gets its own Resources first when it inherits them, so the ancestor's are unchanged. */
DORRICK_API void PDPageAddObxResource(PDPage page, const char* category, const char* name, ObxObj resource);
/* False when the page's own Resources hold no such entry. The value is taken out, not destroyed. */
DORRICK_API QKBool PDPageRemoveObxResource(PDPage page, const char* category, const char* name);
DORRICK_API void PDPageAddObxContents(PDPage page, ObxObj contents);
/* False when the page has no Contents. The value is taken out, not destroyed. */
DORRICK_API QKBool PDPageRemoveObxContents(PDPage page);
/* Never raises. */
DORRICK_API void PDPageNotifyContentsDidChange(PDPage page);
DORRICK_API void PDPageNotifyContentsDidChangeEx(PDPage page, QKBool changed);

/* Pages firstPage to lastPage (-2: the last page; a first page of -3: all pages). Pages held
   elsewhere stay, and pdErrPagesLockedNotDeleted is raised after the others went. */
DORRICK_API void PDDocDeletePages(PDDoc doc, int32_t firstPage, int32_t lastPage, ObxProgressMonitor* monitor,
                                  void* monitorClientData);
