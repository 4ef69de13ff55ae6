#pragma once
// Character-type procedures: how the word finder and the print writer split a font's text into
// characters and words, one byte a character or through the font's code mapper.

#include <stdint.h>

#include "doclib/fonts/cmaps/code_mapper.h"

// Type bits of a character (CHARTYPE tables of ZYRORES and the single-byte procedures).
enum : uint16_t {
  kCharOpening = 0x0002,     // opening punctuation: no line ends after it
  kCharClosing = 0x0008,     // closing punctuation: no line starts with it
  kCharPunctuation = 0x0010,
  kCharSpace = 0x0100,       // breaks words
  kCharOther = 0x1000,       // what a collection without a table gives every character
  kCharIdeograph = 0x8000,   // a word of its own (ideographs, kana, hangul)
};

struct PDCharTypeTable;

struct PDCharTypeProcs {
  int32_t (*stringLength)(PDCharTypeProcs* procs, const uint8_t* text);
  // The word at the cursor: its length (bytes, or characters for multi-byte text) and the
  // position of the separator that ends it, the cursor moved past that; mode 0 or 3 a space,
  // mode 1 a tab. Single-byte text gives null when the rest is one word, multi-byte text the
  // end it reached.
  const uint8_t* (*nextWord)(PDCharTypeProcs* procs, const uint8_t** cursor, int32_t* remaining, int32_t* length,
                             int32_t mode);
  bool (*isWordBreak)(PDCharTypeProcs* procs, const uint8_t* position, int32_t remaining);
  int32_t (*lastCharOffset)(PDCharTypeProcs* procs, const uint8_t* text, int32_t length);
  void (*destroy)(PDCharTypeProcs* procs);
  bool (*typeTestA)(PDCharTypeProcs* procs, const uint8_t* position, int32_t remaining);
  bool (*typeTestB)(PDCharTypeProcs* procs, const uint8_t* position, int32_t remaining);
  bool (*isLineEnd)(PDCharTypeProcs* procs, const uint8_t* position, int32_t remaining);
  uint16_t wordBreak;       // single-byte: the space code
  uint16_t separator;       // multi-byte: the tab code
  PDCodeMapper* mapper;     // multi-byte: the encoding's mapper (not owned)
  PDCharTypeTable* table;   // multi-byte: the shared CHARTYPE table of the collection
};

// Raises genErrNoMemory.
PDCharTypeProcs* PDCharTypeProcsNew(uint16_t wordBreak);
// The procedures over the mapper with the CHARTYPE table of the character collection
// ("Adobe-Japan1"); a collection without a table gives every character kCharOther.
PDCharTypeProcs* PDCJKCharTypeProcsForCollection(PDCodeMapper* mapper, const char* collection);
// The type of the character at the position; 0 when no whole code is left.
uint16_t PDCharTypeOf(PDCharTypeProcs* procs, const uint8_t* position, int32_t remaining);
// CHARTYPE tables loaded now; for tests and the shut-down.
int32_t PDCharTypeTableCount();
// Frees the shared table of CHARTYPE entries (library shut-down).
void PDCharTypeTablesTerm();
