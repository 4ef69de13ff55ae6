#pragma once
// Reading a file's structure: the header, startxref, the chain of cross-reference sections
// and the trailer.

#include "doclib/support/objects/obx_document.h"

void ObxDocReadXrefChain(ObxDoc* doc, int32_t offset, int32_t lazyBase);
// Reads the section at the offset, with its entries when load is set; returns the position
// just after its keyword trailer.
int32_t ObxDocReadXrefSection(ObxDoc* doc, int32_t offset, bool load);
// Scans the trailer dictionary that follows for Size and Prev (Prev with the header offset added).
void ObxDocScanTrailer(ObxDoc* doc, bool* outHasPrev, int32_t* outPrev, int32_t* outSize);
// Takes Root, Info and Encrypt (and, when wanted, ID) of a parsed trailer dictionary.
void ObxDocTakeTrailer(ObxDoc* doc, ObxObj trailer, bool takeID);
// Whether the object at the offset is a cross-reference stream (a dictionary of Type XRef
// followed by its data); the stream's position is left where it was.
bool ObxDocIsXrefStreamAt(ObxDoc* doc, int32_t offset);
