/*
 * Declares the word-finder interface only. A finder is made from a document in one of two ways:
 * with caller tables of character types, output strings and ligatures, or in the UCS form that
 * takes none. A page's words are taken as a first word plus arrays in XY order and in content
 * order; the release call takes the same page number as the acquire call. Each word reports its
 * text, attribute bits, quads and per-character styles. Text selections come from a rectangle,
 * from hilite entries or from word ranges, and are read back through quad and text callbacks.
 */
#pragma once
/* The word finder: a page's text as words with their characters, character types, styles and
   quadrilaterals, in content order and in reading order; and text selections over them. */

#include "dorrick_api.h"
#include "pd_doc.h"
#include "pd_page.h"
#include "qk_fixed.h"
#include "qk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PDWordFinderRec* PDWordFinder;
typedef struct PDWordRec* PDWord;
typedef struct PDStyleRec* PDStyle;
typedef struct PDTextSelectRec* PDTextSelect;
typedef struct PDFontRec* PDFont;

/* Word attributes. */
enum {
  /* Each attribute is a single bit, and PDWordGetAttr returns them OR-ed together. For example, a
     word holding letters and a hyphen reports 0x0002 | 0x0020 = 0x0022, and a test for one
     property masks its bit. */
  WXE_HAS_NONALPHANUM = 0x0001,
  WXE_HAS_LETTER = 0x0002,
  WXE_HAS_UNMAPPED_TYPE = 0x0004,
  WXE_HAS_DIGIT = 0x0008,
  WXE_HAS_PUNCTUATION = 0x0010,
  WXE_HAS_HYPHEN = 0x0020,
  WXE_HAS_SOFT_HYPHEN = 0x0040,
  WXE_HAS_LIGATURE = 0x0080,
  WXE_START_PUNCTUATION = 0x0100,
  WXE_LAST_PUNCTUATION = 0x0200,
  WXE_HAS_UNMAPPED = 0x0400,
  WXE_ADJACENT_TO_SPACE = 0x0800,
  WXE_ROTATED = 0x1000,
  WXE_VERTICAL = 0x2000,
  WXE_BROKEN_AFTER_CHAR = 0x4000,
  /* 0x8000 is the top bit of the 16-bit attribute word, so it is only read correctly through the
     unsigned uint16_t that PDWordGetAttr returns; an int16_t copy would turn negative. */
  WXE_LAST_WORD_ON_LINE = 0x8000
};

/* Read flags of a word finder. */
enum { WXE_XY_SORT = 0x0004, WXE_CONTENT_ORDER = 0x0008 };

/* The count of meaningful entries in values follows colorSpace. For 0 only values[0] is read, for
   1 values[0..2], and for 2 all four; each is a 16.16 Fixed. */
typedef struct PDStyleColor {
  int16_t colorSpace; /* 0 one component, 1 three, 2 four */
  Fixed values[4];
} PDStyleColor;

typedef QKBool (*PDWordProc)(PDWordFinder finder, PDWord word, int32_t pageNum, void* clientData);

/* The table-driven form takes charTypes, outputVector and ligatures from the caller, while the UCS
   form takes none of them. Both pass version, readFlags (WXE_XY_SORT, WXE_CONTENT_ORDER) and
   clientData. */
DORRICK_API PDWordFinder PDDocCreateWordFinder(PDDoc doc, const uint16_t* charTypes, const char** outputVector,
                                               const char** ligatures, int16_t version, uint16_t readFlags,
                                               void* clientData);
DORRICK_API PDWordFinder PDDocCreateWordFinderUCS(PDDoc doc, int16_t version, uint16_t readFlags, void* clientData);
DORRICK_API void PDWordFinderDestroy(PDWordFinder finder);
DORRICK_API int16_t PDWordFinderGetLatestAlgVersion(PDWordFinder finder);
/* The document's own word finder when its version is the one asked for (0: the latest). */
DORRICK_API PDWordFinder PDDocGetWordFinder(PDDoc doc, int16_t version);

/* Fills four out-parameters at once: the first word, two arrays of word handles in XY order and in
   content order, and the shared count of entries in each. */
DORRICK_API void PDWordFinderAcquireWordList(PDWordFinder finder, int32_t pageNum, PDWord* outFirstWord,
                                             PDWord** outXYSorted, PDWord** outContentOrder, int32_t* outCount);
DORRICK_API void PDWordFinderReleaseWordList(PDWordFinder finder, int32_t pageNum);
/* pageNum -3: every page. */
DORRICK_API QKBool PDWordFinderEnumWords(PDWordFinder finder, int32_t pageNum, PDWordProc proc, void* clientData);
DORRICK_API PDWord PDWordFinderGetNthWord(PDWordFinder finder, int32_t n);

DORRICK_API int16_t PDWordGetLength(PDWord word);
/* At most size bytes, the last of them a NUL: the text is cut short to leave room for it. */
DORRICK_API int16_t PDWordGetString(PDWord word, char* buffer, int16_t size);
DORRICK_API uint16_t PDWordGetAttr(PDWord word);
DORRICK_API int16_t PDWordGetNumQuads(PDWord word);
DORRICK_API QKBool PDWordGetNthQuad(PDWord word, int16_t n, FixedQuad* quad);
DORRICK_API QKBool PDWordIsRotated(PDWord word);
/* size is the number of uint16_t entries the types buffer can hold. */
DORRICK_API void PDWordGetCharacterTypes(PDWord word, uint16_t* types, int16_t size);
DORRICK_API int16_t PDWordGetCharOffset(PDWord word);
DORRICK_API int8_t PDWordGetCharDelta(PDWord word);
/* positions receives at most size entries, and the return value is an int16_t count. */
DORRICK_API int16_t PDWordGetStyleTransition(PDWord word, int16_t* positions, int16_t size);
DORRICK_API PDStyle PDWordGetNthCharStyle(PDWordFinder finder, PDWord word, int16_t n);

DORRICK_API PDFont PDStyleGetFont(PDStyle style);
DORRICK_API Fixed PDStyleGetFontSize(PDStyle style);
DORRICK_API void PDStyleGetColor(PDStyle style, PDStyleColor* color);

DORRICK_API QKBool PDWordFilterWord(PDWord word, char* buffer, int16_t size, int16_t* outCount);
DORRICK_API QKBool PDWordFilterString(const uint16_t* charTypes, char* output, const char* input);
DORRICK_API uint16_t PDWordSplitString(const uint16_t* charTypes, char* output, const char* input, uint16_t size);

/* A range of word indexes in content order. */
typedef struct PDTextSelectRange {
  /* start is a word index in content order and is always part of the range; end follows the rule
     noted beside it. */
  int32_t start;
  int32_t end; /* excluded unless endOffset is nonzero; 0x7FFFFFFF the end of the page */
  int32_t startOffset;
  int32_t endOffset;
} PDTextSelectRange;

/* PDTextSelectCreatePageHilite and PDTextSelectCreateWordHilite take this same entry type. Because
   offset and length are both uint16_t, no entry can reach past 65535. */
typedef struct PDHiliteEntry {
  uint16_t offset;
  uint16_t length;
} PDHiliteEntry;

typedef QKBool (*PDTextSelectQuadProc)(void* clientData, int32_t pageNum, const FixedQuad* quad);
typedef QKBool (*PDTextSelectTextProc)(void* clientData, PDFont font, Fixed size, const PDStyleColor* color,
                                       const char* text, int32_t length);

/* Builds a selection from the words that a rectangle covers on page pageNum, rather than from
   explicit indexes. */
DORRICK_API PDTextSelect PDDocCreateTextSelect(PDDoc doc, int32_t pageNum, const FixedRect* rect);
DORRICK_API PDTextSelect PDTextSelectCreatePageHilite(PDPage page, const PDHiliteEntry* hilites, int32_t count);
DORRICK_API PDTextSelect PDTextSelectCreateWordHilite(PDPage page, const PDHiliteEntry* hilites, int32_t count);
DORRICK_API PDTextSelect PDTextSelectCreateRanges(PDPage page, const PDTextSelectRange* ranges, int32_t count);
DORRICK_API void PDTextSelectDestroy(PDTextSelect selection);
DORRICK_API int32_t PDTextSelectGetPage(PDTextSelect selection);
DORRICK_API int32_t PDTextSelectGetRangeCount(PDTextSelect selection);
DORRICK_API void PDTextSelectGetRange(PDTextSelect selection, int32_t n, PDTextSelectRange* range);
/* The quad callback receives each quad with its page number, and PDTextSelectTextProc receives
   each run with its font, size and colour. */
DORRICK_API void PDTextSelectEnumQuads(PDTextSelect selection, PDTextSelectQuadProc proc, void* clientData);
DORRICK_API void PDTextSelectGetBoundingRect(PDTextSelect selection, FixedRect* rect);
DORRICK_API void PDTextSelectEnumText(PDTextSelect selection, PDTextSelectTextProc proc, void* clientData);

#ifdef __cplusplus
}
#endif
