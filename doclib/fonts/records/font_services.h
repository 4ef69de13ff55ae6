#pragma once
// What the document layer asks of the font layer at start-up and for host text: the encoding
// tables, the character-mapper table and the host encoding.

#include <stdint.h>

#include "doclib/include/qk_types.h"

// Fills both 256-entry tables from the host encoding, -1 where a code has no counterpart;
// false on failure.
QKBool PDEncodingTablesInit(int16_t* hostToDoc, int16_t* docToHost);
// Null is ignored.
void PDCharMapperTableDestroy(void* table);

// The host encoding the application set; 0 when none.
int32_t PDGetHostEncoding();
// Bytes after the lead byte of a multi-byte host character; 0 for a single-byte host encoding.
int32_t PDHostMBLen(const uint8_t* bytes);
