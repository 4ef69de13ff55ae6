#pragma once
// Objects back into the text of the file syntax: every object of a saved file, and every
// spill into a document's temporary file, goes through these.

#include "obx_objects.h"

// Bit 31 of a written position or location: a position in the document's temporary file.
constexpr int32_t kObxTempPositionBit = INT32_MIN;

// An indirect object whole, with its label and endobj; a direct one inline. Records where each
// indirect object and direct composite was written (bit 31 in the temporary file).
void ObxObjSerialize(ObxObj obj, QKStm* stm);
// A value inside a container: a reference for an indirect object, else ObxObjSerialize.
void ObxObjSerializeValue(ObxObj value, QKStm* stm);
// A stream's data, copied raw or through its encoding filters.
void ObxStreamSerializeData(ObxObj stream, QKStm* target);
// Moves the data of a stream that still needs encoding, or that lies in a caller's stream,
// into the document's temporary file, encoded, and sets its Length to the bytes written.
void ObxStreamSpillData(ObxObj stream);
// The object in PostScript language syntax, references resolved in place and stream data as
// hexadecimal (language level 1) or base-85 text; the print writer's form.
void ObxObjWrite(ObxObj obj, QKStm* stm, int32_t languageLevel, bool raw);
// "%s%s%lu": "/" or nothing, N for an indirect or D for a direct object, its number.
void ObxObjMakeName(ObxObj obj, char* buffer, bool slash);
