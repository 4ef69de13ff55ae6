#pragma once
// The content machine: compiles the operators of a content stream (a page's contents, a form,
// a glyph procedure) into a display list and executes the list, keeping the graphics state and
// reporting text and graphics to its client. Content comes from the file, so every depth and
// size it may steer is bounded, and a page that goes past a bound ends in that page's error.

#include <stdint.h>

#include <vector>

#include "doclib/document/documents/font_cache.h"
#include "doclib/include/obx_objects.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_error_codes.h"
#include "doclib/include/qk_fixed.h"
#include "doclib/include/qk_streams.h"
#include "doclib/fonts/records/pd_font.h"

// Bounds on what a content stream may ask for.
constexpr int32_t kContentMaxOperands = 512;         // operands waiting for their operator
constexpr int32_t kContentMaxGStateDepth = 256;      // q without Q
constexpr int32_t kContentMaxTextDepth = 32;         // BT without ET
constexpr int32_t kContentMaxBXDepth = 256;          // BX without EX
constexpr int32_t kContentMaxMarkedDepth = 256;      // BMC/BDC without EMC
constexpr int32_t kContentMaxFormDepth = 16;         // forms drawn inside forms
constexpr int32_t kContentMaxStreamBytes = 1 << 25;  // each stream of the display list
constexpr int32_t kContentMaxImageBytes = 1 << 24;   // samples of one inline image
constexpr int64_t kContentMaxExecuted = 4000000;     // operators executed in one run, forms included
constexpr int32_t kContentMaxFormsMade = 2048;       // form machines made in one run, nested ones included

// Operator codes of the display list.
enum : uint16_t {
  kOpb = 1, kOpB, kOpbStar, kOpBStar, kOpBI, kOpBT, kOpc, kOpcs, kOpCS, kOpcm, kOpd, kOpd0, kOpd1, kOpDo,
  kOpET, kOpf, kOpfStar, kOpF, kOpg, kOpG, kOpgs, kOph, kOpi, kOpj, kOpJ, kOpk, kOpK, kOpl, kOpm, kOpM,
  kOpn, kOpq, kOpQ, kOpre, kOpri, kOprg, kOpRG, kOps, kOpS, kOpsc, kOpSC, kOpscn, kOpSCN, kOpTc, kOpTd,
  kOpTD, kOpTf, kOpTj, kOpTJ, kOpTL, kOpTm, kOpTr, kOpTs, kOpTw, kOpTz, kOpTStar, kOpv, kOpw, kOpW,
  kOpWStar, kOpy, kOpQuote, kOpDoubleQuote, kOpArrayBegin, kOpArrayEnd, kOpPS, kOpBX, kOpEX, kOpPath,
  kOpChunk, kOpBMC, kOpBDC, kOpEMC, kOpMP, kOpDP, kOpDictBegin, kOpDictEnd, kOpTrue, kOpFalse, kOpNull,
  kContentOpCount
};

// Operand kinds of the compile stack.
enum : uint16_t {
  kOperandInteger = 30004,
  kOperandReal = 30005,
  kOperandString = 30006,
  kOperandName = 30007,
  kOperandMark = 30008,
  kOperandArray = 30009,
  kOperandClip = 30010,
};

struct PDContentOperand {
  int32_t value;
  uint16_t kind;
};

struct PDContentMachine;
typedef void (*PDContentOpProc)(PDContentMachine* m);

struct PDContentOp {
  const char* name;
  const char* signature;
  uint16_t signatureLength;
  PDContentOpProc compile;
  PDContentOpProc execute;
  uint16_t index;
  uint16_t next;  // next entry of the same hash bucket, 0 at the end
};

// Builds the table once; later calls do nothing.
void PDContentOpTableInit();
// The entry of an operator name, or null.
const PDContentOp* PDContentOpFind(const char* name);
const PDContentOp* PDContentOpAt(uint16_t index);

// Colour families as the text clients see them.
enum : uint16_t { kColorGray = 0, kColorRGB = 1, kColorCMYK = 2, kColorOther = 3 };

struct PDContentColor {
  uint16_t family;
  uint16_t count;
  Fixed values[4];
};

struct PDContentGState {
  FixedMatrix ctm;
  Fixed lineWidth, flatness, miterLimit;
  uint16_t lineCap, lineJoin;
  QKAtom renderingIntent;
  int16_t formDepth;
  uint16_t textDepth;
  FixedMatrix textMatrix;
  FixedMatrix textRenderMatrix;
  int16_t trmStale;
  Fixed leading;  // stored negated, as T* moves by it
  Fixed charSpacing, wordSpacing, horizScale, rise;
  uint16_t renderMode;
  int16_t textClipPending;
  uint16_t textClipsEnded;
  Fixed textX, textY;
  uint16_t fontIndex;  // kPDFontNone: no font set
  Fixed fontSize;
  QKAtom fillSpace, strokeSpace;  // the space's name, or its resource name
  uint16_t fillComponents, strokeComponents;
  PDContentColor fill, stroke;
  QKAtom extGState;  // the last gs resource applied
};

// A shown string as the text procedure receives it.
struct PDTextRun {
  FixedPoint start;  // text-rendering origin of the run, in text-matrix space
  Fixed advance;     // of a Tj string; of a TJ array the whole advance
  uint32_t string;   // string offset; for TJ the array record
  uint16_t length;   // 0 for TJ
};

struct PDTextRunInfo {
  PDFont font;
  uint16_t kind;  // 0 Tj ' and ", 1 a string of a TJ array
  const PDTextRun* run;
  const uint8_t* bytes;
  uint16_t length;
  uint16_t index;  // of the string's first byte among the run's bytes
  FixedPoint offset;  // of the string from the run's start point, in user space before the CTM
};

// An inline image or an image XObject as the enumeration sees it.
struct PDImageRec {
  int32_t width, height;
  uint16_t bitsPerComponent;
  uint16_t components;  // of the colour space (1 for a mask)
  bool imageMask, interpolate, hasDecode;
  QKAtom family;  // DeviceGray, DeviceRGB, DeviceCMYK, Indexed, ICCBased, ...
  int32_t bytesPerRow;
  int32_t dataLength;
  uint32_t data;  // offset in the machine's image bytes; inline images only
  bool xobject;
  ObxObj stream;  // image XObjects
};

typedef int16_t (*PDContentTextProc)(PDContentMachine* m, const PDTextRunInfo* info, void* clientData);
// kind: 1 Tj, 2 TJ, 3 path, 4 inline image, 5 Do, 6 q, 7 Q, 8 d0, 9 d1; record is the record's
// offset (text run, path, image or XObject reference), values the operands of d0 and d1.
typedef int16_t (*PDContentEnumProc)(PDContentMachine* m, int16_t kind, uint32_t record, const Fixed* values,
                                     void* clientData);
// A content error the machine can go past: nonzero goes on.
typedef int32_t (*PDContentErrorProc)(void* data, QKErrorCode code, const char* message);

// Report bits of an execution.
enum : uint16_t {
  kReportBoxes = 0x1,
  kReportMeasure = 0x2,
  kReportDraw = 0x4,
  kReportMarks = 0x8,
  kReportText = 0x10,
  kReportEnum = 0x20,
  kReportFontUsage = 0x40,
};

struct PDXObjectRef {
  QKAtom name;
  int32_t resolved;  // index in xobjects, -1 until the first execution
};

struct PDFormRecord {
  ObxObj stream;
  FixedMatrix matrix;
  FixedRect box;
  PDContentMachine* machine;  // compiled once, executed at every Do
  bool busy;                  // being executed: a Do of it now draws itself
};

struct PDXObjectRecord {
  QKAtom subtype;  // Image, Form or PS
  PDImageRec image;
  PDFormRecord* form;
};

struct PDContentMachine {
  ObxDoc* obxDoc;
  ObxObj contents;
  PDFontCache* fontTable;
  ObxObj resources;
  PDContentErrorProc errorProc;
  void* errorData;
  PDContentTextProc textProc;
  PDContentEnumProc enumProc;
  void* clientData;
  FixedMatrix baseMatrix;
  bool isChild;
  PDContentMachine* caller;  // the machine whose Do is executing this one
  int16_t clientStopped;
  // Reading.
  QKStm* stm;         // the stream being compiled
  bool ownsStm;       // closed by the machine
  int32_t nextContent;  // index of the next element of a Contents array
  int32_t tokensRead;
  std::vector<PDContentOperand> operands;
  uint32_t pathRecord, pathStart;  // 0xFFFFFFFF: no path open
  int16_t bxDepth;
  int16_t markedDepth;
  int16_t parsePhase;  // 0 not opened, 1 compiling, 2 exhausted
  bool listComplete;
  uint8_t status;
  int16_t unknownOps;
  uint32_t currentString;  // string being gathered from the lexer's pieces
  // The display list.
  std::vector<uint8_t> ops, strings, records, imageBytes;
  std::vector<PDXObjectRef> xobjectRefs;
  std::vector<PDXObjectRecord> xobjects;
  // Execution.
  std::vector<PDContentGState> gstack;
  uint16_t gstackBase;
  uint16_t report;
  size_t cursor;
  bool executing;
  int64_t* executed;  // shared by a page's machine and every form it draws
  int64_t ownExecuted;
  int32_t* formsMade;  // shared like executed
  int32_t ownFormsMade;
  int32_t textBytes;
  std::vector<std::pair<QKAtom, uint16_t>> fontNames;  // font resource names resolved
};

PDContentGState* PDContentMachineGState(PDContentMachine* m);

// A machine over a page dictionary (its Contents, resources along its Parent chain when none
// are given) or a stream. The font table may be null: text is then shown without widths.
PDContentMachine* PDContentMachineCreate(ObxDoc* doc, PDFontCache* fontTable, ObxObj contents, ObxObj resources);
// A machine that compiles the bytes of the stream, which stays the caller's (tests, fuzzing).
PDContentMachine* PDContentMachineCreateForStm(ObxDoc* doc, PDFontCache* fontTable, QKStm* stm, ObxObj resources);
void PDContentMachineDestroy(PDContentMachine* m);
// Compiles what is left of the content and executes the whole list with the client bits of
// the installed procedures. Raises the error that ended the page.
void PDContentMachineRun(PDContentMachine* m);
// Compiles what is left of the content without executing it. Raises what ended the compile.
void PDContentMachineCompile(PDContentMachine* m);
// Executes the list from its start with the report bits.
void PDContentMachineExecuteAll(PDContentMachine* m, uint16_t report);
// With an error procedure the machine goes on when it answers nonzero; else the code is raised.
int32_t PDContentMachineError(PDContentMachine* m, QKErrorCode code, const char* message);

// Display-list writing and reading, for the operator files.
void PDContentWrite(PDContentMachine* m, std::vector<uint8_t>& stream, const void* bytes, size_t count);
inline void PDContentWrite16(PDContentMachine* m, uint16_t v) { PDContentWrite(m, m->ops, &v, 2); }
inline void PDContentWrite32(PDContentMachine* m, int32_t v) { PDContentWrite(m, m->ops, &v, 4); }
uint32_t PDContentAlign(PDContentMachine* m, std::vector<uint8_t>& stream);
uint16_t PDContentRead16(PDContentMachine* m);
int32_t PDContentRead32(PDContentMachine* m);
// The operand as a Fixed number; raises pageErrWrongOpType for another kind.
Fixed PDContentOperandFixed(const PDContentOperand& o);
PDContentOperand PDContentPop(PDContentMachine* m);
const uint8_t* PDContentString(PDContentMachine* m, uint32_t offset, uint16_t* length);

// The compile procedures and the execute procedures of the operator files.
void PDContentCompileGeneric(PDContentMachine* m);
void PDContentCompileSegment(PDContentMachine* m);
void PDContentCompilePaint(PDContentMachine* m);
void PDContentCompileClip(PDContentMachine* m);
void PDContentCompileColor(PDContentMachine* m);
void PDContentCompilePatternColor(PDContentMachine* m);
void PDContentCompileRange(PDContentMachine* m);
void PDContentCompileDash(PDContentMachine* m);
void PDContentCompileShowText(PDContentMachine* m);
void PDContentCompileShowArray(PDContentMachine* m);
void PDContentCompileArrayBegin(PDContentMachine* m);
void PDContentCompileArrayEnd(PDContentMachine* m);
void PDContentCompileBX(PDContentMachine* m);
void PDContentCompileEX(PDContentMachine* m);
void PDContentCompileIgnore(PDContentMachine* m);
void PDContentCompileMarkedBegin(PDContentMachine* m);
void PDContentCompileMarkedEnd(PDContentMachine* m);
void PDContentCompileInlineImage(PDContentMachine* m);
void PDContentCompileDo(PDContentMachine* m);

// Names the operator the next compile procedure handles.
void PDContentCompileBegin(uint16_t op);
// Closes the open path (if any) as a path record with the paint bits.
void PDContentEndPath(PDContentMachine* m, uint16_t bits);

void PDContentExecSkip(PDContentMachine* m);
void PDContentExecGState(PDContentMachine* m);
void PDContentExecColor(PDContentMachine* m);
void PDContentExecPath(PDContentMachine* m);
void PDContentExecText(PDContentMachine* m);
void PDContentExecShow(PDContentMachine* m);
void PDContentExecInlineImage(PDContentMachine* m);
void PDContentExecDo(PDContentMachine* m);

// The default graphics state with the machine's base matrix.
void PDContentGStateInitDefault(PDContentMachine* m, PDContentGState* g);
// Components of a colour space: a device name, or a ColorSpace resource; 0 when unknown.
uint16_t PDContentColorSpaceComponents(PDContentMachine* m, ObxObj space, QKAtom* family);
// The resource dictionary of a category (Font, XObject, ColorSpace, ...) entry, or null.
ObxObj PDContentResource(PDContentMachine* m, const char* category, QKAtom name);
// The font table index of a Font resource name; a missing font is Helvetica's substitute.
uint16_t PDContentMachineGetFontIndex(PDContentMachine* m, QKAtom name);
// The current text-rendering matrix (without the CTM).
void PDContentGetTextRenderMatrix(PDContentMachine* m, FixedMatrix* out);
// The advance of a string in text-space units before the font size.
Fixed PDContentTextAdvance(PDFont font, const uint8_t* bytes, int32_t length, Fixed charSpacing, Fixed wordSpacing,
                           Fixed fontSize);
