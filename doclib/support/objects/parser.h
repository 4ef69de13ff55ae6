#pragma once
// The parser: a stack machine over a document's parse stack that builds objects from tokens.

#include "doclib/support/objects/lexer.h"

constexpr uint32_t kExpectDictOrStream = 14;

struct ObxPStack;

struct ObxParseRequest {
  ObxDoc* doc;
  QKStm* stm;
  uint32_t expectedType;  // 0-8; 14 a dictionary or a stream; 15 still open
  int32_t location;       // of the object's text, or -3 when the text is not in a file
  bool readLabel;
  uint16_t generation;
  uint32_t number;        // object number, or direct slot
  bool indirect;          // the entry is in the indirect table
  ObxToken token;
};

// Parses the object into its entry and returns its value.
ObxObj ObxParseObject(ObxParseRequest* request);
// Reads the indirect object whose label is at the position (counted from the header) into its
// entry and returns its reference; the indirect table must cover its number.
ObxObj ObxDocLoadObjectAt(ObxDoc* doc, uint32_t expectedType, int32_t position);
// A direct dictionary that belongs to no entry, its "<<" already read; ends at ">>" or ID (the
// dictionary of an inline image; trailers too).
ObxObj ObxParseInlineDict(ObxDoc* doc, QKStm* stm);
// Position of the next keyword endstream from the stream's position on; -1 when there is none.
// The stream is left just after the keyword.
int32_t ObxFindEndstream(QKStm* stm);

ObxPStack* ObxPStackNew(void);
void ObxPStackFree(ObxPStack* stack);
void ObxPStackPush(ObxPStack* stack, ObxObj value);
ObxObj ObxPStackPop(ObxPStack* stack);
void ObxPStackDrop(ObxPStack* stack, int32_t n);
ObxObj ObxPStackTop(ObxPStack* stack);
ObxObj ObxPStackPeek(ObxPStack* stack, int32_t depth);
void ObxPStackCopyTop(ObxPStack* stack, ObxObj* out, int32_t n);
int32_t ObxPStackDepth(const ObxPStack* stack);
