#pragma once
// What the document layer asks of the font layer at its start and stop: the host tables, the
// font encodings and the character-mapper table. Interface only: the font layer's topics
// implement it (fonts/encodings/, fonts/records/).

#include <stdint.h>

#include "doclib/include/qk_types.h"

// Fills the document layer's two 256-entry tables from the PDFDocEncoding vector and the host
// glyph names, -1 where a code has no counterpart; false when a resource is missing or broken.
QKBool PDHostTablesInit(int16_t* docToHost, int16_t* hostToDoc);
// Builds the five built-in encoding records and the Symbol glyph table; false when a resource
// is missing or broken. After the host tables.
QKBool PDFontEncodingsInit();
// Releases what PDFontEncodingsInit built; nothing when it built nothing.
void PDFontEncodingsTerm();
// Null is ignored.
void PDCharMapperTableDestroy(void* table);
