#pragma once
// The word finder's records: text runs and their glyphs, font maps and styles, the word builder,
// the words of a page and the finder that owns them.

#include <stdint.h>

#include <vector>

#include "doclib/content/machine/content_machine.h"
#include "doclib/fonts/records/pd_font.h"
#include "doclib/include/pd_word_finder.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_fixed.h"

// Run flags.
enum : uint16_t {
  kRunSkewed = 0x0001,
  kRunRotated = 0x0002,
  kRunTopHorizontal = 0x0004,
  kRunTopVertical = 0x0008,
  kRunDown = 0x0010,
  kRunUp = 0x0020,
  kRunLeftToRight = 0x0040,
  kRunRightToLeft = 0x0080,
  kRunLoneSpace = 0x1000,
  kRunLastAtFlush = 0x2000,
  kRunVerticalMode = 0x4000,
};

// Glyph flags.
enum : uint8_t {
  kGlyphWordEnd = 0x01,
  kGlyphLastVisible = 0x02,
  kGlyphLineEndHyphen = 0x04,
  kGlyphSqueezed = 0x08,
  kGlyphGap = 0x10,
};

// Character types.
constexpr uint16_t kTypeLetter = 0x0002;
constexpr uint16_t kTypeOther4 = 0x0004;
constexpr uint16_t kTypeDigit = 0x0008;
constexpr uint16_t kTypePunct = 0x0010;
constexpr uint16_t kTypeHyphen = 0x0020;
constexpr uint16_t kTypeLineHyphen = 0x0040;
constexpr uint16_t kTypeLigature = 0x0080;
constexpr uint16_t kTypeSpace = 0x0100;
constexpr uint16_t kTypeComma = 0x0200;
constexpr uint16_t kTypeStop = 0x0400;
constexpr uint16_t kTypeAccent = 0x0800;
constexpr uint16_t kTypeUnmapped = 0x1000;
constexpr uint16_t kTypeSentence = 0x2000;
constexpr uint16_t kTypeKeep = 0x4000;
constexpr uint16_t kTypeDelimiter = 0x8000;


struct WFGlyph {
  uint16_t code;
  uint8_t flags;
  Fixed advance;
  Fixed width;
  Fixed position;
  Fixed x, y;
};

struct WFStyleEntry {
  Fixed size;
  int16_t colorKind;
  Fixed color[4];
  uint16_t fontIndex;
};

struct WFLigature {
  WFLigature* next;
  char name[6];
  int16_t code;
};

struct WFFontMap {
  WFLigature* ligatures;
  WFFontMap* next;
  int16_t* outputCodes;  // 256, or null for a composite font
  uint8_t spaceCodes[10];
  uint8_t delimiters[256];
  uint16_t fontId;
  bool composite;
  struct PDCodeMapper* toUnicode;  // the font's ToUnicode CMap, when it has a sound one
};

struct WFRun {
  int16_t count;
  WFGlyph* glyphs;
  Fixed charSpacing, wordSpacing;
  FixedPoint end, start;
  FixedPoint ll, lr, ul, ur;
  Fixed top, bottom;
  Fixed averageAdvance;
  Fixed fontSize;
  FixedMatrix matrix;
  WFStyleEntry style;
  WFRun* next;
  WFRun* previous;
  const uint8_t* delimiters;
  int16_t styleIndex;
  uint16_t flags;
  const uint8_t* spaceCodes;
  PDFont font;
  bool composite;
  WFFontMap* map;
  // Composite fonts: the byte length of the character starting at each glyph (0 inside one).
  uint8_t* charLengths;
  // Composite fonts: the class of the character starting at each glyph (1 space, 2 a word by
  // itself, 3 a delimiter, 0 a word character).
  uint8_t* charClasses;
};

// A further rectangle of a word, or a quadrilateral of a rotated word.
struct WFQuadNode {
  FixedQuad quad;
  int16_t start;  // output position where it starts
  WFQuadNode* next;
};

struct WFEntry;

struct PDStyleRec {
  PDStyleRec* next;
  int16_t styleIndex;
  int16_t position;
  PDWordFinderRec* finder;
};

struct PDWordRec {
  Fixed left, top, right, bottom;
  uint32_t chars;  // offset of the entries in the page's text buffer (type u16, byte u8, pad)
  PDStyleRec* styles;
  WFQuadNode* quads;
  int16_t charOffset;
  uint16_t attributes;
  uint16_t xyIndex;
  uint16_t contentIndex;
  int8_t charDelta;
  uint8_t length;
  int16_t firstStyle;
  PDWordFinderRec* finder;
  std::vector<WFEntry>* text;  // the buffer of the list the word belongs to
};

struct WFBuilder {
  WFRun* endRun;
  WFRun* head;
  WFRun* cursor;
  WFRun* tail;
  WFRun* latest;
  int32_t wordStart;
  int32_t cursorIndex;
  int32_t charOffset;
  int32_t wordsOfLine;
  Fixed meanGap;
  uint16_t flags;
};

// Builder flags.
enum : uint16_t {
  kBuildBeforeSpace = 0x0001,
  kBuildAtRunEnd = 0x0002,
  kBuildGoOn = 0x0004,
  kBuildNoNextRun = 0x0008,
  kBuildDropHead = 0x0010,
  kBuildSkipAppend = 0x0020,
  kBuildBrokeAfterChar = 0x0100,
  kBuildAfterCursorChar = 0x0200,
  kBuildCursorPast = 0x0800,
};

// One output entry of a word.
struct WFEntry {
  uint16_t type;
  uint8_t byte;
  uint8_t pad;
};

constexpr int kWFDelimiterAtoms = 85;
constexpr int16_t kWFLatestVersion = 2;

struct PDWordFinderRec {
  uint32_t state;
  PDDoc doc;
  uint16_t* charTypes;
  const char** outputVector;
  const char** ligatures;
  void* clientData;
  uint16_t readFlags;
  WFBuilder builder;
  WFFontMap* fontMaps;
  int32_t useCount;
  PDStyleRec scratch;
  std::vector<WFStyleEntry>* styles;
  const char** standardNames;
  const char** expertNames;
  uint16_t cachedFontIndex;
  uint16_t cachedFontId;
  const int16_t* cachedOutput;
  PDPage page;
  std::vector<PDWordRec*>* words;       // content order
  std::vector<PDWordRec*>* xy;          // the XY-ordered array, built on demand
  std::vector<PDWordRec*>* content;     // a plain copy of the content order, handed out
  std::vector<PDWordRec*>* sorted[2];   // rows, columns
  std::vector<WFEntry>* text;           // the characters of the page's words
  std::vector<int16_t>* lineCounts;
  int32_t currentPage;
  FixedRect cropBox;
  uint8_t stackedGlyphs;
  int32_t wordCount;
  QKAtom delimiterAtoms[kWFDelimiterAtoms];
  int16_t version;
  bool unicode;
  bool ownFinder;  // the document's own
  bool compositePage;
  // Lists of earlier pages that holders still use: each keeps its own words until released.
  struct HeldList {
    int32_t page;
    int32_t useCount;
    std::vector<PDWordRec*>* words;
    std::vector<WFEntry>* text;
    std::vector<PDWordRec*>* xy;
    std::vector<PDWordRec*>* content;
  };
  std::vector<HeldList>* held;
  int32_t currentUses;  // uses of the current list
};

// State flags.
enum : uint32_t { kWFRoff = 0x0010, kWFMadeVector = 0x1000, kWFMadeTypes = 0x2000 };

// The machine's text procedure for the word finder.
int16_t WFTextRunProc(PDContentMachine* m, const PDTextRunInfo* info, void* finder);
WFRun* WFAddRun(PDContentMachine* m, const PDTextRunInfo* info, PDWordFinderRec* wf);
void WFFreeRun(WFRun* run);
uint16_t WFOutputCode(PDWordFinderRec* wf, WFRun* run, int32_t code);
int16_t WFGlyphNameToCode(PDWordFinderRec* wf, WFFontMap* map, const char* name, const char** vector, int32_t code);
WFFontMap* WFFontMapOf(PDWordFinderRec* wf, PDFont font);
void WFFreeFontMaps(PDWordFinderRec* wf);
// Appends the output entries of the character at glyph index of the run; the number appended.
int32_t WFOutputChar(PDWordFinderRec* wf, WFRun* run, int32_t index, int32_t byteCount, PDWordRec* word,
                     std::vector<WFEntry>& out);
// The character type of an output code.
uint16_t WFCharType(PDWordFinderRec* wf, int32_t code);
// The UTF-16 units the font's ToUnicode map gives the code's bytes; 0 without one.
int32_t WFToUnicode(WFFontMap* map, const uint8_t* bytes, int32_t n, uint16_t* units, int32_t size);
const uint16_t* WFDefaultHostTypes();

// Word breaking (the engine's second half).
void WFOnRun(PDWordFinderRec* wf, WFRun* run);
void WFFlushRuns(PDWordFinderRec* wf);
void WFPageEnd(PDWordFinderRec* wf);
void WFFreePending(PDWordFinderRec* wf);
void WFOrderWords(PDWordFinderRec* wf);
void WFJoinWords(PDWordFinderRec* wf);
// Kind 0 XY, 1 content order, 2 rows, 3 columns.
std::vector<PDWordRec*>* WFWordArray(PDWordFinderRec* wf, int kind);
void WFFreeWord(PDWordRec* word);

inline const WFEntry* WFWordEntries(const PDWordRec* w) { return w->text->data() + w->chars; }

// Rectangles of words for the selection.
int32_t WFWordRectCount(PDWordRec* w);
bool WFWordNthRect(PDWordRec* w, int32_t n, FixedRect* r);
bool WFWordNthRectUpright(PDWordRec* w, int32_t n, FixedRect* r);
PDWordRec* WFWordAtOffset(PDWordFinderRec* wf, int32_t offset);
PDStyleRec* WFWordFirstStyle(PDWordFinderRec* wf, PDWordRec* w);
