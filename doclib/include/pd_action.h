#pragma once
/* Actions: what a link or a bookmark does when it is activated. An action is an action
   dictionary (S: its subtype, D: its destination, F: its file reference) or a bare
   destination (a name, string or array), which counts as a GoTo action. */

#include "pd_file_spec.h"

typedef ObxObj PDAction;

/* The constructors need permission to change the document. */
DORRICK_API PDAction PDActionNew(PDDoc doc, QKAtom subtype);
/* GoTo when the destination is of the same document; else GoToR with a file reference of
   the other document's file, relative to this document's file where both share a file system.
   A failure leaves the document as it was and raises pdErrBadAction. */
DORRICK_API PDAction PDActionNewFromDest(PDDoc doc, ObxObj dest, PDDoc destDoc);
DORRICK_API PDAction PDActionNewFromFileSpec(PDDoc doc, QKAtom subtype, PDFileSpec fileSpec);
/* Never raises. */
DORRICK_API QKBool PDActionIsValid(ObxObj obj);
/* S of a dictionary (the null atom when S is no name); GoTo for a bare destination. */
DORRICK_API QKAtom PDActionGetSubtype(PDAction action);
/* A bare destination itself, else D. */
DORRICK_API ObxObj PDActionGetDest(PDAction action);
/* F; test it with PDFileSpecIsValid. */
DORRICK_API PDFileSpec PDActionGetFileSpec(PDAction action);
DORRICK_API QKBool PDActionEqual(PDAction a, PDAction b);
DORRICK_API ObxObj PDActionGetObxObj(PDAction action);
/* Raises pdErrBadAction for anything that is not an action. */
DORRICK_API PDAction PDActionFromObxObj(ObxObj obj);
