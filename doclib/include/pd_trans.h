#pragma once
/* Page transitions and display durations of presentations: a transition is a dictionary with a
   style S and a duration D in seconds (1 when absent); the null object stands for none. */

#include "pd_page.h"

typedef ObxObj PDTrans;

DORRICK_API QKBool PDTransIsValid(ObxObj obj);
DORRICK_API PDTrans PDTransNull(void);
/* Raises pdErrBadBaseObj for anything that is not a transition. */
DORRICK_API PDTrans PDTransFromObxObj(ObxObj obj);
DORRICK_API ObxObj PDTransGetObxObj(PDTrans trans);
/* True when both are null, or both valid and the same object or equal values. */
DORRICK_API QKBool PDTransEqual(PDTrans a, PDTrans b);
DORRICK_API PDTrans PDTransNew(PDDoc doc, QKAtom style, Fixed duration);
DORRICK_API PDTrans PDTransNewFromObxDoc(ObxDoc* doc, QKAtom style, Fixed duration);
/* Unknown when S cannot be read. */
DORRICK_API QKAtom PDTransGetSubtype(PDTrans trans);
/* 1.0 when D is absent or cannot be read. */
DORRICK_API Fixed PDTransGetDuration(PDTrans trans);

/* The document's transition is its catalog's Trans. The getters never raise but for an unknown
   document (genErrBadParm); the setter drops what the change raises. */
DORRICK_API QKBool PDDocHasTransition(PDDoc doc);
DORRICK_API PDTrans PDDocGetTransition(PDDoc doc);
DORRICK_API void PDDocSetTransition(PDDoc doc, PDTrans trans);
DORRICK_API QKBool PDPageHasTransition(PDPage page);
DORRICK_API PDTrans PDPageGetTransition(PDPage page);
/* A null transition removes the page's. Raises what the change raises. */
DORRICK_API void PDPageSetTransition(PDPage page, PDTrans trans);
/* Seconds; -1.0 when the page has none. */
DORRICK_API Fixed PDPageGetDuration(PDPage page);
/* -1.0 removes it. */
DORRICK_API void PDPageSetDuration(PDPage page, Fixed duration);
