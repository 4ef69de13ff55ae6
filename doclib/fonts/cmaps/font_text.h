#pragma once
// Text of a font's strings in host bytes and in Unicode: a composite font's codes through its
// encoding's CMap and the "-Host" or "-UCS2" CMap of its character collection.

#include <stdint.h>

#include "doclib/fonts/cmaps/code_mapper.h"
#include "doclib/fonts/records/pd_font.h"

// The CMap named by the collection ("Default": the font's own) and "-UCS2" (unicode) or
// "-Host", counted; null for a font that is not composite. Raises pdErrBadCMap when the
// resource library lacks it.
PDCodeMapper* PDFontAcquireXlateCMap(PDFont font, const char* collection, bool unicode);
// The string as UTF-16 (high byte first) or host bytes: the bytes written, the destination's
// size when they did not fit, 0 for a font without an encoding record. Simple fonts go through
// their encoding's tables. Raises pdErrBadCMap for a composite font whose CMaps are missing.
int32_t PDFontXlateToUCS(PDFont font, const uint8_t* source, int32_t length, uint8_t* destination, int32_t size);
int32_t PDFontXlateToHost(PDFont font, const uint8_t* source, int32_t length, uint8_t* destination, int32_t size);
