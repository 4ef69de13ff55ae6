#pragma once
/* Article threads and their beads: a thread lists its first bead, and the beads form a ring,
   each naming a rectangle on a page. Handles are the dictionaries themselves. Failures are
   raised. */

#include "pd_page.h"

typedef ObxObj PDThread;
typedef ObxObj PDBead;

DORRICK_API PDThread PDThreadNew(PDDoc doc);
DORRICK_API void PDThreadDestroy(PDThread thread);
DORRICK_API QKBool PDThreadIsValid(ObxObj obj);
/* The null object for a handle that is not valid. */
DORRICK_API ObxObj PDThreadGetObxObj(PDThread thread);
DORRICK_API PDThread PDThreadFromObxObj(ObxObj obj);
DORRICK_API PDBead PDThreadGetFirstBead(PDThread thread);
DORRICK_API void PDThreadSetFirstBead(PDThread thread, PDBead bead);
/* Copies at most bufferSize - 1 bytes and a zero byte; without a buffer, answers the length. */
DORRICK_API int32_t PDThreadGetInfo(PDThread thread, const char* key, char* buffer, int32_t bufferSize);
DORRICK_API void PDThreadSetInfo(PDThread thread, const char* key, const char* bytes, int32_t length);

/* 0 on any error. */
DORRICK_API int32_t PDDocGetNumThreads(PDDoc doc);
/* The null object on any error. */
DORRICK_API PDThread PDDocGetThread(PDDoc doc, int32_t index);
/* -1 when the thread is not listed. */
DORRICK_API int32_t PDDocGetThreadIndex(PDDoc doc, PDThread thread);
/* After index -2 appends; -1 puts the thread first. */
DORRICK_API void PDDocAddThread(PDDoc doc, int32_t afterIndex, PDThread thread);
/* Destroys the thread with its beads. */
DORRICK_API void PDDocRemoveThread(PDDoc doc, int32_t index);

/* A ring of one bead on the page. */
DORRICK_API PDBead PDBeadNew(PDPage page, const FixedRect* rect);
DORRICK_API void PDBeadDestroy(PDBead bead);
/* Links newBead into the ring right after bead. */
DORRICK_API void PDBeadInsert(PDBead bead, PDBead newBead);
DORRICK_API QKBool PDBeadIsValid(ObxObj obj);
DORRICK_API ObxObj PDBeadGetObxObj(PDBead bead);
DORRICK_API PDBead PDBeadFromObxObj(ObxObj obj);
DORRICK_API QKBool PDBeadEqual(PDBead a, PDBead b);
DORRICK_API PDBead PDBeadGetNext(PDBead bead);
DORRICK_API PDBead PDBeadGetPrev(PDBead bead);
/* The null object when no bead of the ring names the thread. Walks along the ring end on a
   broken ring, and after as many steps as the document has objects. */
DORRICK_API PDThread PDBeadGetThread(PDBead bead);
/* Steps from the thread's first bead; -1 when the ring does not lead there. */
DORRICK_API int32_t PDBeadGetIndex(PDBead bead);
DORRICK_API void PDBeadSetPage(PDBead bead, PDPage page);
DORRICK_API void PDBeadSetRect(PDBead bead, const FixedRect* rect);
DORRICK_API void PDBeadGetRect(PDBead bead, FixedRect* outRect);
/* Null when the bead names no page of the document. */
DORRICK_API PDPage PDBeadAcquirePage(PDBead bead, PDDoc doc);
