#pragma once
// Tokens of the portable-document object syntax, read one at a time from a stream.

#include <string.h>

#include "doclib/support/objects/obx_storage.h"

enum : int32_t {
  kTokenEnd = 0,
  kTokenInteger = 1,
  kTokenFixed = 2,
  kTokenName = 4,  // names and keywords; a name's text keeps its "/"
  kTokenString = 5,
};

constexpr int32_t kTokenTextSize = 512;
constexpr int32_t kTokenPiece = 511;

struct ObxToken {
  int32_t kind;
  int32_t value;  // the integer, or the Fixed bits
  char text[kTokenTextSize];
  uint16_t length;
  // With a document: the whole string as built in its storage, taken over by the caller.
  ObxStringContents* accumulated;
};

// Character classes, indexed by byte + 1 so that end of stream (-1) has one.
enum : uint8_t {
  kClassDelimiter = 0x01,
  kClassSpace = 0x02,
  kClassHex = 0x04,
  kClassOctal = 0x08,
  kClassEndsComment = 0x10,
  kClassInteger = 0x20,
  kClassReal = 0x40,
  kClassSingle = 0x80,
};
extern const uint8_t kObxCharClass[257];
// A byte as a stream gives it: 0 to 255, or -1 at the end.
inline uint8_t ObxCharClass(int32_t c) { return kObxCharClass[c + 1]; }
// A byte held in a char, whose sign the platform chooses: always its unsigned value.
inline uint8_t ObxCharClass(char c) { return kObxCharClass[static_cast<uint8_t>(c) + 1]; }

typedef void (*ObxPieceProc)(ObxToken* token, ObxDoc* doc);

// Reads one token; returns the number of bytes skipped before it.
int32_t ObxLexGetToken(QKStm* stm, bool skipComments, ObxPieceProc pieceProc, ObxDoc* doc, ObxToken* token);
// With a document, a string's pieces are gathered into token->accumulated (free it with
// ObxTokenFreeString when the caller does not take it over). The atom out-value is the name's
// or keyword's atom, else 0xFFFF.
int32_t ObxReadToken(ObxDoc* doc, QKStm* stm, bool skipComments, ObxToken* token, QKAtom* outAtom);
// The same, but a syntax error gives an end-of-stream token.
int32_t ObxReadTokenQuiet(ObxDoc* doc, QKStm* stm, bool skipComments, ObxToken* token, QKAtom* outAtom);
void ObxTokenFreeString(ObxDoc* doc, ObxToken* token);
// Reads to the end of the line and past every CR and LF after it; false when already at the end.
bool ObxSkipLine(QKStm* stm);

inline bool ObxTokenIs(const ObxToken* token, const char* keyword) {
  return token->kind == kTokenName && token->text[0] != '/' && strcmp(token->text, keyword) == 0;
}
