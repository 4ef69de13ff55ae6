#pragma once
/* Annotations: the notes, links and other objects on a page, in the page dictionary's Annots
   array. An annotation is a dictionary holding Rect. Every setter announces its change before
   and after (slots QVNotifyAnnotWillChange and QVNotifyAnnotDidChange); a setter that fails
   leaves the key as it was, announces the failure and raises it. */

#include "pd_action.h"
#include "pd_date.h"
#include "pd_page.h"

typedef ObxObj PDAnnot;

/* space 0: gray (one component), 1: RGB, any other: CMYK; components beyond the space's are 0. */
typedef struct PDColorValue {
  int16_t space;
  Fixed value[4];
} PDColorValue;

typedef struct PDLinkAnnotBorder {
  int32_t hCornerRadius;
  int32_t vCornerRadius;
  int32_t width;
  int32_t dashArrayLen; /* at most 10 */
  Fixed dashArray[10];
} PDLinkAnnotBorder;

/* Adding, creating or removing a Text annotation needs permission pdPermEditNotes, any other
   subtype pdPermEdit. */
DORRICK_API int32_t PDPageGetNumAnnots(PDPage page);
/* These two raise obxErrExpectedArray when the page has no Annots. Null outside the array. */
DORRICK_API PDAnnot PDPageGetAnnot(PDPage page, int32_t index);
/* -1 when the page does not hold it. */
DORRICK_API int32_t PDPageGetAnnotIndex(PDPage page, PDAnnot annot);
/* A new annotation of the page's document, on no page yet. */
DORRICK_API PDAnnot PDPageCreateAnnot(PDPage page, QKAtom subtype, const FixedRect* rect);
/* Puts it after the one at addAfter (-1: first; -2: last). */
DORRICK_API void PDPageAddAnnot(PDPage page, int32_t addAfter, PDAnnot annot);
DORRICK_API PDAnnot PDPageAddNewAnnot(PDPage page, int32_t addAfter, QKAtom subtype, const FixedRect* rect);
/* Takes it off the page; the page loses Annots with its last annotation. */
DORRICK_API void PDPageRemoveAnnot(PDPage page, int32_t index);

/* Never raises. */
DORRICK_API QKBool PDAnnotIsValid(ObxObj obj);
DORRICK_API QKBool PDAnnotEqual(PDAnnot a, PDAnnot b);
DORRICK_API ObxObj PDAnnotGetObxObj(PDAnnot annot);
/* Raises pdErrBadAnnotation for anything that is not an annotation. */
DORRICK_API PDAnnot PDAnnotFromObxObj(ObxObj obj);

/* The calls below raise pdErrBadAnnotation for a value that is not a dictionary. */
/* The null atom when Subtype is no name. */
DORRICK_API QKAtom PDAnnotGetSubtype(PDAnnot annot);
/* False, with a zero rectangle, when there is no Rect. */
DORRICK_API QKBool PDAnnotGetRect(PDAnnot annot, FixedRect* outRect);
/* Written in whole units, halves upward. */
DORRICK_API void PDAnnotSetRect(PDAnnot annot, const FixedRect* rect);
/* RGB; false with the subtype's default colour when there is no C. */
DORRICK_API QKBool PDAnnotGetColor(PDAnnot annot, PDColorValue* outColor);
/* Only RGB (pdErrBadAnnotColor otherwise). A colour within 1/256 of the current one changes
   nothing; the subtype's default colour removes C. */
DORRICK_API void PDAnnotSetColor(PDAnnot annot, const PDColorValue* color);
/* Copies at most bufferSize - 1 bytes and a zero byte; without a buffer the length. */
DORRICK_API int32_t PDAnnotGetTitle(PDAnnot annot, char* buffer, int32_t bufferSize);
/* No bytes remove the title. */
DORRICK_API void PDAnnotSetTitle(PDAnnot annot, const char* bytes, int32_t length);
/* False when there is no date or it does not parse. */
DORRICK_API QKBool PDAnnotGetDate(PDAnnot annot, PDDateTime* outDate);
/* Null removes the date. */
DORRICK_API void PDAnnotSetDate(PDAnnot annot, const PDDateTime* date);
DORRICK_API uint32_t PDAnnotGetFlags(PDAnnot annot);
/* 0 removes F. */
DORRICK_API void PDAnnotSetFlags(PDAnnot annot, uint32_t flags);

DORRICK_API int32_t PDTextAnnotGetContents(PDAnnot annot, char* buffer, int32_t bufferSize);
/* Also dates the note now. */
DORRICK_API void PDTextAnnotSetContents(PDAnnot annot, const char* bytes, int32_t length);
DORRICK_API QKBool PDTextAnnotIsOpen(PDAnnot annot);
/* Opening or closing a note never leaves the document needing a save. */
DORRICK_API void PDTextAnnotSetOpen(PDAnnot annot, QKBool open);

/* Without Border: 0, 0, 1 and no dash. */
DORRICK_API void PDLinkAnnotGetBorder(PDAnnot annot, PDLinkAnnotBorder* outBorder);
/* Null removes Border; a width below 1 keeps no dash. */
DORRICK_API void PDLinkAnnotSetBorder(PDAnnot annot, const PDLinkAnnotBorder* border);
/* Dest when present, else A. */
DORRICK_API PDAction PDLinkAnnotGetAction(PDAnnot annot);
/* A bare destination goes under Dest, an action dictionary under A; the other key goes. */
DORRICK_API void PDLinkAnnotSetAction(PDAnnot annot, PDAction action);

/* For changes a client makes itself; never raise. */
DORRICK_API void PDAnnotNotifyWillChange(PDAnnot annot, QKAtom key);
DORRICK_API void PDAnnotNotifyDidChange(PDAnnot annot, QKAtom key, QKErrorCode error);
