#pragma once
/* Destinations: a page of a document and how to show it, as an array [page /Kind parameters];
   the page is a page dictionary, or a page number for a page of another document. Named
   destinations are found through the catalog's Dests dictionary (names) or the Dests name tree
   of its Names dictionary (strings). */

#include "pd_page.h"

typedef ObxObj PDViewDest;

/* A parameter or zoom that a destination leaves open. */
#define PDViewDestUnknown ((Fixed)0x80000000)

/* A new direct array: the fit kind is an atom of XYZ, Fit, FitH, FitV, FitR, FitB, FitBH or
   FitBV (any other raises pdErrBadAction); the point that a kind takes is the corner of the
   rectangle that is the upper left as the rotated page is shown. A null rectangle is all 0. */
DORRICK_API PDViewDest PDViewDestCreate(PDDoc doc, PDPage page, QKAtom fitType, const FixedRect* destRect,
                                        Fixed zoom);
/* Each out may be null; edges and zoom the destination leaves open read PDViewDestUnknown.
   Raises pdErrBadAction for a value that is not an array. */
DORRICK_API void PDViewDestGetAttr(PDViewDest dest, int32_t* outPageNum, QKAtom* outFitType, FixedRect* outRect,
                                   Fixed* outZoom);
DORRICK_API QKBool PDViewDestIsValid(ObxObj obj);
DORRICK_API ObxObj PDViewDestGetObxObj(PDViewDest dest);
/* Raises pdErrBadAction for anything that is not a destination. */
DORRICK_API PDViewDest PDViewDestFromObxObj(ObxObj obj);
/* Never raises. */
DORRICK_API void PDViewDestDestroy(PDViewDest dest);
/* The explicit destination a name or string stands for (null when none); any other value is
   answered as it is. */
DORRICK_API ObxObj PDViewDestResolve(ObxObj dest, PDDoc doc);
/* The value of the key in the name tree under the node; null when it holds none. */
DORRICK_API ObxObj PDNameTreeLookup(ObxObj nameTree, const char* key, int32_t keyLength);
