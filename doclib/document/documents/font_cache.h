#pragma once
// The per-document font cache: the document's font records and the character-code mappers the
// font layer makes for them; the mappers give way first under memory pressure.

#include <stdint.h>

#include "doclib/include/pd_doc.h"

struct QKPtrList;
struct PDCharMapper;

struct PDCharMapperProcs {
  void* procs[3];  // the font layer's mapping procedures
  void (*release)(PDCharMapper* mapper);
};

// What every mapper record starts with.
struct PDCharMapper {
  const PDCharMapperProcs* procs;
  int32_t useCount;
  int16_t key[3];  // what it maps
};

struct PDFontCache {
  PDDoc doc;
  QKPtrList* loadedFonts;  // font records of the font layer
  void (*releaseFont)(void* font);  // the font layer's, set with its first record
  void* encodings;                  // the font layer's encoding records of the document
  void (*releaseEncodings)(void* encodings);
  QKPtrList* mappers;      // PDCharMapper pointers
  int16_t currentKey[3];   // the mapper in current use; all -1 at first
  int16_t spare;
};

// Registers the cache's purge procedure. Raises after undoing what it did.
PDFontCache* PDFontCacheNew(PDDoc doc);
// Null is ignored.
void PDFontCacheDestroy(PDFontCache* cache);
// The index of the record in the loaded fonts.
int32_t PDFontCacheAddFont(PDFontCache* cache, void* font);
// Takes the mapper over; the cache releases it.
void PDFontCacheAddMapper(PDFontCache* cache, PDCharMapper* mapper);
// The derived records of the cache's document are rebuilt when next acquired.
void PDFontCacheContentsChanged(PDFontCache* cache);
